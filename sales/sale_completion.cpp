#include "sales/sale_completion.h"

#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "sales/receipt_lines.h"
#include "sales/sale_completion_queries.h"
#include "sales/sale_hold.h"
#include "sales/slips.h"
#include "sales/till_returns.h"
#include "shell/datamodule.h"
#include "shell/shutdown_signals.h"

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("Kavrun");

void setAmount(ib::Query& q, const char* field, double v) {
    q.fieldByName(QLatin1String(field)).setAsFloat(till::currencyRound(v));
}

void letEventsRun() {
    QCoreApplication::processEvents();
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

} // namespace

namespace {
int g_running = 0; // completions under way in this program
std::function<void(const char*)> g_stepObserver;
} // namespace

// Marks the completion as running for the lifetime of one key's handling;
// meanwhile the program's end waits (shell::ShutdownBlocker).
class SaleCompletion::Guard {
public:
    explicit Guard(bool& flag) : flag_(flag), taken_(!flag) {
        if (taken_) {
            flag_ = true;
            ++g_running;
        }
    }
    ~Guard() {
        if (taken_) {
            flag_ = false;
            --g_running;
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool taken() const { return taken_; }

private:
    bool& flag_;
    bool taken_;
    shell::ShutdownBlocker blocker_;
};

bool SaleCompletion::anyRunning() {
    return g_running > 0;
}

void SaleCompletion::setStepObserver(std::function<void(const char*)> observer) {
    g_stepObserver = std::move(observer);
}

void SaleCompletion::step(const char* name) {
    if (g_stepObserver) g_stepObserver(name);
}

SaleCompletion::SaleCompletion(sales::TillBinding link, QObject* parent) : QObject(parent), m_link(std::move(link)) {}

SaleCompletion::~SaleCompletion() = default;

QString SaleCompletion::userName() const {
    return sales::userOf(m_link);
}

void SaleCompletion::focusBarcode() {
    if (m_link.focusBarcode) m_link.focusBarcode();
}

void SaleCompletion::showCustomerDisplay() {
    if (m_link.customerDisplay)
        m_link.customerDisplay(ib::number(*m_link.header, "SATVERILEN"), ib::number(*m_link.header, "SATPARAUSTU"));
}

// Every key: the line dataset to its last line, the focus to the barcode box;
// a sale without lines, or one that is no longer open, goes no further.
bool SaleCompletion::prepareKey() {
    ib::Query& lines = *m_link.lines;
    ib::Query& header = *m_link.header;
    const bool ran = ui::runStep([&] {
        if (editing(lines)) lines.post(); // a quantity typed into the grid counts
        if (editing(header)) header.post();
    });
    if (!ran) return false;
    if (!lines.active() || lines.isEmpty()) {
        focusBarcode();
        return false;
    }
    lines.last();
    focusBarcode();
    if (!header.active() || header.isEmpty()) return false;
    m_saleId = header.fieldByName(QStringLiteral("SATID")).asLargeInt();
    return ib::text(header, "SATAK") != QLatin1String("K");
}

bool SaleCompletion::onTheSale() {
    ib::Query& h = *m_link.header;
    auto on = [&] {
        return h.active() && !h.isEmpty() && h.state() == ib::DataSetState::Browse &&
               h.fieldByName(QStringLiteral("SATID")).asLargeInt() == m_saleId;
    };
    if (on()) return true;
    if (m_saleId <= 0 || !m_link.loadSale) return false;
    // Never a write on another row, nor a new one: the sale is read again.
    qWarning("sale completion: the header left sale %lld; read again", static_cast<long long>(m_saleId));
    m_link.loadSale(m_saleId);
    return on();
}

double SaleCompletion::subtotal() {
    ib::Query& h = *m_link.header;
    return sales::completion::subtotal(*h.database(), *h.transaction(), h.fieldByName(QStringLiteral("SATID")).asLargeInt());
}

double SaleCompletion::amountDue() {
    ib::Query& h = *m_link.header;
    if (!h.active() || h.isEmpty()) return 0;
    double s = 0;
    const bool ran = ui::runStep([&] { s = subtotal(); });
    if (!ran) return ib::number(h, "SATGENELTOP");
    // The discount is taken to the kuruş, as the receipt carries it.
    const double discount = sales::headerDiscount(s, ib::number(h, "SATEKISKYUZDE"));
    return till::currencyRound(s + ib::number(h, "SATKDVTOP") + ib::number(h, "SATOTVTOP") - discount);
}

// A cash or split sale: without a change entered the customer gave exactly
// the amount due; with one, the change is what he gave less the amount due.
void SaleCompletion::settleReceived(ib::Query& h, double due) {
    const double change = ib::number(h, "SATPARAUSTU");
    if (std::fabs(change) < 0.00005) {
        setAmount(h, "SATVERILEN", due);
        setAmount(h, "SATPARAUSTU", 0);
    } else {
        setAmount(h, "SATPARAUSTU", ib::number(h, "SATVERILEN") - due);
    }
}

InvoiceFields SaleCompletion::invoiceFields() const {
    InvoiceFields f;
    if (m_link.vergi_no) f.vergi_no = *m_link.vergi_no;
    if (m_link.seri_no) f.seri_no = *m_link.seri_no;
    if (m_link.fattipi) f.fattipi = *m_link.fattipi;
    if (m_link.mukellefturu) f.mukellefturu = *m_link.mukellefturu;
    return f;
}

void SaleCompletion::setInvoiceFields(const InvoiceFields& f) {
    if (m_link.vergi_no) *m_link.vergi_no = f.vergi_no;
    if (m_link.seri_no) *m_link.seri_no = f.seri_no;
    if (m_link.fattipi) *m_link.fattipi = f.fattipi;
    if (m_link.mukellefturu) *m_link.mukellefturu = f.mukellefturu;
}

// ---------------------------------------------------------------- the keys

SaleCompletion::Result SaleCompletion::nakit() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    return cashKey(false);
}

SaleCompletion::Result SaleCompletion::nakitFisli() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    return cashKey(true);
}

SaleCompletion::Result SaleCompletion::kart() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    return cardKey(false);
}

SaleCompletion::Result SaleCompletion::kartFisli() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    return cardKey(true);
}

bool SaleCompletion::editHeader(const std::function<void(ib::Query&)>& set) {
    ib::Query& h = *m_link.header;
    return ui::runStep([&] { ib::writeRecord(h, ib::RecordWrite::Edit, set); });
}

bool SaleCompletion::storeForTheCompletion(const std::function<void(ib::Query&)>& set) {
    ib::Query& h = *m_link.header;
    const PostsLeftToTheStep held(h);
    return ui::runStep([&] { ib::writeRecord(h, ib::RecordWrite::Edit, set); });
}

bool SaleCompletion::paraUstu() {
    ib::Query& h = *m_link.header;
    if (!h.active()) return false;
    const std::optional<ChangeEntry> entry = TForm11::ask(m_link.owner, amountDue());
    if (!entry) return false;
    return editHeader([&](ib::Query& q) {
        setAmount(q, "SATVERILEN", entry->received);
        setAmount(q, "SATPARAUSTU", entry->change);
    });
}

std::optional<SaleCompletion::Result> SaleCompletion::startKey() {
    if (!prepareKey()) return Result::NoLines;
    Result stop = Result::Refused;
    switch (resolvePending(stop)) {
    case Pending::Stop:
        return stop;
    case Pending::Booked:
        return finishClose();
    case Pending::None:
        break;
    }
    return std::nullopt;
}

SaleCompletion::Result SaleCompletion::cashKey(bool withSlip) {
    if (withSlip && m_link.fiskes) *m_link.fiskes = 1;
    if (const std::optional<Result> ended = startKey()) return *ended;
    const double due = amountDue();
    const bool stored = storeForTheCompletion([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("PEŞİN"));
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
        setAmount(q, "SATTAHNAKIT", due);
        setAmount(q, "SATTAHKART", 0); // a card part left by an earlier split does not belong to a cash sale
        settleReceived(q, due);
    });
    if (!stored) return Result::DbError;
    showCustomerDisplay();
    return complete(true); // startKey settled what an earlier attempt left, nothing ran since
}

SaleCompletion::Result SaleCompletion::cardKey(bool withSlip) {
    if (withSlip && m_link.fiskes) *m_link.fiskes = 1;
    if (const std::optional<Result> ended = startKey()) return *ended;
    const double due = amountDue();
    const bool stored = storeForTheCompletion([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("POS"));
        setAmount(q, "SATVERILEN", due);
        setAmount(q, "SATTAHKART", due);
        setAmount(q, "SATTAHNAKIT", 0);
        setAmount(q, "SATPARAUSTU", 0);
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
    });
    if (!stored) return Result::DbError;
    showCustomerDisplay();
    return complete(true); // startKey settled what an earlier attempt left, nothing ran since
}

SaleCompletion::Result SaleCompletion::bol() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (const std::optional<Result> ended = startKey()) return *ended;
    ib::Query& h = *m_link.header;
    const double due = amountDue();
    const std::optional<PaymentParts> parts = TForm48::ask(m_link.owner, due);
    if (!parts) return Result::Refused;
    const bool stored = storeForTheCompletion([&](ib::Query& q) {
        setAmount(q, "SATTAHNAKIT", parts->cash);
        setAmount(q, "SATTAHKART", parts->card);
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("KARMA"));
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
        settleReceived(q, due);
    });
    if (!stored) return Result::DbError;
    if (std::fabs(ib::number(h, "SATTAHKART")) >= 0.00005) return complete();
    return cashKey(false); // nothing on the card: a cash sale
}

SaleCompletion::Result SaleCompletion::fatura() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (const std::optional<Result> ended = startKey()) return *ended;
    if (!deviceActive()) {
        ui::dialogs().warning(kTitle, QStringLiteral("Faturalı satış için InPOS bağlantısı gerekli. "
                                                     "Önce InPOS Bağlan ile cihaza bağlanın.."));
        return Result::Refused;
    }
    const double due = amountDue();
    const bool stored = storeForTheCompletion([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("FATURA"));
        setAmount(q, "SATVERILEN", due);
        setAmount(q, "SATTAHKART", due);
        setAmount(q, "SATPARAUSTU", 0);
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
    });
    if (!stored) return Result::DbError;
    const std::optional<InvoiceEntry> invoice = TForm27::ask(due);
    if (!invoice) {
        // The sale stays open as an invoice sale, as the cashier left it.
        ui::runStep([&] { m_link.header->transaction()->commitRetaining(); });
        return Result::Refused;
    }
    if (!storeForTheCompletion([&](ib::Query& q) {
            setAmount(q, "SATTAHKART", invoice->parts.card);
            setAmount(q, "SATTAHNAKIT", invoice->parts.cash);
            q.fieldByName(QStringLiteral("SATALAN1")).setAsString(invoice->note());
        }))
        return Result::DbError;
    setInvoiceFields(invoice->fields);
    return complete();
}

SaleCompletion::Result SaleCompletion::satis() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (!prepareKey()) return Result::NoLines;
    return complete();
}

// ---------------------------------------------------------------- the completion

// Posted, not committed: the next durable step's commit carries the totals
// (the mark's with the device link, the close's without it).
void SaleCompletion::storeTotals(double s, const QDate& today) {
    ib::Query& h = *m_link.header;
    const PostsLeftToTheStep held(h);
    h.edit();
    try {
        const double discount = sales::headerDiscount(s, ib::number(h, "SATEKISKYUZDE"));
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
}

namespace {

// The invoice record the device gets for what the invoice dialog stored.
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

} // namespace

TInposGMPReceipt SaleCompletion::buildReceipt() {
    ib::Query& h = *m_link.header;
    ib::Query& lines = *m_link.lines;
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
        const InvoiceFields f = invoiceFields();
        r.DipNot = f.seri_no + QStringLiteral(" nolu Faturalı Tahislat Bilgi Fişidir.");
        r.InvoiceData = invoiceDataOf(f);
    } else {
        r.InvoiceData = TInposInvoice{};
        r.InvoiceData.SlipCount = 0;
    }

    // Each line at its own price; the whole-sale discount as the lines' discount amounts.
    r.Lines = sales::receiptLines(lines, ib::number(h, "SATEKISKYUZDE"));
    return r;
}

void SaleCompletion::storeReceiptIds(ib::Query& h, const TInposGMPReceiptData& d) {
    h.fieldByName(QStringLiteral("SATFISEKUNO")).setAsString(QString::number(d.Eku));
    h.fieldByName(QStringLiteral("SATFISZNO")).setAsString(QString::number(d.ZNo));
    h.fieldByName(QStringLiteral("SATFISNO")).setAsString(QString::number(d.ReceiptNo));
    // The device's own wall-clock time, stored as it reads.
    if (d.DateTime.isValid())
        h.fieldByName(QStringLiteral("SATFISZAMAN"))
            .setAsDateTime(QDateTime(d.DateTime.date(), d.DateTime.time()));
}

void SaleCompletion::storeReceiptData(ib::Query& h, const TInposGMPReceiptData& d) {
    storeReceiptIds(h, d);
    setAmount(h, "SATFISKDV", d.VatAmount);
    setAmount(h, "SATFISTOPLAM", d.TotalAmount);
    setAmount(h, "SATFISNAKIT", d.TotalCash);
    setAmount(h, "SATFISKKART", d.TotalCredit);
}

// ---------------------------------------------------------------- the durable mark

struct SaleCompletion::Mark {
    TInposSentReceipt sent;
    QString device;
    QDateTime receiptTime;
};

namespace {

void commitOn(ib::Query& h) {
    h.transaction()->commitRetaining();
}

} // namespace

bool SaleCompletion::readMark(qint64 satId, Mark& mark) {
    ib::Query& h = *m_link.header;
    const std::optional<sales::completion::MarkRow> row =
        sales::completion::readMark(*h.database(), *h.transaction(), satId);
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

void SaleCompletion::deleteMark(qint64 satId) {
    ib::Query& h = *m_link.header;
    sales::completion::deleteMark(*h.database(), *h.transaction(), satId);
    commitOn(h);
}

void SaleCompletion::syncFiscalData(qint64 satId) {
    ib::Query& h = *m_link.header;
    const std::optional<QVariantMap> stored = sales::completion::storedFiscalData(*h.database(), *h.transaction(), satId);
    if (!stored || ib::text(h, "SATFISNO") == stored->value(QStringLiteral("SATFISNO")).toString()) return;
    // The stored values written again: nothing to commit of their own (the close that follows commits).
    const PostsLeftToTheStep held(h);
    h.edit();
    for (const QString& c : sales::completion::fiscalColumns()) h.fieldByName(c).setValue(stored->value(c));
    h.post();
}

// The device's data of a booked receipt into the header, committed; only then
// may the mark go (the close removes it).
bool SaleCompletion::storeBooked(const TInposGMPReceiptData& data) {
    ib::Query& h = *m_link.header;
    try {
        if (!onTheSale()) throw ib::Error(QStringLiteral("Satış ekranda bulunamadı."));
        const PostsLeftToTheStep held(h); // one commit, below
        h.edit();
        storeReceiptData(h, data);
        h.post();
        commitOn(h);
    } catch (const ib::Error& e) {
        if (editing(h)) h.cancel();
        const QString lead = QStringLiteral("Mali fiş %1 yazıldı, fiş bilgileri kaydedilemedi").arg(data.ReceiptNo);
        if (e.connectionLost()) {
            // The mark stays: the till settles the sale with the device as soon as it is connected again.
            ui::showDbError(e, lead + QStringLiteral(".\n") + QStringLiteral("Satış tekrar gönderilmeyecek; bağlantı geri gelince "
                                                     "satış fişiyle birlikte kapatılır.\n"));
        } else {
            ui::showDbErrorIn(kTitle, e, lead + QStringLiteral(":\n"),
                              QStringLiteral("\nSatış tekrar gönderilmeyecek; ödeme tuşu ile kapatabilirsiniz."));
        }
        return false;
    }
    step("fis");
    return true;
}

namespace {
const QString kUnknownText =
    QStringLiteral("Satışın mali fişi cihaza gönderilmişti ve cihaz fişin durumunu bildirmiyor.\n"
                   "Cihazı ve bağlantıyı kontrol edip ödeme tuşuna tekrar basın; cihaz yanıt verene kadar "
                   "satış kapatılmaz ve yeni fiş kesilmez.");
const QString kPaperText =
    QStringLiteral("Cihazın yazıcısında kağıt yok: satışın belgesi cihazda ödendi, yazdırılmak için kağıt "
                   "bekliyor.\nKağıt takıp ödeme tuşuna tekrar basın; satış, cihaz belgeyi bitirince "
                   "kapatılır (yeni fiş kesilmez, kart tekrar çekilmez).");

// What the till says of a receipt the device has not settled.
QString unsettledText(const TInposGMP& device) {
    return (device.WaitsForPaper() ? kPaperText : kUnknownText) + QLatin1Char('\n') + device.LastError();
}
} // namespace

// What an earlier attempt of this sale left, settled before the key stores
// anything: the claim, a receipt already booked, a durable mark.
SaleCompletion::Pending SaleCompletion::resolvePending(Result& stop) {
    ib::Query& h = *m_link.header;
    const qint64 id = h.fieldByName(QStringLiteral("SATID")).asLargeInt();
    Mark mark;
    QString fisNo;
    try {
        // A sale this connection took and still holds needs no second
        // SATIS_TUT (each is a commit of its own in the database): no other
        // till takes a sale over while the holding connection lives.
        if (!sales::holdsSale(h.database(), id) && !sales::takeSale(h.database(), h.transaction(), id)) {
            ui::dialogs().warning(kTitle, QStringLiteral("Bu satış başka bir kasada açık; bu kasadan "
                                                         "tamamlanamaz.. Yeni - F2 ile yeni satış açın."));
            stop = Result::Held;
            return Pending::Stop;
        }
        const auto stored = sales::completion::storedState(*h.database(), *h.transaction(), id);
        const QString satak = stored ? stored->satak : QString();
        fisNo = stored ? stored->fisNo : QString();
        if (satak == QLatin1String("K")) {
            stop = Result::Refused; // closed meanwhile (by another run)
            return Pending::Stop;
        }
        if (!fisNo.isEmpty()) {
            syncFiscalData(id); // the till's row shows the fiscal data as stored
            return Pending::Booked;
        }
        if (!readMark(id, mark)) return Pending::None;
    } catch (const ib::Error& e) {
        ui::showDbErrorIn(kTitle, e);
        stop = Result::DbError;
        return Pending::Stop;
    }

    if (deviceActive() && !mark.device.isEmpty() && mark.device != device()->SerialNo()) {
        // Another till's device got the receipt: that till settles the sale,
        // this one lets go of it so that till can take it.
        letGoOfSale();
        ui::dialogs().warning(kTitle, sales::otherDeviceText(mark.device));
        stop = Result::Held;
        return Pending::Stop;
    }
    if (!deviceActive()) {
        letGoOfSale(); // the device's own till may settle it meanwhile
        ui::dialogs().error(kTitle, kUnknownText +
                                        QStringLiteral("\n(InPOS bağlantısı yok: InPOS Bağlan ile ") +
                                        (mark.device.isEmpty() ? QString() : mark.device + QLatin1Char(' ')) +
                                        QStringLiteral("cihazına bağlanın.)"));
        stop = Result::DeviceFailed;
        return Pending::Stop;
    }
    letEventsRun();
    TInposGMPReceiptData data;
    data.DateTime = mark.receiptTime;
    device()->setWaitHandler(m_link.waitText);
    const TInposReceiptOutcome outcome = device()->SettleReceipt(mark.sent, data);
    device()->setWaitHandler({});
    if (m_link.waitText) m_link.waitText(QString());
    try {
        switch (outcome) {
        case TInposReceiptOutcome::Booked:
            if (!storeBooked(data)) {
                stop = Result::DbError;
                return Pending::Stop;
            }
            return Pending::Booked;
        case TInposReceiptOutcome::NotBooked:
            deleteMark(id);
            return Pending::None;
        case TInposReceiptOutcome::BookedUnread:
            break;
        }
    } catch (const ib::Error& e) {
        ui::showDbErrorIn(kTitle, e);
        stop = Result::DbError;
        return Pending::Stop;
    }
    ui::dialogs().error(kTitle, unsettledText(*device()));
    stop = Result::DeviceFailed;
    return Pending::Stop;
}

namespace {

// What the till says when the device refused the receipt.
QString refusalText(QString reason) {
    if (reason.contains(QLatin1String("Card payment declined")))
        reason += QStringLiteral("\nKart ödemesi onaylanmadı; satış açık, başka bir ödeme ile tamamlayabilirsiniz.");
    else if (reason.contains(QLatin1String("could not be cancelled")))
        reason += QStringLiteral("\nCihazda açık kalan satış iptal edilemedi: satışı cihazdan iptal edin veya "
                                 "InPOS Bağlan ile yeniden bağlanıp tekrar deneyin.");
    return QStringLiteral("Satış İptal Edildi.. POS Hatası..:") + QLatin1Char('\n') + reason;
}

} // namespace

// The durable mark of the receipt about to be sent, committed: from the
// moment the device may print, the database knows. The same commit makes the
// key's payment and the totals durable, as the device will get them.
bool SaleCompletion::writeMark(qint64 id, const TInposGMPReceipt& receipt, const TInposSentReceipt& sent) {
    ib::Query& h = *m_link.header;
    const bool ran = ui::runStep([&] {
        // An invoice's data go with it: its end needs them again when the
        // device booked its payments but the end was not answered.
        const bool invoice = receipt.SaleType == TInposSaleType::SaleWithInvoiceType;
        const InvoiceFields f = invoice ? invoiceFields() : InvoiceFields{};
        sales::completion::MarkRow mark;
        mark.device = device()->SerialNo();
        mark.type = ib::text(h, "SATTIPI");
        mark.total = qint64(sent.Total);
        mark.cash = qint64(sent.Cash);
        mark.card = qint64(sent.Credit);
        mark.invoiceType = f.fattipi;
        mark.taxpayer = f.mukellefturu;
        mark.taxNo = f.vergi_no;
        mark.invoiceNo = f.seri_no;
        sales::completion::insertMark(*h.database(), *h.transaction(), id, mark, os::clock().now(), invoice);
        commitOn(h);
    });
    if (!ran) return false;
    step("isaret");
    return true;
}

// The receipt on the device; its number goes into the mark before any item
// or payment reaches the device. True when the device booked it.
bool SaleCompletion::printOnDevice(qint64 id, const TInposGMPReceipt& receipt, TInposGMPReceiptData& data) {
    ib::Query& h = *m_link.header;
    device()->setReceiptNumberedHandler([this, &h, id](const TInposGMPReceiptData& d) {
        try {
            sales::completion::setMarkNumbers(*h.database(), *h.transaction(), id, qint64(d.ReceiptNo),
                                              qint64(d.ZNo), qint64(d.Eku), d.DateTime);
            commitOn(h);
        } catch (const ib::Error& e) {
            // The device is told to stop before the receipt is printed.
            ui::logDbError(e);
            return false;
        }
        step("numara");
        return true;
    });
    device()->setWaitHandler(m_link.waitText);
    const bool booked = device()->PrintReceipt(receipt, data, false);
    device()->setReceiptNumberedHandler({});
    device()->setWaitHandler({});
    if (m_link.waitText) m_link.waitText(QString());
    return booked;
}

SaleCompletion::Result SaleCompletion::registerOnDevice() {
    ib::Query& h = *m_link.header;
    letEventsRun();
    if (!onTheSale()) return Result::Refused;
    const qint64 id = h.fieldByName(QStringLiteral("SATID")).asLargeInt();
    const TInposGMPReceipt receipt = buildReceipt();
    if (receipt.Lines.isEmpty()) return Result::NoLines; // nothing is sent without its lines
    // Lines, payment parts and the booked total agree to the kuruş, or nothing reaches the device.
    if (const QString why = sales::receiptMismatch(receipt, ib::number(h, "SATGENELTOP")); !why.isEmpty()) {
        ui::dialogs().error(kTitle, why);
        return Result::Refused;
    }
    TInposSentReceipt sent;
    if (!TInposGMP::SentAmounts(receipt, sent)) {
        ui::dialogs().error(kTitle, refusalText(QStringLiteral("Invalid payment amount")));
        return Result::DeviceFailed;
    }
    if (!writeMark(id, receipt, sent)) return Result::DbError;

    TInposGMPReceiptData data;
    if (printOnDevice(id, receipt, data)) return storeBooked(data) ? Result::Completed : Result::DbError;
    if (data.Outcome == TInposReceiptOutcome::BookedUnread) {
        // Booked or unknown: the mark stays, the sale is never sent again
        // before the device has settled it.
        ui::dialogs().error(kTitle, unsettledText(*device()));
        return Result::DeviceFailed;
    }
    ui::runStep([&] {
        deleteMark(id); // the device says: not booked
    });
    ui::dialogs().error(kTitle, refusalText(device()->LastError()));
    return Result::DeviceFailed;
}

void SaleCompletion::closeBookAndName() {
    ib::Query& h = *m_link.header;
    const qint64 id = h.fieldByName(QStringLiteral("SATID")).asLargeInt();
    const QString fatno = ib::text(h, "SATFATNO");
    const QString name = QStringLiteral("PAREKENDE ") + TrFormat::time(os::clock().now().time());
    // One statement: closed, stock booked and named, or nothing of it.
    sales::completion::closeBookAndName(*h.database(), *h.transaction(), id, fatno, name);
    // The return offset against the sale, if any, marked as used in the
    // close's commit. Its failure (its statement undone) does not keep the
    // sale from closing: it is shown once the close is durable.
    std::optional<ib::Error> offsetError;
    try {
        sales::iadeDusTamamla(*h.database(), *h.transaction(), id);
    } catch (const ib::Error& e) {
        offsetError = e;
    }
    // The one commit of the close; without the device link it also carries
    // the key's payment and the totals.
    h.transaction()->commitRetaining();
    step("kapandi");
    if (offsetError) ui::showDbError(*offsetError);

    // The till's row shows what was written. The values are those just
    // committed: writing them again needs no commit of its own (the next
    // change commits it with its own).
    {
        const PostsLeftToTheStep held(h);
        try {
            h.edit();
            h.fieldByName(QStringLiteral("SATAK")).setAsString(QStringLiteral("K"));
            h.fieldByName(QStringLiteral("SATFIRMAADI")).setAsString(name);
            h.post();
        } catch (const ib::Error& e) {
            ui::logDbError(e);
            h.cancel(); // the database holds the closed sale; the next sale reloads the list
        }
    }
    if (m_link.setSaleAreaEnabled) m_link.setSaleAreaEnabled(false);
}

SaleCompletion::Result SaleCompletion::complete(bool resolved) {
    ib::Query& h = *m_link.header;
    ib::Query& lines = *m_link.lines;
    if (ib::text(h, "SATAK") == QLatin1String("K")) return Result::Refused;
    // Events run between the steps: the sale area takes no input meanwhile
    // (no line removed between the receipt and the stock), and is given back
    // when the sale stays open.
    struct AreaLock {
        const sales::TillBinding& link;
        bool was = false;
        bool giveBack = true;
        ~AreaLock() {
            if (link.setSaleAreaEnabled && giveBack) link.setSaleAreaEnabled(was);
        }
    } lock{m_link, m_link.saleAreaEnabled && m_link.saleAreaEnabled()};
    if (m_link.setSaleAreaEnabled) m_link.setSaleAreaEnabled(false);

    Result stop = Result::Refused;
    switch (resolved ? Pending::None : resolvePending(stop)) {
    case Pending::Stop:
        return stop;
    case Pending::Booked: {
        const Result r = finishClose();
        if (r == Result::Completed) lock.giveBack = false;
        return r;
    }
    case Pending::None:
        break;
    }
    try {
        // A negative line refuses the sale. The note stays: it records a
        // discount or a return offset already applied to the prices.
        if (m_link.Durum_Kontrol && *m_link.Durum_Kontrol == QLatin1String("OPEN") && hasNegativeLine(lines) &&
            !sales::negatifSatirYok(lines)) {
            if (!lines.isEmpty()) lines.last();
            return Result::Refused;
        }
        // The device refuses an item without a price and voids the receipt.
        if (deviceActive() && !sales::fiyatsizSatirYok(lines)) return Result::Refused;
        ib::Database& db = *h.database();
        ib::Transaction& tr = *h.transaction();
        const qint64 stid = h.fieldByName(QStringLiteral("SATID")).asLargeInt();
        sales::completion::deleteAccountRows(db, tr, stid);
        letEventsRun();
        if (ib::text(h, "SATFIRMAADI").left(12) == QStringLiteral("SATIŞ İADESİ")) {
            ui::dialogs().information(kTitle, QStringLiteral("İADE işlemi, SATIŞ olarak değiştirilemez.."));
            return Result::Refused;
        }
        sales::completion::computeLines(db, tr, stid);
        const double s = subtotal();
        letEventsRun();
        // The sale falls on the day it is closed, its lines with it (a sale
        // begun before midnight and paid after it is one day's sale).
        const QDate closing = os::clock().today();
        sales::completion::dateLines(db, tr, stid, closing);
        if (!onTheSale()) return Result::Refused;
        lines.refresh(); // the procedures rewrote the lines
        storeTotals(s, closing);
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return Result::DbError;
    }
    step("toplam");

    if (deviceActive()) {
        const Result r = registerOnDevice();
        if (r != Result::Completed) return r;
    }
    const Result r = finishClose();
    if (r == Result::Completed)
        lock.giveBack = false; // closed: the sale area stays disabled until the next sale
    return r;
}

SaleCompletion::Result SaleCompletion::finishClose() {
    if (!onTheSale()) return Result::DbError;
    const bool ran = ui::runStep([&] { closeBookAndName(); });
    if (!ran) return Result::DbError;
    {
        ib::Query& h = *m_link.header;
        m_lastPaid = Paid{ib::number(h, "SATVERILEN"), ib::number(h, "SATPARAUSTU")};
    }
    letEventsRun();

    const bool slipAsked =
        sales::settingsOf(m_link).slipAlways || (m_link.fiskes && *m_link.fiskes == 1);
    if (slipAsked && m_link.printInfoSlip) m_link.printInfoSlip();

    if (m_link.newSale)
        m_link.newSale();
    else if (m_link.fiskes)
        *m_link.fiskes = 0;
    return Result::Completed;
}

void SaleCompletion::letGoOfSale() {
    ib::Query& h = *m_link.header;
    try {
        sales::releaseSales(h.database(), h.transaction());
    } catch (const ib::Error& e) {
        ui::logDbError(e); // the hold goes with this till's connection all the same
    }
}

bool SaleCompletion::settleLeftSales() {
    m_leftElsewhere = false;
    if (!deviceActive() || !m_link.loadSale) return false;
    ib::Query& h = *m_link.header;
    QList<qint64> ids;
    const bool ran = ui::runStep([&] {
        ids = sales::completion::markedOpenSales(*h.database(), *h.transaction(), device()->SerialNo());
    });
    if (!ran) return false;
    bool any = false;
    for (qint64 id : ids) {
        Guard g(m_busy);
        if (!g.taken()) return any;
        // Another till has it on its screen and holds it (it lets go of it
        // as soon as it sees the mark): tried again later.
        const std::optional<bool> elsewhere = ui::runStepValue(
            [&] { return sales::completion::heldByAnotherTill(*h.database(), *h.transaction(), id); });
        if (!elsewhere) return any;
        if (*elsewhere) {
            m_leftElsewhere = true;
            continue;
        }
        m_link.loadSale(id);
        m_saleId = id;
        if (!h.active() || h.isEmpty() || h.fieldByName(QStringLiteral("SATID")).asLargeInt() != id) continue;
        any = true;
        Result stop = Result::Refused;
        const Pending p = resolvePending(stop);
        if (p == Pending::Booked) {
            if (finishClose() != Result::Completed) return true;
        } else {
            return true; // left open for the cashier (not booked), or the message said why not
        }
    }
    return any;
}
