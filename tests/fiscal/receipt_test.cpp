// PrintReceipt against the simulator, in virtual time: cash, card, split and
// invoice sales, the checks before the device is touched, and the failures
// after the sale started (which must cancel it).
#include "fiscal/tinposgmp.h"
#include "shell/log/tlog.h"
#include "tests/fiscal/sim_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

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

class ReceiptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs.isValid());
        clock = std::make_unique<SimClock>(sim);
        sim.setCard(0, 1500);
        sim.setClock(1718000000);
        pos.setLogDir(logs.path());
        pos.setDLL("inposext.dll");
        pos.setInvoiceAfterPaymentWaitTime(5000);
        ASSERT_TRUE(pos.Initialize(1, kSimSerial, kSimIp, kSimPort));
        sim.clearJournal();
    }
    // 2 × 10,00 at 20% and 1,5 × 3,33 at 10% with 10% off: 20,00 + 4,50 = 24,50
    TInposGMPReceipt sale(double cash, double credit, double credit2 = 0) {
        TInposGMPReceipt r;
        r.Cash = cash;
        r.Credit = credit;
        r.Credit2 = credit2;
        r.DipNot = "AYŞE";
        r.Lines = {line("SÜT", 10.0, 2, "20"), line("ELMA", 3.33, 1.5, "10", 10)};
        return r;
    }
    QJsonObject lastPaper() { return sim.paper().last().toObject(); }
    QString logText() {
        QFile f(pos.Log()->GetLogFilenameWithPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    SimLib sim;
    std::unique_ptr<SimClock> clock;
    QTemporaryDir logs;
    TInposGMP pos;
    TInposGMPReceiptData data;
};

TEST_F(ReceiptTest, CashReceiptEndsWithCashAndReturnsItsData) {
    ASSERT_TRUE(pos.PrintReceipt(sale(24.50, 0), data)) << pos.LastError().toStdString();
    EXPECT_EQ(data.ReceiptNo, 1);
    EXPECT_EQ(data.ZNo, 1);
    EXPECT_EQ(data.Eku, 1);
    EXPECT_EQ(data.DateTime, QDateTime::fromSecsSinceEpoch(1718000000, Qt::UTC));
    EXPECT_DOUBLE_EQ(data.TotalAmount, 24.50);
    EXPECT_DOUBLE_EQ(data.TotalCash, 24.50);
    EXPECT_DOUBLE_EQ(data.TotalCredit, 0);
    EXPECT_DOUBLE_EQ(data.VatAmount, 3.33 + 0.41); // 20,00 at 20% and 4,50 at 10%

    const QJsonObject p = lastPaper();
    EXPECT_EQ(p["kind"].toString(), "receipt");
    EXPECT_EQ(p["cashier"].toString(), QString::fromUtf8("AYŞE"));
    EXPECT_EQ(p["lines"].toArray()[1].toObject()["section"].toInt(), 3);
    const QJsonObject end = sim.callsOf("inposext_end_sale")[0].toObject();
    EXPECT_EQ(end["args"].toObject()["PaymentType"].toInt(), 1);
    EXPECT_EQ(sim.calls("inposext_add_payment"), 0u);
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 0u);
    EXPECT_TRUE(logText().contains("TInposGMP.PrintReceipt(): Finished."));
}

TEST_F(ReceiptTest, CardAndSplitReceipts) {
    ASSERT_TRUE(pos.PrintReceipt(sale(0, 24.50), data)) << pos.LastError().toStdString();
    EXPECT_DOUBLE_EQ(data.TotalCredit, 24.50);
    EXPECT_EQ(sim.callsOf("inposext_end_sale")[0].toObject()["args"].toObject()["PaymentType"].toInt(), 0);

    data = {};
    ASSERT_TRUE(pos.PrintReceipt(sale(4.50, 20.0), data)) << pos.LastError().toStdString();
    EXPECT_EQ(data.ReceiptNo, 2);
    EXPECT_DOUBLE_EQ(data.TotalCash, 4.50);
    EXPECT_DOUBLE_EQ(data.TotalCredit, 20.0);
    EXPECT_EQ(sim.calls("inposext_end_sale"), 1u); // the split receipt ends by itself

    data = {};
    ASSERT_TRUE(pos.PrintReceipt(sale(0, 14.50, 10.0), data)) << pos.LastError().toStdString();
    EXPECT_DOUBLE_EQ(data.TotalCredit, 24.50);
    EXPECT_EQ(lastPaper()["card"].toInt(), 2450);
}

TEST_F(ReceiptTest, CashInvoicePausesTwoThirdsOfTheWait) {
    TInposGMPReceipt r = sale(24.50, 0);
    r.SaleType = TInposSaleType::SaleWithInvoiceType;
    r.InvoiceData.InvoiceType = TInposInvoiceType::EArchiveInvoice;
    r.InvoiceData.CustomerType = TInposCustomerNoType::Id;
    r.InvoiceData.CustomerNo = "12345678901";
    r.InvoiceData.InvoiceNo = "GIB2024000000123456789"; // 22 bytes: the device gets 18
    r.InvoiceData.SlipCount = 2;
    ASSERT_TRUE(pos.PrintReceipt(r, data)) << pos.LastError().toStdString();
    const QJsonObject p = lastPaper();
    EXPECT_EQ(p["kind"].toString(), "invoice");
    EXPECT_EQ(p["invoiceNo"].toString(), "GIB202400000012345");
    EXPECT_EQ(p["customerNo"].toString(), "12345678901");
    EXPECT_EQ(p["invoiceType"].toInt(), 2);
    EXPECT_EQ(p["slipCount"].toInt(), 2);

    // the pause after ending is 5000 div 3 × 2 = 3332 ms of virtual time
    const QJsonArray journal = sim.journal();
    qint64 endAt = -1, nextAt = -1;
    for (const auto& v : journal) {
        const QJsonObject e = v.toObject();
        if (e["fn"].toString() == "inposext_end_sale_with_invoice")
            endAt = e["t"].toInteger();
        else if (endAt >= 0 && nextAt < 0)
            nextAt = e["t"].toInteger();
    }
    EXPECT_EQ(nextAt - endAt, 3332);
    // the personal identity number never reaches the log in full
    EXPECT_FALSE(logText().contains("12345678901"));
    EXPECT_TRUE(logText().contains("CustomerNo: *********01"));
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
        TInposGMPReceipt r = sale(24.50, 0);
        c.change(r);
        sim.clearJournal();
        EXPECT_FALSE(pos.PrintReceipt(r, data)) << c.name;
        EXPECT_EQ(pos.LastError(), c.error) << c.name;
        EXPECT_EQ(sim.journal().size(), 0) << c.name;
    }
    // a total exactly at the limit prints
    TInposGMPReceipt atLimit = sale(9900.0, 0);
    atLimit.Lines = {line("TV", 9900.0, 1, "20")};
    EXPECT_TRUE(pos.PrintReceipt(atLimit, data)) << pos.LastError().toStdString();
}

TEST_F(ReceiptTest, DeviceNotReadyIsReportedWithoutCancel) {
    const struct {
        int state;
        const char* error;
        bool connectedAfter;
    } cases[] = {
        {4, "Cashier login required", true},  {9, "Z report required", true},
        {5, "There is an active sale", true}, {8, "Device state is not ready for receipt", true},
        {2, "Not connected", false},
    };
    for (const auto& c : cases) {
        sim.forceState(c.state, 1);
        EXPECT_FALSE(pos.PrintReceipt(sale(24.50, 0), data));
        EXPECT_EQ(pos.LastError(), QString::fromLatin1(c.error));
        EXPECT_EQ(pos.Connected(), c.connectedAfter);
        if (!pos.Connected()) {
            ASSERT_TRUE(pos.Initialize(1, kSimSerial, kSimIp, kSimPort));
        }
    }
    EXPECT_EQ(sim.calls("inposext_start_sale"), 0u);
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 0u);
}

TEST_F(ReceiptTest, FailuresAfterTheStartCancelTheSale) {
    // no receipt number within 2000 ms
    sim.setReceiptNumberDelay(5000);
    EXPECT_FALSE(pos.PrintReceipt(sale(24.50, 0), data));
    EXPECT_EQ(pos.LastError(), QStringLiteral("Cannot read receipt data. SaleState error"));
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 1u);
    EXPECT_EQ(lastPaper()["kind"].toString(), "void");
    sim.setReceiptNumberDelay(0);

    // a card that never finishes: the final wait times out
    sim.setCard(2, 0);
    pos.setReceiptGeneralTimeout(30000);
    data = {};
    EXPECT_FALSE(pos.PrintReceipt(sale(0, 24.50), data));
    EXPECT_EQ(pos.LastError(), QStringLiteral("Receipt general timeout error"));
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 2u);
    EXPECT_EQ(sim.state(), 7);

    // an item the device refuses
    sim.setCard(0, 1500);
    sim.failCall("inposext_add_sale_item", InposInvalidArgumentError, 2, 1);
    data = {};
    EXPECT_FALSE(pos.PrintReceipt(sale(24.50, 0), data));
    EXPECT_EQ(pos.LastError(), QStringLiteral("4 InposInvalidArgumentError"));
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 3u);
}

TEST_F(ReceiptTest, LoginStateDuringTheFinalWaitCancelsTheSale) {
    sim.setCard(2, 0); // the card payment stays open, so the sale can still be cancelled
    sim.forceStateFor("inposext_ecr_sale_state", 4, 1, 1);
    EXPECT_FALSE(pos.PrintReceipt(sale(0, 24.50), data));
    EXPECT_EQ(pos.LastError(),
              QStringLiteral("Invalid Ecr State: InposEcrLogin InposNoErrorInposNoErrorDetail"));
    EXPECT_EQ(sim.calls("inposext_cancel_sale"), 1u);
    EXPECT_EQ(lastPaper()["kind"].toString(), "void");
    EXPECT_EQ(data.ReceiptNo, 1); // what the flow got before the failure stays
}

TEST_F(ReceiptTest, PaperOutBeforeTheFinalWaitIsWaitedFor) {
    // query 1 is the ready check; from query 2 on the printer reports not usable 12 times
    sim.forceStateFor("inposext_ecr_state", 2, 2, 12);
    ASSERT_TRUE(pos.PrintReceipt(sale(24.50, 0), data)) << pos.LastError().toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains("TInposGMP.WaitForPrinterReady(): Kağıt bekleniyor... (5sn / 180sn)"));
    EXPECT_TRUE(log.contains("TInposGMP.WaitForPrinterReady(): Yazıcı hazır. Durum: 7 (6000ms beklendi)"));

    pos.setPaperOutWaitTimeout(5000);
    sim.forceStateFor("inposext_ecr_state", 2, 2, 1000);
    data = {};
    EXPECT_FALSE(pos.PrintReceipt(sale(24.50, 0), data));
    EXPECT_TRUE(
        logText().contains("TInposGMP.WaitForPrinterReady(): Yazıcı kağıt bekleme zaman aşımı (5sn)"));

    // paper out when the sale would start: the device counts as not connected
    sim.forceStateFor("inposext_ecr_state", 0, 1, 0);
    sim.setPaper(false);
    EXPECT_FALSE(pos.PrintReceipt(sale(24.50, 0), data));
    EXPECT_EQ(pos.LastError(), QStringLiteral("Not connected"));
    EXPECT_FALSE(pos.Connected());
}

TEST_F(ReceiptTest, LongProductNameIsCutToTheField) {
    TInposGMPReceipt r = sale(24.50, 0);
    r.Lines[0].ProductName = QString(60, QChar(0x00C7)); // 120 UTF-8 bytes
    ASSERT_TRUE(pos.PrintReceipt(r, data)) << pos.LastError().toStdString();
    const QString raw =
        sim.callsOf("inposext_add_sale_item")[0].toObject()["raw"].toObject()["Item"].toString();
    const QByteArray item = QByteArray::fromHex(raw.toLatin1());
    ASSERT_EQ(item.size(), 128);
    EXPECT_EQ(item.mid(24, 97), QString(60, QChar(0x00C7)).toUtf8().left(97));
    EXPECT_EQ(item[121], char(4)); // VAT name "20": department 4
    EXPECT_EQ(sim.callsOf("inposext_add_sale_item")[1].toObject()["args"].toObject()["Section"].toInt(), 3);
}

} // namespace
