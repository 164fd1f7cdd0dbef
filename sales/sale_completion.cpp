/*
 * Runs the till's payment keys up to a closed sale. Each key takes a Guard on m_busy, so a second
 * key while one runs gets Busy. prepareKey posts edits and checks that the sale has lines and is
 * open. resolvePending settles what an earlier attempt left, then the payment is stored on the
 * header and complete() runs sales::completeSale. steps() builds a fresh sales::Completion on each
 * call from the till binding, and the step functions reach the device, the database and the screen
 * only through its callbacks. After a close, afterClose records the received amount and change,
 * prints a slip when asked and opens the next sale. settleLeftSales closes sales of this device
 * left by earlier attempts.
 */
#include "sales/sale_completion.h"

#include "common/db_error.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ui/dialogs.h"
#include "sales/sale_completion_steps.h"
#include "shell/shutdown_signals.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

namespace {

// Title of every dialog the completion shows.
const QString kTitle = QStringLiteral("Kavrun");

// Counts the Guards that took their flag, across all SaleCompletion objects; anyRunning reads it.
int g_running = 0; // completions under way in this program
// Process-wide hook; step() passes it each step's name when it is set.
std::function<void(const char*)> g_stepObserver;

// A device call with the till's wait text shown while the device works.
template <class F>
auto withWaitText(TInposGMP& device, const std::function<void(const QString&)>& waitText, F&& call) {
    // The wait handler is set only for this call and cleared after it. The empty text then puts
    // the till's caption back.
    device.setWaitHandler(waitText);
    auto result = call();
    device.setWaitHandler({});
    if (waitText) waitText(QString());
    return result;
}

} // namespace

// Marks the completion as running for the lifetime of one key's handling;
// meanwhile the program's end waits (shell::ShutdownBlocker).
class SaleCompletion::Guard {
public:
    // The guard takes the flag only when it is free. A key pressed while another runs gets taken()
    // false, and its destructor then leaves the flag and the counter alone. For example, nakit
    // running plus kart pressed gives Busy for kart.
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
    // The blocker is made for every Guard, whether it took the flag or not, and lives as long as
    // the guard.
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

sales::Completion SaleCompletion::steps() {
    // Built anew on each call, so it carries the current m_saleId and the till's current invoice
    // fields.
    sales::Completion c(sales::TillSale{*m_link.header, *m_link.lines});
    c.saleId = m_saleId;
    // Negative lines are refused only when the till's state is exactly "OPEN"; a null state
    // pointer means they are allowed.
    c.refuseNegativeLines = m_link.Durum_Kontrol && *m_link.Durum_Kontrol == QLatin1String("OPEN");
    c.invoice = invoiceFields();

    // The device the till holds now (the link may be made again meanwhile).
    c.device.active = [this] { return deviceActive(); };
    c.device.serialNo = [this] { return device()->SerialNo(); };
    c.device.sentAmounts = &TInposGMP::SentAmounts;
    c.device.printReceipt = [this](const TInposGMPReceipt& receipt, TInposGMPReceiptData& data,
                                   const std::function<bool(const TInposGMPReceiptData&)>& numbered) {
        TInposGMP& d = *device();
        // The numbered handler applies only to this print and is cleared right after it.
        d.setReceiptNumberedHandler(numbered);
        const bool booked = withWaitText(d, m_link.waitText, [&] { return d.PrintReceipt(receipt, data, false); });
        d.setReceiptNumberedHandler({});
        return booked;
    };
    c.device.settleReceipt = [this](const TInposSentReceipt& sent, TInposGMPReceiptData& data) {
        TInposGMP& d = *device();
        return withWaitText(d, m_link.waitText, [&] { return d.SettleReceipt(sent, data); });
    };
    // These two accept a missing device. printReceipt and settleReceipt dereference device() and
    // assume it exists.
    c.device.lastError = [this] { return device() ? device()->LastError() : QString(); };
    c.device.waitsForPaper = [this] { return device() && device()->WaitsForPaper(); };

    c.screen.warning = [](const QString& text) { ui::dialogs().warning(kTitle, text); };
    c.screen.error = [](const QString& text) { ui::dialogs().error(kTitle, text); };
    c.screen.information = [](const QString& text) { ui::dialogs().information(kTitle, text); };
    c.screen.dbError = [](const ib::Error& e, const QString& lead, const QString& tail) {
        ui::showDbErrorIn(kTitle, e, lead, tail);
    };
    c.screen.logError = [](const ib::Error& e) { ui::logDbError(e); };
    // Lets the steps run pending events between one another.
    c.screen.eventsRun = [] { QCoreApplication::processEvents(); };
    c.screen.loadSale = m_link.loadSale;
    c.screen.stepDone = &SaleCompletion::step;
    return c;
}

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
    // If posting a pending edit fails, runStep returns false and the key stops before anything
    // else.
    const bool ran = ui::runStep([&] {
        if (ib::editing(lines)) lines.post(); // a quantity typed into the grid counts
        if (ib::editing(header)) header.post();
    });
    if (!ran) return false;
    // A sale with no lines (or no line dataset) only gets the focus back and ends the key.
    if (!lines.active() || lines.isEmpty()) {
        focusBarcode();
        return false;
    }
    lines.last();
    focusBarcode();
    if (!header.active() || header.isEmpty()) return false;
    // The sale id is kept so that steps() passes it to the completion steps.
    m_saleId = header.fieldByName(QStringLiteral("SATID")).asLargeInt();
    // A header marked "K" ends the key just like a sale without lines: callers report NoLines.
    return ib::text(header, "SATAK") != QLatin1String("K");
}

double SaleCompletion::amountDue() {
    ib::Query& h = *m_link.header;
    if (!h.active() || h.isEmpty()) return 0;
    const std::optional<double> due = ui::runStepValue([&] { return sales::amountDue(h); });
    // If the computation fails inside runStepValue, the stored grand total SATGENELTOP is used
    // instead.
    return due ? *due : ib::number(h, "SATGENELTOP");
}

InvoiceFields SaleCompletion::invoiceFields() const {
    InvoiceFields f;
    // Any of these pointers may be null in a binding; the field then keeps its default.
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
    // Busy means another key of this completion is already under way.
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

bool SaleCompletion::storeForTheCompletion(const std::function<void(ib::Query&)>& store) {
    ib::Query& h = *m_link.header;
    return ui::runStep([&] { store(h); });
}

bool SaleCompletion::paraUstu() {
    ib::Query& h = *m_link.header;
    if (!h.active()) return false;
    // The change dialog starts from the amount due. Cancelling stores nothing and returns false.
    const std::optional<ChangeEntry> entry = TForm11::ask(m_link.owner, amountDue());
    if (!entry) return false;
    return ui::runStep([&] { sales::storeChange(h, entry->received, entry->change); });
}

std::optional<SaleCompletion::Result> SaleCompletion::startKey() {
    // A returned value ends the key with that result; nullopt tells the key to go on to payment.
    // The stop result defaults to Refused unless settlePending sets it.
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
    // fiskes = 1 asks afterClose for an information slip. The guard is held by the caller (nakit,
    // nakitFisli or bol).
    if (withSlip && m_link.fiskes) *m_link.fiskes = 1;
    if (const std::optional<Result> ended = startKey()) return *ended;
    const double due = amountDue();
    const QString user = userName();
    if (!storeForTheCompletion([&](ib::Query& q) { sales::storeCashPayment(q, due, user); }))
        return Result::DbError;
    showCustomerDisplay();
    return complete(true); // startKey settled what an earlier attempt left, nothing ran since
}

SaleCompletion::Result SaleCompletion::cardKey(bool withSlip) {
    if (withSlip && m_link.fiskes) *m_link.fiskes = 1;
    if (const std::optional<Result> ended = startKey()) return *ended;
    const double due = amountDue();
    const QString user = userName();
    if (!storeForTheCompletion([&](ib::Query& q) { sales::storeCardPayment(q, due, user); }))
        return Result::DbError;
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
    const QString user = userName();
    if (!storeForTheCompletion(
            [&](ib::Query& q) { sales::storeSplitPayment(q, due, parts->cash, parts->card, user); }))
        return Result::DbError;
    // The card part counts when its size is at least 0.00005. For example, a split of 50 cash and
    // 0 card falls through to cashKey, which stores the whole amount due as cash.
    if (std::fabs(ib::number(h, "SATTAHKART")) >= 0.00005) return complete();
    return cashKey(false); // nothing on the card: a cash sale
}

SaleCompletion::Result SaleCompletion::fatura() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (const std::optional<Result> ended = startKey()) return *ended;
    // The device link is checked before anything is stored for the invoice.
    if (!deviceActive()) {
        ui::dialogs().warning(kTitle, QStringLiteral("Faturalı satış için InPOS bağlantısı gerekli. "
                                                     "Önce InPOS Bağlan ile cihaza bağlanın.."));
        return Result::Refused;
    }
    const double due = amountDue();
    const QString user = userName();
    // The invoice payment is stored before the dialog. A cancelled dialog keeps the sale open as
    // an invoice sale.
    if (!storeForTheCompletion([&](ib::Query& q) { sales::storeInvoicePayment(q, due, user); }))
        return Result::DbError;
    const std::optional<InvoiceEntry> invoice = TForm27::ask(due);
    if (!invoice) {
        // The sale stays open as an invoice sale, as the cashier left it.
        ui::runStep([&] { sales::keepInvoiceSale(*m_link.header); });
        return Result::Refused;
    }
    if (!storeForTheCompletion([&](ib::Query& q) {
            sales::storeInvoiceParts(q, invoice->parts.cash, invoice->parts.card, invoice->note());
        }))
        return Result::DbError;
    // Writing the fields back to the till lets the next steps() read them into c.invoice for
    // complete().
    setInvoiceFields(invoice->fields);
    return complete();
}

SaleCompletion::Result SaleCompletion::satis() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    // satis skips resolvePending, so complete() runs with resolved false.
    if (!prepareKey()) return Result::NoLines;
    return complete();
}

// ---------------------------------------------------------------- the completion

TInposGMPReceipt SaleCompletion::buildReceipt() {
    sales::Completion c = steps();
    return sales::buildReceipt(c);
}

void SaleCompletion::storeReceiptIds(ib::Query& h, const TInposGMPReceiptData& d) {
    sales::storeReceiptIds(h, d);
}

void SaleCompletion::storeReceiptData(ib::Query& h, const TInposGMPReceiptData& d) {
    sales::storeReceiptData(h, d);
}

SaleCompletion::Pending SaleCompletion::resolvePending(Result& stop) {
    sales::Completion c = steps();
    // A failed step reports DbError and stops the key.
    const std::optional<Pending> p = ui::runStepValue([&] { return sales::settlePending(c, stop); });
    if (p) return *p;
    stop = Result::DbError;
    return Pending::Stop;
}

SaleCompletion::Result SaleCompletion::complete(bool resolved) {
    ib::Query& h = *m_link.header;
    // An already closed sale is refused before the sale area is touched.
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

    sales::Completion c = steps();
    // A step that fails inside runStepValue gives DbError, and the area is given back.
    const Result r = ui::runStepValue([&] { return sales::completeSale(c, resolved); }).value_or(Result::DbError);
    if (r != Result::Completed) return r;
    lock.giveBack = false; // closed: the sale area stays disabled until the next sale
    afterClose();
    return r;
}

SaleCompletion::Result SaleCompletion::finishClose() {
    sales::Completion c = steps();
    const Result r = ui::runStepValue([&] { return sales::closeSale(c); }).value_or(Result::DbError);
    if (r != Result::Completed) return r;
    afterClose();
    return r;
}

void SaleCompletion::afterClose() {
    if (m_link.setSaleAreaEnabled) m_link.setSaleAreaEnabled(false);
    {
        ib::Query& h = *m_link.header;
        // The received amount and change are read here, before newSale replaces the header.
        m_lastPaid = Paid{ib::number(h, "SATVERILEN"), ib::number(h, "SATPARAUSTU")};
    }
    QCoreApplication::processEvents();

    // A slip is printed when the settings always ask for one or the key asked for it (fiskes 1).
    const bool slipAsked = sales::settingsOf(m_link).slipAlways || (m_link.fiskes && *m_link.fiskes == 1);
    if (slipAsked && m_link.printInfoSlip) m_link.printInfoSlip();

    // Without a newSale callback, fiskes is reset here so the next sale does not inherit the slip
    // request.
    if (m_link.newSale)
        m_link.newSale();
    else if (m_link.fiskes)
        *m_link.fiskes = 0;
}

bool SaleCompletion::settleLeftSales() {
    // Reset on each call. It ends true only when some left sale was found held by another till.
    m_leftElsewhere = false;
    if (!deviceActive() || !m_link.loadSale) return false;
    ib::Query& h = *m_link.header;
    const std::optional<QList<qint64>> ids = ui::runStepValue([&] {
        sales::Completion c = steps();
        return sales::leftSales(c, device()->SerialNo());
    });
    if (!ids) return false;
    bool any = false;
    for (qint64 id : *ids) {
        Guard g(m_busy);
        // A key started meanwhile takes precedence: the loop stops and reports what it has done so
        // far.
        if (!g.taken()) return any;
        // Another till has it on its screen and holds it (it lets go of it
        // as soon as it sees the mark): tried again later.
        const std::optional<bool> elsewhere = ui::runStepValue([&] {
            sales::Completion c = steps();
            return sales::heldByAnotherTill(c, id);
        });
        if (!elsewhere) return any;
        if (*elsewhere) {
            m_leftElsewhere = true;
            continue;
        }
        // Loading replaces the header. The SATID check skips the sale when the load did not bring
        // that id.
        m_link.loadSale(id);
        m_saleId = id;
        if (!h.active() || h.isEmpty() || h.fieldByName(QStringLiteral("SATID")).asLargeInt() != id) continue;
        any = true;
        Result stop = Result::Refused;
        const Pending p = resolvePending(stop);
        // A booked receipt only needs closing. Any other outcome leaves this sale on the screen
        // and ends the loop with true.
        if (p == Pending::Booked) {
            if (finishClose() != Result::Completed) return true;
        } else {
            return true; // left open for the cashier (not booked), or the message said why not
        }
    }
    return any;
}
