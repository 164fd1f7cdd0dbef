// PrintReceipt against the simulator, in virtual time: every way a sale is
// paid (the calls the device gets, in order and in its units), the checks
// before the device is touched, and a failure at every step with what it
// leaves behind: the result, LastError, whether the sale was cancelled and
// whether the receipt may be booked.
#include "fiscal/tinposgmp.h"
#include "shell/log/tlog.h"
#include "tests/fiscal/sim_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Outcome = TInposReceiptOutcome;

TInposGMPReceiptLine line(const QString& name, double price, double qty, const QString& vat, double rate = 0,
                          double amount = 0) {
    TInposGMPReceiptLine l;
    l.ProductName = name;
    l.PiecePrice = price;
    l.Multiplier = qty;
    l.VatName = vat;
    l.VATRatio = vat.toDouble();
    l.DiscountRate = rate;
    l.DiscountAmount = amount;
    return l;
}

// 2 × 10,00 at 20% and 1,5 × 3,33 at 10% with 10% off: 20,00 + 4,50 = 24,50
TInposGMPReceipt sale(double cash, double credit, double credit2 = 0) {
    TInposGMPReceipt r;
    r.Cash = cash;
    r.Credit = credit;
    r.Credit2 = credit2;
    r.DipNot = QStringLiteral("AYŞE");
    r.Lines = {line("SÜT", 10.0, 2, "20"), line("ELMA", 3.33, 1.5, "10", 10)};
    return r;
}

TInposGMPReceipt invoice(double cash, double credit, double credit2 = 0) {
    TInposGMPReceipt r = sale(cash, credit, credit2);
    r.SaleType = TInposSaleType::SaleWithInvoiceType;
    r.InvoiceData.InvoiceType = TInposInvoiceType::EArchiveInvoice;
    r.InvoiceData.CustomerType = TInposCustomerNoType::Id;
    r.InvoiceData.CustomerNo = QStringLiteral(" 12345678901 ");         // the till may leave blanks around it
    r.InvoiceData.InvoiceNo = QStringLiteral("GIB2024000000123456789"); // 22 bytes: the device gets 18
    r.InvoiceData.SlipCount = 2;
    r.InvoiceData.DeliveryNote = true;
    return r;
}

// A simulator clock that lets a test act on the device between two pauses of
// the flow (the cashier at the device, the paper running out).
class HookedClock : public SimClock {
public:
    using SimClock::SimClock;
    void sleepMs(int ms, bool processEvents = false) override {
        SimClock::sleepMs(ms, processEvents);
        if (onSleep) onSleep();
    }
    std::function<void()> onSleep;
};

class ReceiptTest : public ::testing::Test {
public: // the failure table's arrangements act on the fixture
    void SetUp() override {
        ASSERT_TRUE(logs.isValid());
        clock = std::make_unique<HookedClock>(sim);
        fresh();
    }
    // A device at power-on with a new component connected to it.
    void fresh() {
        clock->onSleep = nullptr;
        voidsAtTheDevice = 0;
        sim.reset();
        sim.setCard(0, 1500);
        sim.setClock(1718000000);
        pos = std::make_unique<TInposGMP>();
        pos->setLogDir(logs.path());
        pos->setDLL("inposext.dll");
        pos->setInvoiceAfterPaymentWaitTime(5000);
        ASSERT_TRUE(pos->Initialize(1, kSimSerial, kSimIp, kSimPort));
        sim.clearJournal();
        data = {};
    }
    QJsonObject lastPaper() { return sim.paper().last().toObject(); }
    QString logText() {
        QFile f(pos->Log()->GetLogFilenameWithPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The sale's calls as the device got them, one word each.
    QStringList saleCalls() {
        QStringList out;
        for (const auto& v : sim.journal()) {
            const QJsonObject e = v.toObject();
            const QString fn = e["fn"].toString().mid(QStringLiteral("inposext_").size());
            const QJsonObject a = e["args"].toObject();
            const QString kind = [](int type) {
                return type == 1 ? QStringLiteral("cash") : QStringLiteral("card");
            }(a["PaymentType"].toInt());
            if (fn == "start_sale")
                out << "start";
            else if (fn == "start_sale_with_invoice")
                out << "start invoice";
            else if (fn == "add_sale_item")
                out << QStringLiteral("item %1x%2 -%3 s%4 u%5")
                           .arg(a["UnitPrice"].toInteger())
                           .arg(a["Multiplier"].toInteger())
                           .arg(a["DiscountRate"].toInt())
                           .arg(a["Section"].toInt())
                           .arg(a["Unit"].toInt());
            else if (fn == "add_payment")
                out << QStringLiteral("pay %1 %2").arg(kind).arg(a["Amount"].toInteger());
            else if (fn == "set_sale_type")
                out << QStringLiteral("type %1").arg(a["ToType"].toInt());
            else if (fn == "end_sale")
                out << "end " + kind;
            else if (fn == "end_sale_with_invoice")
                out << "end invoice";
            else if (fn == "cancel_sale")
                out << "cancel";
        }
        return out;
    }
    // Virtual time between the end of an invoice and the component's next call.
    qint64 invoicePause() {
        qint64 endAt = -1;
        for (const auto& v : sim.journal()) {
            const QJsonObject e = v.toObject();
            if (e["fn"].toString() == "inposext_end_sale_with_invoice")
                endAt = e["t"].toInteger();
            else if (endAt >= 0)
                return e["t"].toInteger() - endAt;
        }
        return -1;
    }
    // The cashier voids the open sale at the device itself.
    void voidAtTheDevice() {
        sim.sym<TInposCancelSale>("inposext_cancel_sale")(5000);
        ++voidsAtTheDevice;
    }
    // Cancels the component sent (not the cashier's at the device).
    uint32_t cancelsSent() { return sim.calls("inposext_cancel_sale") - voidsAtTheDevice; }

    SimLib sim;
    std::unique_ptr<HookedClock> clock;
    QTemporaryDir logs;
    std::unique_ptr<TInposGMP> pos;
    TInposGMPReceiptData data;
    uint32_t voidsAtTheDevice = 0;
};

TEST_F(ReceiptTest, CashReceiptReturnsTheDevicesData) {
    ASSERT_TRUE(pos->PrintReceipt(sale(24.50, 0), data)) << pos->LastError().toStdString();
    EXPECT_EQ(data.Outcome, Outcome::Booked);
    EXPECT_EQ(data.ReceiptNo, 1);
    EXPECT_EQ(data.ZNo, 1);
    EXPECT_EQ(data.Eku, 1);
    EXPECT_EQ(data.DateTime, QDateTime::fromSecsSinceEpoch(1718000000, Qt::UTC));
    EXPECT_DOUBLE_EQ(data.TotalAmount, 24.50);
    EXPECT_DOUBLE_EQ(data.VatAmount, 3.33 + 0.41); // 20,00 at 20% and 4,50 at 10%

    const QJsonObject cashier = sim.callsOf("inposext_set_cashier_name")[0].toObject()["args"].toObject();
    EXPECT_EQ(cashier["AName"].toString().toUtf8(), QByteArray("AY\xC5\x9E"
                                                               "E"));
    EXPECT_EQ(cashier["Timeout"].toInt(), 5000);
    const QString log = logText();
    EXPECT_TRUE(log.contains("TInposGMP.PrintReceipt(): Calculated Cash: 2450, Calculated Credit: 0, "
                             "Calculated Credit2: 0"));
    EXPECT_TRUE(log.contains("TInposGMP.CheckReceiptTotalAmountVsLineAmount(): Calculated Receipt total Net "
                             "amount: 24,5"));
    EXPECT_TRUE(log.contains("TInposGMP.PrintReceipt(): Finished."));

    // a second sale with the first one's data still in the record gets its own number
    ASSERT_TRUE(pos->PrintReceipt(sale(24.50, 0), data)) << pos->LastError().toStdString();
    EXPECT_EQ(data.ReceiptNo, 2);
}

TEST_F(ReceiptTest, EveryWayOfPayingReachesTheDeviceInItsOrder) {
    const QString items[] = {QStringLiteral("item 1000x2000 -0 s4 u0"),
                             QStringLiteral("item 333x1500 -1000 s3 u0")};
    const struct Case {
        const char* name;
        TInposGMPReceipt receipt;
        QStringList calls; // after the items
        double cash, credit;
        const char* paper;
        qint64 pause; // after the end of an invoice, -1 for a receipt
        bool extended = false;
    } cases[] = {
        {"cash", sale(24.50, 0), {"type 0", "end cash"}, 24.50, 0, "receipt", -1},
        {"card", sale(0, 24.50), {"type 0", "end card"}, 0, 24.50, "receipt", -1},
        {"cash and card", sale(4.50, 20.0), {"pay cash 450", "pay card 2000"}, 4.50, 20.0, "receipt", -1},
        {"cash and card, extended totals",
         sale(4.50, 20.0),
         {"pay cash 450", "pay card 2000"},
         4.50,
         20.0,
         "receipt",
         -1,
         true},
        {"two cards", sale(0, 14.50, 10.0), {"pay card 1450", "type 0", "end card"}, 0, 24.50, "receipt", -1},
        {"cash and two cards",
         sale(4.50, 10.0, 10.0),
         {"pay cash 450", "pay card 1000", "pay card 1000"},
         4.50,
         20.0,
         "receipt",
         -1},
        {"invoice, card", invoice(0, 24.50), {"pay card 2450", "end invoice"}, 0, 24.50, "invoice", 5000},
        {"invoice, cash", invoice(24.50, 0), {"pay cash 2450", "end invoice"}, 24.50, 0, "invoice", 3332},
        {"invoice, cash and card",
         invoice(4.50, 20.0),
         {"pay cash 450", "pay card 2000", "end invoice"},
         4.50,
         20.0,
         "invoice",
         5000},
        {"invoice, two cards",
         invoice(0, 14.50, 10.0),
         {"pay card 1450", "pay card 1000", "end invoice"},
         0,
         24.50,
         "invoice",
         5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        ASSERT_TRUE(pos->PrintReceipt(c.receipt, data, c.extended)) << pos->LastError().toStdString();
        EXPECT_EQ(data.Outcome, Outcome::Booked);
        const bool isInvoice = c.receipt.SaleType == TInposSaleType::SaleWithInvoiceType;
        const QStringList expected =
            QStringList{isInvoice ? "start invoice" : "start", items[0], items[1]} + c.calls;
        EXPECT_EQ(saleCalls(), expected);
        EXPECT_DOUBLE_EQ(data.TotalAmount, 24.50);
        EXPECT_DOUBLE_EQ(data.TotalCash, c.cash);
        EXPECT_DOUBLE_EQ(data.TotalCredit, c.credit);
        EXPECT_EQ(lastPaper()["kind"].toString(), c.paper);
        EXPECT_EQ(lastPaper()["cashier"].toString(), QStringLiteral("AYŞE"));
        EXPECT_EQ(sim.calls("inposext_receipt_data_ext") > 0, c.extended);
        EXPECT_EQ(sim.calls("inposext_receipt_data") > 0, !c.extended);
        EXPECT_EQ(invoicePause(), c.pause);
        if (!isInvoice) continue;
        // the invoice record as the device got it
        const QByteArray raw = QByteArray::fromHex(sim.callsOf("inposext_end_sale_with_invoice")[0]
                                                       .toObject()["raw"]
                                                       .toObject()["InposInvoiceData"]
                                                       .toString()
                                                       .toLatin1());
        ASSERT_EQ(raw.size(), 48);
        EXPECT_EQ(raw.mid(0, 8), QByteArray::fromHex("0200000000000000")); // e-archive, identity number
        EXPECT_EQ(raw.mid(8, 12), QByteArray("12345678901") + QByteArray(1, '\0')); // trimmed
        EXPECT_EQ(raw.mid(20, 20), QByteArray("GIB202400000012345") + QByteArray(2, '\0'));
        EXPECT_EQ(raw.mid(40, 8), QByteArray::fromHex("0200000001000000")); // 2 slips, delivery note
    }
}

TEST_F(ReceiptTest, NamesAreCutToTheirFieldsAtCharacterBoundaries) {
    const struct {
        const char* name;
        QString product;
        QByteArray field; // the 97 bytes of the item's name
    } cases[] = {
        {"120 ASCII bytes fill the field without a zero", QString(120, QLatin1Char('A')),
         QByteArray(97, 'A')},
        {"60 × Ç (120 bytes) stop before the letter that does not fit", QString(60, QChar(0x00C7)),
         QString(48, QChar(0x00C7)).toUtf8() + QByteArray(1, '\0')},
        {"a short name is followed by zeros", QStringLiteral("ŞEKER"),
         QStringLiteral("ŞEKER").toUtf8() + QByteArray(91, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        TInposGMPReceipt r = sale(24.50, 0);
        r.Lines[0].ProductName = c.product;
        r.DipNot.clear(); // an empty cashier name is sent as the empty text
        ASSERT_TRUE(pos->PrintReceipt(r, data)) << pos->LastError().toStdString();
        const QByteArray item = QByteArray::fromHex(sim.callsOf("inposext_add_sale_item")[0]
                                                        .toObject()["raw"]
                                                        .toObject()["Item"]
                                                        .toString()
                                                        .toLatin1());
        ASSERT_EQ(item.size(), 128);
        EXPECT_EQ(item.mid(24, 97), c.field);
        EXPECT_EQ(item[121], char(4)); // VAT name "20": department 4
        EXPECT_EQ(
            sim.callsOf("inposext_set_cashier_name")[0].toObject()["args"].toObject()["AName"].toString(),
            QString());
    }
}

TEST_F(ReceiptTest, RefusedBeforeTheDeviceIsTouched) {
    struct Case {
        const char* name;
        std::function<void(TInposGMPReceipt&)> change;
        QString error;
    };
    const Case cases[] = {
        {"payments one hundredth short", [](TInposGMPReceipt& r) { r.Cash = 24.49; },
         "Rounded payment total <> rounded lines total."},
        // 3,345 reaches the device as 334 hundredths (and 0,125 as 12): the
        // payments must be what the device will book, not the price rounded up
        {"payment of a price rounded up that the device rounds down",
         [](TInposGMPReceipt& r) {
             r.Lines = {line("UN", 3.345, 1, "20"), line("TUZ", 0.125, 2, "20")};
             r.Cash = 3.35 + 0.25;
         },
         "Rounded payment total <> rounded lines total."},
        {"VAT name matches no department", [](TInposGMPReceipt& r) { r.Lines[1].VatName = "%10"; },
         "No match found. Item Index: 1, ItemName: \"ELMA\", VatRatio: 1000, VatName: \"%10\""},
        {"over the sale limit",
         [](TInposGMPReceipt& r) {
             r.Lines = {line("TV", 9900.01, 1, "20")};
             r.Cash = 9900.01;
         },
         "Total amount (990001) is higher than SaleLimit (990000)"},
        {"negative price",
         [](TInposGMPReceipt& r) {
             r.Lines.append(line("IADE", -4.50, 1, "20"));
             r.Cash = 20.0;
         },
         "Invalid line amount. Item Index: 2, ItemName: \"IADE\""},
        {"negative payment",
         [](TInposGMPReceipt& r) {
             r.Cash = 30.0;
             r.Credit = -5.50;
         },
         "Invalid payment amount"},
        {"invoice without customer",
         [](TInposGMPReceipt& r) {
             r.SaleType = TInposSaleType::SaleWithInvoiceType;
             r.InvoiceData.InvoiceNo = "A1";
         },
         "CustomerNo cannot be empty"},
        {"invoice with a short tax number",
         [](TInposGMPReceipt& r) {
             r.SaleType = TInposSaleType::SaleWithInvoiceType;
             r.InvoiceData.CustomerType = TInposCustomerNoType::TaxNo;
             r.InvoiceData.CustomerNo = "123456789";
             r.InvoiceData.InvoiceNo = "A1";
         },
         "Tax No length must be 10 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TInposGMPReceipt r = sale(24.50, 0);
        c.change(r);
        sim.clearJournal();
        EXPECT_FALSE(pos->PrintReceipt(r, data));
        EXPECT_EQ(pos->LastError(), c.error);
        EXPECT_EQ(data.Outcome, Outcome::NotBooked);
        EXPECT_EQ(sim.journal().size(), 0);
    }
    // what the device books for those two lines (3,34 + 0,24) prints, as does a
    // total exactly at the limit
    TInposGMPReceipt deviceRounded = sale(3.58, 0);
    deviceRounded.Lines = {line("UN", 3.345, 1, "20"), line("TUZ", 0.125, 2, "20")};
    EXPECT_TRUE(pos->PrintReceipt(deviceRounded, data)) << pos->LastError().toStdString();
    EXPECT_EQ(lastPaper()["total"].toInt(), 358);
    TInposGMPReceipt atLimit = sale(9900.0, 0);
    atLimit.Lines = {line("TV", 9900.0, 1, "20")};
    EXPECT_TRUE(pos->PrintReceipt(atLimit, data)) << pos->LastError().toStdString();
}

TEST_F(ReceiptTest, ApersonalIdentityNumberIsMaskedInTheLog) {
    const struct {
        TInposCustomerNoType type;
        QString number;
        QString logged;
    } cases[] = {
        {TInposCustomerNoType::Id, "12345678901", "CustomerNo: *********01"},
        // an identity number given as a tax number is refused, and still masked
        {TInposCustomerNoType::TaxNo, "12345678902", "CustomerNo: *********02"},
        {TInposCustomerNoType::TaxNo, "1234567890", "CustomerNo: 1234567890"},
    };
    for (const auto& c : cases) {
        TInposGMPReceipt r = invoice(24.50, 0);
        r.InvoiceData.CustomerType = c.type;
        r.InvoiceData.CustomerNo = c.number;
        pos->PrintReceipt(r, data);
        EXPECT_TRUE(logText().contains("TInposGMP.CheckInvoiceDetails(): " + c.logged))
            << c.logged.toStdString();
    }
    const QString log = logText();
    EXPECT_FALSE(log.contains("12345678901"));
    EXPECT_FALSE(log.contains("12345678902"));
}

// A failure at each step: the result, LastError, whether the sale was
// cancelled, and what the caller is told about the receipt.
TEST_F(ReceiptTest, AFailureAtEveryStep) {
    struct Case {
        const char* name;
        TInposGMPReceipt receipt;
        std::function<void(ReceiptTest&)> arrange;
        bool result;
        QString error; // LastError after a failure
        bool cancelled;
        Outcome outcome;
    };
    const auto fail = [](const char* fn, int32_t code, uint32_t k = 1, uint32_t times = 1) {
        return [=](ReceiptTest& t) { t.sim.failCall(fn, code, k, times); };
    };
    const auto declineCard = [](ReceiptTest& t) {
        t.sim.setCard(1, 1500);
        t.pos->setReceiptGeneralTimeout(30000);
    };
    const Case cases[] = {
        // step 9: the device must be in its main menu; nothing is started
        {"cashier login due", sale(24.50, 0), [](ReceiptTest& t) { t.sim.forceState(4, 1); }, false,
         "Cashier login required", false, Outcome::NotBooked},
        {"Z report due", sale(24.50, 0), [](ReceiptTest& t) { t.sim.forceState(9, 1); }, false,
         "Z report required", false, Outcome::NotBooked},
        // a sale left open on the device (a lost start answer, a program that died) is cancelled first
        {"sale left open on the device", sale(24.50, 0),
         [](ReceiptTest& t) { t.sim.sym<int32_t (*)(uint32_t)>("inposext_start_sale")(1000); }, true, QString(),
         true, Outcome::Booked},
        {"sale left open that cannot be cancelled", sale(24.50, 0),
         [](ReceiptTest& t) {
             t.sim.sym<int32_t (*)(uint32_t)>("inposext_start_sale")(1000);
             t.sim.failCall("inposext_cancel_sale", 6, 1, 1000);
         },
         false,
         "There is an active sale and it could not be cancelled: (receipt 0: booked or unknown, the device did "
         "not settle it: 6 InposInvalidEcrStateError)",
         true, Outcome::NotBooked},
        {"reports menu", sale(24.50, 0), [](ReceiptTest& t) { t.sim.forceState(8, 1); }, false,
         "Device state is not ready for receipt", false, Outcome::NotBooked},
        {"not usable", sale(24.50, 0), [](ReceiptTest& t) { t.sim.forceState(2, 1); }, false, "Not connected",
         false, Outcome::NotBooked},
        {"state unanswered twice", sale(24.50, 0), fail("inposext_ecr_state", 8, 1, 2), false,
         "8 InposInvalidOperationError", false, Outcome::NotBooked},
        {"state unanswered, then not usable", sale(24.50, 0),
         [](ReceiptTest& t) {
             t.sim.failCall("inposext_ecr_state", 8, 1, 1);
             t.sim.forceState(2, 1);
         },
         false, "Device not usable (not connected)", false, Outcome::NotBooked},
        // steps 10 and 11
        {"cashier name refused", sale(24.50, 0), fail("inposext_set_cashier_name", 4), false,
         "4 InposInvalidArgumentError", false, Outcome::NotBooked},
        {"start refused", sale(24.50, 0), fail("inposext_start_sale", 6), false,
         "6 InposInvalidEcrStateError", false, Outcome::NotBooked},
        {"invoice start refused", invoice(24.50, 0), fail("inposext_start_sale_with_invoice", 9), false,
         "9 InposNoPrinterPaperError", false, Outcome::NotBooked},
        // step 12 on: the sale is started and a failure cancels it
        {"receipt number never given", sale(24.50, 0),
         [](ReceiptTest& t) { t.sim.setReceiptNumberDelay(5000); }, false,
         "Cannot read receipt data. SaleState error", true, Outcome::NotBooked},
        {"receipt number never given, an old one left in the record", sale(24.50, 0),
         [](ReceiptTest& t) {
             t.sim.setReceiptNumberDelay(5000);
             t.data.ReceiptNo = 7;
         },
         false, "Cannot read receipt data. SaleState error", true, Outcome::NotBooked},
        {"item refused", sale(24.50, 0), fail("inposext_add_sale_item", 4, 2), false,
         "4 InposInvalidArgumentError", true, Outcome::NotBooked},
        {"cash payment refused", sale(4.50, 20.0), fail("inposext_add_payment", 8), false,
         "8 InposInvalidOperationError", true, Outcome::NotBooked},
        {"card payment refused", sale(4.50, 20.0), fail("inposext_add_payment", 8, 2), false,
         "8 InposInvalidOperationError", true, Outcome::NotBooked},
        {"end refused", sale(24.50, 0), fail("inposext_end_sale", 7), false, "7 InposInvalidSaleStateError",
         true, Outcome::NotBooked},
        // a paid invoice is ended again rather than voided (its card was charged)
        {"invoice end refused once", invoice(24.50, 0), fail("inposext_end_sale_with_invoice", 101), true,
         QString(), false, Outcome::Booked},
        {"invoice end refused for good: paid, so left open, never voided", invoice(24.50, 0),
         fail("inposext_end_sale_with_invoice", 101, 1, 1000), false,
         "101 InposSaleNotFinishedError (receipt 1: booked or unknown, the device did not settle it: 101 "
         "InposSaleNotFinishedError)",
         false, Outcome::BookedUnread},
        {"sale type refused: its answer is not used", sale(24.50, 0), fail("inposext_set_sale_type", 7), true,
         QString(), false, Outcome::Booked},
        // a declined card ends the wait at once
        {"card declined", sale(0, 24.50), declineCard, false, "Card payment declined", true, Outcome::NotBooked},
        {"card declined on a cash and card invoice", invoice(4.50, 20.0), declineCard, false,
         "Card payment declined", true, Outcome::NotBooked},
        {"first of two cards declined", sale(0, 14.50, 10.0), declineCard, false, "Card payment declined", true,
         Outcome::NotBooked},
        {"cashier login asked while the card never finishes", sale(0, 24.50),
         [](ReceiptTest& t) {
             t.sim.setCard(2, 0);
             t.sim.forceStateFor("inposext_ecr_sale_state", 4, 1, 1);
         },
         false, "Invalid Ecr State: InposEcrLogin InposNoErrorInposNoErrorDetail", true, Outcome::NotBooked},
        {"cancel refused too", sale(24.50, 0),
         [](ReceiptTest& t) {
             t.sim.setReceiptNumberDelay(5000);
             t.sim.failCall("inposext_cancel_sale", 6);
         },
         false, "Cannot read receipt data. SaleState error", true, Outcome::NotBooked},
        {"cancel refused for good: booked or unknown, never not booked", sale(24.50, 0),
         [](ReceiptTest& t) {
             t.sim.setReceiptNumberDelay(5000);
             t.sim.failCall("inposext_cancel_sale", 6, 1, 1000);
         },
         false,
         "Cannot read receipt data. SaleState error (receipt 0: booked or unknown, the device did not settle it: "
         "6 InposInvalidEcrStateError)",
         true, Outcome::BookedUnread},
        // a lost answer: the device did it, the component is told nothing
        {"end of a cash sale answered lost", sale(24.50, 0),
         [](ReceiptTest& t) { t.sim.loseAnswer("inposext_end_sale", InposOperationTimeoutError); }, true,
         QString(), false, Outcome::Booked},
        {"card payment of a split answered lost", sale(4.50, 20.0),
         [](ReceiptTest& t) { t.sim.loseAnswer("inposext_add_payment", InposOperationTimeoutError, 2); }, true,
         QString(), false, Outcome::Booked},
        {"invoice end answered lost with the link down", invoice(4.50, 20.0),
         [](ReceiptTest& t) { t.sim.linkDownAt("inposext_end_sale_with_invoice", 1, 3000, true); }, true,
         QString(), false, Outcome::Booked},
        {"start answered lost: the sale it opened is cancelled", sale(24.50, 0),
         [](ReceiptTest& t) { t.sim.loseAnswer("inposext_start_sale", InposOperationTimeoutError); }, false,
         "100 InposOperationTimeoutError", true, Outcome::NotBooked},
        // after the end was sent: the receipt is looked up before anything is cancelled
        {"paper out while the card is paid, put back in time", sale(0, 24.50),
         [](ReceiptTest& t) {
             t.clock->onSleep = [&t, once = std::make_shared<bool>(false)] {
                 if (*once || t.sim.state() != 12) return;
                 t.sim.paperOutFor(8000);
                 *once = true;
             };
         },
         true, QString(), false, Outcome::Booked},
        {"receipt data unreadable once", sale(24.50, 0), fail("inposext_receipt_data", 5), true, QString(),
         false, Outcome::Booked},
        {"receipt data never readable", sale(24.50, 0), fail("inposext_receipt_data", 5, 1, 1000), false,
         "5 InposMessageParsingError (receipt 1: booked or unknown, the device did not settle it: 5 "
         "InposMessageParsingError)",
         false, Outcome::BookedUnread},
        // (the first read is the wait for the cash, before the invoice is ended)
        {"invoice data never readable", invoice(24.50, 0), fail("inposext_receipt_data", 5, 2, 1000), false,
         "5 InposMessageParsingError (receipt 1: booked or unknown, the device did not settle it: 5 "
         "InposMessageParsingError)",
         false, Outcome::BookedUnread},
        {"receipt voided at the device while the card runs", sale(4.50, 20.0),
         [](ReceiptTest& t) {
             t.clock->onSleep = [&t] {
                 if (t.sim.state() == 12) t.voidAtTheDevice();
             };
         },
         false,
         "Receipt data does not match the sale. Device total: 2450, cash: 0, credit: 0, to pay: 2450; sent "
         "total: 2450, cash: 450, credit: 2000",
         false, Outcome::NotBooked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.arrange(*this);
        const bool result = pos->PrintReceipt(c.receipt, data);
        EXPECT_EQ(result, c.result) << pos->LastError().toStdString();
        if (!c.result) {
            EXPECT_EQ(pos->LastError(), c.error);
        }
        EXPECT_EQ(cancelsSent() > 0, c.cancelled);
        EXPECT_EQ(data.Outcome, c.outcome);
        clock->onSleep = nullptr;
        const bool leftOpen = sim.state() == 5 || sim.state() == 6;
        if (c.outcome == Outcome::BookedUnread && leftOpen) {
            // paid and not ended: still open on the device, nothing voided
            for (const auto& v : sim.paper())
                EXPECT_NE(v.toObject()["kind"].toString(), "void");
        } else if (c.outcome == Outcome::Booked || (c.outcome == Outcome::BookedUnread && data.ReceiptNo > 0)) {
            // booked: the device printed it and it keeps its number in the record
            EXPECT_EQ(data.ReceiptNo, lastPaper()["receiptNo"].toInt());
            EXPECT_EQ(lastPaper()["kind"].toString(),
                      c.receipt.SaleType == TInposSaleType::SaleWithInvoiceType ? "invoice" : "receipt");
        } else if (c.cancelled && sim.callsOf("inposext_cancel_sale").last().toObject()["rc"].toInt() == 0) {
            EXPECT_EQ(sim.state(), 7); // nothing is left open on the device
            EXPECT_EQ(lastPaper()["kind"].toString(), "void");
        }
        if (c.result) {
            EXPECT_DOUBLE_EQ(data.TotalAmount, 24.50);
        }
    }
}

TEST_F(ReceiptTest, ATimedOutWaitIsNotRepeatedForTheSecondCard) {
    sim.setCard(1, 1500);
    pos->setReceiptGeneralTimeout(30000);
    const uint64_t before = sim.nowMs();
    EXPECT_FALSE(pos->PrintReceipt(sale(0, 14.50, 10.0), data));
    EXPECT_LT(sim.nowMs() - before, 40000u);
    EXPECT_EQ(saleCalls().filter("pay card").size(), 1);
}

TEST_F(ReceiptTest, PaperOutBeforeTheFinalWait) {
    // query 1 is the ready check; from query 2 on the printer reports not usable 12 times
    sim.forceStateFor("inposext_ecr_state", 2, 2, 12);
    ASSERT_TRUE(pos->PrintReceipt(sale(24.50, 0), data)) << pos->LastError().toStdString();
    QString log = logText();
    EXPECT_TRUE(
        log.contains("TInposGMP.WaitForPrinterReady(): Yazıcı kullanılamıyor (NotUsable). Kağıt bitmiş "
                     "olabilir. Kağıt yüklenmesi bekleniyor..."));
    EXPECT_TRUE(log.contains("TInposGMP.WaitForPrinterReady(): Kağıt bekleniyor... (5sn / 180sn)"));
    EXPECT_TRUE(log.contains("TInposGMP.WaitForPrinterReady(): Yazıcı hazır. Durum: 7 (6000ms beklendi)"));

    // Paper that stays out: the device holds the paid receipt and prints it
    // once paper is back. Until then it is not booked as far as the caller
    // knows (nothing printed, nothing to store), but never cancelled and
    // never to be sent again: the next settle finds it printed.
    fresh();
    pos->setPaperOutWaitTimeout(5000);
    clock->onSleep = [this] {
        if (sim.state() == 12) sim.setPaper(false); // while the card terminal works
    };
    EXPECT_FALSE(pos->PrintReceipt(sale(0, 24.50), data));
    clock->onSleep = nullptr;
    EXPECT_EQ(data.Outcome, Outcome::BookedUnread);
    EXPECT_TRUE(pos->WaitsForPaper());
    EXPECT_TRUE(pos->LastError().contains("the document waits for paper")) << pos->LastError().toStdString();
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 0u);
    EXPECT_TRUE(
        logText().contains("TInposGMP.WaitForPrinterReady(): Yazıcı kağıt bekleme zaman aşımı (5sn)"));
    EXPECT_EQ(sim.paper().size(), 0);
    sim.setPaper(true);
    EXPECT_EQ(lastPaper()["kind"].toString(), "receipt");
    EXPECT_EQ(lastPaper()["receiptNo"].toInt(), 1);
    TInposSentReceipt sent;
    ASSERT_TRUE(TInposGMP::SentAmounts(sale(0, 24.50), sent));
    sent.ReceiptNo = quint32(data.ReceiptNo);
    sent.ZNo = quint32(data.ZNo);
    TInposGMPReceiptData settled;
    EXPECT_EQ(pos->SettleReceipt(sent, settled), Outcome::Booked);
    EXPECT_FALSE(pos->WaitsForPaper());
    EXPECT_DOUBLE_EQ(settled.TotalCredit, 24.50);
}

// An invoice whose payments the device booked is ended, whatever kept its end
// from being answered, and whoever comes back to it (the same call, or a
// component of a later run given what the caller kept: the numbers, the
// amounts and the invoice data). It is never voided, its card never charged
// again; while the device cannot end it, it stays unsettled.
TEST_F(ReceiptTest, APaidInvoiceIsEndedNeverVoided) {
    struct Pay {
        const char* name;
        double cash, credit;
        uint32_t paidRead; // the receipt-data read that finds every payment booked
    };
    struct Fault {
        const char* name;
        std::function<void(ReceiptTest&, const Pay&)> arm;
    };
    // (card and cash: the first read is the wait for the cash, before the card is added)
    const Pay pays[] = {{"card", 0, 24.50, 1}, {"cash", 24.50, 0, 1}, {"card and cash", 4.50, 20.0, 2}};
    const Fault faults[] = {
        {"link down long at the end, the end not sent",
         [](ReceiptTest& t, const Pay&) { t.sim.linkDownAt("inposext_end_sale_with_invoice", 1, 900000, false); }},
        {"link down long at the end, its answer lost",
         [](ReceiptTest& t, const Pay&) { t.sim.linkDownAt("inposext_end_sale_with_invoice", 1, 900000, true); }},
        {"link down long once the payments are booked",
         [](ReceiptTest& t, const Pay& p) { t.sim.linkDownAt("inposext_receipt_data", p.paidRead, 900000, false); }},
        {"end answers lost, cancels refused",
         [](ReceiptTest& t, const Pay&) {
             t.sim.loseAnswer("inposext_end_sale_with_invoice", InposOperationTimeoutError, 1, 3);
             t.sim.failCall("inposext_cancel_sale", InposInvalidEcrStateError, 1, 1000);
         }},
        {"end refused for good, cancels refused",
         [](ReceiptTest& t, const Pay&) {
             t.sim.failCall("inposext_end_sale_with_invoice", InposSaleNotFinishedError, 1, 1000);
             t.sim.failCall("inposext_cancel_sale", InposInvalidEcrStateError, 1, 1000);
         }},
        {"paper out at the end",
         [](ReceiptTest& t, const Pay&) { t.sim.paperOutAt("inposext_end_sale_with_invoice", 1, 900000); }},
    };
    int rows = 0, settledLater = 0;
    for (const Pay& pay : pays) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(pay.name) + ": " + fault.name);
            ++rows;
            fresh();
            const TInposGMPReceipt r = invoice(pay.cash, pay.credit);
            fault.arm(*this, pay);
            const bool booked = pos->PrintReceipt(r, data);
            EXPECT_NE(data.Outcome, Outcome::NotBooked) << pos->LastError().toStdString();
            EXPECT_EQ(cancelsSent(), 0u);
            if (!booked) {
                // The next run: the device is reachable again and has paper;
                // a new component is given what the caller kept.
                ++settledLater;
                sim.clearFaults();
                sim.setPaper(true);
                sim.advance(1000000);
                pos = std::make_unique<TInposGMP>();
                pos->setLogDir(logs.path());
                pos->setDLL("inposext.dll");
                ASSERT_TRUE(pos->Initialize(1, kSimSerial, kSimIp, kSimPort));
                TInposSentReceipt sent;
                ASSERT_TRUE(TInposGMP::SentAmounts(r, sent));
                sent.ReceiptNo = quint32(data.ReceiptNo);
                sent.ZNo = quint32(data.ZNo);
                sent.Eku = quint32(data.Eku);
                sent.Invoice = true;
                sent.InvoiceData = r.InvoiceData;
                TInposGMPReceiptData later;
                EXPECT_EQ(pos->SettleReceipt(sent, later), Outcome::Booked) << pos->LastError().toStdString();
                EXPECT_DOUBLE_EQ(later.TotalAmount, 24.50);
                EXPECT_DOUBLE_EQ(later.TotalCredit, pay.credit);
            }
            int invoices = 0, voids = 0;
            for (const auto& v : sim.paper()) {
                const QJsonObject o = v.toObject();
                if (o["kind"] == "invoice") {
                    ++invoices;
                    EXPECT_EQ(o["card"].toInteger(), qint64(std::llround(pay.credit * 100)));
                    EXPECT_EQ(o["customerNo"].toString(), "12345678901");
                }
                if (o["kind"] == "void") ++voids;
            }
            EXPECT_EQ(invoices, 1);
            EXPECT_EQ(voids, 0);
            EXPECT_EQ(sim.state(), 7);
            EXPECT_EQ(saleCalls().filter("pay card").size(), pay.credit > 0 ? 1 : 0);
            EXPECT_EQ(sim.calls("inposext_cancel_sale") - voidsAtTheDevice, 0u);
        }
    }
    std::printf("paid invoices: %d rows, %d settled by a later run, 0 voided, 0 charged twice\n", rows,
                settledLater);
}

// What the device cannot end is never voided either: a paid invoice whose
// invoice data the caller did not keep, and a sale on which a card was
// charged but the rest is not paid.
TEST_F(ReceiptTest, APaidDocumentThatCannotBeEndedStaysUnsettled) {
    // the invoice paid, its end refused while the program ran
    sim.failCall("inposext_end_sale_with_invoice", InposSaleNotFinishedError, 1, 1000);
    const TInposGMPReceipt r = invoice(0, 24.50);
    EXPECT_FALSE(pos->PrintReceipt(r, data));
    sim.clearFaults();
    TInposSentReceipt sent;
    ASSERT_TRUE(TInposGMP::SentAmounts(r, sent));
    sent.ReceiptNo = quint32(data.ReceiptNo);
    sent.ZNo = quint32(data.ZNo);
    sent.Invoice = true; // an older mark: no invoice data
    TInposGMPReceiptData later;
    EXPECT_EQ(pos->SettleReceipt(sent, later), Outcome::BookedUnread);
    EXPECT_TRUE(pos->LastError().contains("its invoice data are not known")) << pos->LastError().toStdString();
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 0u);
    EXPECT_EQ(sim.state(), 6);
    // a new receipt is refused rather than the paid invoice voided
    EXPECT_FALSE(pos->PrintReceipt(sale(24.50, 0), data));
    EXPECT_TRUE(pos->LastError().startsWith("There is an active invoice sale and it could not be cancelled"))
        << pos->LastError().toStdString();
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 0u);

    // the first of two cards charged, the second refused: neither ended nor cancelled
    fresh();
    const TInposGMPReceipt two = sale(0, 14.50, 10.0);
    sim.failCall("inposext_end_sale", InposInvalidOperationError, 1, 1000);
    EXPECT_FALSE(pos->PrintReceipt(two, data));
    EXPECT_EQ(data.Outcome, Outcome::BookedUnread);
    EXPECT_TRUE(pos->LastError().contains("A card payment is booked")) << pos->LastError().toStdString();
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 0u);
    EXPECT_EQ(saleCalls().filter("pay card").size(), 1);
    EXPECT_EQ(sim.state(), 5);
}

} // namespace
