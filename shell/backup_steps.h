// The database steps of the backup screen TForm41, apart from its widgets.
#pragma once

#include "platform/ib/ib.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace backup {

// Before a backup: the stock correction and the stock work table STOKDRM
// emptied, its keys from 1 again; one commit. Done whether or not the
// backup follows.
void emptyStockWorkTable(ib::Database& db, ib::Transaction& tr);

// The lines of the maintenance script (update1.txt) as they are run: split
// at the line breaks, a line's carriage return dropped, the empty line after
// the last break left out. Blank lines stay (they count, and run nothing).
QStringList maintenanceScriptLines(const QString& script);

// A line of the script that the database refused, with the engine's error.
struct ScriptLineFailure {
    QString line;
    ib::Error error;
};

// What the script runner tells while it goes: the line it is about to run,
// then the same line once it is done (ran, refused or blank). index counts
// from 0 of the count lines that maintenanceScriptLines gives.
struct ScriptProgress {
    std::function<void(int index, int count, const QString& line)> starting;
    std::function<void(int index, int count, const QString& line)> done;
};

// "Index Bakımı": every line of the script a statement of its own, in its
// own commit. A line the database refuses changes nothing and stops nothing:
// the next line runs, and the refused ones come back in their order.
QList<ScriptLineFailure> runMaintenanceScript(ib::Database& db, ib::Transaction& tr, const QString& script,
                                              const ScriptProgress& progress = {});

} // namespace backup
