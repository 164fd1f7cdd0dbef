/*
 * Runs the close and the cancel of a purchase invoice as ib::inAction units on the caller's
 * database and transaction, and checks whether a close may start. closeRefusal only inspects the
 * header and lines it is given. closeInvoice writes the totals and the "K" state and clears the
 * invoice's earlier stock and price-history rows. It then recomputes the lines and marks the
 * products active. Next, for each line, it adds a stock row, a product update and a history row,
 * and last it replaces the account rows. cancelInvoice deletes the dependent rows before the
 * header.
 */
#include "backoffice/purchase_close.h"

#include "backoffice/product_queries.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"

namespace backoffice::purchases {

namespace {

// An unset status callback leaves the message unshown.
void say(const CloseProgress& p, const QString& text) {
    if (p.status) p.status(text);
}

} // namespace

QString closeRefusal(const InvoiceHeader& header, const QList<InvoiceLine>& lines) {
    // The dates are checked before the lines, so an invoice missing a date gets only the date
    // message.
    if (header.date.isNull() || header.stockDate.isNull())
        return QStringLiteral("Fatura Tarihi ve Stok Tarihi alanlarını BOŞ Geçemezsiniz..");
    // Only the first line with quantity 0 is named; later ones are not reported.
    for (const InvoiceLine& l : lines)
        if (l.quantity == 0)
            return QStringLiteral("Adedi 0 olan ürün var: %1\rAdedini girmeden Fatura Kapatılamaz..").arg(l.name);
    return QString();
}

void storeTotals(ib::Database& db, ib::Transaction& tr, qint64 alid, const HeaderTotals& totals,
                 const QString& user) {
    ib::inAction(db, tr, [&] { writeHeaderTotals(db, tr, alid, totals, user); });
}

void closeInvoice(ib::Database& db, ib::Transaction& tr, qint64 alid, const HeaderTotals& totals,
                  const QString& user, const CloseProgress& progress) {
    ib::inAction(db, tr, [&] {
        writeHeaderTotals(db, tr, alid, totals, user);
        setInvoiceState(db, tr, alid, QStringLiteral("K"), user);
        // The account rows are replaced below by key and kind; the database's
        // ck_SIL knows only the key and is left to the sales.
        deleteStockRows(db, tr, alid);
        // The lines are recomputed before they are read back below, so the loop books the
        // recomputed values.
        recomputeLines(db, tr, alid);
        deletePriceHistory(db, tr, alid);
        markProductsActive(db, tr, alid);

        const std::optional<InvoiceHeader> header = invoiceHeader(db, tr, alid);
        // With no readable header the lambda returns normally, after the totals, state and
        // deletions above have already run.
        if (!header) return;
        const QList<InvoiceLine> lines = invoiceLines(db, tr, alid);
        say(progress, QStringLiteral("Stok Hazırlanıyor"));
        for (int i = 0; i < lines.size(); ++i) {
            addStockRow(db, tr, *header, lines[i]);
            updateProductFromLine(db, tr, *header, lines[i]);
            addPriceHistoryRow(db, tr, *header, lines[i]);
            // The position is 1-based: for three lines the calls are (1,3), (2,3), (3,3).
            if (progress.line) progress.line(i + 1, int(lines.size()));
        }
        say(progress, QStringLiteral("Stok Hazırlandı"));
        deleteAccountRows(db, tr, alid);
        addAccountRows(db, tr, *header);
        say(progress, QStringLiteral("Cari Hazırlandı"));
    });
}

void cancelInvoice(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::inAction(db, tr, [&] {
        // Dependent rows go first, the header last.
        deleteStockRows(db, tr, alid);
        deleteLines(db, tr, alid);
        deleteAccountRows(db, tr, alid);
        deletePriceHistory(db, tr, alid);
        deleteHeader(db, tr, alid);
    });
}

} // namespace backoffice::purchases
