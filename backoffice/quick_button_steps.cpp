#include "backoffice/quick_button_steps.h"

#include "backoffice/quick_button_queries.h"
#include "platform/ib/ib.h"

#include <QList>
#include <QSet>

namespace backoffice::quick {

QString retitlePages(ib::Database& db, ib::Transaction& tr, const QStringList& before,
                     const QStringList& after) {
    QList<int> changed;
    QList<QList<qint64>> rowsOf;
    QSet<QString> released;
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        changed << i;
        released.insert(before[i]);
        rowsOf << rowsOnPage(db, tr, before[i]);
    }
    for (int i : changed)
        if (!released.contains(after[i]) && countOnPage(db, tr, after[i]) > 0) return after[i];
    if (changed.isEmpty()) return {};
    for (int n = 0; n < changed.size(); ++n)
        moveToPage(db, tr, rowsOf[n], after[changed[n]]);
    tr.commitRetaining();
    return {};
}

} // namespace backoffice::quick
