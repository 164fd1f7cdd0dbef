// Completing retail sales through the payment keys: what the header, the
// stock ledger and the fiscal device hold afterwards, with the device link on
// and off, after a device refusal and after a failure behind the device, with
// a whole-sale discount, and with a second key pressed while one runs.
#include "tests/sales/completion_env.h"

#include "platform/ib/ib.h"
#include "sales/sale_completion.h"
#include "sales/slips.h"
#include "sales/till_dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Result = SaleCompletion::Result;
using Key = Result (SaleCompletion::*)();
using Step = std::function<int(QDialog&)>;

// Builds the step for the split dialog. It expects a TForm48; if another dialog opens, it records
// a failure and answers Rejected instead of dereferencing null. It enters the cash part and clicks
// Button8, and the key sees whatever result that click leaves on the dialog. With a total of 100,
// splitWithCash(30) is expected to store 30 cash and 70 card.
Step splitWithCash(double cash) {
    return [cash](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        EXPECT_NE(f, nullptr);
        if (!f) return int(QDialog::Rejected);
        f->NumberBox1->setValue(cash);
        f->Button8->click();
        return d.result();
    };
}

// Builds the step for the invoice dialog (TForm27). RadioButton5 and RadioButton3 are clicked only
// when asked, which selects the tax-number and e-archive choices that the device record later
// shows as TaxNo and EArchiveInvoice. The number goes into Edit1 and the cash part into
// NumberBox1. On a 250 sale with cash 100, the card part comes to 150.
Step invoiceWith(double cash, bool taxNo, bool eArchive, const QString& number) {
    return [=](QDialog& d) {
        auto* f = qobject_cast<TForm27*>(&d);
        EXPECT_NE(f, nullptr);
        if (!f) return int(QDialog::Rejected);
        if (taxNo) f->RadioButton5->click();
        if (eArchive) f->RadioButton3->click();
        f->Edit1->setText(number);
        f->NumberBox1->setValue(cash);
        f->Button2->click();
        return d.result();
    };
}

// Each test gets a fresh CompletionEnv. comp is rebuilt by saleOf, so it always works over the
// link of the sale made last, and the previous completion object is destroyed.
class CompletionSaleTest : public ::testing::Test {
protected:
    CompletionEnv env;
    std::unique_ptr<SaleCompletion> comp;

    void SetUp() override {}
    // A new sale with lines of the given prices (one piece each, VAT 20).
    qint64 saleOf(const QList<double>& prices) {
        // Every call opens a new sale, so a test that calls saleOf twice works on two separate
        // sale headers.
        env.newSale();
        int n = 0;
        for (double p : prices) {
            // Each product gets its own barcode: "86900000" followed by its 1-based index padded
            // to five digits, e.g. 8690000000001. Its name is "ÜRÜN n", and its purchase price is
            // half the sale price.
            const qint64 uid = env.addProduct({{"UBARKOD", QString("86900000%1").arg(++n, 5, 10, QChar('0'))},
                                               {"UAD", QString("ÜRÜN %1").arg(n)},
                                               {"USONSATFIY", p},
                                               {"USONALFIYAT", p / 2}});
            env.addLine(uid);
        }
        // The completion is created only after the lines are in place, bound to the till's current
        // link.
        comp = std::make_unique<SaleCompletion>(env.till->link());
        // The id is read before any key runs, because a completed sale opens the next one and
        // saleId() then moves on.
        return env.till->saleId();
    }
    // Reads the newest entry of the fiscal paper. This is only meaningful once a receipt exists,
    // which is why callers check fiscalReceipts() first or have just completed a device sale.
    QJsonObject lastReceipt() { return env.fiscalPaper().last().toObject(); }
};

// ---------------------------------------------------------------- the payment kinds

struct Payment {
    // The name is used both in the generated test names and by PrintTo.
    const char* name;
    Key key;
    Step dialog; // the dialog the key opens, if any
    // nakit and kart are the cash and card amounts expected in the header. On the device they are
    // expected in cents, i.e. multiplied by 100.
    const char* tipi;
    double nakit, kart;
};

// Lets gtest print a Payment by its name, instead of as raw bytes, in failure output.
void PrintTo(const Payment& p, std::ostream* os) {
    *os << p.name;
}

// Parameterized over every payment row crossed with the device link on and off, giving eight
// cases.
class CompletionPaymentTest : public CompletionSaleTest,
                              public ::testing::WithParamInterface<std::tuple<Payment, bool>> {};

TEST_P(CompletionPaymentTest, StoresTheSaleClosesItBooksTheStockAndOpensTheNext) {
    const auto& [p, device] = GetParam();
    // The device is connected only in the "cihazli" cases; otherwise no fiscal fields may be
    // written.
    if (device) env.connectDevice();
    // Two lines of 60 and 40 give the total of 100 that every expected amount below is based on.
    const qint64 id = saleOf({60, 40});
    // The dialog step must be queued before the key runs, because the key opens its modal dialog
    // inside the call.
    if (p.dialog) env.onNextModal(p.dialog);
    // The key is called through a member pointer. On failure, the texts of all dialogs shown are
    // printed to explain why.
    ASSERT_EQ((comp.get()->*p.key)(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();

    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
    EXPECT_EQ(env.header("SATTIPI", id).toString(), p.tipi);
    EXPECT_DOUBLE_EQ(env.header("SATTOPLAM", id).toDouble(), 100);
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP", id).toDouble(), 100);
    EXPECT_DOUBLE_EQ(env.header("SATTAHNAKIT", id).toDouble(), p.nakit);
    EXPECT_DOUBLE_EQ(env.header("SATTAHKART", id).toDouble(), p.kart);
    EXPECT_EQ(env.header("SATKUL", id).toString(), "ADMIN");
    // The customer name is stored with the time appended at completion; the environment's clock
    // gives 10:00 on 2024-03-01 here.
    EXPECT_EQ(env.header("SATFIRMAADI", id).toString(), "PAREKENDE 10:00");
    EXPECT_EQ(env.header("SATTARIHI", id).toDate(), QDate(2024, 3, 1));
    // One outgoing stock row ('s') per line, each of quantity -1, so the sum is -2.
    EXPECT_EQ(env.stockRows(id), 2);
    EXPECT_DOUBLE_EQ(
        env.db.scalar("select sum(STADET) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}})
            .toDouble(),
        -2);
    // A retail completion creates no account card.
    EXPECT_EQ(env.db.scalar("select count(*) from CARIKART").toInt(), 0);

    if (device) {
        ASSERT_EQ(env.fiscalReceipts(), 1);
        const QJsonObject r = lastReceipt();
        // Amounts go to the device in cents: for example, 30 cash becomes 3000 and 70 card becomes
        // 7000.
        EXPECT_EQ(r["cash"].toInteger(), qint64(p.nakit * 100));
        EXPECT_EQ(r["card"].toInteger(), qint64(p.kart * 100));
        EXPECT_EQ(r["lines"].toArray().size(), 2);
        // The first line's 60 is sent as 6000 cents.
        EXPECT_EQ(r["lines"].toArray()[0].toObject()["unitPrice"].toInteger(), 6000);
        EXPECT_EQ(env.header("SATFISNO", id).toString(), QString::number(r["receiptNo"].toInteger()));
        EXPECT_EQ(env.header("SATFISZNO", id).toString(), QString::number(r["zNo"].toInteger()));
        EXPECT_FALSE(env.header("SATFISEKUNO", id).toString().isEmpty());
        EXPECT_FALSE(env.header("SATFISZAMAN", id).isNull());
        EXPECT_DOUBLE_EQ(env.header("SATFISTOPLAM", id).toDouble(), 100);
        EXPECT_DOUBLE_EQ(env.header("SATFISNAKIT", id).toDouble(), p.nakit);
        EXPECT_DOUBLE_EQ(env.header("SATFISKKART", id).toDouble(), p.kart);
        // The 100 total includes 20 % VAT: 100 − 100/1.2 = 16.666…, hence 16.67 within 0.01.
        EXPECT_NEAR(env.header("SATFISKDV", id).toDouble(), 16.67, 0.01);
    } else {
        EXPECT_EQ(env.fiscalReceipts(), 0);
        // Without the link, every fiscal column stays null rather than empty or zero.
        for (const char* c : {"SATFISEKUNO", "SATFISZNO", "SATFISNO", "SATFISZAMAN", "SATFISTOPLAM",
                              "SATFISNAKIT", "SATFISKKART"})
            EXPECT_TRUE(env.header(c, id).isNull()) << c;
    }

    // The next sale is open and empty.
    EXPECT_EQ(env.till->newSales, 2);
    // newSales counts the sale opened by saleOf plus the one opened after completion.
    EXPECT_NE(env.till->saleId(), id);
    EXPECT_EQ(env.header("SATAK").toString(), "A");
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP").toDouble(), 0);
    EXPECT_TRUE(env.printers->outputFiles().isEmpty()); // FIS_DETAY_ONAY is "HAYIR"
}

// A split where the cash covers the whole 100 is stored as a plain cash sale (PEŞİN, card 0). A
// split of 30 cash is stored as KARMA with 30 and 70.
const Payment kPayments[] = {
    {"nakit", &SaleCompletion::nakit, nullptr, "PEŞİN", 100, 0},
    {"kart", &SaleCompletion::kart, nullptr, "POS", 0, 100},
    {"bol_30_nakit", &SaleCompletion::bol, splitWithCash(30), "KARMA", 30, 70},
    {"bol_kartsiz", &SaleCompletion::bol, splitWithCash(100), "PEŞİN", 100, 0},
};

// The names join the payment name with the device flag, e.g. "bol_30_nakit_cihazli" or
// "kart_cihazsiz".
INSTANTIATE_TEST_SUITE_P(Keys, CompletionPaymentTest,
                         ::testing::Combine(::testing::ValuesIn(kPayments), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_cihazli" : "_cihazsiz");
                         });

TEST_F(CompletionSaleTest, InvoiceSaleCarriesTheInvoiceDataToTheDevice) {
    env.connectDevice();
    // A single line of 250 with cash 100 leaves 150 for the card.
    const qint64 id = saleOf({250});
    env.onNextModal(invoiceWith(100, true, true, "1234567890"));
    ASSERT_EQ(comp->fatura(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();

    EXPECT_EQ(env.header("SATTIPI", id).toString(), "FATURA");
    EXPECT_DOUBLE_EQ(env.header("SATTAHNAKIT", id).toDouble(), 100);
    EXPECT_DOUBLE_EQ(env.header("SATTAHKART", id).toDouble(), 150);
    // The note carries the customer number followed by the invoice number, with three spaces
    // between the parts.
    EXPECT_EQ(env.header("SATALAN1", id).toString(), "Vergi/Tc No: 1234567890   Fat.No:ABC2025000000001");
    EXPECT_EQ(env.till->invoice.fattipi, "EArchiveInvoice");
    EXPECT_EQ(env.till->invoice.mukellefturu, "Ticari");
    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
    EXPECT_EQ(env.stockRows(id), 1);

    ASSERT_EQ(env.fiscalReceipts(), 1);
    const QJsonObject r = lastReceipt();
    EXPECT_EQ(r["kind"].toString(), "invoice");
    EXPECT_EQ(r["invoiceType"].toInt(), int(TInposInvoiceType::EArchiveInvoice));
    EXPECT_EQ(r["noType"].toInt(), int(TInposCustomerNoType::TaxNo));
    EXPECT_EQ(r["customerNo"].toString(), "1234567890");
    EXPECT_EQ(r["invoiceNo"].toString(), "ABC2025000000001");
    // The expected receipt kind is an invoice, sent with a slip count of 2 and an information text
    // built from the invoice number.
    EXPECT_EQ(r["slipCount"].toInteger(), 2);
    EXPECT_EQ(r["cashier"].toString(), "ABC2025000000001 nolu Faturalı Tahislat Bilgi Fişidir.");
    EXPECT_EQ(r["cash"].toInteger(), 10000);
    EXPECT_EQ(r["card"].toInteger(), 15000);
    EXPECT_FALSE(env.header("SATFISNO", id).toString().isEmpty());
}

TEST_F(CompletionSaleTest, TheReceiptRecordFollowsTheSale) {
    env.connectDevice();
    // The first line is 57.50, sent as 5750 cents.
    saleOf({57.5});
    // A line without a VAT rate goes as 20.
    const qint64 noVat =
        env.addProduct({{"UBARKOD", "8690000099999"}, {"UAD", "KDVSİZ"}, {"USONSATFIY", 10.0}});
    // Clearing UKDVMATRAH leaves this product without a VAT rate, so it exercises the
    // default-of-20 path.
    env.db.exec("update URUNLER set UKDVMATRAH = null where UID = :U", {{"U", noVat}});
    // Quantity 2 of 10.00, so the cash total is 57.50 + 20.00 = 77.50, i.e. 7750.
    env.addLine(noVat, 2);
    ASSERT_EQ(comp->nakit(), Result::Completed);
    const QJsonArray lines = lastReceipt()["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject()["name"].toString(), "ÜRÜN 1");
    EXPECT_EQ(lines[0].toObject()["unitPrice"].toInteger(), 5750);
    EXPECT_EQ(lines[1].toObject()["unitPrice"].toInteger(), 1000);
    // Quantity goes to the device in thousandths: 2 pieces become 2000.
    EXPECT_EQ(lines[1].toObject()["multiplier"].toInteger(), 2000);
    EXPECT_EQ(lines[1].toObject()["section"].toInt(), 4); // the department "20"
    EXPECT_EQ(lastReceipt()["cash"].toInteger(), 7750);
}

TEST_F(CompletionSaleTest, ALineOfQuantityZeroIsLeftOffTheReceipt) {
    env.connectDevice();
    const qint64 id = saleOf({20, 5});
    // ib2 still stands on the last line added, the 5.00 one, so that is the line zeroed. The total
    // of 20 below confirms it.
    env.till->ib2->edit();
    env.till->ib2->fieldByName("SFATMIKTAR").setAsInteger(0);
    env.till->ib2->fieldByName("SFATTOPLAM").setAsFloat(0);
    env.till->ib2->fieldByName("SFATARATOPLAM").setAsFloat(0);
    env.till->ib2->post();
    ASSERT_EQ(comp->nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    // Only the 20.00 line reaches the device; the zero-quantity line is skipped, not sent as a
    // zero line.
    EXPECT_EQ(lastReceipt()["lines"].toArray().size(), 1);
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP", id).toDouble(), 20);
}

// ---------------------------------------------------------------- refusals

TEST_F(CompletionSaleTest, RefusalsLeaveTheSaleOpen) {
    env.connectDevice();
    {
        // Each block below starts its own sale, and SCOPED_TRACE labels any failure with the block
        // it came from.
        SCOPED_TRACE("no lines");
        env.newSale();
        comp = std::make_unique<SaleCompletion>(env.till->link());
        // An empty sale is refused as NoLines, and its header stays open ('A').
        EXPECT_EQ(comp->nakit(), Result::NoLines);
        EXPECT_EQ(env.header("SATAK").toString(), "A");
    }
    {
        SCOPED_TRACE("a negative line while the device setting is OPEN");
        const qint64 id = saleOf({20});
        env.till->ib2->edit();
        // The line total is made negative to trigger the negative-amount refusal.
        env.till->ib2->fieldByName("SFATTUTAR").setAsFloat(-5);
        env.till->ib2->fieldByName("SFATTOPLAM").setAsFloat(-5);
        env.till->ib2->post();
        env.till->ib1->edit();
        // A discount note is set so the test can confirm that a refusal does not rewrite SATALAN1.
        env.till->ib1->fieldByName("SATALAN1").setAsString("Satışa %10 indirim uygulanmıştır.:1");
        env.till->ib1->post();
        EXPECT_EQ(comp->nakit(), Result::Refused);
        EXPECT_TRUE(env.dialogs.contains("Satış Tutarında NEGATİF (-) Tutar olamaz."));
        EXPECT_EQ(env.header("SATALAN1", id).toString(), "Satışa %10 indirim uygulanmıştır.:1"); // kept
        EXPECT_EQ(env.header("SATAK", id).toString(), "A");
        env.till->ib2->deleteRecord();
    }
    {
        SCOPED_TRACE("a return");
        // A customer name beginning "SATIŞ İADESİ" marks the sale as a return. Completing it as a
        // card sale is refused and writes no stock.
        const qint64 id = saleOf({20});
        env.till->ib1->edit();
        env.till->ib1->fieldByName("SATFIRMAADI").setAsString("SATIŞ İADESİ 09:30");
        env.till->ib1->post();
        EXPECT_EQ(comp->kart(), Result::Refused);
        EXPECT_TRUE(env.dialogs.contains("İADE işlemi, SATIŞ olarak değiştirilemez.."));
        EXPECT_EQ(env.header("SATAK", id).toString(), "A");
        EXPECT_EQ(env.stockRows(id), 0);
    }
    {
        SCOPED_TRACE("an invoice without the device link");
        // With the device link flag off, the invoice key refuses before opening its dialog.
        env.till->FInposGmpActive = false;
        const qint64 id = saleOf({20});
        EXPECT_EQ(comp->fatura(), Result::Refused);
        EXPECT_TRUE(env.dialogs.contains("InPOS bağlantısı gerekli"));
        EXPECT_EQ(env.header("SATTIPI", id).toString(), "PEŞİN");
        EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    }
    {
        SCOPED_TRACE("the invoice dialog cancelled");
        // The link is switched back on, so the invoice dialog opens and is then cancelled with
        // Button1.
        env.till->FInposGmpActive = true;
        const qint64 id = saleOf({20});
        env.onNextModal([](QDialog& d) {
            qobject_cast<TForm27*>(&d)->Button1->click();
            return d.result();
        });
        EXPECT_EQ(comp->fatura(), Result::Refused);
        // The sale type has already been switched to FATURA when the dialog is cancelled; only the
        // closing is skipped.
        EXPECT_EQ(env.header("SATTIPI", id).toString(), "FATURA");
        EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    }
    // None of the refusals may have produced a receipt on the device.
    EXPECT_EQ(env.fiscalReceipts(), 0);
}

// ---------------------------------------------------------------- failures and retries

TEST_F(CompletionSaleTest, DeviceRefusalThenRetryGivesOneReceiptAndOneSetOfStock) {
    env.connectDevice();
    const qint64 id = saleOf({60, 40});
    // The injected fault makes the first sale start fail with an invalid-state error; the
    // assertions below show the second attempt going through.
    env.sim.failCall("inposext_start_sale", InposInvalidEcrStateError, 1, 1);
    EXPECT_EQ(comp->nakit(), Result::DeviceFailed);
    // The device's error text follows the fixed prefix and a newline.
    EXPECT_TRUE(env.dialogs.lastText().startsWith("Satış İptal Edildi.. POS Hatası..:\n"));
    EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    // The header total is kept, and no fiscal number or stock is written, so the retry starts from
    // the same sale.
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP", id).toDouble(), 100);
    EXPECT_TRUE(env.header("SATFISNO", id).isNull());
    EXPECT_EQ(env.stockRows(id), 0);
    // No next sale is opened after a device failure.
    EXPECT_EQ(env.till->saleId(), id); // no new sale
    // Panel7 is enabled again once the failed completion returns; the busy test below shows it
    // disabled while a completion runs.
    EXPECT_TRUE(env.till->Panel7->isEnabled());
    EXPECT_EQ(env.fiscalReceipts(), 0);

    // The retry prints exactly one receipt and books the two stock rows once.
    EXPECT_EQ(comp->nakit(), Result::Completed);
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.stockRows(id), 2);
    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
}

TEST_F(CompletionSaleTest, AFailureAfterTheDevicePrintedIsCompletedWithoutASecondReceipt) {
    env.connectDevice();
    // The stock ledger refuses rows while T_BOZUK holds one.
    env.db.exec("create table T_BOZUK (X integer)");
    // The trigger raises on every STOK insert while T_BOZUK has a row. Deleting that row later
    // lets the same completion succeed.
    env.db.exec("create trigger T_STOK_BOZUK for STOK before insert as begin "
                "if (exists(select 1 from T_BOZUK)) then exception KV_HATA 'stok yazilamadi'; end");
    env.db.exec("insert into T_BOZUK values (1)");
    const qint64 id = saleOf({60, 40});

    // The device prints first, so the stock failure arrives after a receipt exists. The result is
    // DbError, and the database's message is shown.
    EXPECT_EQ(comp->nakit(), Result::DbError);
    EXPECT_TRUE(env.dialogs.contains("stok yazilamadi")) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.fiscalReceipts(), 1);
    const QString fisNo = env.header("SATFISNO", id).toString();
    // The receipt number is committed right after the device answers, so it survives the failed
    // stock write and marks the sale as already printed.
    EXPECT_FALSE(fisNo.isEmpty()); // committed right after the device
    // Neither closed nor renamed without its stock.
    EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    // The time suffix is not appended to the name while the stock is missing.
    EXPECT_EQ(env.header("SATFIRMAADI", id).toString(), "PAREKENDE");
    EXPECT_EQ(env.stockRows(id), 0);

    env.db.exec("delete from T_BOZUK");
    // The retry finds the receipt number and skips the device: start_sale is still counted once,
    // and the stored number is unchanged.
    EXPECT_EQ(comp->nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.sim.calls("inposext_start_sale"), 1u);
    EXPECT_EQ(env.header("SATFISNO", id).toString(), fisNo);
    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
    EXPECT_EQ(env.stockRows(id), 2);
}

TEST_F(CompletionSaleTest, AReceiptTheDeviceCannotSettleKeepsItsMarkAndIsSettledByALaterKey) {
    env.connectDevice();
    const qint64 id = saleOf({30});
    // The receipt data cannot be read after the end of the sale.
    env.sim.failCall("inposext_receipt_data", InposMessageParsingError, 1, 1000);
    ASSERT_EQ(comp->nakit(), Result::DeviceFailed);
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_TRUE(env.dialogs.contains("cihaz fişin durumunu bildirmiyor"))
        << env.dialogs.texts().join(" | ").toStdString();
    // Not stored on a guess: the mark holds what was sent and the receipt's number.
    EXPECT_TRUE(env.header("SATFISNO", id).toString().isEmpty());
    // The mark row holds the receipt number and the amounts in cents that were sent: 30.00 total,
    // all cash, no card.
    const QList<QVariantList> mark =
        env.db.rows("select FISNO, TOPLAM, NAKIT, KART from SFISISARET where SATID = :ID", {{"ID", id}});
    ASSERT_EQ(mark.size(), 1);
    EXPECT_EQ(mark[0][0].toInt(), 1);
    EXPECT_EQ(mark[0][1].toLongLong(), 3000);
    EXPECT_EQ(mark[0][2].toLongLong(), 3000);
    EXPECT_EQ(mark[0][3].toLongLong(), 0);
    EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    // Frozen meanwhile: no line added, changed or removed.
    EXPECT_ANY_THROW(env.db.exec("delete from SFATDETAY where SFATBASID = :ID", {{"ID", id}}));
    EXPECT_ANY_THROW(env.db.exec("update SFATDETAY set SFATMIKTAR = 2 where SFATBASID = :ID", {{"ID", id}}));
    EXPECT_ANY_THROW(env.db.exec("update SBASLIK set SATTIPI = 'POS' where SATID = :ID", {{"ID", id}}));

    // Still unreadable: a card key changes nothing and sends nothing.
    ASSERT_EQ(comp->kart(), Result::DeviceFailed);
    EXPECT_EQ(env.sim.calls("inposext_start_sale"), 1u);
    EXPECT_EQ(env.header("SATTIPI", id).toString(), "PEŞİN");

    env.sim.clearFaults();
    // Once the data can be read, the pending receipt is settled and the sale closed, and the mark
    // row is removed.
    EXPECT_EQ(comp->kart(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.sim.calls("inposext_start_sale"), 1u); // not sent again
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
    // The type follows what the device booked (cash), not the card key that settled it.
    EXPECT_EQ(env.header("SATTIPI", id).toString(), "PEŞİN"); // closed as the device booked it
    EXPECT_EQ(env.header("SATFISNO", id).toString(), "1");
    EXPECT_DOUBLE_EQ(env.header("SATFISNAKIT", id).toDouble(), 30);
    EXPECT_EQ(env.stockRows(id), 1);
    EXPECT_EQ(env.db.scalar("select count(*) from SFISISARET").toInt(), 0);
}

TEST_F(CompletionSaleTest, ADeclinedCardEndsTheWaitAtOnceAndLeavesTheSaleOpenForAnotherPayment) {
    env.connectDevice();
    const qint64 id = saleOf({45});
    // The simulator is set up so that the card payment is declined.
    env.sim.setCard(1, 1500);
    const qint64 before = env.clock.monotonicMs();
    EXPECT_EQ(comp->kart(), Result::DeviceFailed);
    // clock.monotonicMs() measures the time the key spent waiting; under 20 s shows the decline
    // ended the wait at once.
    EXPECT_LT(env.clock.monotonicMs() - before, 20000); // not the 300 s bound
    EXPECT_TRUE(env.dialogs.contains("Kart ödemesi onaylanmadı"))
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    EXPECT_TRUE(env.header("SATFISNO", id).toString().isEmpty());
    // A decline leaves no mark row and no receipt, so the sale can be paid another way.
    EXPECT_EQ(env.db.scalar("select count(*) from SFISISARET").toInt(), 0);
    EXPECT_EQ(env.fiscalReceipts(), 0);

    EXPECT_EQ(comp->nakit(), Result::Completed);
    EXPECT_EQ(env.fiscalReceipts(), 1);
    // The cash receipt is the only one on paper, with no card part.
    EXPECT_EQ(env.fiscalPaper().first().toObject()["card"].toInteger(), 0);
    EXPECT_EQ(env.header("SATTIPI", id).toString(), "PEŞİN");
}

TEST_F(CompletionSaleTest, ADeviceSaleLeftOpenIsCancelledBeforeTheNextReceipt) {
    env.connectDevice();
    const qint64 id = saleOf({10});
    // The start is performed, its answer lost; the cancel that follows fails too.
    env.sim.loseAnswer("inposext_start_sale", InposOperationTimeoutError);
    env.sim.failCall("inposext_cancel_sale", InposConnectionError, 1, 1000);
    EXPECT_EQ(comp->nakit(), Result::DeviceFailed);
    EXPECT_EQ(env.sim.state(), 5); // still open on the device
    // With faults cleared, the next key first cancels the open device sale and then prints one
    // receipt.
    env.sim.clearFaults();
    EXPECT_EQ(comp->nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
}

// ---------------------------------------------------------------- whole-sale discount

TEST_F(CompletionSaleTest, AWholeSaleDiscountReducesTheAmountsOnceAlsoOnARetry) {
    // A retail discount of 10 % is recorded on the header when the sale is created.
    env.setRetailDiscount(10);
    env.connectDevice();
    const qint64 id = saleOf({100, 100});
    EXPECT_EQ(env.header("SATEKISKYUZDE", id).toInt(), 10);
    // amountDue is net of the discount: 200 less 10 % gives 180.
    EXPECT_DOUBLE_EQ(comp->amountDue(), 180);

    // After the failed attempt, the header already holds the discounted 180.
    env.sim.failCall("inposext_start_sale", InposInvalidEcrStateError, 1, 1);
    EXPECT_EQ(comp->nakit(), Result::DeviceFailed);
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP", id).toDouble(), 180);
    EXPECT_DOUBLE_EQ(env.header("SATTAHNAKIT", id).toDouble(), 180);

    EXPECT_EQ(comp->nakit(), Result::Completed);
    // After the retry the discount is still applied once: gross 200, discount 20, net 180. Paid,
    // given and change match, with no change.
    EXPECT_DOUBLE_EQ(env.header("SATTOPLAM", id).toDouble(), 200);
    EXPECT_DOUBLE_EQ(env.header("SATEKISKONTO", id).toDouble(), 20);
    EXPECT_DOUBLE_EQ(env.header("SATISKTOPLAM", id).toDouble(), 20);
    EXPECT_DOUBLE_EQ(env.header("SATARATOPLAM", id).toDouble(), 180);
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP", id).toDouble(), 180);
    EXPECT_DOUBLE_EQ(env.header("SATTAHNAKIT", id).toDouble(), 180);
    EXPECT_DOUBLE_EQ(env.header("SATVERILEN", id).toDouble(), 180);
    EXPECT_DOUBLE_EQ(env.header("SATPARAUSTU", id).toDouble(), 0);
    ASSERT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(lastReceipt()["cash"].toInteger(), 18000);
    // Each line at its price, the discount as its discount amount.
    EXPECT_EQ(lastReceipt()["lines"].toArray()[0].toObject()["unitPrice"].toInteger(), 10000);
    EXPECT_EQ(lastReceipt()["lines"].toArray()[0].toObject()["discount"].toInteger(), 1000);
    EXPECT_EQ(lastReceipt()["total"].toInteger(), 18000);
}

TEST_F(CompletionSaleTest, WithADiscountTheSplitAndTheChangeAreTakenAgainstTheDiscountedAmount) {
    env.setRetailDiscount(10);
    env.connectDevice();
    {
        SCOPED_TRACE("split");
        const qint64 id = saleOf({100, 100});
        env.onNextModal([](QDialog& d) {
            auto* f = qobject_cast<TForm48*>(&d);
            // Amounts in the dialog labels use a comma decimal separator.
            EXPECT_EQ(f->Label6->text(), "180,00");
            f->NumberBox1->setValue(30);
            // Label2 shows the card part left after the cash: 180 − 30 = 150.
            EXPECT_EQ(f->Label2->text(), "150,00");
            f->Button8->click();
            return d.result();
        });
        ASSERT_EQ(comp->bol(), Result::Completed);
        EXPECT_DOUBLE_EQ(env.header("SATTAHNAKIT", id).toDouble(), 30);
        EXPECT_DOUBLE_EQ(env.header("SATTAHKART", id).toDouble(), 150);
        EXPECT_EQ(lastReceipt()["cash"].toInteger(), 3000);
        EXPECT_EQ(lastReceipt()["card"].toInteger(), 15000);
    }
    {
        SCOPED_TRACE("change");
        const qint64 id = saleOf({100, 100});
        env.onNextModal([](QDialog& d) {
            auto* f = qobject_cast<TForm11*>(&d);
            EXPECT_EQ(f->Label6->text(), "180,00");
            // Paying 200 against the discounted 180 gives 20 change.
            f->banknotes[0]->click(); // 200₺
            f->Button8->click();
            return d.result();
        });
        // paraUstu stores the change on the header before any payment key runs.
        EXPECT_TRUE(comp->paraUstu());
        EXPECT_DOUBLE_EQ(env.header("SATPARAUSTU", id).toDouble(), 20);
        // The cash key keeps the given amount and change recorded earlier, and books the
        // discounted 180 as cash.
        ASSERT_EQ(comp->nakit(), Result::Completed);
        EXPECT_DOUBLE_EQ(env.header("SATVERILEN", id).toDouble(), 200);
        EXPECT_DOUBLE_EQ(env.header("SATPARAUSTU", id).toDouble(), 20);
        EXPECT_DOUBLE_EQ(env.header("SATTAHNAKIT", id).toDouble(), 180);
    }
}

TEST_F(CompletionSaleTest, DiscountedLinesThatRoundApartStillBalanceOnTheDevice) {
    env.setRetailDiscount(10);
    env.connectDevice();
    // 2,10 less 10 % is 1,89: the device's lines carry 0,11 and 0,10 off and come to 1,89 too.
    const qint64 id = saleOf({1.05, 1.05});
    ASSERT_EQ(comp->nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP", id).toDouble(), 1.89);
    EXPECT_EQ(lastReceipt()["cash"].toInteger(), 189);
    EXPECT_EQ(lastReceipt()["total"].toInteger(), 189);
}

TEST_F(CompletionSaleTest, TheReturnOffsetAgainstTheSaleIsMarkedUsedWhenTheSaleCloses) {
    // A closed return of 30 (number 9001) on the returns account.
    env.db.exec(
        "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATTIPI, SATFIRMAID, SATFIRMAADI, SATGENELTOP, "
        "SATAK, SATKUL) values (9001, '9001', '2024-03-01', 'PEŞİN', '2', 'SATIŞ İADESİ 09:00', -30, 'K', "
        "'ADMIN')");
    const qint64 id = saleOf({70});
    env.till->ib1->edit();
    // The note links the new sale to return 9001 as a deduction of −30.
    env.till->ib1->fieldByName("SATALAN1").setAsString("İADE S.NO: 9001 İSK.TUT.: -30");
    env.till->ib1->post();
    ASSERT_EQ(comp->nakit(), Result::Completed);
    // On closing, the return's note is overwritten with the invoice number of the sale it was
    // deducted from, while the sale keeps its own note.
    EXPECT_EQ(env.header("SATALAN1", 9001).toString(),
              "DÜŞÜLEN FATURA NO : " + env.header("SATFATNO", id).toString());
    EXPECT_EQ(env.header("SATALAN1", id).toString(), "İADE S.NO: 9001 İSK.TUT.: -30");
}

// ---------------------------------------------------------------- one completion at a time

TEST_F(CompletionSaleTest, ASecondPaymentKeyWhileOneRunsDoesNothing) {
    env.connectDevice();
    const qint64 id = saleOf({60, 40});
    std::optional<Result> nested;
    bool areaWasEnabled = true;
    // A zero-delay timer fires only when the completion runs the event loop. has_value below
    // proves the nested key really ran during the outer one.
    QTimer::singleShot(0, [&] {
        areaWasEnabled = env.till->Panel7->isEnabled();
        nested = comp->kart();
    });
    EXPECT_EQ(comp->nakit(), Result::Completed);
    ASSERT_TRUE(nested.has_value());
    // The nested key returns Busy and changes nothing: one receipt, two stock rows, the outer
    // key's type, and a single next sale.
    EXPECT_EQ(*nested, Result::Busy);
    EXPECT_FALSE(areaWasEnabled); // no line changes while the completion runs
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.stockRows(id), 2);
    EXPECT_EQ(env.header("SATTIPI", id).toString(), "PEŞİN");
    EXPECT_EQ(env.till->newSales, 2);
    // The running flag is cleared once the outer completion returns.
    EXPECT_FALSE(comp->running());
}

// ---------------------------------------------------------------- slips

TEST_F(CompletionSaleTest, TheSlipIsPrintedWhenTheKeyOrTheSettingAsksForIt) {
    // The slip keys print whatever the setting says; the plain keys print only when FIS_DETAY_ONAY
    // is "EVET".
    struct Case {
        const char* name;
        Key key;
        const char* setting;
        bool printed;
        const char* paymentText;
    } cases[] = {
        {"F9", &SaleCompletion::nakitFisli, "HAYIR", true, "NAKİT: 100,00₺"},
        {"F6", &SaleCompletion::kartFisli, "HAYIR", true, "KART: 100,00₺"},
        {"F12", &SaleCompletion::nakit, "HAYIR", false, nullptr},
        {"F11", &SaleCompletion::kart, "HAYIR", false, nullptr},
        {"F12 EVET", &SaleCompletion::nakit, "EVET", true, "NAKİT: 100,00₺"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Form3 holds the setting globally, so each case sets it before its own sale.
        Form3->FIS_DETAY_ONAY = c.setting;
        // Output files build up across cases, so each case counts only the files its own key
        // added.
        const int before = int(env.printers->outputFiles().size());
        const qint64 id = saleOf({60, 40});
        ASSERT_EQ((comp.get()->*c.key)(), Result::Completed);
        EXPECT_EQ(int(env.printers->outputFiles().size()) - before, c.printed ? 1 : 0);
        // fiskes is back to 0 after every completion, including the ones that printed.
        EXPECT_EQ(env.till->fiskes, 0); // the next sale starts without the slip flag
        if (!c.printed) continue;
        const QString file = env.printers->lastOutputFile();
        EXPECT_EQ(env.printers->printerOf(file), "POS");
        const QString text = CompletionEnv::pdfText(file);
        EXPECT_TRUE(text.contains(c.paymentText)) << text.toStdString();
        EXPECT_TRUE(text.contains("ÜRÜN 1")) << text.toStdString();
        const QString fatno = env.header("SATFATNO", id).toString();
        // Every printed slip writes exactly one audit row, keyed by the sale's invoice number,
        // with detail "<number> NOLU SATIŞ YAZDIRILDI".
        EXPECT_EQ(
            env.db
                .scalar("select count(*) from ISLEM_LOG where ISLEM = 'SATIŞ YAZDIR' and ISLEM_DETAY = :D "
                        "and URUNNO = :N and TABLO = 'SBASLIK'",
                        {{"D", fatno + " NOLU SATIŞ YAZDIRILDI"}, {"N", fatno}})
                .toInt(),
            1);
    }
}

TEST_F(CompletionSaleTest, TheSlipTemplateIsFilledByNameAndTheCashierIsPutInFrontOncePerPrint) {
    QDir().mkpath("report");
    QFile f("report/fis.fr3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The template is written to report/fis.fr3 in the working directory, with three named memos
    // in the page header.
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="fis">
  <page name="Page1" width="80" height="0" roll="true">
    <band type="pageHeader" name="PageHeader1" height="20">
      <memo name="Memo2" x="0" y="0" width="74" height="6">BAŞLIK</memo>
      <memo name="Memo5" x="0" y="7" width="74" height="6">Teşekkürler</memo>
      <memo name="Memo3" x="0" y="14" width="74" height="6">No [SATFATNO]</memo>
    </band>
  </page>
</report>)");
    f.close();
    // The cashier name contains '[', the character that opens a field such as [SATFATNO] in the
    // template.
    Form3->KULLANICI = "AY[E";
    saleOf({25});
    ib::Query& lines = *env.till->ib2;
    // Printing twice checks that the cashier prefix added to Memo5 does not pile up from one print
    // to the next.
    ASSERT_TRUE(slips::printInfoSlip(lines, env.till->Panel7, env.till->Edit3));
    ASSERT_TRUE(slips::printInfoSlip(lines, env.till->Panel7, env.till->Edit3));
    const QString text = CompletionEnv::pdfText(env.printers->lastOutputFile());
    // The heading is expected to be filled in by name, replacing the template's BAŞLIK text.
    EXPECT_TRUE(text.contains("KAVRUN DENEME")) << text.toStdString();
    // The cashier goes in front of the thank-you text as "name : text", exactly once.
    EXPECT_TRUE(text.contains("AY[E : Teşekkürler")) << text.toStdString();
    EXPECT_FALSE(text.contains("AY[E : AY[E")) << text.toStdString();
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0)
        << env.dialogs.texts().join(" | ").toStdString();
}

TEST_F(CompletionSaleTest, SlipsOfASaleWithoutLinesPrintNothing) {
    env.newSale();
    // Both slips return false for an empty sale, each showing the no-products message once, and
    // nothing is printed.
    EXPECT_FALSE(slips::printInfoSlip(*env.till->ib2, env.till->Panel7, env.till->Edit3));
    EXPECT_FALSE(slips::printExchangeSlip(*env.till->ib2, env.till->Panel7, env.till->Edit3));
    EXPECT_EQ(env.dialogs.texts(), QStringList({"Satışda ürün yok..", "Satışda ürün yok.."}));
    EXPECT_TRUE(env.printers->outputFiles().isEmpty());
}

TEST_F(CompletionSaleTest, TheExchangeSlipPrintsOnThePosPrinterWithoutAnAuditRow) {
    saleOf({12.5});
    ASSERT_TRUE(slips::printExchangeSlip(*env.till->ib2, env.till->Panel7, env.till->Edit3));
    ASSERT_EQ(env.printers->outputFiles().size(), 1);
    EXPECT_EQ(env.printers->printerOf(env.printers->lastOutputFile()), "POS");
    EXPECT_TRUE(CompletionEnv::pdfText(env.printers->lastOutputFile()).contains("ÜRÜN 1"));
    // Unlike the sale slip, the exchange slip writes no 'SATIŞ YAZDIR' audit row.
    EXPECT_EQ(env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'SATIŞ YAZDIR'").toInt(), 0);
}

// A sale begun before midnight and paid after it is the day of its payment,
// its lines with it: the reports that read the lines (profitability, sales
// by product) and those that read the header (cash, stock) say one day.
TEST_F(CompletionSaleTest, ASaleBegunBeforeMidnightFallsOnItsPaymentDayLinesIncluded) {
    // The lines are dated when they are added, so at 23:58 they carry 2024-03-01.
    env.clock.set(QDateTime(QDate(2024, 3, 1), QTime(23, 58)));
    const qint64 id = saleOf({60, 40});
    ASSERT_EQ(env.db.scalar("select count(*) from SFATDETAY where SFATBASID = :ID and SFATTAR = '2024-03-01'",
                            {{"ID", id}})
                  .toInt(),
              2);
    env.clock.set(QDateTime(QDate(2024, 3, 2), QTime(0, 3)));
    // Paid at 00:03 the next day, the header and every line move to 2024-03-02.
    ASSERT_EQ(comp->nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.header("SATTARIHI", id).toDate(), QDate(2024, 3, 2));
    EXPECT_EQ(env.db.rows("select distinct SFATTAR from SFATDETAY where SFATBASID = :ID", {{"ID", id}}),
              (QList<QVariantList>{{QDate(2024, 3, 2)}}));
}

TEST(CompletionPaymentLine, ByTypeWithChangeAndNote) {
    CompletionEnv env;
    env.newSale();
    // Each case edits and posts the header before paymentLine reads it.
    ib::Query& h = *env.till->ib1;
    struct Case {
        const char* tipi;
        double verilen, paraustu, nakit, kart;
        const char* note;
        const char* expected;
    } cases[] = {
        {"PEŞİN", 50, 0, 42.5, 0, "", "NAKİT: 42,50₺"},
        {"PEŞİN", 50, 7.5, 42.5, 0, "", "Verilen: 50,00₺  Para Üstü: 7,50₺NAKİT: 42,50₺"},
        {"POS", 1234.5, 0, 0, 1234.5, "", "  KART: 1.234,50₺"},
        {"KARMA", 100, 0, 30, 70, "", "NAKİT: 30,00₺  KART: 70,00₺"},
        {"FATURA", 100, 0, 30, 70, "Vergi/Tc No: 1", "Vergi/Tc No: 1"},
    };
    for (const Case& c : cases) {
        h.edit();
        h.fieldByName("SATTIPI").setAsString(c.tipi);
        h.fieldByName("SATVERILEN").setAsFloat(c.verilen);
        h.fieldByName("SATPARAUSTU").setAsFloat(c.paraustu);
        h.fieldByName("SATTAHNAKIT").setAsFloat(c.nakit);
        h.fieldByName("SATTAHKART").setAsFloat(c.kart);
        h.fieldByName("SATALAN1").setAsString(c.note);
        h.post();
        EXPECT_EQ(slips::paymentLine(h), c.expected) << c.tipi;
    }
}

} // namespace
