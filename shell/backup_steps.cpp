/*
 * Database steps of the backup screen without its widgets: emptying the stock work table, and
 * running the maintenance script with each line as its own statement inside ib::inAction. Failures
 * are collected and returned in script order instead of stopping the run.
 */
#include "shell/backup_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "shell/admin_queries.h"

namespace backup {

void emptyStockWorkTable(ib::Database& db, ib::Transaction& tr) {
    ib::inAction(db, tr, [&] { shell::rebuildStockWorkTable(db, tr); });
}

QStringList maintenanceScriptLines(const QString& script) {
    QStringList lines = script.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QList<ScriptLineFailure> runMaintenanceScript(ib::Database& db, ib::Transaction& tr, const QString& script,
                                              const ScriptProgress& progress) {
    QList<ScriptLineFailure> failures;
    const QStringList lines = maintenanceScriptLines(script);
    // One statement is reused for every line; it is closed after each line, in the catch too, so
    // the next setSQL starts from a closed statement.
    ib::Statement statement(&db, &tr);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& sql = lines[i];
        if (progress.starting) progress.starting(i, int(lines.size()), sql);
        // Blank lines still reach both progress callbacks but run nothing.
        if (!sql.trimmed().isEmpty()) {
            try {
                ib::inAction(db, tr, [&] {
                    statement.setSQL(sql);
                    statement.execQuery();
                    statement.close();
                });
            } catch (const ib::Error& e) {
                statement.close();
                failures.append({sql, e});
            }
        }
        if (progress.done) progress.done(i, int(lines.size()), sql);
    }
    return failures;
}

} // namespace backup
