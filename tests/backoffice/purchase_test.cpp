// The purchase screen TForm9: the line arithmetic for a scanned line and a
// line picked in the finder, the barcode box's three outcomes, the Enter
// chain's price writes, the list totals and the invoice helpers; rows read
// through the checking connection.
#include "backoffice/product_card.h"
#include "backoffice/purchase_queries.h"
#include "backoffice/purchases.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"
#include "sales/product_finder.h"
#include "shell/mainform.h"
#include "tests/backoffice/purchase_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Both codes are used as full barcodes. Their leading "869000000" is also the part that the finder
// tests type to reach several products at once.
const char* kTea = "8690000000011";
const char* kSugar = "8690000000028";

// Each test builds a fresh Bench. Tea and sugar share a purchase price of 10 and 20 % VAT, so the
// same quantity and discounts give identical figures on either line. Sugar is stored passive
// ("P").
struct Bench : PurchaseEnv {
    qint64 tea = 0, sugar = 0;
    Bench() {
        tea = addProduct({{"UBARKOD", kTea}, {"UAD", "ÇAY 1 KG"}, {"USONALFIYAT", 10.0}, {"USONSATFIY", 15.0},
                          {"UKDVMATRAH", 20}, {"UOTV", 0}});
        sugar = addProduct({{"UBARKOD", kSugar}, {"UAD", "ŞEKER 5 KG"}, {"USONALFIYAT", 10.0}, {"USONSATFIY", 12.0},
                            {"UKDVMATRAH", 20}, {"UOTV", 0}, {"UAKPAS", "P"}});
        addSupplier("ABC TOPTAN", 0);
    }
    // Returns the eight columns that expectExample indexes: discount, subtotal, VAT, ÖTV, total,
    // quantity, VAT rate and net unit cost. It returns an empty list when the invoice has no line
    // with that barcode.
    QVariantList line(qint64 alid, const QString& barcode) {
        const auto rows = db.rows("select ALFISKTOPLAM, ALFATARATOPLAM, ALFKDVTOPLAM, ALFOTVTOPLAM, ALFTOPLAM, "
                                  "ALFMIKTAR, ALFKDV, ALFMALIYET from ALFATDETAY where ALFBASID = :ID and "
                                  "ALFURUNBARKOD = :B order by ALFID",
                                  {{"ID", alid}, {"B", barcode}});
        // Rows are ordered by ALFID, so when the same barcode was added twice this picks the
        // newest line.
        return rows.isEmpty() ? QVariantList() : rows.last();
    }
    // Quantity 3 through the box, then the three discounts typed in the grid.
    void quantityAndDiscounts(TForm9* f) {
        // The quantity goes through the box's Enter handling rather than the grid, so the screen's
        // own write path sets ALFMIKTAR to 3.
        enter(f->edit5, "3");
        f->ib2->edit();
        f->ib2->fieldByName("ALFIST1").setAsFloat(10);
        f->ib2->fieldByName("ALFISK2").setAsFloat(5);
        f->ib2->fieldByName("ALFISK3").setAsFloat(2);
        // Leaving the third discount column is what the tests rely on for the line to be
        // recomputed. expectExample reads the stored figures right after this.
        f->gridColumnLeft("ALFISK3");
    }
};

// Checks only the first six columns. ALFKDV and ALFMALIYET are asserted separately where a test
// needs them.
void expectExample(const QVariantList& l) {
    ASSERT_EQ(l.size(), 8);
    EXPECT_NEAR(l[0].toDouble(), 4.863, 1e-9);
    EXPECT_NEAR(l[1].toDouble(), 25.65, 1e-9);
    EXPECT_NEAR(l[2].toDouble(), 5.0274, 1e-9);
    EXPECT_NEAR(l[3].toDouble(), 0, 1e-9);
    EXPECT_NEAR(l[4].toDouble(), 30.1644, 1e-9);
    EXPECT_EQ(l[5].toInt(), 3);
}

} // namespace

// ---------------------------------------------------------------- line arithmetic

TEST(PurchaseLines, TheArithmeticCascadesThreeDiscountsAndTaxesWhatTheyLeave) {
    // Arguments are price 10, quantity 3, discounts 10/5/2 %, VAT 20 %, ÖTV 0. The gross is 30, 30
    // × 0.9 = 27, then × 0.95 = 25.65 (the stored subtotal), then × 0.98 = 25.137. The discount is
    // 30 − 25.137 = 4.863, the VAT is 20 % of 25.137 = 5.0274, and the total is 25.137 + 5.0274 =
    // 30.1644.
    const auto f = backoffice::purchases::lineFigures(10, 3, 10, 5, 2, 20, 0);
    EXPECT_NEAR(f.discount, 4.863, 1e-12);
    EXPECT_NEAR(f.subtotal, 25.65, 1e-12);
    EXPECT_NEAR(f.vat, 5.0274, 1e-12);
    EXPECT_NEAR(f.otv, 0, 1e-12);
    EXPECT_NEAR(f.total, 30.1644, 1e-12);
    // With no discounts, VAT 18 % and ÖTV 10 % are both taken on the same base of 200, giving 36
    // and 20. ÖTV is not added before VAT here.
    const auto g = backoffice::purchases::lineFigures(100, 2, 0, 0, 0, 18, 10);
    EXPECT_NEAR(g.total, 200 + 36 + 20, 1e-12);
}

// The same quantity and discounts are applied to a scanned tea line and a finder-picked sugar
// line. Both must end with the identical stored figures.
TEST(PurchaseLines, AScannedLineAndAFinderLineGiveTheExampleFigures) {
    Bench env;
    TForm9* f = env.openScreen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    ASSERT_NE(alid, 0);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->GroupBox4->isEnabled());

    env.scan(kTea);
    const QVariantList scanned = env.line(alid, kTea);
    ASSERT_FALSE(scanned.isEmpty());
    // One unit at price 10 with 20 % VAT gives 12, before any quantity or discount is entered.
    EXPECT_NEAR(scanned[4].toDouble(), 12.0, 1e-9) << "a scanned line is computed as it is added";
    // After a scan, the boxes show the product's last purchase and sale prices, and the focus
    // moves to the quantity box.
    EXPECT_EQ(f->edit6->text(), "10");
    EXPECT_EQ(f->edit7->text(), "15");
    EXPECT_EQ(f->focusWidget(), f->edit5);
    env.quantityAndDiscounts(f);
    expectExample(env.line(alid, kTea));

    // The name box opens the finder; a pick adds the line with the product's VAT.
    env.addProduct({{"UBARKOD", "8690000000059"}, {"UAD", "ŞEKER TOZ"}, {"USONALFIYAT", 3.0}, {"USONSATFIY", 4.0}});
    env.enter(f->Edit4, "ŞEKER");
    ASSERT_NE(Form30, nullptr);
    EXPECT_FALSE(f->isEnabled()) << "the screen waits for the finder";
    // The finder was opened from the name box. The Enter chain later uses this to send the focus
    // back to Edit4 instead of Edit2.
    EXPECT_EQ(f->gonderenal, "U");
    ASSERT_TRUE(Form30->ib1->locate("UID", {env.sugar}));
    Form30->pick();
    // Processing the deferred deletes lets the finder's close complete, so the global Form30 is
    // cleared and the screen re-enabled before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(f->isEnabled());
    const QVariantList picked = env.line(alid, kSugar);
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(picked[6].toInt(), 20);
    env.quantityAndDiscounts(f);
    expectExample(env.line(alid, kSugar));
    // Label21 shows the invoice's line count: the tea line and the picked sugar line.
    EXPECT_EQ(f->Label21->text(), "2");
    // 10 × 0.9 × 0.95 = 8.55. The third discount of 2 % does not enter the unit cost.
    EXPECT_NEAR(env.db.scalar("select ALFMALIYET from ALFATDETAY where ALFBASID = :ID and ALFURUNBARKOD = :B",
                              {{"ID", alid}, {"B", kSugar}})
                    .toDouble(),
                8.55, 1e-9)
        << "the net unit price is what the first two discounts leave of one unit";
}

TEST(PurchaseLines, TheBarcodeBoxAddsAsksOpensTheFinderOrOffersANewProduct) {
    Bench env;
    env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "ÇAY 500 GR"}});
    TForm9* f = env.openScreen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");

    // A code of five characters is neither looked up nor passed to the finder. The line count
    // stays 0 and no dialog is queued.
    env.scan("86900");
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY").toInt(), 0) << "5 characters do nothing";

    env.scan(kTea);
    // Scripted answers are consumed in order. Declining the repeat question leaves one line and
    // puts the focus back in the barcode box.
    env.dialogs.expectQuestion(false, "Bir daha eklensin mi?");
    env.scan(kTea);
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}}).toInt(), 1);
    EXPECT_EQ(f->focusWidget(), f->Edit2);
    env.dialogs.expectQuestion(true, "Bir daha eklensin mi?");
    env.scan(kTea);
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}}).toInt(), 2);

    // A part of two products' barcodes: the finder lists both, nothing is added.
    env.scan("869000000");
    ASSERT_NE(Form30, nullptr);
    EXPECT_GE(Form30->ib1->recordCount(), 2);
    Form30->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}}).toInt(), 2);

    // An unknown barcode: refused changes nothing; accepted makes a passive product on the card.
    env.dialogs.expectQuestion(false, "Bu Barkodda Ürün yok");
    env.scan("1234567890128");
    EXPECT_EQ(Form8, nullptr);
    env.dialogs.expectQuestion(true, "Bu Barkodda Ürün yok");
    env.scan("1234567890128");
    ASSERT_NE(Form8, nullptr);
    const auto made = env.db.rows("select UAKPAS, UBIRIM, UKDVDAHILMI, UDEPOALTSINIR, UDEPOUSTSINIR from URUNLER "
                                  "where UBARKOD = '1234567890128'");
    // The new product is passive, counted in ADET, with stock limits 2 and 50. It still has to be
    // completed on the card.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0][0].toString(), "P");
    EXPECT_EQ(made[0][1].toString(), "ADET");
    EXPECT_EQ(made[0][3].toInt(), 2);
    EXPECT_EQ(made[0][4].toInt(), 50);
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}}).toInt(), 2)
        << "no line until the completed product is scanned again";
    // Every scripted question was asked. An unused answer would mean a dialog the test expected
    // never appeared.
    EXPECT_EQ(env.dialogs.pending(), 0);
}

// A scanned code is looked for exactly first (main and extra barcodes): a
// full code that also stands inside a longer barcode adds its own product.
// Only a code no product has exactly is looked for inside the barcodes, its
// '%' and '_' taken literally.
TEST(PurchaseLines, AScannedCodeFindsItsOwnProductBeforeThoseContainingIt) {
    Bench env;
    env.addProduct({{"UBARKOD", "18690000000011"}, {"UAD", "ÇAY UZUN"}});
    const qint64 extra =
        env.addProduct({{"UBARKOD", "5550000000011"}, {"UAD", "SU"}, {"OBRK2", "111222\r\n2000000000017"}});
    // Under LIKE wildcards, "2%45_7" would also match 12345678 (2, any run, 45, any one, 7). Only
    // the literal reading limits it to "12%45_78".
    const qint64 wild = env.addProduct({{"UBARKOD", "12%45_78"}, {"UAD", "YÜZDE"}});
    env.addProduct({{"UBARKOD", "12345678"}, {"UAD", "DÜZ"}});
    TForm9* f = env.openScreen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    struct Case {
        const char* name;
        QString code;
        qint64 added; // the line's product; 0: none
        int listed;   // rows the finder shows; 0: no finder
    };
    // 869000000 lists three products: tea, sugar and 18690000000011. kTea is exact for tea even
    // though it also lies inside 18690000000011.
    const Case cases[] = {
        {"a code also inside a longer barcode", kTea, env.tea, 0},
        {"an extra barcode", "2000000000017", extra, 0},
        {"no exact code: the one containing it", "0000000028", env.sugar, 0},
        {"no exact code: several containing it", "869000000", 0, 3},
        {"'%' and '_' typed literally", "2%45_7", wild, 0},
        {"nothing has it", "1234567890128", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case with neither a line nor a finder reaches the unknown-barcode question, and
        // it is declined so no card opens.
        if (!c.added && !c.listed) env.dialogs.expectQuestion(false, "Bu Barkodda Ürün yok");
        // The count is compared before and after each scan because the lines from earlier cases
        // stay on the same invoice.
        const auto before = env.db.rows("select ALFATUID from ALFATDETAY where ALFBASID = :ID order by ALFID",
                                        {{"ID", alid}});
        env.scan(c.code);
        const auto lines = env.db.rows("select ALFATUID from ALFATDETAY where ALFBASID = :ID order by ALFID",
                                       {{"ID", alid}});
        if (c.added) {
            ASSERT_EQ(lines.size(), before.size() + 1);
            EXPECT_EQ(lines.last()[0].toLongLong(), c.added);
        } else {
            EXPECT_EQ(lines.size(), before.size());
        }
        if (c.listed) {
            ASSERT_NE(Form30, nullptr);
            EXPECT_EQ(Form30->ib1->recordCount(), c.listed);
            Form30->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(f->isEnabled());
        } else {
            EXPECT_EQ(Form30, nullptr);
        }
        EXPECT_EQ(Form8, nullptr) << "no new product offered";
        EXPECT_EQ(env.dialogs.pending(), 0);
    }
}

TEST(PurchaseLines, ConfirmedPricesReachTheProductAtOnceAndTheFocusGoesBackWhereTheLineCameFrom) {
    Bench env;
    TForm9* f = env.openScreen();
    env.newInvoice("ABC TOPTAN");
    env.scan(kTea);
    env.enter(f->edit5, "2");
    // Label27 reports the last step of the Enter chain: quantity, purchase price or sale price.
    EXPECT_EQ(f->Label27->text(), "Adet İşlendi");
    EXPECT_EQ(f->focusWidget(), f->edit6);
    // Enter without a change leaves the product alone.
    env.enter(f->edit6, f->edit6->text());
    EXPECT_NEAR(env.db.scalar("select USONALFIYAT from URUNLER where UID = :U", {{"U", env.tea}}).toDouble(), 10,
                1e-9);
    EXPECT_EQ(f->focusWidget(), f->edit7);
    f->edit6->setFocus();
    // The comma is read as the decimal separator. The product's last purchase price becomes 11.5,
    // and the line total is refigured to 2 × 11.5 × 1.2 = 27.6.
    env.enter(f->edit6, "11,5");
    EXPECT_NEAR(env.db.scalar("select USONALFIYAT from URUNLER where UID = :U", {{"U", env.tea}}).toDouble(), 11.5,
                1e-9);
    EXPECT_NEAR(env.db.scalar("select ALFTOPLAM from ALFATDETAY").toDouble(), 2 * 11.5 * 1.2, 1e-9);
    EXPECT_EQ(f->Label27->text(), "Al.Fiy.Ayarlandı");
    f->edit7->setFocus();
    env.enter(f->edit7, "17,25");
    EXPECT_NEAR(env.db.scalar("select USONSATFIY from URUNLER where UID = :U", {{"U", env.tea}}).toDouble(), 17.25,
                1e-9);
    EXPECT_EQ(f->Label27->text(), "Sat.Fiy.Ayarlandı");
    EXPECT_EQ(f->focusWidget(), f->Edit2) << "the line came from the barcode box";
    // Setting the sender by hand stands for a line that came from the name box. The next confirmed
    // sale price then returns the focus to Edit4.
    f->gonderenal = "U";
    f->edit7->setFocus();
    env.enter(f->edit7, "18");
    EXPECT_EQ(f->focusWidget(), f->Edit4);
}

// ---------------------------------------------------------------- lists

TEST(PurchaseLists, TheTotalsFollowTheSearchThatListedTheInvoices) {
    Bench env;
    env.addSupplier("ABC TOPTAN 2");
    // Writes invoice headers directly, with the closed flag ALFATAK "K" or "A", so the screen's
    // lists can be tested without building lines.
    auto header = [&](const char* no, const char* firma, const QDate& d, double g, const char* ak) {
        env.db.exec("insert into ALFATBASLIK (ALFATNO, ALFATTARIHI, ALFATFIRMAADI, ALFATGENELTOP, ALFATAK) "
                    "values (:NO, :T, :F, :G, :AK)",
                    {{"NO", no}, {"T", d}, {"F", firma}, {"G", g}, {"AK", ak}});
    };
    const QDate d = env.today();
    header("A1", "ABC TOPTAN", d, 100, "K");
    header("A2", "ABC TOPTAN", d, 100, "K");
    header("A3", "ABC TOPTAN 2", d.addDays(-1), 40.125, "A");
    TForm9* f = env.openScreen();

    // The end date is only checked after the start date is set. It is set to today afterwards so
    // the search spans two days.
    f->Maskedit1->setDate(d.addDays(-1));
    EXPECT_EQ(f->Maskedit2->date(), d.addDays(-1)) << "the start date is copied into the end date";
    f->Maskedit2->setDate(d);
    f->searchDates();
    EXPECT_EQ(f->ib1->recordCount(), 3);
    // 100 + 100 + 40.125 = 240.125, shown with two decimals and a comma.
    EXPECT_EQ(f->Label25->text(), "240,12") << "two invoices of one day with equal totals both count";

    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText("ABC TOPTAN"));
    f->searchSupplier(f->ComboBox1->currentText());
    EXPECT_EQ(f->ib1->recordCount(), 3) << "the list matches a part of the name";
    EXPECT_EQ(f->Label25->text(), "200") << "the total only the exact name";
    EXPECT_EQ(f->ib1->fieldByName("ALFATTARIHI").asDate(), d) << "newest first";

    // Only A3 is marked "A", so the total drops to 40.125 and the edit panel is enabled for it.
    f->listOpen();
    EXPECT_EQ(f->Label25->text(), "40,12");
    EXPECT_TRUE(f->Panel2->isEnabled());
    // The two "K" invoices give 200.
    f->listClosed();
    EXPECT_EQ(f->Label25->text(), "200");
    EXPECT_FALSE(f->Panel2->isEnabled()) << "a closed invoice cannot be edited";
    f->Edit1->setText("A2");
    f->searchNumber();
    EXPECT_EQ(f->ib1->recordCount(), 1);
    EXPECT_EQ(f->Label25->text(), "100");
    f->Edit1->setText("YOK");
    f->searchNumber();
    EXPECT_FALSE(f->ib1->active()) << "a search that finds nothing closes the list";
    EXPECT_FALSE(f->GroupBox4->isEnabled());
}

// ---------------------------------------------------------------- helpers

TEST(PurchaseHelpers, ShelfPoolSaleValueAndTheWorkbookOfAClosedInvoice) {
    Bench env;
    TForm9* f = env.openScreen();
    // The script is cleared at once, so the two calls below meet no question and only raise their
    // messages.
    env.dialogs.expectQuestion(false); // no invoice yet: only the message
    env.dialogs.clearScript();
    f->rafHavEkle();
    EXPECT_TRUE(env.dialogs.contains("Aktif Alış Faturası Yok."));
    f->satDegHesapla();
    EXPECT_TRUE(env.dialogs.contains("Aktif Fatura Yok..!"));

    const qint64 alid = env.newInvoice("ABC TOPTAN");
    env.scan(kTea);
    env.scan(kSugar);
    env.db.exec("insert into RAFBARKODU (RFURID, KUL) values (:U, 'Alış Fat.')", {{"U", env.sugar}});
    env.db.exec("insert into RAFBARKODU (RFURID, KUL) values (:U, 'ADMIN')", {{"U", env.sugar}});
    // Called twice, yet only one pool row per invoice product remains for this source. The row
    // under another user's name is left untouched.
    ASSERT_TRUE(f->rafHavEkle());
    ASSERT_TRUE(f->rafHavEkle());
    EXPECT_EQ(env.db.scalar("select count(*) from RAFBARKODU where KUL = 'Alış Fat.'").toInt(), 2)
        << "the source's rows are replaced";
    EXPECT_EQ(env.db.scalar("select count(*) from RAFBARKODU where KUL = 'ADMIN'").toInt(), 1);
    // RFURID is compared as text here, and RFBRKDNO was never inserted; its value comes from the
    // database side.
    EXPECT_EQ(env.db.scalar("select RFBRKDNO from RAFBARKODU where KUL = 'Alış Fat.' and RFURID = :U",
                            {{"U", QString::number(env.tea)}})
                  .toString(),
              kTea)
        << "the database completes the pool row";

    // Sale value 15 + 12 = 27 against a grand total of 22,5 (two lines of 10 + 20 % VAT, 10 % invoice discount).
    env.db.exec("update ALFATBASLIK set ALFATEKISKYUZDE = 10 where ALID = :ID", {{"ID", alid}});
    f->ib1->refresh();
    env.dialogs.expectQuestion(false, "Fatura Kapanacak");
    // With 10 % invoice discount, two lines of 12 give 24 × 0.9 = 21.6, and that grand total is
    // stored even though the close is declined.
    f->faturaKapat();
    EXPECT_NEAR(env.db.scalar("select ALFATGENELTOP from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toDouble(),
                21.6, 1e-9);
    EXPECT_EQ(env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "A")
        << "a declined close keeps the invoice open with its totals";
    // 27 / 21.6 = 1.25, so the average margin shows as 25 %. The second check gives 120 / 100 → 20
    // %.
    EXPECT_EQ(f->satDegHesapla(), "Ürünlerin Satış Fiyatı Toplamı:  27\n\rOrtalama Kar Oranı: %25");
    EXPECT_EQ(backoffice::purchases::saleValueText(120, 100), "Ürünlerin Satış Fiyatı Toplamı:  120\n\rOrtalama Kar Oranı: %20");

    // "Excele At" on an open invoice only offers the close.
    env.dialogs.expectQuestion(false, "Faturayı Kapatmadan");
    EXPECT_TRUE(f->exceleAt().isEmpty());
    env.dialogs.expectQuestion(true, "Faturayı Kapatmadan");
    env.dialogs.expectQuestion(true, "Fatura Kapanacak");
    // Accepting both questions closes the invoice, but this call still returns no file. Only the
    // next call on the closed invoice writes the workbook.
    EXPECT_TRUE(f->exceleAt().isEmpty());
    ASSERT_EQ(env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "K");
    const QString file = f->exceleAt();
    ASSERT_FALSE(file.isEmpty());
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::readFirstSheet(file, &t));
    // Cells are addressed as row then column. The header rows come first, the column titles are on
    // row 3, and the product lines start on row 4 in the order they were added.
    EXPECT_EQ(t.cell(0, 0), "Alınan Firma");
    EXPECT_EQ(t.cell(0, 1), "ABC TOPTAN");
    EXPECT_EQ(t.cell(0, 3), "21,60₺");
    EXPECT_EQ(t.cell(1, 1), "01.03.2024");
    EXPECT_EQ(t.cell(3, 9), "Satır Toplamı");
    EXPECT_EQ(t.cell(4, 0), kTea);
    EXPECT_EQ(t.cell(5, 1), "ŞEKER 5 KG");
    EXPECT_EQ(t.cell(5, 2), "1");
    EXPECT_EQ(env.dialogs.pending(), 0);
}

TEST(PurchaseHelpers, TheProductCardListsTheInvoicesProducts) {
    Bench env;
    env.addProduct({{"UBARKOD", "8690000000042"}, {"UAD", "BAŞKA"}});
    TForm9* f = env.openScreen();
    env.newInvoice("ABC TOPTAN");
    env.scan(kTea);
    env.scan(kSugar);
    // The card lists only this invoice's two products, not the extra product BAŞKA.
    f->rafBarkodu();
    ASSERT_NE(Form8, nullptr);
    EXPECT_EQ(Form8->ib1->recordCount(), 2);
    f->satListesi();
    ASSERT_NE(Form8, nullptr);
    // Even after the price list step, the card is left showing passivePriced().
    EXPECT_EQ(Form8->currentList(), backoffice::products::passivePriced()) << "ends with the card's own list";
}

// The screen takes the user from the session when it acts, not when it was
// opened: a login after its opening (the main window's KULLANICI changed)
// names the new user on the invoice and in the exit row.
TEST(PurchaseScreen, TheUserOfTheSessionWhenItActsIsTheOneWritten) {
    Bench env;
    env.openScreen();
    // The user is changed on the main window after the screen is open. Both the invoice header and
    // the exit log row must carry KASA1.
    Form3->KULLANICI = "KASA1";
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    ASSERT_GT(alid, 0);
    EXPECT_EQ(env.db.scalar("select ALFATKUL from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "KASA1");
    env.closeScreen();
    EXPECT_EQ(env.db.scalar("select first 1 KULLANICI from ISLEM_LOG where ISLEM = 'EKRAN ÇIKIŞ' "
                            "order by ISLEM_ID desc")
                  .toString(),
              "KASA1");
}

TEST(PurchaseScreen, TheAccountCardOpensTheInvoiceAndClosingWritesTheExitRow) {
    Bench env;
    TForm9* f = env.openScreen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    f->searchDates();
    // Opening by ALID narrows the list to that single invoice and makes it the current one.
    f->openInvoice(QString::number(alid));
    ASSERT_TRUE(f->ib1->active());
    EXPECT_EQ(f->ib1->recordCount(), 1);
    EXPECT_EQ(f->currentAlid(), alid);
    // Without a login change, the environment's session user is ADMIN.
    EXPECT_EQ(env.db.scalar("select ALFATKUL from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "ADMIN");
    env.closeScreen();
    EXPECT_EQ(env.audit("EKRAN ÇIKIŞ"), QStringList{"ALIŞLAR|||KUL"});
}
