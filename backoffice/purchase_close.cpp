#include "backoffice/purchase_close.h"

#include "backoffice/product_queries.h"
#include "shell/datamodule.h"

namespace backoffice::purchases {

namespace {

void say(const CloseProgress& p, const QString& text) {
    if (p.status) p.status(text);
}

void inOneCommit(const std::function<void()>& steps) {
    products::inOneCommit(*dm1->ib1, *dm1->ibt1, steps);
}

} // namespace

QString closeRefusal(const InvoiceHeader& header, const QList<InvoiceLine>& lines) {
    if (header.date.isNull() || header.stockDate.isNull())
        return QStringLiteral("Fatura Tarihi ve Stok Tarihi alanlarını BOŞ Geçemezsiniz..");
    for (const InvoiceLine& l : lines)
        if (l.quantity == 0)
            return QStringLiteral("Adedi 0 olan ürün var: %1\rAdedini girmeden Fatura Kapatılamaz..").arg(l.name);
    return QString();
}

void storeTotals(qint64 alid, const HeaderTotals& totals, const QString& user) {
    inOneCommit([&] { writeHeaderTotals(alid, totals, user); });
}

void closeInvoice(qint64 alid, const HeaderTotals& totals, const QString& user, const CloseProgress& progress) {
    inOneCommit([&] {
        writeHeaderTotals(alid, totals, user);
        setInvoiceState(alid, QStringLiteral("K"), user);
        // The account rows are replaced below by key and kind; the database's
        // ck_SIL knows only the key and is left to the sales.
        deleteStockRows(alid);
        recomputeLines(alid);
        deletePriceHistory(alid);
        markProductsActive(alid);

        const std::optional<InvoiceHeader> header = invoiceHeader(alid);
        if (!header) return;
        const QList<InvoiceLine> lines = invoiceLines(alid);
        say(progress, QStringLiteral("Stok Hazırlanıyor"));
        for (int i = 0; i < lines.size(); ++i) {
            addStockRow(*header, lines[i]);
            updateProductFromLine(*header, lines[i]);
            addPriceHistoryRow(*header, lines[i]);
            if (progress.line) progress.line(i + 1, int(lines.size()));
        }
        say(progress, QStringLiteral("Stok Hazırlandı"));
        deleteAccountRows(alid);
        addAccountRows(*header);
        say(progress, QStringLiteral("Cari Hazırlandı"));
    });
}

void cancelInvoice(qint64 alid) {
    inOneCommit([&] {
        deleteStockRows(alid);
        deleteLines(alid);
        deleteAccountRows(alid);
        deletePriceHistory(alid);
        deleteHeader(alid);
    });
}

} // namespace backoffice::purchases
