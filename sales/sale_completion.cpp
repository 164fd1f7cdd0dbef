#include "sales/sale_completion.h"

#include "common/db_error.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "sales/slips.h"
#include "sales/till_returns.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>

#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Kavrun");

double num(const ib::Query& q, const char* field) {
    const ib::Field* f = const_cast<ib::Query&>(q).findField(QLatin1String(field));
    return f ? f->asFloat() : 0.0;
}

QString text(const ib::Query& q, const char* field) {
    const ib::Field* f = const_cast<ib::Query&>(q).findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

void setAmount(ib::Query& q, const char* field, double v) {
    q.fieldByName(QLatin1String(field)).setAsFloat(till::currencyRound(v));
}

bool editing(const ib::Query& q) {
    return q.state() == ib::DataSetState::Edit || q.state() == ib::DataSetState::Insert;
}

void letEventsRun() {
    QCoreApplication::processEvents();
}

} // namespace

// Marks the completion as running for the lifetime of one key's handling.
class SaleCompletion::Guard {
public:
    explicit Guard(bool& flag) : flag_(flag), taken_(!flag) {
        if (taken_) flag_ = true;
    }
    ~Guard() {
        if (taken_) flag_ = false;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool taken() const { return taken_; }

private:
    bool& flag_;
    bool taken_;
};

SaleCompletion::SaleCompletion(TillLink link, QObject* parent) : QObject(parent), m_link(std::move(link)) {}

QString SaleCompletion::userName() const {
    if (m_link.user) return m_link.user();
    return Form3 ? Form3->KULLANICI : QString();
}

void SaleCompletion::focusBarcode() {
    if (m_link.Edit3 && m_link.Edit3->isEnabled()) m_link.Edit3->setFocus();
}

void SaleCompletion::showCustomerDisplay() {
    if (m_link.customerDisplay)
        m_link.customerDisplay(num(*m_link.ib1, "SATVERILEN"), num(*m_link.ib1, "SATPARAUSTU"));
}

// Every key: the line dataset to its last line, the focus to the barcode box;
// a sale without lines, or one that is no longer open, goes no further.
bool SaleCompletion::prepareKey() {
    ib::Query& lines = *m_link.ib2;
    ib::Query& header = *m_link.ib1;
    try {
        if (editing(lines)) lines.post(); // a quantity typed into the grid counts
        if (editing(header)) header.post();
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return false;
    }
    if (!lines.active() || lines.isEmpty()) {
        focusBarcode();
        return false;
    }
    lines.last();
    focusBarcode();
    return header.active() && !header.isEmpty() && text(header, "SATAK") != QLatin1String("K");
}

double SaleCompletion::subtotal() {
    ib::Query& h = *m_link.ib1;
    ib::Statement st(h.database(), h.transaction());
    st.setSQL(QStringLiteral("execute procedure ARA_TOPLAM_HESAPLA(:stid);"));
    st.paramByName(QStringLiteral("stid")).setAsInteger(h.fieldByName(QStringLiteral("SATID")).asLargeInt());
    st.execQuery();
    const double s = st.fieldCount() > 0 ? st.field(0).toDouble() : 0.0;
    st.close();
    return s;
}

double SaleCompletion::amountDue() {
    ib::Query& h = *m_link.ib1;
    if (!h.active() || h.isEmpty()) return 0;
    double s = 0;
    try {
        s = subtotal();
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return num(h, "SATGENELTOP");
    }
    const double discount = num(h, "SATEKISKYUZDE") * s / 100.0;
    return till::currencyRound(s + num(h, "SATKDVTOP") + num(h, "SATOTVTOP") - discount);
}

// A cash or split sale: without a change entered the customer gave exactly
// the amount due; with one, the change is what he gave less the amount due.
void SaleCompletion::settleReceived(ib::Query& h, double due) {
    const double change = num(h, "SATPARAUSTU");
    if (std::fabs(change) < 0.00005) {
        setAmount(h, "SATVERILEN", due);
        setAmount(h, "SATPARAUSTU", 0);
    } else {
        setAmount(h, "SATPARAUSTU", num(h, "SATVERILEN") - due);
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
    ib::Query& h = *m_link.ib1;
    try {
        h.edit();
        set(h);
        h.post();
        return true;
    } catch (const ib::Error& e) {
        h.cancel();
        ui::showDbError(e);
        return false;
    }
}

SaleCompletion::Result SaleCompletion::cashKey(bool withSlip) {
    if (withSlip && m_link.fiskes) *m_link.fiskes = 1;
    if (!prepareKey()) return Result::NoLines;
    const double due = amountDue();
    const bool stored = editHeader([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("PEŞİN"));
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
        setAmount(q, "SATTAHNAKIT", due);
        setAmount(q, "SATTAHKART", 0); // a card part left by an earlier split does not belong to a cash sale
        settleReceived(q, due);
    });
    if (!stored) return Result::DbError;
    showCustomerDisplay();
    return complete();
}

SaleCompletion::Result SaleCompletion::cardKey(bool withSlip) {
    if (withSlip && m_link.fiskes) *m_link.fiskes = 1;
    if (!prepareKey()) return Result::NoLines;
    const double due = amountDue();
    const bool stored = editHeader([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("POS"));
        setAmount(q, "SATVERILEN", due);
        setAmount(q, "SATTAHKART", due);
        setAmount(q, "SATTAHNAKIT", 0);
        setAmount(q, "SATPARAUSTU", 0);
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
    });
    if (!stored) return Result::DbError;
    showCustomerDisplay();
    return complete();
}

SaleCompletion::Result SaleCompletion::bol() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (!prepareKey()) return Result::NoLines;
    ib::Query& h = *m_link.ib1;
    const double due = amountDue();
    if (!TForm48::open(m_link.till, &h, due)) return Result::Refused;
    const bool stored = editHeader([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("KARMA"));
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
        settleReceived(q, due);
    });
    if (!stored) return Result::DbError;
    if (std::fabs(num(h, "SATTAHKART")) >= 0.00005) return complete();
    return cashKey(false); // nothing on the card: a cash sale
}

SaleCompletion::Result SaleCompletion::fatura() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (!prepareKey()) return Result::NoLines;
    if (!deviceActive()) {
        ui::dialogs().warning(kTitle, QStringLiteral("Faturalı satış için InPOS bağlantısı gerekli. "
                                                     "Önce InPOS Bağlan ile cihaza bağlanın.."));
        return Result::Refused;
    }
    ib::Query& h = *m_link.ib1;
    const double due = amountDue();
    const bool stored = editHeader([&](ib::Query& q) {
        q.fieldByName(QStringLiteral("SATTIPI")).setAsString(QStringLiteral("FATURA"));
        setAmount(q, "SATVERILEN", due);
        setAmount(q, "SATTAHKART", due);
        setAmount(q, "SATPARAUSTU", 0);
        q.fieldByName(QStringLiteral("SATKUL")).setAsString(userName());
    });
    if (!stored) return Result::DbError;
    InvoiceFields fields = invoiceFields();
    if (!TForm27::open(&h, due, &fields)) return Result::Refused;
    setInvoiceFields(fields);
    return complete();
}

SaleCompletion::Result SaleCompletion::satis() {
    Guard g(m_busy);
    if (!g.taken()) return Result::Busy;
    if (!prepareKey()) return Result::NoLines;
    return complete();
}

// ---------------------------------------------------------------- the completion

void SaleCompletion::execProcedure(const QString& sql, const QVariant& stid) {
    ib::Query& h = *m_link.ib1;
    ib::Statement st(h.database(), h.transaction());
    st.setSQL(sql);
    st.paramByName(QStringLiteral("stid")).setValue(stid);
    st.execQuery();
    st.close();
}

void SaleCompletion::storeTotals(double s) {
    ib::Query& h = *m_link.ib1;
    h.edit();
    try {
        const double discount = num(h, "SATEKISKYUZDE") * s / 100.0;
        setAmount(h, "SATTOPLAM", s);
        setAmount(h, "SATEKISKONTO", discount);
        setAmount(h, "SATISKTOPLAM", discount);
        setAmount(h, "SATARATOPLAM", s - discount);
        setAmount(h, "SATGENELTOP", s + num(h, "SATKDVTOP") + num(h, "SATOTVTOP") - discount);
        // SATTAHNAKIT and SATTAHKART were taken against this discounted amount
        // by the key (amountDue), so they are not reduced here.
        const QDate today = os::clock().today();
        h.fieldByName(QStringLiteral("SATTARIHI")).setAsDate(today);
        h.fieldByName(QStringLiteral("SATVADETARIHI")).setAsDate(today);
        h.fieldByName(QStringLiteral("SATFIRMAADI")).setAsString(QStringLiteral("PAREKENDE"));
    } catch (...) {
        h.post();
        throw;
    }
    h.post();
}

TInposGMPReceipt SaleCompletion::buildReceipt() {
    ib::Query& h = *m_link.ib1;
    ib::Query& lines = *m_link.ib2;
    TInposGMPReceipt r;
    const QString tipi = text(h, "SATTIPI");
    const bool invoice = tipi == QLatin1String("FATURA");
    r.SaleType = invoice ? TInposSaleType::SaleWithInvoiceType : TInposSaleType::SaleWithReceiptType;
    if (tipi == QLatin1String("POS")) {
        r.Cash = 0;
        r.Credit = num(h, "SATGENELTOP");
    } else if (tipi == QLatin1String("KARMA") || invoice) {
        r.Cash = num(h, "SATTAHNAKIT");
        r.Credit = num(h, "SATTAHKART");
    } else {
        r.Cash = num(h, "SATGENELTOP");
        r.Credit = 0;
    }
    r.Credit2 = 0;
    if (invoice) {
        const InvoiceFields f = invoiceFields();
        r.DipNot = f.seri_no + QStringLiteral(" nolu Faturalı Tahislat Bilgi Fişidir.");
        const QString t = f.fattipi;
        r.InvoiceData.InvoiceType = t == QLatin1String("EInvoice") ? TInposInvoiceType::EInvoice
                                    : t == QLatin1String("EArchiveInvoice")
                                        ? TInposInvoiceType::EArchiveInvoice
                                        : TInposInvoiceType::Invoice;
        r.InvoiceData.CustomerType = f.mukellefturu == QLatin1String("Bireysel")
                                         ? TInposCustomerNoType::Id
                                         : TInposCustomerNoType::TaxNo;
        r.InvoiceData.CustomerNo = f.vergi_no;
        r.InvoiceData.InvoiceNo = f.seri_no;
        r.InvoiceData.DeliveryNote = false;
        r.InvoiceData.SlipCount = 2;
    } else {
        r.InvoiceData = TInposInvoice{};
        r.InvoiceData.SlipCount = 0;
    }

    const double pct = num(h, "SATEKISKYUZDE");
    double linesTotal = 0, pieces = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        const double qty = num(lines, "SFATMIKTAR");
        // A line of quantity 0 sells nothing and has no unit price: the device does not get it.
        if (qty == 0) continue;
        const double p = num(lines, "SFATTOPLAM") / qty;
        TInposGMPReceiptLine l;
        l.ProductName = text(lines, "SFATURUNAD");
        // The device takes the unit price in hundredths; rounded here so that
        // the payments can be made to match what it books.
        l.PiecePrice = TInposGMP::RoundAmount(p - p / 100.0 * pct, 2);
        l.Multiplier = qty;
        l.DiscountRate = 0;
        l.DiscountAmount = 0;
        l.SaleUnit = TInposGMPUnit::Quantity;
        const ib::Field* kdv = lines.findField(QStringLiteral("SFATKDV"));
        const bool noRate = !kdv || kdv->isNull();
        l.VATRatio = noRate ? 20 : kdv->asInteger();
        l.VatName = noRate ? QStringLiteral("20") : QString::number(kdv->asInteger());
        linesTotal += TInposGMP::RoundAmount(l.PiecePrice * l.Multiplier, 2);
        pieces += std::fabs(qty);
        r.Lines.append(l);
    }
    if (!lines.isEmpty()) lines.last();

    // Each unit price is rounded on its own (a header discount, a price
    // converted from a foreign currency), so the lines may come to a cent or
    // so more or less than the total, and the device refuses any difference.
    // Such a rounding rest goes to the card part when there is one, else to cash.
    if (!r.Lines.isEmpty()) {
        const double paid = TInposGMP::RoundAmount(r.Cash, 2) + TInposGMP::RoundAmount(r.Credit, 2);
        const double rest = TInposGMP::RoundAmount(linesTotal - paid, 2);
        if (rest != 0 && std::fabs(rest) <= 0.005 * pieces + 0.01 + 1e-9) {
            if (r.Credit > 0)
                r.Credit = TInposGMP::RoundAmount(r.Credit + rest, 2);
            else
                r.Cash = TInposGMP::RoundAmount(r.Cash + rest, 2);
        }
    }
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

SaleCompletion::Result SaleCompletion::registerOnDevice() {
    ib::Query& h = *m_link.ib1;
    // Already on the device (a failure after the receipt was printed): never a second receipt.
    if (!text(h, "SATFISNO").trimmed().isEmpty()) return Result::Completed;

    letEventsRun();
    const TInposGMPReceipt receipt = buildReceipt();
    TInposGMPReceiptData data;
    if (!device()->PrintReceipt(receipt, data, false)) {
        if (data.Outcome == TInposReceiptOutcome::BookedUnread && data.ReceiptNo > 0) {
            // The device may have booked the receipt: keep its number so that
            // the sale is never sent again; the cashier checks the device and
            // completes the sale with the next key.
            try {
                h.edit();
                TInposGMPReceiptData ids;
                ids.Eku = data.Eku;
                ids.ZNo = data.ZNo;
                ids.ReceiptNo = data.ReceiptNo;
                ids.DateTime = data.DateTime;
                storeReceiptIds(h, ids);
                h.post();
                dm1->commit();
            } catch (const ib::Error& e) {
                h.cancel();
                ui::showDbError(e);
            }
            ui::dialogs().warning(
                kTitle, QStringLiteral("Mali fiş %1 cihazda kesilmiş olabilir, fiş bilgileri okunamadı.\n"
                                       "Cihazı kontrol edin; satış tekrar gönderilmeyecek, ödeme tuşu ile "
                                       "satışı kapatabilirsiniz.")
                                .arg(data.ReceiptNo) +
                            QLatin1Char('\n') + device()->LastError());
            return Result::DeviceFailed;
        }
        ui::dialogs().error(kTitle, QStringLiteral("Satış İptal Edildi.. POS Hatası..:") + QLatin1Char('\n') +
                                        device()->LastError());
        return Result::DeviceFailed;
    }
    try {
        h.edit();
        storeReceiptData(h, data);
        h.post();
        dm1->commit();
    } catch (const ib::Error& e) {
        h.cancel();
        ui::showDbError(e, QStringLiteral("Mali fiş %1 yazıldı, fiş bilgileri kaydedilemedi:\n").arg(data.ReceiptNo));
        return Result::DbError;
    }
    return Result::Completed;
}

void SaleCompletion::closeBookAndName() {
    ib::Query& h = *m_link.ib1;
    const qint64 id = h.fieldByName(QStringLiteral("SATID")).asLargeInt();
    const QString fatno = text(h, "SATFATNO");
    const QString name = QStringLiteral("PAREKENDE ") + TrFormat::time(os::clock().now().time());

    // One statement: closed, stock booked and named, or nothing of it.
    ib::Statement st(h.database(), h.transaction());
    st.setSQL(
        QStringLiteral("EXECUTE BLOCK (ID INTEGER = :ID, FATNO VARCHAR(10) = :FATNO, AD VARCHAR(30) = :AD)\n"
                       "AS\n"
                       "BEGIN\n"
                       "  UPDATE SBASLIK SET SATAK = 'K', SATFIRMAADI = :AD WHERE SATID = :ID;\n"
                       "  EXECUTE PROCEDURE ST_EKLE(:FATNO, 's');\n"
                       "END"));
    st.paramByName(QStringLiteral("ID")).setAsInteger(id);
    st.paramByName(QStringLiteral("FATNO")).setAsString(fatno);
    st.paramByName(QStringLiteral("AD")).setAsString(name);
    st.execQuery();
    st.close();
    dm1->commit();

    // The till's row shows what was written.
    try {
        h.edit();
        h.fieldByName(QStringLiteral("SATAK")).setAsString(QStringLiteral("K"));
        h.fieldByName(QStringLiteral("SATFIRMAADI")).setAsString(name);
        h.post();
    } catch (const ib::Error&) {
        h.cancel(); // the database holds the closed sale; the next sale reloads the list
    }
    if (m_link.Panel7) m_link.Panel7->setEnabled(false);
}

SaleCompletion::Result SaleCompletion::complete() {
    ib::Query& h = *m_link.ib1;
    ib::Query& lines = *m_link.ib2;
    if (text(h, "SATAK") == QLatin1String("K")) return Result::Refused;
    // Events run between the steps: the sale area takes no input meanwhile
    // (no line removed between the receipt and the stock), and is given back
    // when the sale stays open.
    struct AreaLock {
        QPointer<QWidget> area;
        bool was = false;
        bool giveBack = true;
        ~AreaLock() {
            if (area && giveBack) area->setEnabled(was);
        }
    } lock{m_link.Panel7, m_link.Panel7 && m_link.Panel7->isEnabled()};
    if (lock.area) lock.area->setEnabled(false);
    try {
        // A negative line refuses the sale. The note stays: it records a
        // discount or a return offset already applied to the prices.
        if (m_link.Durum_Kontrol && *m_link.Durum_Kontrol == QLatin1String("OPEN") &&
            !sales::negatifSatirYok(lines)) {
            if (!lines.isEmpty()) lines.last();
            return Result::Refused;
        }
        const QVariant stid = h.fieldByName(QStringLiteral("SATID")).asLargeInt();
        execProcedure(QStringLiteral("execute procedure ck_SIL(:stid);"), stid);
        letEventsRun();
        if (text(h, "SATFIRMAADI").left(12) == QStringLiteral("SATIŞ İADESİ")) {
            ui::dialogs().information(kTitle, QStringLiteral("İADE işlemi, SATIŞ olarak değiştirilemez.."));
            return Result::Refused;
        }
        execProcedure(QStringLiteral("execute procedure satis_satir_hesapla(:stid);"), stid);
        execProcedure(QStringLiteral("execute procedure maliyet_hesapla(:stid);"), stid);
        const double s = subtotal();
        letEventsRun();
        lines.refresh(); // the procedures rewrote the lines
        storeTotals(s);
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return Result::DbError;
    }

    if (deviceActive()) {
        const Result r = registerOnDevice();
        if (r != Result::Completed) return r;
    }

    try {
        closeBookAndName();
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return Result::DbError;
    }
    lock.giveBack = false; // closed: the sale area stays disabled until the next sale
    try {
        sales::iadeDusTamamla(
            h.fieldByName(QStringLiteral("SATID")).asLargeInt()); // the offset return is used
    } catch (const ib::Error& e) {
        ui::showDbError(e);
    }
    letEventsRun();

    const bool slipAsked =
        (Form3 && Form3->FIS_DETAY_ONAY == QLatin1String("EVET")) || (m_link.fiskes && *m_link.fiskes == 1);
    if (slipAsked) slips::printInfoSlip(lines, m_link.Panel7, m_link.Edit3);

    if (m_link.yeniSatis)
        m_link.yeniSatis();
    else if (m_link.fiskes)
        *m_link.fiskes = 0;
    return Result::Completed;
}
