#include "sales/sale_completion_steps.h"

#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "sales/receipt_lines.h"
#include "sales/sale_completion_queries.h"
#include "sales/sale_hold.h"
#include "sales/till_returns_steps.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace sales {

namespace {

const QString kHeldText = QStringLiteral("Bu satış başka bir kasada açık; bu kasadan "
                                         "tamamlanamaz.. Yeni - F2 ile yeni satış açın.");
const QString kUnknownText =
    QStringLiteral("Satışın mali fişi cihaza gönderilmişti ve cihaz fişin durumunu bildirmiyor.\n"
                   "Cihazı ve bağlantıyı kontrol edip ödeme tuşuna tekrar basın; cihaz yanıt verene kadar "
                   "satış kapatılmaz ve yeni fiş kesilmez.");
const QString kPaperText =
    QStringLiteral("Cihazın yazıcısında kağıt yok: satışın belgesi cihazda ödendi, yazdırılmak için kağıt "
                   "bekliyor.\nKağıt takıp ödeme tuşuna tekrar basın; satış, cihaz belgeyi bitirince "
                   "kapatılır (yeni fiş kesilmez, kart tekrar çekilmez).");
const QString kReturnText = QStringLiteral("İADE işlemi, SATIŞ olarak değiştirilemez..");

void setAmount(ib::Query& q, const char* field, double v) {
    q.fieldByName(QLatin1String(field)).setAsFloat(till::currencyRound(v));
}

ib::Database& dbOf(ib::Query& q) {
    return *q.database();
}
ib::Transaction& trOf(ib::Query& q) {
    return *q.transaction();
}
qint64 idOf(ib::Query& header) {
    return header.fieldByName(QStringLiteral("SATID")).asLargeInt();
}

void warn(const Completion& c, const QString& text) {
    if (c.screen.warning) c.screen.warning(text);
}
void error(const Completion& c, const QString& text) {
    if (c.screen.error) c.screen.error(text);
}
void dbError(const Completion& c, const ib::Error& e, const QString& lead = {}, const QString& tail = {}) {
    if (c.screen.dbError) c.screen.dbError(e, lead, tail);
}
void logError(const Completion& c, const ib::Error& e) {
    if (c.screen.logError) c.screen.logError(e);
}
void eventsRun(const Completion& c) {
    if (c.screen.eventsRun) c.screen.eventsRun();
}
void stepDone(const Completion& c, const char* name) {
    if (c.screen.stepDone) c.screen.stepDone(name);
}

// A commit the device's next move relies on: the till's transaction
// committed when it returns. Inside another action the commit would wait
// for that one's end, after the device has printed: refused.
void durably(ib::Query& header, const std::function<void()>& steps) {
    if (ib::inAction(trOf(header)))
        throw std::logic_error("sale completion: a durable step inside another action");
    ib::inAction(dbOf(header), trOf(header), steps);
}

// The header's posts inside a step that commits once: the dataset's own
// AfterPost (the till commits each post of its header) is held back for
// them, and the step's commit makes them durable with the rest.
class PostsLeftToTheStep {
public:
    explicit PostsLeftToTheStep(ib::Query& q) : q_(q), afterPost_(std::exchange(q.AfterPost, {})) {}
    ~PostsLeftToTheStep() { q_.AfterPost = std::move(afterPost_); }
    PostsLeftToTheStep(const PostsLeftToTheStep&) = delete;
    PostsLeftToTheStep& operator=(const PostsLeftToTheStep&) = delete;

private:
    ib::Query& q_;
    ib::Query::Handler afterPost_;
};

// One edit/post of the header for the completion's next commit.
void storeForTheCompletion(ib::Query& header, const std::function<void(ib::Query&)>& set) {
    const PostsLeftToTheStep held(header);
    ib::writeRecord(header, ib::RecordWrite::Edit, set);
}

// Received and change of a cash or split sale against the amount due.
void settleReceived(ib::Query& h, double due) {
    const double change = ib::number(h, "SATPARAUSTU");
    if (std::fabs(change) < 0.00005) {
        setAmount(h, "SATVERILEN", due);
        setAmount(h, "SATPARAUSTU", 0);
    } else {
        setAmount(h, "SATPARAUSTU", ib::number(h, "SATVERILEN") - due);
    }
}

// A line below 0, read in place (the cursor and the grids stay where they are).
bool hasNegativeLine(ib::Query& lines) {
    if (!lines.active()) return false;
    lines.fetchAll();
    const ib::Field* f = lines.findField(QStringLiteral("SFATTOPLAM"));
    if (!f) return false;
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.rowValue(r, f->index()).toDouble() < 0) return true;
    return false;
}

// The invoice record the device gets for the invoice dialog's data.
TInposInvoice invoiceDataOf(const InvoiceFields& f) {
    TInposInvoice d;
    const QString& t = f.fattipi;
    d.InvoiceType = t == QLatin1String("EInvoice")          ? TInposInvoiceType::EInvoice
                    : t == QLatin1String("EArchiveInvoice") ? TInposInvoiceType::EArchiveInvoice
                                                            : TInposInvoiceType::Invoice;
    d.CustomerType =
        f.mukellefturu == QLatin1String("Bireysel") ? TInposCustomerNoType::Id : TInposCustomerNoType::TaxNo;
    d.CustomerNo = f.vergi_no;
    d.InvoiceNo = f.seri_no;
    d.DeliveryNote = false;
    d.SlipCount = 2;
    return d;
}

// What the till says of a receipt the device has not settled.
QString unsettledText(const Completion& c) {
    const bool paper = c.device.waitsForPaper && c.device.waitsForPaper();
    return (paper ? kPaperText : kUnknownText) + QLatin1Char('\n') +
           (c.device.lastError ? c.device.lastError() : QString());
}

// What the till says when the device refused the receipt.
QString refusalText(QString reason) {
    if (reason.contains(QLatin1String("Card payment declined")))
        reason += QStringLiteral("\nKart ödemesi onaylanmadı; satış açık, başka bir ödeme ile tamamlayabilirsiniz.");
    else if (reason.contains(QLatin1String("could not be cancelled")))
        reason += QStringLiteral("\nCihazda açık kalan satış iptal edilemedi: satışı cihazdan iptal edin veya "
                                 "InPOS Bağlan ile yeniden bağlanıp tekrar deneyin.");
    return QStringLiteral("Satış İptal Edildi.. POS Hatası..:") + QLatin1Char('\n') + reason;
}

// ---------------------------------------------------------------- the durable mark

struct Mark {
    TInposSentReceipt sent;
    QString device;
    QDateTime receiptTime;
};

bool readMark(Completion& c, qint64 satId, Mark& mark) {
    ib::Query& h = c.sale.header;
    const std::optional<completion::MarkRow> row = completion::readMark(dbOf(h), trOf(h), satId);
    if (!row) return false;
    mark.device = row->device;
    mark.sent.Total = quint64(row->total);
    mark.sent.Cash = quint64(row->cash);
    mark.sent.Credit = quint64(row->card);
    mark.sent.ReceiptNo = quint32(row->receiptNo);
    mark.sent.ZNo = quint32(row->zNo);
    mark.sent.Eku = quint32(row->eku);
    mark.receiptTime = row->receiptTime;
    mark.sent.Invoice = row->type == QLatin1String("FATURA");
    if (mark.sent.Invoice) {
        InvoiceFields f;
        f.fattipi = row->invoiceType;
        f.mukellefturu = row->taxpayer;
        f.vergi_no = row->taxNo;
        f.seri_no = row->invoiceNo;
        mark.sent.InvoiceData = invoiceDataOf(f); // an empty number: not known (an older mark)
    }
    return true;
}

void deleteMark(Completion& c, qint64 satId) {
    ib::Query& h = c.sale.header;
    durably(h, [&] { completion::deleteMark(dbOf(h), trOf(h), satId); });
}

// The header's row shows the fiscal data as stored.
void syncFiscalData(Completion& c, qint64 satId) {
    ib::Query& h = c.sale.header;
    const std::optional<QVariantMap> stored = completion::storedFiscalData(dbOf(h), trOf(h), satId);
    if (!stored || ib::text(h, "SATFISNO") == stored->value(QStringLiteral("SATFISNO")).toString()) return;
    // The stored values written again: nothing to commit of their own (the close that follows commits).
    const PostsLeftToTheStep held(h);
    h.edit();
    for (const QString& col : completion::fiscalColumns()) h.fieldByName(col).setValue(stored->value(col));
    h.post();
}

// The device's data of a booked receipt into the header, committed; only then
// may the mark go (the close removes it). False (after the message) when it
// could not be stored: the mark stays and the sale is never sent again.
bool storeBooked(Completion& c, const TInposGMPReceiptData& data) {
    ib::Query& h = c.sale.header;
    try {
        if (!onTheSale(c)) throw ib::Error(QStringLiteral("Satış ekranda bulunamadı."));
        durably(h, [&] {
            const PostsLeftToTheStep held(h);
            h.edit();
            storeReceiptData(h, data);
            h.post();
        });
    } catch (const ib::Error& e) {
        if (ib::editing(h)) h.cancel();
        const QString lead = QStringLiteral("Mali fiş %1 yazıldı, fiş bilgileri kaydedilemedi").arg(data.ReceiptNo);
        if (e.connectionLost()) {
            // The mark stays: the till settles the sale with the device as soon as it is connected again.
            dbError(c, e,
                    lead + QStringLiteral(".\n") +
                        QStringLiteral("Satış tekrar gönderilmeyecek; bağlantı geri gelince "
                                       "satış fişiyle birlikte kapatılır.\n"));
        } else {
            dbError(c, e, lead + QStringLiteral(":\n"),
                    QStringLiteral("\nSatış tekrar gönderilmeyecek; ödeme tuşu ile kapatabilirsiniz."));
        }
        return false;
    }
    stepDone(c, "fis");
    return true;
}

// The durable mark of the receipt about to be sent, committed: from the
// moment the device may print, the database knows. The same commit makes the
// key's payment and the totals durable, as the device will get them.
void writeMark(Completion& c, qint64 id, const TInposGMPReceipt& receipt, const TInposSentReceipt& sent) {
    ib::Query& h = c.sale.header;
    durably(h, [&] {
        // An invoice's data go with it: its end needs them again when the
        // device booked its payments but the end was not answered.
        const bool invoice = receipt.SaleType == TInposSaleType::SaleWithInvoiceType;
        const InvoiceFields f = invoice ? c.invoice : InvoiceFields{};
        completion::MarkRow mark;
        mark.device = c.device.serialNo();
        mark.type = ib::text(h, "SATTIPI");
        mark.total = qint64(sent.Total);
        mark.cash = qint64(sent.Cash);
        mark.card = qint64(sent.Credit);
        mark.invoiceType = f.fattipi;
        mark.taxpayer = f.mukellefturu;
        mark.taxNo = f.vergi_no;
        mark.invoiceNo = f.seri_no;
        completion::insertMark(dbOf(h), trOf(h), id, mark, os::clock().now(), invoice);
    });
    stepDone(c, "isaret");
}

// The receipt on the device; its number goes into the mark before any item
// or payment reaches the device. True when the device booked it.
bool printOnDevice(Completion& c, qint64 id, const TInposGMPReceipt& receipt, TInposGMPReceiptData& data) {
    ib::Query& h = c.sale.header;
    return c.device.printReceipt(receipt, data, [&c, &h, id](const TInposGMPReceiptData& d) {
        try {
            durably(h, [&] {
                completion::setMarkNumbers(dbOf(h), trOf(h), id, qint64(d.ReceiptNo), qint64(d.ZNo),
                                           qint64(d.Eku), d.DateTime);
            });
        } catch (const ib::Error& e) {
            // The device is told to stop before the receipt is printed.
            logError(c, e);
            return false;
        }
        stepDone(c, "numara");
        return true;
    });
}

CompletionResult registerOnDevice(Completion& c) {
    ib::Query& h = c.sale.header;
    eventsRun(c);
    if (!onTheSale(c)) return CompletionResult::Refused;
    const qint64 id = idOf(h);
    const TInposGMPReceipt receipt = buildReceipt(c);
    if (receipt.Lines.isEmpty()) return CompletionResult::NoLines; // nothing is sent without its lines
    // Lines, payment parts and the booked total agree to the kuruş, or nothing reaches the device.
    if (const QString why = receiptMismatch(receipt, ib::number(h, "SATGENELTOP")); !why.isEmpty()) {
        error(c, why);
        return CompletionResult::Refused;
    }
    TInposSentReceipt sent;
    if (!c.device.sentAmounts(receipt, sent)) {
        error(c, refusalText(QStringLiteral("Invalid payment amount")));
        return CompletionResult::DeviceFailed;
    }
    writeMark(c, id, receipt, sent);

    TInposGMPReceiptData data;
    if (printOnDevice(c, id, receipt, data))
        return storeBooked(c, data) ? CompletionResult::Completed : CompletionResult::DbError;
    if (data.Outcome == TInposReceiptOutcome::BookedUnread) {
        // Booked or unknown: the mark stays, the sale is never sent again
        // before the device has settled it.
        error(c, unsettledText(c));
        return CompletionResult::DeviceFailed;
    }
    try {
        deleteMark(c, id); // the device says: not booked
    } catch (const ib::Error& e) {
        dbError(c, e); // the mark stays; the next key settles it with the device
    }
    error(c, refusalText(c.device.lastError ? c.device.lastError() : QString()));
    return CompletionResult::DeviceFailed;
}

// The totals of the sale the key completes, posted (not committed): the next
// durable step's commit carries them (the mark's with the device link, the
// close's without it). Completed when the completion goes on.
CompletionResult totalSale(Completion& c) {
    ib::Query& h = c.sale.header;
    ib::Query& lines = c.sale.lines;
    // A negative line refuses the sale. The note stays: it records a
    // discount or a return offset already applied to the prices.
    if (c.refuseNegativeLines && hasNegativeLine(lines) && returns::toNegativeLine(lines)) {
        warn(c, returns::kNegativeLineText);
        if (!lines.isEmpty()) lines.last();
        return CompletionResult::Refused;
    }
    // The device refuses an item without a price and voids the receipt.
    if (deviceActive(c)) {
        if (const QString why = unpricedLine(lines); !why.isEmpty()) {
            warn(c, why);
            return CompletionResult::Refused;
        }
    }
    ib::Database& db = dbOf(h);
    ib::Transaction& tr = trOf(h);
    const qint64 stid = idOf(h);
    completion::deleteAccountRows(db, tr, stid);
    eventsRun(c);
    if (ib::text(h, "SATFIRMAADI").left(12) == QStringLiteral("SATIŞ İADESİ")) {
        if (c.screen.information) c.screen.information(kReturnText);
        return CompletionResult::Refused;
    }
    completion::computeLines(db, tr, stid);
    const double s = completion::subtotal(db, tr, stid);
    eventsRun(c);
    // The sale falls on the day it is closed, its lines with it (a sale
    // begun before midnight and paid after it is one day's sale).
    const QDate today = os::clock().today();
    completion::dateLines(db, tr, stid, today);
    if (!onTheSale(c)) return CompletionResult::Refused;
    lines.refresh(); // the procedures rewrote the lines

    const PostsLeftToTheStep held(h);
    h.edit();
    try {
        const double discount = headerDiscount(s, ib::number(h, "SATEKISKYUZDE"));
        setAmount(h, "SATTOPLAM", s);
        setAmount(h, "SATEKISKONTO", discount);
        setAmount(h, "SATISKTOPLAM", discount);
        setAmount(h, "SATARATOPLAM", s - discount);
        setAmount(h, "SATGENELTOP", s + ib::number(h, "SATKDVTOP") + ib::number(h, "SATOTVTOP") - discount);
        // SATTAHNAKIT and SATTAHKART were taken against this discounted amount
        // by the key (amountDue), so they are not reduced here.
        h.fieldByName(QStringLiteral("SATTARIHI")).setAsDate(today);
        h.fieldByName(QStringLiteral("SATVADETARIHI")).setAsDate(today);
        h.fieldByName(QStringLiteral("SATFIRMAADI")).setAsString(QStringLiteral("PAREKENDE"));
    } catch (...) {
        h.post();
        throw;
    }
    h.post();
    return CompletionResult::Completed;
}

} // namespace

bool deviceActive(const Completion& c) {
    return c.device.active && c.device.active();
}

bool onTheSale(Completion& c) {
    ib::Query& h = c.sale.header;
    auto on = [&] {
        return h.active() && !h.isEmpty() && h.state() == ib::DataSetState::Browse && idOf(h) == c.saleId;
    };
    if (on()) return true;
    if (c.saleId <= 0 || !c.screen.loadSale) return false;
    // Never a write on another row, nor a new one: the sale is read again.
    qWarning("sale completion: the header left sale %lld; read again", static_cast<long long>(c.saleId));
    c.screen.loadSale(c.saleId);
    return on();
}

double amountDue(ib::Query& h) {
    // The discount is taken to the kuruş, as the receipt carries it.
    return saleTotal(h, completion::subtotal(dbOf(h), trOf(h), idOf(h)));
}

void storeCashPayment(ib::Query& header, double due, const QString& user) {
    storeForTheCompletion(header, [&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("PEŞİN"));
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(user);
        setAmount(q, "SATTAHNAKIT", due);
        setAmount(q, "SATTAHKART", 0); // a card part left by an earlier split does not belong to a cash sale
        settleReceived(q, due);
    });
}

void storeCardPayment(ib::Query& header, double due, const QString& user) {
    storeForTheCompletion(header, [&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("POS"));
        setAmount(q, "SATVERILEN", due);
        setAmount(q, "SATTAHKART", due);
        setAmount(q, "SATTAHNAKIT", 0);
        setAmount(q, "SATPARAUSTU", 0);
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(user);
    });
}

void storeSplitPayment(ib::Query& header, double due, double cash, double card, const QString& user) {
    storeForTheCompletion(header, [&](ib::Query& q) {
        setAmount(q, "SATTAHNAKIT", cash);
        setAmount(q, "SATTAHKART", card);
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("KARMA"));
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(user);
        settleReceived(q, due);
    });
}

void storeInvoicePayment(ib::Query& header, double due, const QString& user) {
    storeForTheCompletion(header, [&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("FATURA"));
        setAmount(q, "SATVERILEN", due);
        setAmount(q, "SATTAHKART", due);
        setAmount(q, "SATPARAUSTU", 0);
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(user);
    });
}

void storeInvoiceParts(ib::Query& header, double cash, double card, const QString& note) {
    storeForTheCompletion(header, [&](ib::Query& q) {
        setAmount(q, "SATTAHKART", card);
        setAmount(q, "SATTAHNAKIT", cash);
        q.fieldByName(QStringLiteral("SATALAN1")).setAsString(note);
    });
}

void keepInvoiceSale(ib::Query& header) {
    ib::inAction(dbOf(header), trOf(header), [] {});
}

void storeChange(ib::Query& header, double received, double change) {
    // The header's own post commits it (as every post of the till's header).
    ib::writeRecord(header, ib::RecordWrite::Edit, [&](ib::Query& q) {
        setAmount(q, "SATVERILEN", received);
        setAmount(q, "SATPARAUSTU", change);
    });
}

void letGoOfSale(Completion& c) {
    ib::Query& h = c.sale.header;
    try {
        releaseSales(h.database(), h.transaction());
    } catch (const ib::Error& e) {
        logError(c, e); // the hold goes with this till's connection all the same
    }
}

Pending settlePending(Completion& c, CompletionResult& stop) {
    ib::Query& h = c.sale.header;
    const qint64 id = idOf(h);
    Mark mark;
    // A sale this connection took and still holds needs no second
    // SATIS_TUT (each is a commit of its own in the database): no other
    // till takes a sale over while the holding connection lives.
    if (!holdsSale(h.database(), id) && !takeSale(h.database(), h.transaction(), id)) {
        warn(c, kHeldText);
        stop = CompletionResult::Held;
        return Pending::Stop;
    }
    const std::optional<completion::StoredState> stored = completion::storedState(dbOf(h), trOf(h), id);
    if (stored && stored->satak == QLatin1String("K")) {
        stop = CompletionResult::Refused; // closed meanwhile (by another run)
        return Pending::Stop;
    }
    if (stored && !stored->fisNo.isEmpty()) {
        syncFiscalData(c, id);
        return Pending::Booked;
    }
    if (!readMark(c, id, mark)) return Pending::None;

    if (deviceActive(c) && !mark.device.isEmpty() && mark.device != c.device.serialNo()) {
        // Another till's device got the receipt: that till settles the sale,
        // this one lets go of it so that till can take it.
        letGoOfSale(c);
        warn(c, otherDeviceText(mark.device));
        stop = CompletionResult::Held;
        return Pending::Stop;
    }
    if (!deviceActive(c)) {
        letGoOfSale(c); // the device's own till may settle it meanwhile
        error(c, kUnknownText + QStringLiteral("\n(InPOS bağlantısı yok: InPOS Bağlan ile ") +
                     (mark.device.isEmpty() ? QString() : mark.device + QLatin1Char(' ')) +
                     QStringLiteral("cihazına bağlanın.)"));
        stop = CompletionResult::DeviceFailed;
        return Pending::Stop;
    }
    eventsRun(c);
    TInposGMPReceiptData data;
    data.DateTime = mark.receiptTime;
    switch (c.device.settleReceipt(mark.sent, data)) {
    case TInposReceiptOutcome::Booked:
        if (!storeBooked(c, data)) {
            stop = CompletionResult::DbError;
            return Pending::Stop;
        }
        return Pending::Booked;
    case TInposReceiptOutcome::NotBooked:
        deleteMark(c, id);
        return Pending::None;
    case TInposReceiptOutcome::BookedUnread:
        break;
    }
    error(c, unsettledText(c));
    stop = CompletionResult::DeviceFailed;
    return Pending::Stop;
}

CompletionResult completeSale(Completion& c, bool resolved) {
    CompletionResult stop = CompletionResult::Refused;
    switch (resolved ? Pending::None : settlePending(c, stop)) {
    case Pending::Stop:
        return stop;
    case Pending::Booked:
        return closeSale(c);
    case Pending::None:
        break;
    }
    if (const CompletionResult r = totalSale(c); r != CompletionResult::Completed) return r;
    stepDone(c, "toplam");
    if (deviceActive(c)) {
        const CompletionResult r = registerOnDevice(c);
        if (r != CompletionResult::Completed) return r;
    }
    return closeSale(c);
}

CompletionResult closeSale(Completion& c) {
    if (!onTheSale(c)) return CompletionResult::DbError;
    ib::Query& h = c.sale.header;
    const qint64 id = idOf(h);
    const QString fatno = ib::text(h, "SATFATNO");
    const QString name = QStringLiteral("PAREKENDE ") + TrFormat::time(os::clock().now().time());
    std::optional<ib::Error> offsetError;
    // The one commit of the close; without the device link it also carries
    // the key's payment and the totals.
    durably(h, [&] {
        // One statement: closed, stock booked and named, or nothing of it.
        completion::closeBookAndName(dbOf(h), trOf(h), id, fatno, name);
        // The return offset against the sale, if any, marked as used in the
        // close's commit. Its failure (its statement undone) does not keep the
        // sale from closing: it is shown once the close is durable.
        try {
            iadeDusTamamla(dbOf(h), trOf(h), id);
        } catch (const ib::Error& e) {
            offsetError = e;
        }
    });
    stepDone(c, "kapandi");
    if (offsetError) dbError(c, *offsetError);

    // The till's row shows what was written. The values are those just
    // committed: writing them again needs no commit of its own (the next
    // change commits it with its own).
    const PostsLeftToTheStep held(h);
    try {
        h.edit();
        h.fieldByName(QStringLiteral("SATAK")).setAsString(QStringLiteral("K"));
        h.fieldByName(QStringLiteral("SATFIRMAADI")).setAsString(name);
        h.post();
    } catch (const ib::Error& e) {
        logError(c, e);
        h.cancel(); // the database holds the closed sale; the next sale reloads the list
    }
    return CompletionResult::Completed;
}

TInposGMPReceipt buildReceipt(Completion& c) {
    ib::Query& h = c.sale.header;
    TInposGMPReceipt r;
    const QString tipi = ib::text(h, "SATTIPI");
    const bool invoice = tipi == QLatin1String("FATURA");
    r.SaleType = invoice ? TInposSaleType::SaleWithInvoiceType : TInposSaleType::SaleWithReceiptType;
    if (tipi == QLatin1String("POS")) {
        r.Cash = 0;
        r.Credit = ib::number(h, "SATGENELTOP");
    } else if (tipi == QLatin1String("KARMA") || invoice) {
        r.Cash = ib::number(h, "SATTAHNAKIT");
        r.Credit = ib::number(h, "SATTAHKART");
    } else {
        r.Cash = ib::number(h, "SATGENELTOP");
        r.Credit = 0;
    }
    r.Credit2 = 0;
    if (invoice) {
        r.DipNot = c.invoice.seri_no + QStringLiteral(" nolu Faturalı Tahislat Bilgi Fişidir.");
        r.InvoiceData = invoiceDataOf(c.invoice);
    } else {
        r.InvoiceData = TInposInvoice{};
        r.InvoiceData.SlipCount = 0;
    }
    // Each line at its own price; the whole-sale discount as the lines' discount amounts.
    r.Lines = receiptLines(c.sale.lines, ib::number(h, "SATEKISKYUZDE"));
    return r;
}

void storeReceiptIds(ib::Query& h, const TInposGMPReceiptData& d) {
    h.fieldByName(QStringLiteral("SATFISEKUNO")).setAsString(QString::number(d.Eku));
    h.fieldByName(QStringLiteral("SATFISZNO")).setAsString(QString::number(d.ZNo));
    h.fieldByName(QStringLiteral("SATFISNO")).setAsString(QString::number(d.ReceiptNo));
    // The device's own wall-clock time, stored as it reads.
    if (d.DateTime.isValid())
        h.fieldByName(QStringLiteral("SATFISZAMAN")).setAsDateTime(QDateTime(d.DateTime.date(), d.DateTime.time()));
}

void storeReceiptData(ib::Query& h, const TInposGMPReceiptData& d) {
    storeReceiptIds(h, d);
    setAmount(h, "SATFISKDV", d.VatAmount);
    setAmount(h, "SATFISTOPLAM", d.TotalAmount);
    setAmount(h, "SATFISNAKIT", d.TotalCash);
    setAmount(h, "SATFISKKART", d.TotalCredit);
}

QList<qint64> leftSales(Completion& c, const QString& device) {
    ib::Query& h = c.sale.header;
    return completion::markedOpenSales(dbOf(h), trOf(h), device);
}

bool heldByAnotherTill(Completion& c, qint64 satId) {
    ib::Query& h = c.sale.header;
    return completion::heldByAnotherTill(dbOf(h), trOf(h), satId);
}

} // namespace sales
