/*
 * Runs the quick-button steps that write. Each reads on the given transaction, calls the
 * statements in quick_button_queries, and ends with one commit through ib::Action or ib::inAction.
 * placeOnButton and retitlePages make every check before their first write.
 */
#include "backoffice/quick_button_steps.h"

#include "backoffice/product_queries.h"
#include "backoffice/quick_button_queries.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"

#include <QList>
#include <QSet>

namespace backoffice::quick {

Placement placeOnButton(const kv::Session& s, const QString& page, const QString& button, qint64 uid) {
    // Checked before the action starts, so a taken button returns without writing or committing
    // anything.
    if (slotTaken(*s.db, *s.tr, page, button)) return {Placement::Kind::Taken, {}};
    ib::Action action(*s.db, *s.tr);
    const std::optional<Placed> placed = placeProduct(*s.db, *s.tr, page, button, uid);
    if (!placed) return {Placement::Kind::Gone, {}};
    products::auditRow(*s.db, *s.tr, s.user, QStringLiteral("EKLEME"),
                       placed->barcode + QStringLiteral(" : HIZLI ÜRÜN EKLENDİ Sayfa:") + page +
                           QStringLiteral(" Buton:") + button,
                       QString::number(uid), placed->barcode, QStringLiteral("HIZLI"));
    // The commit comes after both the row and its audit entry are written.
    action.commit();
    return {Placement::Kind::Placed, placed->barcode};
}

bool saveDefinition(ib::Query& list) {
    if (!editing(list)) return false;
    ib::inAction(*list.database(), *list.transaction(),
                 [&] { ib::writeRecord(list, ib::RecordWrite::Current); });
    return true;
}

void deleteDefinition(ib::Query& list) {
    if (editing(list)) list.cancel();
    ib::inAction(*list.database(), *list.transaction(), [&] { list.deleteRecord(); });
}

QString retitlePages(ib::Database& db, ib::Transaction& tr, const QStringList& before,
                     const QStringList& after) {
    QList<int> changed;
    QList<QList<qint64>> rowsOf;
    QSet<QString> released;
    // Only positions present in both lists are compared; extra titles in the longer list are
    // ignored.
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        changed << i;
        // Titles given up are recorded so a new title equal to one of them is no clash: pages A
        // and B swapping titles both pass the count check below.
        released.insert(before[i]);
        rowsOf << rowsOnPage(db, tr, before[i]);
    }
    // The whole check runs before any move, so one clash leaves every page as it was.
    for (int i : changed)
        if (!released.contains(after[i]) && countOnPage(db, tr, after[i]) > 0) return after[i];
    if (changed.isEmpty()) return {};
    ib::inAction(db, tr, [&] {
        for (int n = 0; n < changed.size(); ++n)
            moveToPage(db, tr, rowsOf[n], after[changed[n]]);
    });
    return {};
}

} // namespace backoffice::quick
