/*
 * Each public step first checks the screen's datasets or the stored invoice, then puts all of its
 * writes in a single ib::inAction on the session's connection and transaction. Line changes go
 * through changeLine or storeEditedLine. These put the dataset in edit, set fields and post
 * through postLine, and they cancel the edit when anything throws before passing the error on. The
 * close reads the header and lines from the database, not from the datasets, and checks them with
 * closeRefusal. It then computes the totals and asks its question before any action starts, so
 * nothing is written while the question waits. Cancel works by key alone, while reopen works on
 * the current header row.
 */
#include "backoffice/purchase_steps.h"

#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"

namespace backoffice::purchases {

namespace {

// True only for an open dataset with at least one row; steps use it before reading any field of
// the current row.
bool hasRow(const ib::Query& q) {
    return q.active() && !q.isEmpty();
}

// The current invoice's key (ALID), 0 when there is none.
qint64 invoiceOf(const ib::Query& headers) {
    return hasRow(headers) ? ib::integer(headers, QStringLiteral("ALID")) : 0;
}

qint64 productOf(const ib::Query& lines) {
    // ALFATUID holds the product key as text (addLine writes QString::number of UID); toLongLong
    // gives 0 for empty or non-numeric text.
    return ib::text(lines, QStringLiteral("ALFATUID")).toLongLong();
}

bool asked(const Questions& q, const char* question) {
    // When no ask callback is set, every question counts as No: addLine declines a duplicate,
    // deleteLine and cancelInvoice stop, and closeInvoice only stores totals.
    return q.ask && q.ask(QString::fromUtf8(question));
}

// Runs change on the current line in edit and stores it in the caller's
// action; an edit that failed is given up, so the line shows what is stored.
void changeLine(ib::Query& lines, const std::function<void()>& change) {
    // A line already in edit keeps its pending changes; the catch cancels the edit and rethrows,
    // so the enclosing inAction still fails as a whole.
    try {
        if (!editing(lines)) lines.edit();
        change();
        postLine(lines);
    } catch (...) {
        if (editing(lines)) lines.cancel();
        throw;
    }
}

// The user who posts a header (ALFATKUL holds five characters).
void stampUser(const kv::Session& s, ib::Query& headers) {
    // Longer names are cut, e.g. "yonetici" is stored as "yonet".
    ib::set(headers, "ALFATKUL", s.user.left(5));
}

// The invoice is open ("A") as the database holds it, and the lines are its own.
bool openForLines(const kv::Session& s, const ib::Query& headers, ib::Query& lines, qint64 alid) {
    // The dataset's state is checked first, then the stored one, so a dataset still showing "A"
    // for an invoice the database holds as closed takes no line.
    if (ib::text(headers, QStringLiteral("ALFATAK")) != QLatin1String("A")) return false;
    const ib::Param* of = lines.findParam(QStringLiteral("ID"));
    // The lines' ID parameter must be this invoice's key; lines opened for another invoice are
    // refused.
    if (!of || of->value().toLongLong() != alid) return false;
    const std::optional<InvoiceHeader> stored = invoiceHeader(*s.db, *s.tr, alid);
    return stored && stored->state == QLatin1String("A");
}

// The line edited in the grid stored with its figures, in the caller's
// action: its net price the unit price, empty discounts 0, posted, its
// invoice's lines and totals recomputed, the lines read again and the net
// price what the first two discounts leave per unit.
void storeEditedLine(const kv::Session& s, ib::Query& lines) {
    // The key is kept so the same line can be found again after the refresh.
    const qint64 alfid = ib::integer(lines, QStringLiteral("ALFID"));
    // The invoice the line belongs to, whichever header is current.
    const qint64 alid = ib::integer(lines, QStringLiteral("ALFBASID"));
    try {
        ib::set(lines, "ALFMALIYET",
                TrFormat::roundHalfEven(ib::number(lines, QStringLiteral("ALFTUTAR")), 4));
        for (const char* f : {"ALFIST1", "ALFISK2", "ALFISK3"})
            if (lines.fieldByName(QLatin1String(f)).isNull()) ib::set(lines, f, 0);
        postLine(lines);
        // These run even when postLine dropped a line without a barcode; in that case the locate
        // below fails and the step ends.
        recomputeLines(*s.db, *s.tr, alid);
        recomputeTotals(*s.db, *s.tr, alid);
        // Reread so the dataset shows the figures the database procedures stored.
        lines.refresh();
        if (!lines.locate(QStringLiteral("ALFID"), {alfid})) return;
        // The net unit price: what the first two discounts leave, per unit.
        const qint64 quantity = ib::integer(lines, QStringLiteral("ALFMIKTAR"));
        const double rest = ib::number(lines, QStringLiteral("ALFATARATOPLAM"));
        lines.edit();
        // E.g. ALFATARATOPLAM 90 with quantity 4 gives 22.5. A quantity of 0 keeps the whole 90
        // instead of dividing.
        ib::set(lines, "ALFMALIYET", TrFormat::roundHalfEven(quantity == 0 ? rest : rest / quantity, 4));
        postLine(lines);
    } catch (...) {
        if (editing(lines)) lines.cancel();
        throw;
    }
}

} // namespace

bool postLine(ib::Query& lines) {
    // Nothing in edit counts as stored.
    if (!editing(lines)) return true;
    if (ib::text(lines, QStringLiteral("ALFURUNBARKOD")).isEmpty()) {
        // A line without a barcode is dropped instead of stored.
        lines.cancel();
        return false;
    }
    ib::writeRecord(lines, ib::RecordWrite::Current);
    return true;
}

// ------------------------------------------------------------------- lines

AddedLine addLine(const kv::Session& s, InvoiceView v, ib::Query& product, const QString& duplicateOf,
                  const Questions& ask) {
    AddedLine added;
    const qint64 alid = invoiceOf(v.headers);
    // NotAdded when there is no product row, the lines are closed, or no header is current.
    if (!hasRow(product) || !v.lines.active() || alid == 0) return added;
    if (!openForLines(s, v.headers, v.lines, alid)) return added;
    if (!duplicateOf.isEmpty()) {
        // Each loaded line's barcode is compared without regard to case. The first match asks
        // once: Yes breaks out and adds, No returns Declined.
        const int col = v.lines.fieldByName(QStringLiteral("ALFURUNBARKOD")).index();
        for (int row = 0; row < v.lines.recordCount(); ++row) {
            if (v.lines.rowValue(row, col).toString().compare(duplicateOf, Qt::CaseInsensitive) != 0) continue;
            if (asked(ask, kAddAgain)) break;
            added.entry = LineEntry::Declined;
            return added;
        }
    }
    // The product's prices are returned whatever the entry turns out to be, so the screen can fill
    // its price boxes.
    added.buyPrice = ib::number(product, QStringLiteral("USONALFIYAT"));
    added.salePrice = ib::number(product, QStringLiteral("USONSATFIY"));
    bool stored = false;
    ib::inAction(*s.db, *s.tr, [&] {
        try {
            if (!v.lines.isEmpty()) v.lines.last();
            v.lines.append();
            ib::set(v.lines, "ALFBASID", alid);
            ib::set(v.lines, "ALFURUNAD", ib::text(product, "UAD"));
            ib::set(v.lines, "ALFATUID", QString::number(ib::integer(product, QStringLiteral("UID"))));
            ib::set(v.lines, "ALFBIRIM", ib::text(product, "UBIRIM"));
            ib::set(v.lines, "ALFURUNKOD", ib::text(product, "UKOD"));
            ib::set(v.lines, "ALFURUNBARKOD", ib::text(product, "UBARKOD"));
            ib::set(v.lines, "ALFMIKTAR", 1);
            ib::set(v.lines, "ALFATAK", ib::text(product, "UAKPAS"));
            // Tax rates are taken as integers; an empty value gives 0.
            ib::set(v.lines, "ALFKDV", ib::value(product, "UKDVMATRAH").toInt());
            ib::set(v.lines, "ALFOTV", ib::value(product, "UOTV").toInt());
            ib::set(v.lines, "ALFTUTAR", TrFormat::roundHalfEven(added.buyPrice, 4));
            ib::set(v.lines, "ALFIST1", 0);
            ib::set(v.lines, "ALFISK2", 0);
            ib::set(v.lines, "ALFISK3", 0);
            // Computed at once: a line closed before its quantity is
            // confirmed carries its amounts all the same.
            applyLineFigures(v.lines);
            // Set after applyLineFigures, so the net price is the rounded buy price and not a
            // computed figure.
            ib::set(v.lines, "ALFMALIYET", TrFormat::roundHalfEven(added.buyPrice, 4));
            // False when the product has no main barcode; the append is then cancelled, and the
            // entry stays NotAdded even though the action ran.
            stored = postLine(v.lines);
        } catch (...) {
            // A line that failed goes before the message.
            if (editing(v.lines)) v.lines.cancel();
            throw;
        }
    });
    if (stored) added.entry = LineEntry::Added;
    return added;
}

products::Columns newProductColumns(const QString& code) {
    // Only the barcode depends on the code. Both prices start at 0, so a line added from such a
    // product has buy price 0 until setBuyPrice.
    return {{QStringLiteral("UBARKOD"), code},
            {QStringLiteral("UKDVDAHILMI"), QStringLiteral("E")},
            {QStringLiteral("UKDVMATRAH"), 0},
            {QStringLiteral("UBIRIM"), QStringLiteral("ADET")},
            {QStringLiteral("UOTV"), 0},
            {QStringLiteral("UAKPAS"), QStringLiteral("P")},
            {QStringLiteral("UKARMARJI"), 0},
            {QStringLiteral("USONALFIYAT"), 0.0},
            {QStringLiteral("USONSATFIY"), 0.0},
            {QStringLiteral("UDEPOALTSINIR"), 2},
            {QStringLiteral("UDEPOUSTSINIR"), 50}};
}

Outcome setQuantity(const kv::Session& s, ib::Query& lines, int quantity) {
    // A quantity below 1 changes nothing and returns a default Outcome: done false, empty status.
    if (!hasRow(lines) || quantity < 1) return {};
    ib::inAction(*s.db, *s.tr, [&] {
        changeLine(lines, [&] {
            ib::set(lines, "ALFMIKTAR", quantity);
            applyLineFigures(lines);
            // The net price becomes the unit price, not the per-unit remainder after discounts
            // that storeEditedLine writes.
            ib::set(lines, "ALFMALIYET", ib::number(lines, QStringLiteral("ALFTUTAR")));
        });
    });
    return {true, QStringLiteral("Adet İşlendi"), {}};
}

Outcome setBuyPrice(const kv::Session& s, ib::Query& lines, double price) {
    if (!hasRow(lines)) return {};
    ib::inAction(*s.db, *s.tr, [&] {
        changeLine(lines, [&] {
            // The line's price is rounded but the net price and the product take the price
            // unrounded: 1.23456 gives ALFTUTAR 1.2346 and ALFMALIYET 1.23456.
            ib::set(lines, "ALFTUTAR", TrFormat::roundHalfEven(price, 4));
            applyLineFigures(lines);
            ib::set(lines, "ALFMALIYET", price);
        });
        // Runs in the same action as the line's change, so a failure of either one leaves both as
        // they were stored.
        setProductBuyPrice(*s.db, *s.tr, productOf(lines), price);
    });
    return {true, QStringLiteral("Al.Fiy.Ayarlandı"), {}};
}

Outcome setSalePrice(const kv::Session& s, const ib::Query& lines, double price) {
    if (!hasRow(lines)) return {};
    ib::inAction(*s.db, *s.tr, [&] { setProductSalePrice(*s.db, *s.tr, productOf(lines), price); });
    return {true, QStringLiteral("Sat.Fiy.Ayarlandı"), {}};
}

bool storeGridEdit(const kv::Session& s, InvoiceView v) {
    // Only the Edit state counts; a line still in insert is not handled here.
    if (!v.lines.active() || v.lines.state() != ib::DataSetState::Edit) return false;
    ib::inAction(*s.db, *s.tr, [&] { storeEditedLine(s, v.lines); });
    return true;
}

bool deleteLine(const kv::Session& s, InvoiceView v, const Questions& ask) {
    if (!hasRow(v.lines)) return false;
    if (!asked(ask, kDeleteLine)) return false;
    ib::inAction(*s.db, *s.tr, [&] {
        // A pending edit is given up first, so the delete removes the row as it is stored.
        if (editing(v.lines)) v.lines.cancel();
        v.lines.deleteRecord();
    });
    return true;
}

// ------------------------------------------------------------------ header

void saveHeader(const kv::Session& s, ib::Query& headers) {
    if (!headers.active() || !editing(headers)) return;
    ib::inAction(*s.db, *s.tr, [&] {
        stampUser(s, headers);
        ib::writeRecord(headers, ib::RecordWrite::Current);
    });
}

void saveEdits(const kv::Session& s, InvoiceView v) {
    // Both flags are taken before the action, because the writes change the datasets' states.
    const bool header = v.headers.active() && editing(v.headers);
    const bool line = v.lines.active() && editing(v.lines);
    if (!header && !line) return;
    ib::inAction(*s.db, *s.tr, [&] {
        if (header) {
            stampUser(s, v.headers);
            ib::writeRecord(v.headers, ib::RecordWrite::Current);
        }
        // A line edited in the grid is stored with its figures, as leaving
        // its column stores it.
        if (line && v.lines.state() == ib::DataSetState::Edit)
            storeEditedLine(s, v.lines);
        else if (line)
            postLine(v.lines);
    });
}

// ------------------------------------------------------------------- close

QString closeRefusal(const InvoiceHeader& header, const QList<InvoiceLine>& lines) {
    // The dates are checked first. Then the first line with quantity 0 is named, e.g. a line "Çay"
    // with quantity 0 yields the message naming "Çay".
    if (header.date.isNull() || header.stockDate.isNull())
        return QStringLiteral("Fatura Tarihi ve Stok Tarihi alanlarını BOŞ Geçemezsiniz..");
    for (const InvoiceLine& l : lines)
        if (l.quantity == 0)
            return QStringLiteral("Adedi 0 olan ürün var: %1\rAdedini girmeden Fatura Kapatılamaz..").arg(l.name);
    return QString();
}

namespace {

void say(const CloseProgress& p, const QString& text) {
    if (p.status) p.status(text);
}

// The booking of a confirmed close, in the caller's action.
void bookInvoice(const kv::Session& s, qint64 alid, const HeaderTotals& totals, const CloseProgress& progress) {
    ib::Database& db = *s.db;
    ib::Transaction& tr = *s.tr;
    writeHeaderTotals(db, tr, alid, totals, s.user);
    // The totals and the closed mark come first; the earlier stock rows and price history are then
    // removed, so closing again after a reopen does not double them.
    setInvoiceState(db, tr, alid, QStringLiteral("K"), s.user);
    // The account rows are replaced below by key and kind; the database's
    // ck_SIL knows only the key and is left to the sales.
    deleteStockRows(db, tr, alid);
    // Recomputed before the lines are read, so the rows written below use the figures the database
    // stores.
    recomputeLines(db, tr, alid);
    deletePriceHistory(db, tr, alid);
    markProductsActive(db, tr, alid);

    const std::optional<InvoiceHeader> header = invoiceHeader(db, tr, alid);
    // Without a readable header, the per-line rows and account rows are skipped, while the writes
    // above remain in the action.
    if (!header) return;
    const QList<InvoiceLine> lines = invoiceLines(db, tr, alid);
    say(progress, QStringLiteral("Stok Hazırlanıyor"));
    for (int i = 0; i < lines.size(); ++i) {
        addStockRow(db, tr, *header, lines[i]);
        updateProductFromLine(db, tr, *header, lines[i]);
        addPriceHistoryRow(db, tr, *header, lines[i]);
        // The counter is 1-based, e.g. 3 of 10 after the third line.
        if (progress.line) progress.line(i + 1, int(lines.size()));
    }
    say(progress, QStringLiteral("Stok Hazırlandı"));
    // The supplier's rows are removed by key and kind right before they are added again.
    deleteAccountRows(db, tr, alid);
    addAccountRows(db, tr, *header);
    say(progress, QStringLiteral("Cari Hazırlandı"));
}

} // namespace

Closed closeInvoice(const kv::Session& s, qint64 alid, const Questions& ask, const CloseProgress& progress) {
    Closed closed;
    const std::optional<InvoiceHeader> header = invoiceHeader(*s.db, *s.tr, alid);
    // The default result NotOpen stands for a missing invoice or one that is not open.
    if (!header || header->state != QLatin1String("A")) return closed;
    // The lines' figures as their prices and discounts make them (invoiceLines).
    const QList<InvoiceLine> lines = invoiceLines(*s.db, *s.tr, alid);
    closed.message = closeRefusal(*header, lines);
    if (!closed.message.isEmpty()) {
        closed.result = CloseResult::Refused;
        return closed;
    }
    say(progress, QStringLiteral("Fat.Top.Hazırlanıyor"));
    closed.totals = headerTotals(lines, header->extraDiscount);
    if (progress.totals) progress.totals(closed.totals);
    say(progress, QStringLiteral("Toplam Hazırlandı"));
    // Asked before the action starts, so nothing is written while the user answers.
    const bool close = asked(ask, kCloseQuestion);
    ib::inAction(*s.db, *s.tr, [&] {
        if (close) bookInvoice(s, alid, closed.totals, progress);
        else writeHeaderTotals(*s.db, *s.tr, alid, closed.totals, s.user);
    });
    closed.result = close ? CloseResult::Closed : CloseResult::Declined;
    return closed;
}

Outcome reopenInvoice(const kv::Session& s, InvoiceView v) {
    // Needs a current header marked "K" and an active lines dataset.
    if (!hasRow(v.headers) || !v.lines.active() || ib::text(v.headers, QStringLiteral("ALFATAK")) != QLatin1String("K"))
        return {false, {}, QStringLiteral("Ekranda Açılmaya uygun Satış-Fatura kaydı yok..")};
    ib::inAction(*s.db, *s.tr, [&] {
        try {
            v.headers.edit();
            ib::set(v.headers, "ALFATAK", QStringLiteral("A"));
            stampUser(s, v.headers);
            ib::writeRecord(v.headers, ib::RecordWrite::Current);
        } catch (...) {
            // A failed write leaves the header's stored values on screen.
            if (editing(v.headers)) v.headers.cancel();
            throw;
        }
    });
    return {true, {}, {}};
}

bool cancelAllowed(const kv::Settings& settings, const QString& answer) {
    // The answer is compared as text with the number, e.g. raporsifre 1234 accepts "1234" but not
    // "01234"; an empty answer never passes.
    return !answer.isEmpty() && answer == QString::number(settings.raporsifre);
}

CancelResult cancelInvoice(const kv::Session& s, qint64 alid, const Questions& ask,
                           const std::function<void()>& confirmed) {
    if (!asked(ask, kCancelQuestion)) return CancelResult::Declined;
    if (!cancelAllowed(s.settings, ask.reportPassword ? ask.reportPassword() : QString()))
        return CancelResult::WrongPassword;
    // Called before the action, so the screen can give up its pending edits before rows disappear
    // under them.
    if (confirmed) confirmed();
    ib::inAction(*s.db, *s.tr, [&] {
        // Dependent rows are removed first, and the header last.
        deleteStockRows(*s.db, *s.tr, alid);
        deleteLines(*s.db, *s.tr, alid);
        deleteAccountRows(*s.db, *s.tr, alid);
        deletePriceHistory(*s.db, *s.tr, alid);
        deleteHeader(*s.db, *s.tr, alid);
    });
    return CancelResult::Cancelled;
}

// ----------------------------------------------------------------- helpers

void toShelfPool(const kv::Session& s, qint64 alid) {
    ib::inAction(*s.db, *s.tr, [&] { replaceShelfPoolRows(*s.db, *s.tr, alid); });
}

QString saleValueOf(const kv::Session& s, qint64 alid, double grandTotal) {
    // The sale value is read inside the session's transaction; only the text is returned.
    return saleValueText(saleValue(*s.db, *s.tr, alid), grandTotal);
}

} // namespace backoffice::purchases
