// The shelf-label pool TForm38 and its special operations on the product
// card's bench: rows added from the card and by scanning, deletions, the
// numbering after "DB Boşalt", the price raise and push, a purchase
// invoice's rows, and the three layouts printed through the preview seam.
#include "backoffice/product_card.h"
#include "backoffice/purchases.h"
#include "backoffice/shelf_pool.h"
#include "backoffice/shelf_pool_queries.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/backoffice/label_pdf.h"
#include "tests/backoffice/product_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

namespace pool = backoffice::shelfpool;

// The product card's bench with four test printers writing PDFs into a temporary folder. The three
// label layouts are pointed at RAF-A to RAF-C, and the preview is replaced by one that prints at
// once and notes the printer.
struct PoolEnv : ProductEnv {
    QTemporaryDir out;
    TestPrinters printers{out.path(), {"RAF-A", "RAF-B", "RAF-C", "BESLI"}};
    // The static runner is kept here and put back in the destructor, so later tests get the
    // preview they had.
    TForm38::PreviewRunner previousPreview = TForm38::previewRunner;
    QStringList previewedOn;

    PoolEnv() {
        // KAVRUN_KEEP_PDF=1 keeps the printed labels for a look.
        if (qEnvironmentVariableIsSet("KAVRUN_KEEP_PDF")) {
            // Without auto-remove the folder outlives the bench, so its PDFs can be opened
            // afterwards.
            out.setAutoRemove(false);
            qInfo("labels printed into %s", qPrintable(out.path()));
        }
        Form3->RAF1 = "RAF-A";
        Form3->RAF2 = "RAF-B";
        Form3->RAF3 = "RAF-C";
        // Printed on every label, as the layout test checks.
        Form3->INSTAGRAM_ADRES = "@kavrun.market";
        // The preview's print button, pressed at once.
        TForm38::previewRunner = [this](report::Report& r, QWidget*, const QString& printer) {
            // Records the printer, so the layout test can check which printer each layout
            // previewed on.
            previewedOn << printer;
            return r.printTo(printer);
        };
    }
    ~PoolEnv() {
        delete Form38;
        delete Havuz_Islemler;
        TForm38::previewRunner = previousPreview;
    }

    // Products made here have a purchase price of half the sale price: a product at 14 has 7 as
    // USONALFIYAT, which shows up as UALFIY in the push's history. The fixed USFIYDEGTAR is the
    // date that layouts 1 and 3 print.
    qint64 product(const QString& barcode, const QString& name, double price,
                   const QString& origin = "YERLİ") {
        return addProduct({{"UBARKOD", barcode},
                           {"UAD", name},
                           {"USONSATFIY", price},
                           {"USONALFIYAT", price / 2},
                           {"UMENSEI", origin},
                           {"USFIYDEGTAR", QDate(2024, 2, 20)}});
    }
    // Columns in the order the tests index them: 0 key, 1 product, 2 barcode, 3 name, 4 price, 5
    // user.
    QList<QVariantList> poolRows() {
        return db.rows(
            "select RFBRKID, RFURID, RFBRKDNO, RFBRKDURAD, RFSATFIY, KUL from RAFBARKODU order by 1");
    }
    // Adds through the queries and commits through dm1, so both the second connection and a newly
    // opened screen see the row.
    void addRow(qint64 uid, const QString& kul) {
        pool::addProduct(*dm1->ib1, *dm1->ibt1, uid, kul);
        dm1->commit();
    }
    // Returns the pool screen already open, or a new one.
    TForm38* screen() { return TForm38::bringToFrontOrCreate(); }
};

} // namespace

TEST(ShelfPool, TheCardsF4AddsAProductOnceWithItsBalloonAndAuditRow) {
    PoolEnv env;
    const qint64 uid = env.product("8690000000012", "ÇAY FİLİZ 1000 GR", 189.75);
    TForm8* card = env.openCard();
    ASSERT_TRUE(card->openList(backoffice::products::byId(uid)));
    // The copy count ends up after the colon of the audit detail, as ":3".
    card->kopya = 3;
    // F4 on the card adds the current product. The direct call right after is refused, since the
    // product is already pooled.
    QTest::keyClick(card->Edit3, Qt::Key_F4);
    EXPECT_FALSE(card->rafHavuzuEkle()); // already in the pool

    const auto rows = env.poolRows();
    ASSERT_EQ(rows.size(), 1);
    // The database completed the row from the product.
    EXPECT_EQ(rows[0].value(1).toString(), QString::number(uid));
    EXPECT_EQ(rows[0].value(2).toString(), "8690000000012");
    EXPECT_EQ(rows[0].value(3).toString(), "ÇAY FİLİZ 1000 GR");
    EXPECT_DOUBLE_EQ(rows[0].value(4).toDouble(), 189.75);
    // The bench's user, which the card does not pass in.
    EXPECT_EQ(rows[0].value(5).toString(), "ADMIN");
    // Counted rather than only found: the refused second add must show no balloon.
    EXPECT_EQ(env.dialogs.texts(ScriptedDialogs::Kind::Balloon).count("Ürün Raf Havuzuna eklelnmiştir."), 1);
    // The audit row's detail, product id, barcode and table, joined by '|'.
    EXPECT_EQ(env.audit("EKLEME"), QStringList{"8690000000012 : RAF HAVUZUNA EKLENDİ:3|" +
                                               QString::number(uid) + "|8690000000012|RAFBARKODU"});
}

TEST(ShelfPool, AScanAddsTheProductOnceAndNamesWhatItCannotFind) {
    PoolEnv env;
    env.product("8690000000029", "ŞEKER KÜP 750 GR", 45);
    // Two products have the same code as their extra barcode, one with a trailing line break. Both
    // match exactly, so scanning that code warns of several products and adds nothing.
    env.addProduct({{"UBARKOD", "8690000000036"}, {"UAD", "DETERJAN"}, {"OBRK2", "4006381333931\r\n"}});
    env.addProduct({{"UBARKOD", "8690000000043"}, {"UAD", "DETERJAN 2"}, {"OBRK2", "4006381333931"}});
    TForm38* f = env.screen();

    env.typeEnter(f->Edit1, "8690000000029");
    // A successful scan lists the row, shows the count in Label6 and clears the box for the next
    // scan.
    EXPECT_EQ(f->ibq->recordCount(), 1);
    EXPECT_EQ(f->Label6->text(), "1");
    EXPECT_TRUE(f->Edit1->text().isEmpty());
    EXPECT_TRUE(f->Label3->text().isEmpty());
    // Scanning a pooled code again is refused with a message instead of adding a second row.
    env.typeEnter(f->Edit1, "8690000000029");
    EXPECT_TRUE(env.dialogs.contains("Bu ürün Zaten Eklenmiş.."));
    env.typeEnter(f->Edit1, "1234567");
    EXPECT_TRUE(env.dialogs.contains("1234567 : Bu Barkodda Ürün Bulunamadı"));
    env.typeEnter(f->Edit1, "4006381333931");
    EXPECT_TRUE(env.dialogs.contains("Birden Fazla Ürün Bulundu..."));
    env.dialogs.clearLog();
    env.typeEnter(f->Edit1, "869");
    EXPECT_TRUE(env.dialogs.log().isEmpty()); // three characters do nothing

    const auto rows = env.poolRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(2).toString(), "8690000000029");
    EXPECT_DOUBLE_EQ(rows[0].value(4).toDouble(), 45);
    // Letters never reach the barcode box.
    f->Edit1->clear();
    // Typed key by key, so the box's filter drops the 'a'.
    QTest::keyClicks(f->Edit1, "86a9");
    EXPECT_EQ(f->Edit1->text(), "869");
}

// A scanned code is looked for exactly first (main and extra barcodes): a
// full code that also stands inside another product's extra barcode finds
// its own product alone. Only a code no product has exactly is looked for
// inside the extra barcodes, its '%' and '_' taken literally.
TEST(ShelfPool, AScannedCodeFindsItsOwnProductBeforeThoseContainingIt) {
    PoolEnv env;
    const qint64 own = env.product("8690000000029", "ŞEKER KÜP 750 GR", 45);
    // This product's extra barcode contains the first product's full code, but the exact match
    // keeps it out.
    env.addProduct({{"UBARKOD", "5550000000011"}, {"UAD", "İÇİNDE"}, {"OBRK2", "98690000000029"}});
    const qint64 extra =
        env.addProduct({{"UBARKOD", "5550000000028"}, {"UAD", "EKLİ"}, {"OBRK2", "111222\r\n4006381333931"}});
    const qint64 other = env.addProduct({{"UBARKOD", "5550000000035"}, {"UAD", "BENZER"}, {"OBRK2", "4006381999999"}});
    // As wildcards, "5%66_7" would also match the flat product's "55466177"; taken literally, only
    // "55%66_77" holds it.
    const qint64 wild = env.addProduct({{"UBARKOD", "5550000000042"}, {"UAD", "YÜZDE"}, {"OBRK2", "55%66_77"}});
    const qint64 flat = env.addProduct({{"UBARKOD", "5550000000059"}, {"UAD", "DÜZ"}, {"OBRK2", "55466177"}});
    struct Case {
        const char* name;
        QString code;
        QList<qint64> found;
    };
    const Case cases[] = {
        {"a code also inside another product's extra barcode", "8690000000029", {own}},
        {"an extra barcode", "4006381333931", {extra}},
        {"no exact code: the one containing it", "1333931", {extra}},
        {"no exact code: several containing it", "4006381", {extra, other}},
        {"'%' and '_' literally", "5%66_7", {wild}},
        {"no wildcard needed", "466177", {flat}},
        {"nothing has it", "1234567", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> found;
        for (const pool::ScannedProduct& p : pool::productsForScan(*dm1->ib1, *dm1->ibt1, c.code))
            found << p.uid;
        EXPECT_EQ(found, c.found);
    }
    // Through the box: the own product is taken into the pool at once.
    TForm38* f = env.screen();
    env.typeEnter(f->Edit1, "8690000000029");
    // No choice is asked, though the product with "98690000000029" contains the code.
    EXPECT_FALSE(env.dialogs.contains("Birden Fazla Ürün Bulundu..."));
    ASSERT_EQ(env.poolRows().size(), 1);
    EXPECT_EQ(env.poolRows()[0].value(1).toString(), QString::number(own));
}

TEST(ShelfPool, DeletionsAndTheEmptiedPoolStartingAgainAtOne) {
    PoolEnv env;
    const qint64 a = env.product("8690000000012", "A", 10), b = env.product("8690000000029", "B", 20),
                 c = env.product("8690000000036", "C", 30);
    env.addRow(a, "ADMIN");
    env.addRow(b, "AYSE");
    env.addRow(c, "AYSE");
    TForm38* f = env.screen();
    // The screen opens on ADMIN, the bench's user, who holds one of the three rows.
    EXPECT_EQ(f->ibq->recordCount(), 1); // the user's own rows
    // AYSE is listed, but not as the first entry.
    EXPECT_EQ(f->ComboBox1->findText("AYSE") > 0, true);

    f->ComboBox1->setCurrentText("AYSE");
    // Changing the combo's text alone does not reload; userChanged lists AYSE's two rows.
    f->userChanged();
    EXPECT_EQ(f->ibq->recordCount(), 2);
    // Listing leaves the cursor on the last row, c, which minus then deletes at once.
    EXPECT_EQ(f->ibq->fieldByName("RFURID").asString(), QString::number(c)); // on the last row
    f->minus();
    EXPECT_EQ(env.db.scalar("select count(*) from RAFBARKODU where KUL = 'AYSE'").toInt(), 1);

    // Answered no, nothing is deleted. The same question answered yes removes AYSE's remaining row
    // and keeps ADMIN's.
    env.dialogs.expectQuestion(false, "Kullanıcının Havuzdaki ürünleri SİLİNSİNMİ?");
    f->deleteUserRows();
    env.dialogs.expectQuestion(true, "Kullanıcının Havuzdaki ürünleri SİLİNSİNMİ?");
    f->deleteUserRows();
    EXPECT_EQ(env.db.rows("select KUL from RAFBARKODU"), QList<QVariantList>{{"ADMIN"}});

    env.dialogs.expectQuestion(true, "Havuzdaki Tüm Ürünler SİLİNSİNMİ");
    f->emptyPool();
    EXPECT_EQ(env.db.scalar("select count(*) from RAFBARKODU").toInt(), 0);
    env.addRow(b, "ADMIN");
    // The emptied pool numbers from 1 again.
    EXPECT_EQ(env.db.scalar("select RFBRKID from RAFBARKODU").toInt(), 1);
}

TEST(ShelfPool, RaisingByTenPercentRoundsAsTheDatabaseDoes) {
    PoolEnv env;
    // Raised by 10 %: 14 becomes 15.4, rounded to 15; 25 becomes 27.5, rounded to 28; 0.4 becomes
    // 0.44, rounded to 0.
    const qint64 a = env.product("8690000000012", "A", 14), b = env.product("8690000000029", "B", 25),
                 c = env.product("8690000000036", "C", 0.4);
    env.addRow(a, "ADMIN");
    env.addRow(b, "AYSE"); // every row, whoever added it
    env.addRow(c, "ADMIN");
    TForm38* f = env.screen();
    // An access code other than 4321 opens no dialog.
    env.dialogs.expectPassword(QString("1"), "Şifre Giriniz(E/H)");
    f->specialOperations();
    EXPECT_EQ(Havuz_Islemler, nullptr); // a wrong access code opens nothing
    env.dialogs.expectPassword(QString("4321"), "Şifre Giriniz(E/H)");
    f->specialOperations();
    ASSERT_NE(Havuz_Islemler, nullptr);

    Havuz_Islemler->Edit1->clear();
    // An empty percentage box refuses the raise and leaves the prices as they are.
    EXPECT_FALSE(Havuz_Islemler->raisePrices()); // no percentage: nothing changes
    Havuz_Islemler->Edit1->setText("10");
    ASSERT_TRUE(Havuz_Islemler->raisePrices());
    EXPECT_EQ(env.db.rows("select RFSATFIY from RAFBARKODU order by RFBRKID"),
              (QList<QVariantList>{{15.0}, {28.0}, {0.0}}));
    // The product prices are untouched until they are pushed.
    EXPECT_DOUBLE_EQ(env.db.scalar("select USONSATFIY from URUNLER where UID = :U", {{"U", b}}).toDouble(),
                     25);
}

TEST(ShelfPool, PushingPricesWritesOneRafHavuzuRowPerPoolRow) {
    PoolEnv env;
    const qint64 a = env.product("8690000000012", "A", 14), b = env.product("8690000000029", "B", 25);
    env.addRow(a, "ADMIN");
    env.addRow(b, "ADMIN");
    // a's pool price is set to 16, away from its product price 14, so the push can be seen to take
    // the pool's price.
    env.db.exec("update RAFBARKODU set RFSATFIY = 16 where RFURID = :U", {{"U", QString::number(a)}});
    // The same product scanned in a second time with another price: its
    // latest row decides, and the push does not fail on it.
    pool::addScanned(*dm1->ib1, *dm1->ibt1, {b, "B", "8690000000029", 27}, "AYSE");
    dm1->commit();
    THavuz_Islemler dialog;
    // The dialog works without the pool screen open.
    ASSERT_TRUE(dialog.pushPrices());

    EXPECT_EQ(env.db.rows("select UID, USONSATFIY from URUNLER where UID in (:A, :B) order by UID",
                          {{"A", a}, {"B", b}}),
              (QList<QVariantList>{{a, 16.0}, {b, 27.0}}));
    const auto history = env.db.rows(
        "select UID, UFIRMA, UALFIY, USATFIY, UTARIH from UFIYDEG where UFATID = 'Raf Havuzu' order by UFID");
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0].value(0).toLongLong(), a);
    // UFIRMA names the pushing user, ADMIN, even for the row AYSE added, followed by the bench's
    // clock.
    EXPECT_EQ(history[0].value(1).toString(), "ADMIN - 01.03.2024 10:30:00");
    // UALFIY is a's USONALFIYAT, half of 14.
    EXPECT_DOUBLE_EQ(history[0].value(2).toDouble(), 7);
    EXPECT_DOUBLE_EQ(history[0].value(3).toDouble(), 16);
    EXPECT_EQ(history[0].value(4).toDate(), env.today());
    // The last history row carries b's newest pool price, 27.
    EXPECT_DOUBLE_EQ(history[2].value(3).toDouble(), 27);
}

TEST(ShelfPool, APurchaseInvoiceReplacesItsOwnRowsAndShowsThem) {
    PoolEnv env;
    const qint64 a = env.product("8690000000012", "A", 10), b = env.product("8690000000029", "B", 20);
    env.addRow(a, "ADMIN");
    // The second replace removes the first one's row of a before writing a and b. The purchase
    // source then holds two rows and ADMIN's row of a stays: three in all.
    pool::replaceRows(*dm1->ib1, *dm1->ibt1, pool::kPurchaseUser, {a});
    pool::replaceRows(*dm1->ib1, *dm1->ibt1, pool::kPurchaseUser, {a, b});
    dm1->commit();
    // The purchase screen's opener, as the program wires it.
    pool::registerOpeners();
    TForm9::openShelfPool(pool::kPurchaseUser);
    TForm9::openShelfPool = nullptr;
    TForm38* f = Form38;
    ASSERT_NE(f, nullptr);
    // The screen opens with the purchase source chosen and lists only its rows.
    EXPECT_EQ(f->ComboBox1->currentText(), "Alış Fat.");
    EXPECT_EQ(f->ibq->recordCount(), 2);
    EXPECT_EQ(env.db.scalar("select count(*) from RAFBARKODU").toInt(), 3);
    EXPECT_EQ(env.db.rows("select RFBRKDURAD from RAFBARKODU where KUL = 'Alış Fat.' order by RFBRKID"),
              (QList<QVariantList>{{"A"}, {"B"}}));
}

TEST(ShelfPool, EachLayoutPrintsOneLabelPerListedRowOnItsPrinter) {
    PoolEnv env;
    // A 13-digit code, an 8-digit code, a code with letters and a dash, and another 13-digit code.
    const QStringList codes = {"8690000000012", "96385074", "ABC-12", "4006381333931"};
    for (int i = 0; i < codes.size(); ++i)
        env.addRow(env.product(codes[i], QString("ÜRÜN %1").arg(i + 1), 10 + i, i == 2 ? "ÇİN" : "YERLİ"),
                   "ADMIN");
    TForm38* f = env.screen();
    ASSERT_EQ(f->ibq->recordCount(), 4);

    struct Case {
        int layout;
        const char* printer;
        QSizeF page;
        double minimumModuleMm;
    } cases[] = {{1, "RAF-A", {80, 38}, 0.1}, {2, "RAF-B", {38, 100}, 0.1}, {3, "RAF-C", {38, 59.5}, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // CheckBox2 is set for layouts 1 and 3 and cleared for layout 2.
        f->CheckBox2->setChecked(c.layout != 2);
        ASSERT_TRUE(f->printLabels(c.layout));
        // The PDF of the last print; its printer must be the layout's own.
        const QString pdf = env.printers.lastOutputFile();
        EXPECT_EQ(env.printers.printerOf(pdf), c.printer);
        EXPECT_EQ(labelpdf::pageCount(pdf), 4);
        const QSizeF size = labelpdf::pageSizeMm(pdf);
        EXPECT_NEAR(size.width(), c.page.width(), 0.5);
        EXPECT_NEAR(size.height(), c.page.height(), 0.5);
        for (int page = 1; page <= 4; ++page) {
            const QString text = labelpdf::pageText(pdf, page);
            EXPECT_TRUE(text.contains(QString("ÜRÜN %1").arg(page))) << text.toStdString();
            EXPECT_TRUE(text.contains("@kavrun.market")) << text.toStdString();
            // The product's price-change date is printed on layouts 1 and 3 only.
            EXPECT_EQ(text.contains("20.02.2024"), c.layout != 2) << text.toStdString();
        }
        // The barcodes read back from the printed pictures, each of its kind.
        const report::Report& r = f->poolReport(c.layout);
        for (int page = 0; page < 4; ++page) {
            const auto items = r.preparedPages().at(page).itemsNamed("BarCode1");
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(labelpdf::readBarcode(pdf, page + 1, items[0]->rect, items[0]->object->rotation),
                      labelpdf::expectedReading(codes[page]));
        }
    }
    // Each layout went through the preview once, on its own printer.
    EXPECT_EQ(env.previewedOn, (QStringList{"RAF-A", "RAF-B", "RAF-C"}));

    // A pool row whose barcode has a wrong check digit: every label prints,
    // that one without a barcode, and the user is told which one before.
    env.addRow(env.product("8690000000013", "YANLIŞ", 5), "ADMIN");
    // Relisted so the fifth row is part of the print.
    f->listUserRows();
    const int files = env.printers.outputFiles().size();
    env.dialogs.clearLog();
    EXPECT_TRUE(f->printLabels(2));
    ASSERT_EQ(env.printers.outputFiles().size(), files + 1);
    // One warning, naming the code with the wrong check digit, is shown before printing.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Warning), 1);
    EXPECT_TRUE(env.dialogs.contains("kontrol hanesi hatalı: 8690000000013"))
        << env.dialogs.lastText().toStdString();
    const QString pdf = env.printers.lastOutputFile();
    ASSERT_EQ(labelpdf::pageCount(pdf), 5);
    const report::Report& r = f->poolReport(2);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        const auto items = r.preparedPages().at(page).itemsNamed("BarCode1");
        ASSERT_EQ(items.size(), 1u);
        // The fifth page still has its barcode item, but it reads as nothing.
        const QString expected = page < 4 ? labelpdf::expectedReading(codes[page]) : QString();
        EXPECT_EQ(labelpdf::readBarcode(pdf, page + 1, items[0]->rect, items[0]->object->rotation), expected);
    }
    EXPECT_TRUE(labelpdf::pageText(pdf, 5).contains("YANLIŞ"));
}

TEST(ShelfPool, ForeignPricesPrintInLiraOrNotAtAll) {
    PoolEnv env;
    const qint64 tl = env.product("8690000000012", "LİRALI", 12.5);
    const qint64 usd = env.addProduct(
        {{"UBARKOD", "8690000000029"}, {"UAD", "DOLARLI"}, {"USONSATFIY", 10.0}, {"UPARTINO", "DOLAR"}});
    env.addRow(tl, "ADMIN");
    env.addRow(usd, "ADMIN");
    TForm38* f = env.screen();
    // With no dollar rate, the print is refused before any printer is used.
    Form3->setExchangeRates(0, 0);
    EXPECT_FALSE(f->printLabels(1));
    EXPECT_EQ(env.dialogs.lastText(), "DOLAR kuru Yüklenemedi..");
    EXPECT_TRUE(env.printers.outputFiles().isEmpty());

    // The first rate is the one the DOLAR product uses here: 10 × 32.4567 = 324.567, printed with
    // two decimals and a comma as 324,57₺. The lira product prints 12,50₺.
    Form3->setExchangeRates(32.4567, 0);
    ASSERT_TRUE(f->printLabels(1));
    const auto& pages = f->poolReport(1).preparedPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].texts().contains("12,50₺"));
    EXPECT_TRUE(pages[1].texts().contains("324,57₺")) << pages[1].texts().join('|').toStdString();
    // The pool keeps the product's own number.
    EXPECT_DOUBLE_EQ(
        env.db.scalar("select RFSATFIY from RAFBARKODU where RFURID = :U", {{"U", QString::number(usd)}})
            .toDouble(),
        10);
}
