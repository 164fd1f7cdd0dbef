// The wholesale screen TForm13 on a shop database: lines by barcode, by name
// and through the finder, the line and header arithmetic, the lists, the
// close as one unit, cancel and reopen.
#include "tests/sales/wholesale_env.h"

#include "platform/ib/ib.h"
#include "sales/movements.h"
#include "sales/product_finder.h"
#include "sales/wholesale.h"
#include "sales/wholesale_queries.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace W = sales::wholesale;

namespace {

// Barcodes scanned by several tests; kTea is also the tail of the longer barcode 18690000000011
// added in the scan test, so an exact match must win over a containing one.
const QString kTea = QStringLiteral("8690000000011");
const QString kCoffee = QStringLiteral("8690000000028");

// A customer and three products; the screen open on a new sale for him.
struct SaleBench {
    // Declared first so it is built before, and destroyed after, everything taken from it; f is a
    // plain pointer to the screen env opened and is not deleted here.
    WholesaleEnv env;
    qint64 cid = 0;
    // Ids returned by addProduct; coffeeB has no purchase price, unlike the other two, and both
    // coffee names contain KAHVE, so a name search finds two rows.
    qint64 tea = 0, coffeeA = 0, coffeeB = 0;
    TForm13* f = nullptr;

    // Order: account and products first, then the screen, then a new sale for customer; discount
    // goes only to addAccount.
    explicit SaleBench(const QString& customer = QStringLiteral("MARKET A"), int discount = 0) {
        cid = env.addAccount(customer, discount);
        tea = env.addProduct({{"UBARKOD", kTea}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 100}, {"USONALFIYAT", 70}});
        coffeeA = env.addProduct(
            {{"UBARKOD", kCoffee}, {"UAD", "KAHVE ÇEKİRDEK"}, {"USONSATFIY", 50}, {"USONALFIYAT", 30}, {"UOTV", 0}});
        coffeeB = env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "KAHVE TÜRK"}, {"USONSATFIY", 40}});
        f = env.openScreen();
        env.newSale(customer);
    }
    // The current line gets the discounts and is recomputed as the grid does.
    void discounts(double p1, double p2, double p3) {
        // ib2 is put in edit mode before the three fields are written, then satirHesapla
        // recomputes the line; ASSERT_TRUE in this void helper returns only from the helper, so
        // the calling test keeps running after a failed recompute.
        f->ib2->edit();
        f->ib2->fieldByName("SFATIST1").setAsFloat(p1);
        f->ib2->fieldByName("SFATISK2").setAsFloat(p2);
        f->ib2->fieldByName("SFATISK3").setAsFloat(p3);
        ASSERT_TRUE(f->satirHesapla());
    }
};

} // namespace

TEST(WholesaleArithmetic, LinesTakeThreeCascadedWholePercentDiscounts) {
    struct Case {
        double price, qty, p1, p2, p3, vat;
        double net, discount, vatTotal;
    };
    // Worked: 100 × 2 = 200, less 10 % three times gives 180, 162, 145.8; discount 200 - 145.8 =
    // 54.2 and VAT 20 % of the net 29.16. A return line keeps its sign in every figure: -20 at 50
    // % gives net -10, discount -10, VAT -2.
    const Case cases[] = {
        {100, 2, 10, 10, 10, 20, 145.8, 54.2, 29.16}, // the worked example
        {100, 1, 12.6, 0, 0, 20, 88, 12, 17.6},       // 12,6 counts as 12 %
        {57.5, 3, 0, 0, 0, 10, 172.5, 0, 17.25},      // no discount
        {-20, 1, 50, 0, 0, 20, -10, -10, -2},         // a return line
    };
    for (const Case& c : cases) {
        // The last argument is 0 in every case; gross is checked as price × quantity, so the
        // discounts move only net, discount and vat.
        const W::LineFigures f = W::lineFigures(c.price, c.qty, c.p1, c.p2, c.p3, c.vat, 0);
        EXPECT_NEAR(f.gross, c.price * c.qty, 1e-9);
        EXPECT_NEAR(f.net, c.net, 1e-9) << c.price << " x " << c.qty;
        EXPECT_NEAR(f.discount, c.discount, 1e-9);
        EXPECT_NEAR(f.vat, c.vatTotal, 1e-9);
    }
    // The header of a close: SATARATOPLAM takes the line discounts off twice.
    const W::HeaderFigures h = W::headerFigures(1000, 100, 10);
    EXPECT_NEAR(h.ekIskonto, 90, 1e-9);
    EXPECT_NEAR(h.iskToplam, 190, 1e-9);
    EXPECT_NEAR(h.genelToplam, 810, 1e-9);
    EXPECT_NEAR(h.araToplam, 710, 1e-9);
    // A cost of 0 must still give the four parts when the text is split on \n\r, with no division
    // by that cost.
    EXPECT_EQ(W::profitText(0, 100).split("\n\r").size(), 4) << "no division by a cost of 0";
    // Cost 80 and price 100: the profit of 20 is 25 % of the cost, not 20 % of the price.
    EXPECT_TRUE(W::profitText(80, 100).endsWith("%25"));
}

TEST(Wholesale, AnAccountSaleByBarcodeAndFinderClosesWithStockAccountAndAuditRows) {
    SaleBench b;
    TForm13* f = b.f;
    // The open sale's header id; the stock rows below are looked up by it as a number, the account
    // rows by its text.
    const qint64 id = b.env.saleId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(b.env.header("SATTIPI").toString(), "VADELİ");
    EXPECT_TRUE(f->Button2->isEnabled());

    // By barcode, typed into the box: 2 at 100 with 10/10/10 %.
    QTest::keyClicks(f->Edit1, kTea);
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->Edit6->text(), "1");
    EXPECT_TRUE(f->adetGir("2"));
    b.discounts(10, 10, 10);
    // By name: two coffees, the finder picks one.
    EXPECT_TRUE(f->adGir("KAHVE"));
    ASSERT_NE(Form30, nullptr);
    b.env.pickInFinder("KAHVE ÇEKİRDEK");
    EXPECT_TRUE(f->isEnabled());

    const auto lines = b.env.lines("SFATUID, SFATMIKTAR, SFATTUTAR, SFATARATOPLAM, SFATISKTOPLAM, SFATKDVTOPLAM, "
                                   "SFATTOPLAM");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0][0].toLongLong(), b.tea);
    EXPECT_EQ(lines[0][1].toInt(), 2);
    // Indexes 3 to 6 carry the arithmetic test's worked example; SFATTOPLAM equals the net 145.8,
    // so VAT is not added into the line total.
    EXPECT_NEAR(lines[0][3].toDouble(), 145.8, 1e-9);
    EXPECT_NEAR(lines[0][4].toDouble(), 54.2, 1e-9);
    EXPECT_NEAR(lines[0][5].toDouble(), 29.16, 1e-9);
    EXPECT_NEAR(lines[0][6].toDouble(), 145.8, 1e-9);
    EXPECT_EQ(lines[1][0].toLongLong(), b.coffeeA);
    // 195.8 = 145.8 for the tea plus 50 for one coffee at its sale price without discount, already
    // before the close.
    EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 195.8, 1e-9) << "the header follows every line";

    ASSERT_TRUE(f->satisKapat());
    EXPECT_EQ(b.env.header("SATAK").toString(), "K");
    // SATTOPLAM is the gross 200 + 50; SATARATOPLAM is 250 - 54.2 - 54.2 = 141.6, the line
    // discount taken off twice as headerFigures does.
    EXPECT_NEAR(b.env.header("SATTOPLAM").toDouble(), 250, 1e-9);
    EXPECT_NEAR(b.env.header("SATISKTOPLAM").toDouble(), 54.2, 1e-9);
    EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 195.8, 1e-9);
    EXPECT_NEAR(b.env.header("SATARATOPLAM").toDouble(), 141.6, 1e-9) << "s - d - SATISKTOPLAM";
    EXPECT_FALSE(f->Button2->isEnabled()) << "a closed sale is not edited";
    EXPECT_FALSE(f->GroupBox4->isEnabled());

    // One STOK row per line, with the quantity negative and STGTUR 's'.
    const auto stock = b.env.db.rows("select STUID, STADET, STTIP from STOK where STASID = :ID and STGTUR = 's' "
                                     "order by STID",
                                     {{"ID", id}});
    ASSERT_EQ(stock.size(), 2);
    EXPECT_EQ(stock[0][0].toLongLong(), b.tea);
    EXPECT_EQ(stock[0][1].toInt(), -2);
    EXPECT_EQ(stock[0][2].toString(), "satış");
    const auto account = b.env.db.rows("select CHMFID, CKODTIP, CKTUTAR, CKTIP, CKTARIH from CARIKART "
                                       "where CKASFID = :ID",
                                       {{"ID", QString::number(id)}});
    ASSERT_EQ(account.size(), 1) << "on account: the customer owes the total";
    EXPECT_EQ(account[0][0].toLongLong(), b.cid);
    EXPECT_EQ(account[0][1].toString(), "Alacak");
    EXPECT_NEAR(account[0][2].toDouble(), 195.8, 1e-9);
    EXPECT_EQ(account[0][3].toString(), "Satış");
    EXPECT_EQ(account[0][4].toDate(), b.env.today());
    EXPECT_EQ(b.env.auditRows("SATIŞ KAPAT", QString::number(id) + " NOLU SATIŞ KAPATILDI -TOPTAN"), 1);
    EXPECT_TRUE(f->Label22->text() == "Satış Tamamlandı");
}

TEST(Wholesale, CashCardAndRetailSalesBookTheirAccountRowsAsTheirTypeSays) {
    struct Case {
        QString type;
        int rows;
    };
    // VADELİ and HAVALE leave one Alacak row; POS and PEŞİN add a Borç row of the same amount with
    // CKAK 'a'.
    for (const Case& c : {Case{"VADELİ", 1}, Case{"POS", 2}, Case{"PEŞİN", 2}, Case{"HAVALE", 1}}) {
        SaleBench b;
        b.f->barkodGir(kTea);
        // SATTIPI is changed on the header and saved with Kaydet before the close, so the close
        // books by the chosen type.
        b.f->ib1->edit();
        b.f->ib1->fieldByName("SATTIPI").setAsString(c.type);
        ASSERT_TRUE(b.f->Kaydet());
        ASSERT_TRUE(b.f->satisKapat());
        const auto rows = b.env.db.rows("select CKODTIP, CKTUTAR, CKAK from CARIKART where CKASFID = :ID order by CKID",
                                        {{"ID", QString::number(b.env.saleId())}});
        ASSERT_EQ(rows.size(), c.rows) << c.type.toStdString();
        EXPECT_EQ(rows[0][0].toString(), "Alacak");
        if (c.rows == 2) {
            EXPECT_EQ(rows[1][0].toString(), "Borç");
            EXPECT_EQ(rows[1][2].toString(), "a");
            EXPECT_EQ(rows[1][1].toDouble(), rows[0][1].toDouble());
        }
    }
    // The retail customer: renamed with the time, no account rows.
    SaleBench r(QStringLiteral("PAREKENDE"));
    r.f->barkodGir(kTea);
    ASSERT_TRUE(r.f->satisKapat());
    EXPECT_EQ(r.env.header("SATFIRMAADI").toString(), "PAREKENDE 10:00");
    EXPECT_EQ(r.env.db.scalar("select count(*) from CARIKART").toInt(), 0);
}

TEST(Wholesale, AFailingStepLeavesTheSaleOpenWithNothingOfTheClose) {
    SaleBench b;
    b.f->barkodGir(kTea);
    const qint64 id = b.env.saleId();
    // The stock booking fails half-way through the close.
    b.env.db.exec("create exception KV_TEST 'stok yazılamadı'");
    b.env.db.exec("create trigger STOK_TEST for STOK active before insert as begin exception KV_TEST; end");
    b.env.db.disconnectHelper();
    EXPECT_FALSE(b.f->satisKapat());
    EXPECT_TRUE(b.env.dialogs.contains("stok yazılamadı"));
    EXPECT_EQ(b.env.header("SATAK").toString(), "A");
    EXPECT_TRUE(b.env.header("SATTOPLAM").isNull());
    EXPECT_EQ(b.env.db.scalar("select count(*) from CARIKART").toInt(), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from STOK where STASID = :ID", {{"ID", id}}).toInt(), 0);
    EXPECT_EQ(b.env.auditRows("SATIŞ KAPAT"), 0);
    EXPECT_TRUE(b.f->Button2->isEnabled()) << "the sale can be closed again";
    // Nothing half-done waits for the next commit.
    b.f->Kaydet();
    dm1->commit();
    EXPECT_EQ(b.env.header("SATAK").toString(), "A");
}

TEST(Wholesale, CancelNeedsTheReportPasswordAndRemovesOnlyTheSalesOwnRows) {
    SaleBench b;
    b.f->barkodGir(kTea);
    ASSERT_TRUE(b.f->satisKapat());
    const qint64 id = b.env.saleId();
    // A purchase with the same key keeps its rows.
    b.env.db.exec("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP, CKASFID) values (6, 'Borç', 10, 'Alış', :ID)",
                  {{"ID", QString::number(id)}});
    b.env.db.exec("insert into STOK (STUID, STADET, STTIP, STASID, STGTUR) values (:U, 5, 'alış', :ID, 'a')",
                  {{"U", QString::number(b.tea)}, {"ID", id}});

    // A wrong password gets the same message as a missing or closed invoice, and the header
    // remains.
    b.env.dialogs.expectPassword(QStringLiteral("9999"), "Rapor şifresi:");
    EXPECT_FALSE(b.f->faturaIptal());
    EXPECT_TRUE(b.env.dialogs.contains("Fatura Yok yada Fatura kapatılmış..İşlem İptal Edildi.."));
    EXPECT_EQ(b.env.db.scalar("select count(*) from SBASLIK where SATID = :ID", {{"ID", id}}).toInt(), 1);
    // A cancelled prompt, with no value, is treated as a wrong password.
    b.env.dialogs.expectPassword(std::nullopt);
    EXPECT_FALSE(b.f->faturaIptal()) << "cancelling the prompt is a wrong password";

    // Only the right report password removes the header, its lines, its 's' stock rows and its
    // 'Satış' account rows, and logs the cancel once.
    b.env.dialogs.expectPassword(QString::number(WholesaleEnv::kReportPassword));
    EXPECT_TRUE(b.f->faturaIptal());
    EXPECT_EQ(b.env.db.scalar("select count(*) from SBASLIK where SATID = :ID", {{"ID", id}}).toInt(), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from SFATDETAY where SFATBASID = :ID", {{"ID", id}}).toInt(), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}).toInt(), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 'a'", {{"ID", id}}).toInt(), 1);
    EXPECT_EQ(b.env.db.scalar("select count(*) from CARIKART where CKTIP = 'Satış'").toInt(), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from CARIKART where CKTIP = 'Alış'").toInt(), 1);
    EXPECT_EQ(b.env.auditRows("SATIŞ İPTAL", QString::number(id) + " NOLU SATIŞ İPTAL EDİLDİ"), 1);
}

TEST(Wholesale, AReopenedSaleClosedAgainIsBookedOnce) {
    SaleBench b;
    b.f->barkodGir(kTea);
    ASSERT_TRUE(b.f->satisKapat());
    const qint64 id = b.env.saleId();
    EXPECT_FALSE(b.f->Button2->isEnabled());

    // Reopening a closed sale sets SATAK back to 'A', enables editing again and writes one
    // DEĞİŞTİRME audit row.
    ASSERT_TRUE(b.f->satisiAc());
    EXPECT_EQ(b.env.header("SATAK").toString(), "A");
    EXPECT_TRUE(b.f->Button2->isEnabled());
    EXPECT_EQ(b.env.auditRows("DEĞİŞTİRME", "NOLU SATIŞ DÜZENLENME İÇİN AÇILDI"), 1);
    // The reopened sale gets another line and is closed again.
    b.f->barkodGir(kCoffee);
    ASSERT_TRUE(b.f->satisKapat());
    EXPECT_EQ(b.env.db.scalar("select count(*) from STOK where STASID = :ID", {{"ID", id}}).toInt(), 2);
    EXPECT_EQ(b.env.db.scalar("select count(*) from CARIKART where CKASFID = :ID", {{"ID", QString::number(id)}}).toInt(),
              1);
    EXPECT_NEAR(b.env.db.scalar("select CKTUTAR from CARIKART").toDouble(), 150, 1e-9);
    // An open sale cannot be "reopened".
    ASSERT_TRUE(b.f->satisiAc());
    EXPECT_FALSE(b.f->satisiAc());
    EXPECT_TRUE(b.env.dialogs.contains("Ekranda Açılmaya uygun Satış-Fatura kaydı yok.."));
}

TEST(Wholesale, LineEntryRefusesWhatIsNotAProductOrANumber) {
    SaleBench b;
    TForm13* f = b.f;
    // Input this short is dropped without any dialog, while an unknown 12-digit code reports that
    // no product has it.
    EXPECT_FALSE(f->barkodGir("86900")) << "five characters are no barcode";
    EXPECT_EQ(b.env.dialogs.log().size(), 0);
    EXPECT_FALSE(f->barkodGir("869999999999"));
    EXPECT_TRUE(b.env.dialogs.contains("Bu Barkodda ürün yok.."));
    // ÇAY has three letters, within the four-letter limit, so nothing is searched; YOKTUR is
    // searched and reported as not found.
    EXPECT_FALSE(f->adGir("ÇAY")) << "four letters or fewer search nothing";
    EXPECT_FALSE(f->adGir("YOKTUR"));
    EXPECT_TRUE(b.env.dialogs.contains("Bu İsimde ürün yok.."));
    // A letter in the barcode box is dropped.
    QTest::keyClicks(f->Edit1, "12a3");
    EXPECT_EQ(f->Edit1->text(), "123");

    ASSERT_TRUE(f->barkodGir(kTea));
    // Neither iki nor 12,x is a number, so the line keeps quantity 1; 80,5 with a decimal comma is
    // then taken as the price.
    EXPECT_FALSE(f->adetGir("iki"));
    EXPECT_FALSE(f->fiyatGir("12,x"));
    EXPECT_EQ(b.env.lines("SFATMIKTAR, SFATTUTAR")[0][0].toInt(), 1) << "the line keeps its values";
    EXPECT_TRUE(f->fiyatGir("80,5"));
    EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 80.5, 1e-9) << "the header equals the lines";
    // Deleting the only line brings the header total back to 0, and a close without lines is
    // refused with SATAK still 'A'.
    EXPECT_TRUE(f->sonSatiriSil());
    EXPECT_EQ(b.env.lines("SFATID").size(), 0);
    EXPECT_EQ(b.env.header("SATGENELTOP").toDouble(), 0) << "no lines, total 0";
    EXPECT_FALSE(f->satisKapat());
    EXPECT_TRUE(b.env.dialogs.contains("Ürün Eklemediniz.."));
    EXPECT_EQ(b.env.header("SATAK").toString(), "A");
}

// A scanned code is looked for exactly first (main and extra barcodes); only
// a code no product has exactly is looked for inside the barcodes, its '%'
// and '_' taken literally.
TEST(Wholesale, AScannedCodeFindsItsOwnProductBeforeThoseContainingIt) {
    SaleBench b;
    b.env.addProduct({{"UBARKOD", "18690000000011"}, {"UAD", "ÇAY UZUN"}, {"USONSATFIY", 90}});
    const qint64 extra = b.env.addProduct({{"UBARKOD", "5550000000011"},
                                           {"UAD", "SU"},
                                           {"OBRK2", "111222\r\n2000000000017"},
                                           {"USONSATFIY", 4}});
    const qint64 wild = b.env.addProduct({{"UBARKOD", "12%45_78"}, {"UAD", "YÜZDE"}, {"USONSATFIY", 7}});
    b.env.addProduct({{"UBARKOD", "12345678"}, {"UAD", "DÜZ"}, {"USONSATFIY", 7}});
    struct Case {
        const char* name;
        QString code;
        qint64 added; // the line's product; 0: none
        int listed;   // rows the finder shows; 0: no finder
    };
    // kTea is the tail of 18690000000011 but its exact match wins; 2000000000017 is the second
    // entry of SU's OBRK2; 0000000035 is inside coffeeB's barcode only; 869000000 is inside four
    // barcodes, kTea, kCoffee, coffeeB's and 18690000000011, so the finder lists them; 2%45_7
    // taken literally is inside 12%45_78 only, though as a pattern it would also fit 12345678; six
    // literal underscores are inside no barcode.
    const Case cases[] = {
        {"a code also inside a longer barcode", kTea, b.tea, 0},
        {"an extra barcode", "2000000000017", extra, 0},
        {"no exact code: the one containing it", "0000000035", b.coffeeB, 0},
        {"no exact code: several containing it", "869000000", 0, 4},
        {"'%' and '_' typed literally", "2%45_7", wild, 0},
        {"only '_'", "______", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases add to the same sale, so lines are counted before each one.
        const int before = b.env.lines("SFATID").size();
        b.env.dialogs.clearLog();
        const bool ok = b.f->barkodGir(c.code);
        const auto lines = b.env.lines("SFATUID");
        if (c.added) {
            EXPECT_TRUE(ok);
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_EQ(lines.last()[0].toLongLong(), c.added);
        } else {
            EXPECT_EQ(lines.size(), before);
        }
        if (c.listed) {
            // While the finder is open the screen is disabled; after closeFinder, processDeletes
            // must run before Form30 is null again for the next case.
            ASSERT_NE(Form30, nullptr);
            EXPECT_EQ(Form30->ib1->recordCount(), c.listed);
            EXPECT_FALSE(b.f->isEnabled());
            Form30->closeFinder();
            processDeletes();
            EXPECT_TRUE(b.f->isEnabled());
        } else {
            EXPECT_EQ(Form30, nullptr);
        }
        // A code that neither adds a line nor opens the finder reports that no product has it.
        if (!c.added && !c.listed) {
            EXPECT_TRUE(b.env.dialogs.contains("Bu Barkodda ürün yok.."));
        }
    }
}

TEST(Wholesale, AForeignPriceWithoutItsRateStaysUnconverted) {
    SaleBench b;
    b.env.addProduct({{"UBARKOD", "8690000000042"}, {"UAD", "İTHAL ÇİKOLATA"}, {"USONSATFIY", 3}, {"UPARTINO", "EURO"}});
    // These rates leave EURO without a usable rate, so the line keeps the product's unconverted 3
    // and a dialog names the missing rate.
    Form3->setExchangeRates(32.5, 0);
    ASSERT_TRUE(b.f->barkodGir("8690000000042"));
    EXPECT_TRUE(b.env.dialogs.contains("EURO kuru Yüklenemedi.."));
    EXPECT_NEAR(b.env.lines("SFATTUTAR")[0][0].toDouble(), 3, 1e-9);
}

TEST(Wholesale, TheListsFollowTheOwnSalesRule) {
    WholesaleEnv env;
    env.addUser("AYSE");
    // The account name holds _ and %, so the customer search below can show whether they are taken
    // as plain letters.
    const qint64 cid = env.addAccount("TOPTAN_%A");
    // Inserts a header straight into SBASLIK with SATGENELTOP 10; firmaId "2" makes it a return
    // named SATIŞ İADESİ, otherwise the account's id and name are used.
    auto sale = [&](const QString& user, const QString& ak, int daysAgo, const QString& firmaId = QString()) {
        const qint64 id = env.db.scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        env.db.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATFIRMAID, SATFIRMAADI, "
                    "SATGENELTOP) values (:ID, :ID, :TAR, :AK, :KUL, :FID, :AD, 10)",
                    {{"ID", id},
                     {"TAR", env.today().addDays(-daysAgo)},
                     {"AK", ak},
                     {"KUL", user},
                     {"FID", firmaId.isEmpty() ? QString::number(cid) : firmaId},
                     {"AD", firmaId == "2" ? QString("SATIŞ İADESİ") : QString("TOPTAN_%A")}});
        return id;
    };
    // Five sales: ADMIN open today, AYSE closed today, AYSE open yesterday, and a closed return
    // each for AYSE and ADMIN today.
    sale("ADMIN", "A", 0);
    sale("AYSE", "K", 0);
    sale("AYSE", "A", 1);
    const qint64 ret = sale("AYSE", "K", 0, "2");
    sale("ADMIN", "K", 0, "2");
    TForm13* f = env.openScreen();
    // -1 tells an inactive list from an empty one.
    auto count = [&] { return f->ib1->active() ? f->ib1->recordCount() : -1; };

    // ADMIN sees all four of today's sales, returns included; AYSE below sees only her two, and 2
    // × 10 gives the cash total of 20.
    f->listele(W::ListKind::Range);
    EXPECT_EQ(count(), 4) << "ADMIN sees every user's sales of the day";
    env.loginAs("AYSE");
    f->listele(W::ListKind::Range);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(f->Label19->text(), "Toplam Kasa: 20");
    // Each date change relists at once: one sale on mc1's day, then three once mc2 widens the
    // range to today.
    f->mc1->setDate(env.today().addDays(-1));
    EXPECT_EQ(count(), 1) << "the day of mc1";
    f->mc2->setDate(env.today());
    EXPECT_EQ(count(), 3);
    // Within that range she has one open sale and two closed ones.
    f->listele(W::ListKind::Open);
    EXPECT_EQ(count(), 1);
    f->listele(W::ListKind::Closed);
    EXPECT_EQ(count(), 2);
    f->mc1->setDate(env.today());
    // Returns are limited to her own, so ADMIN's return is left out and the list stands on ret.
    f->listele(W::ListKind::Returns);
    ASSERT_EQ(count(), 1) << "only her own returns";
    EXPECT_EQ(f->currentSale(), ret);
    // ADMIN's open sale and his return are today's sales of that cashier.
    f->listele(W::ListKind::Cashier, "ADMIN");
    EXPECT_EQ(count(), 2) << "the chosen cashier's sales of the day";
    // Three sales carry the name TOPTAN_%A, which contains N_% as plain letters; N_X is in no
    // name, gives 0 and resets Label5.
    f->listele(W::ListKind::Customer, "N_%");
    EXPECT_EQ(count(), 3) << "the name's wildcards are plain letters";
    f->listele(W::ListKind::Customer, "N_X");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(f->Label5->text(), "Toplam Satış: 0");
    // The lookup by number finds the return, whose SATFATNO was set to its id.
    f->listele(W::ListKind::Number, QString::number(ret));
    EXPECT_EQ(count(), 1);
    f->openSale(ret);
    EXPECT_EQ(f->currentSale(), ret);
    // Five days later Today finds nothing and the list is closed instead of being left empty.
    env.clock.advanceDays(5);
    f->listele(W::ListKind::Today);
    EXPECT_FALSE(f->ib1->active()) << "an empty \"Bugün\" closes the list";
}

TEST(Wholesale, BulkCloseSkipsSalesBelowOneAndPricesCanBecomePurchasePrices) {
    SaleBench b;
    b.f->barkodGir(kTea);
    // Answering yes replaces the line price 100 with the purchase price 70, and the header
    // follows.
    b.env.dialogs.expectQuestion(true, "Alış fiyatları");
    ASSERT_TRUE(b.f->fiyatDegis());
    EXPECT_NEAR(b.env.lines("SFATTUTAR")[0][0].toDouble(), 70, 1e-9);
    EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 70, 1e-9);
    const qint64 first = b.env.saleId();
    // A second open sale with a total below 1.
    b.env.newSale("MARKET A");
    b.f->barkodGir(kTea);
    b.f->fiyatGir("0,5");
    const qint64 small = b.env.saleId();
    b.f->listele(W::ListKind::Open);
    ASSERT_EQ(b.f->ib1->recordCount(), 2);
    // The bulk close closes the first sale, with its 70 in SATTAHNAKIT, leaves the 0.5 sale open,
    // writes one audit row and resets acik_kapat to 0.
    b.f->acikKapat();
    EXPECT_EQ(b.env.db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", first}}).toString(), "K");
    EXPECT_NEAR(b.env.db.scalar("select SATTAHNAKIT from SBASLIK where SATID = :ID", {{"ID", first}}).toDouble(), 70,
                1e-9);
    EXPECT_EQ(b.env.db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", small}}).toString(), "A");
    EXPECT_EQ(b.env.auditRows("SATIŞ KAPAT", "AÇIK SATIŞLAR KAPATILDI -TOPTAN"), 1);
    EXPECT_EQ(b.f->acik_kapat, 0);
    // A closed sale keeps its prices.
    b.f->listele(W::ListKind::Closed);
    b.env.dialogs.clearLog();
    EXPECT_FALSE(b.f->fiyatDegis());
    EXPECT_TRUE(b.env.dialogs.contains("Fatura Yok yada Fatura kapatılmış..İşlem İptal Edildi.."));
}

TEST(Wholesale, ProfitAndTheProductsMovementsWithTheCustomer) {
    SaleBench b;
    b.f->barkodGir(kTea);
    // Three teas at sale price 100 and purchase price 70: cost 3 × 70 = 210 and profit 300 - 210 =
    // 90.
    b.f->adetGir("3");
    ASSERT_TRUE(b.f->satisKapat());
    const QString profit = b.f->kar();
    EXPECT_TRUE(profit.startsWith("Maliyet:210")) << profit.toStdString();
    EXPECT_TRUE(profit.contains("Kâr TL Olarak:90"));
    // Another customer's sale of the same product is not his movement.
    b.env.addAccount("MARKET B");
    b.env.newSale("MARKET B");
    b.f->barkodGir(kTea);
    // MARKET A's sale is made current and its lines loaded before urunHareketleri, which opens
    // Form36 for that customer and product.
    b.f->listele(W::ListKind::Range);
    ASSERT_TRUE(b.f->ib1->locate("SATFIRMAADI", {"MARKET A"}));
    b.f->loadLines();
    b.f->urunHareketleri();
    ASSERT_NE(Form36, nullptr);
    EXPECT_EQ(Form36->Label4->text(), "MARKET A");
    EXPECT_EQ(Form36->Label3->text(), "ÇAY 1 KG");
    // One row, of quantity 3: MARKET B's line is left out.
    EXPECT_EQ(Form36->ib1->recordCount(), 1);
    EXPECT_EQ(Form36->ib1->fieldByName("SFATMIKTAR").asInteger(), 3);
    Form36->close();
    processDeletes();
}
