// The program's own log: one daily file "<yyyy-mm-dd>-Kavrun.log" in the
// folder "log" beside the executable, beside the till's device log. Every
// database error the user is shown lands here with its codes and statement
// (common/db_error.h); other code may add lines of its own.
#pragma once

class TLog;

// The one instance, made on first use. Tests point its BaseDir elsewhere.
TLog& programLog();
