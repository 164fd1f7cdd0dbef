/*
 * Writes the audit rows for ledger corrections and deletes, and decides where each change commits.
 * saveRow and deleteRow wrap the screen's own post or delete in one ib::inAction. rowPosted,
 * called after every post, commits by itself only when no action is running.
 */
#include "backoffice/stock_ledger_steps.h"

#include "backoffice/product_queries.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"

namespace backoffice::stock::ledger {

namespace {
const QString kTable = QStringLiteral("STOK");
}

QString quantityText(const QVariant& quantity) {
    // Null and invalid both give an empty text, so a NULL quantity posted as NULL again counts as
    // no change.
    return quantity.isNull() || !quantity.isValid() ? QString() : QString::number(quantity.toLongLong());
}

bool rowPosted(const kv::Session& s, const Row& row, const QVariant& before, const QVariant& after) {
    const QString was = quantityText(before), now = quantityText(after);
    const bool changed = was != now;
    if (changed)
        products::auditRow(*s.db, *s.tr, s.user, QStringLiteral("STOK DÜZELTME"),
                           QStringLiteral("STOK ADETİ DEĞİŞTİRİLDİ ESKİ ADET/YENİ ADET: ") + was +
                               QStringLiteral(" / ") + now,
                           row.uid, row.barcode, kTable);
    // Inside saveRow's action this leaves the commit to that action; a post made by a list change
    // commits here.
    ib::commitUnlessInAction(*s.tr);
    return changed;
}

void saveRow(const kv::Session& s, const std::function<void()>& post) {
    ib::inAction(*s.db, *s.tr, post);
}

void deleteRow(const kv::Session& s, const Row& row, const std::function<void()>& remove) {
    ib::inAction(*s.db, *s.tr, [&] {
        remove();
        products::auditRow(*s.db, *s.tr, s.user, QStringLiteral("STOK SİLME"),
                           QStringLiteral("STOK SİLİNDİ ADET: ") + quantityText(row.quantity), row.uid, row.barcode,
                           kTable);
    });
}

} // namespace backoffice::stock::ledger
