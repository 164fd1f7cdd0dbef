// The price check: lookups by a part of a barcode, the texts shown, the
// return to the resting texts, and its opening from the main window.
#include "tests/sales/till_env.h"

#include "platform/ib/ib.h"
#include "sales/price_check.h"
#include "sales/screen_lock.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Seeds the till's database: tea with two stock rows summing to 5, salt with none, water with an
// extra barcode, a passive product, one whose stock is -4 and one priced 0.
void addShop(TillEnv& env) {
    const qint64 cay =
        env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
    env.db.exec("insert into STOK (STUID, STADET, STGTUR) values (:U, 3, 'g')",
                {{"U", QString::number(cay)}});
    env.db.exec("insert into STOK (STUID, STADET, STGTUR) values (:U, 2, 'g')",
                {{"U", QString::number(cay)}});
    env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "TUZ"}, {"USONSATFIY", 12.0}});
    env.addProduct(
        {{"UBARKOD", "5550000000011"}, {"UAD", "SU"}, {"USONSATFIY", 4.0}, {"OBRK2", "2000000000017"}});
    env.addProduct(
        {{"UBARKOD", "7770000000011"}, {"UAD", "PASİF KALEM"}, {"USONSATFIY", 6.0}, {"UAKPAS", "P"}});
    const qint64 eksi =
        env.addProduct({{"UBARKOD", "3330000000011"}, {"UAD", "EKSİ STOK"}, {"USONSATFIY", 8.0}});
    // A single stock row of -4 makes this product's summed stock negative, which is shown like no
    // stock.
    env.db.exec("insert into STOK (STUID, STADET, STGTUR) values (:U, -4, 's')",
                {{"U", QString::number(eksi)}});
    env.addProduct({{"UBARKOD", "4440000000011"}, {"UAD", "FİYATSIZ"}, {"USONSATFIY", 0.0}});
}

// Clearing first keeps a leftover code from joining the new one; Return then starts the look-up.
void scan(Tfgor& f, const QString& code) {
    f.Edit1->clear();
    QTest::keyClicks(f.Edit1, code);
    QTest::keyClick(f.Edit1, Qt::Key_Return);
}

} // namespace

TEST(PriceCheck, Lookups) {
    struct Case {
        const char* name;
        QString code;
        QString label1, label2, label4;
    };
    // A positive counted stock shows "Stok adeti: 5"; zero or negative stock shows "Stok: "; a
    // passive product shows its marker; a zero price, a four-character code and an unknown code
    // all get the fixed not-found texts.
    const QList<Case> cases = {
        {"stock of two rows", "8690000000011", "8690000000011\nÇAY 1 KG", "57,5 ₺", "Stok adeti: 5"},
        {"whole price, no stock rows", "8690000000028", "8690000000028\nTUZ", "12 ₺", "Stok: "},
        {"extra barcode", "2000000000017", "5550000000011\nSU", "4 ₺", "Stok: "},
        {"several: the most expensive", "86900", "8690000000011\nÇAY 1 KG", "57,5 ₺", "Stok adeti: 5"},
        {"passive product", "7770000000011", "7770000000011\nPASİF KALEM", "6 ₺", "Stok adeti: Girilmemiş"},
        {"negative stock", "3330000000011", "3330000000011\nEKSİ STOK", "8 ₺", "Stok: "},
        {"no sale price", "4440000000011", "ÜRÜN BULUNAMADI", "0.-TL", "Stok adeti: "},
        {"four characters", "8690", "ÜRÜN BULUNAMADI", "0.-TL", "Stok adeti: "},
        {"unknown", "1231231231231", "ÜRÜN BULUNAMADI", "0.-TL", "Stok adeti: "},
    };
    TillEnv env;
    addShop(env);
    Tfgor f;
    f.show();
    // After every scan, whatever it finds, the box is emptied, the look-up query is closed, the
    // reset timer runs and its tick count is back to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan(f, c.code);
        EXPECT_EQ(f.Label1->text(), c.label1);
        EXPECT_EQ(f.Label2->text(), c.label2);
        EXPECT_EQ(f.Label4->text(), c.label4);
        EXPECT_TRUE(f.Edit1->text().isEmpty());
        EXPECT_FALSE(f.ib1->active());
        EXPECT_TRUE(f.Timer1->isActive());
        EXPECT_EQ(f.sonuc_zaman, 0);
    }
    // No case, not even a miss, opens a dialog.
    EXPECT_TRUE(env.dialogs.log().isEmpty());
}

// The exact code first (main and extra barcodes); the barcodes containing
// it only when no product has it exactly, '%' and '_' taken literally (as a
// scanner may deliver them, past the key filter).
TEST(PriceCheck, AnExactCodeBeforeTheBarcodesContainingIt) {
    // The exact code wins over dearer barcodes that contain it; containment is only a fallback,
    // with '%' and '_' matched as plain characters.
    struct Case {
        const char* name;
        QString code;
        QString label1, label2;
    };
    const QList<Case> cases = {
        {"a code also inside a dearer longer barcode", "8690000000011", "8690000000011\nÇAY 1 KG", "57,5 ₺"},
        {"an extra barcode", "2000000000017", "5550000000011\nSU", "4 ₺"},
        {"no exact code: the barcode containing it", "0000000028", "8690000000028\nTUZ", "12 ₺"},
        {"'%' and '_' literally", "2%45_7", "12%45_78\nYÜZDE", "7 ₺"},
        {"only '_'", "_____", "ÜRÜN BULUNAMADI", "0.-TL"},
    };
    TillEnv env;
    addShop(env);
    // The dearer barcode containing the tea's code checks that an exact match is preferred even
    // over a higher price.
    env.addProduct({{"UBARKOD", "18690000000011"}, {"UAD", "ÇAY UZUN"}, {"USONSATFIY", 99.0}});
    // As a LIKE pattern "2%45_7" would also match "12345678"; taken literally it matches only
    // "12%45_78", so the product priced 8 must not be chosen.
    env.addProduct({{"UBARKOD", "12%45_78"}, {"UAD", "YÜZDE"}, {"USONSATFIY", 7.0}});
    env.addProduct({{"UBARKOD", "12345678"}, {"UAD", "DÜZ"}, {"USONSATFIY", 8.0}});
    Tfgor f;
    f.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setText bypasses the digit filter, letting '%' and '_' reach the look-up; the button
        // starts the same look-up as Return.
        f.Edit1->setText(c.code);
        f.SpeedButton1->click();
        EXPECT_EQ(f.Label1->text(), c.label1);
        EXPECT_EQ(f.Label2->text(), c.label2);
    }
    EXPECT_TRUE(env.dialogs.log().isEmpty());
}

// Letters, spaces, '-' and '.' are dropped as they are typed, while Backspace still edits the box.
TEST(PriceCheck, OnlyDigitsReachTheBox) {
    TillEnv env;
    Tfgor f;
    f.show();
    QTest::keyClicks(f.Edit1, "86a9 0-x1.");
    EXPECT_EQ(f.Edit1->text(), "86901");
    QTest::keyClick(f.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(f.Edit1->text(), "8690");
}

// Timer1Timer is called directly, so the ticks are counted without waiting on the timer.
TEST(PriceCheck, RestingTextsComeBackOnTheFourthTick) {
    TillEnv env;
    addShop(env);
    Tfgor f;
    f.show();
    EXPECT_EQ(f.Label1->text(), "Ürün Fiyatını Görmek için BARKOD Okutun");
    EXPECT_EQ(f.Label2->text(), "Ürün Fiyatı");
    EXPECT_EQ(f.Label4->text(), "Stok: ");
    // The reset timer runs only once something has been shown.
    EXPECT_FALSE(f.Timer1->isActive());

    scan(f, "8690000000011");
    for (int tick = 1; tick <= 3; ++tick) {
        f.Timer1Timer();
        EXPECT_EQ(f.Label2->text(), "57,5 ₺") << tick;
    }
    // A new lookup starts the count again.
    scan(f, "8690000000028");
    // Three ticks after the second scan still leave its price, so the scan reset the count rather
    // than continuing the first one's three.
    for (int tick = 1; tick <= 3; ++tick)
        f.Timer1Timer();
    EXPECT_EQ(f.Label2->text(), "12 ₺");
    EXPECT_TRUE(f.Timer1->isActive());
    // The fourth tick after the latest scan restores the resting texts and stops the timer.
    f.Timer1Timer();
    EXPECT_EQ(f.Label1->text(), "Ürün Fiyatını Görmek için BARKOD Okutun");
    EXPECT_EQ(f.Label2->text(), "Ürün Fiyatı");
    EXPECT_EQ(f.Label4->text(), "Stok: ");
    EXPECT_FALSE(f.Timer1->isActive());
}

TEST(PriceCheck, ShopTextScrollsAndStartsOverAtTheRightEdge) {
    TillEnv env;
    Form3->INSTAGRAM_ADRES = QStringLiteral("instagram.com/kavrun");
    Tfgor f;
    f.resize(800, 600);
    f.show();
    EXPECT_EQ(f.Label3->text(), "instagram.com/kavrun");
    EXPECT_TRUE(f.Timer2->isActive());
    const int x0 = f.Label3->x();
    f.Timer2Timer();
    // Each tick moves the shop text 5 pixels to the left.
    EXPECT_EQ(f.Label3->x(), x0 - 5);
    // The label's right edge is now at 2, so the next 5-pixel step would put it at -3 and the text
    // restarts at the window's right edge.
    f.Label3->move(-f.Label3->width() + 2, f.Label3->y());
    f.Timer2Timer(); // right edge now left of 0
    EXPECT_EQ(f.Label3->x(), f.width());
}

// Opening from the main window hides its panel and logs one screen entry; a second opening reuses
// the same window without logging again.
TEST(PriceCheck, OpenedFromTheMainWindow) {
    TillEnv env;
    sales::registerTillExtras();
    Form3->openEntry("btnFiyatGor");
    // The QPointer turns null when the window is deleted, which the check after the close relies
    // on.
    QPointer<Tfgor> f = fgor;
    ASSERT_TRUE(f);
    EXPECT_TRUE(Form3->Panel1->isHidden());
    EXPECT_EQ(
        env.db
            .scalar(
                "select count(*) from ISLEM_LOG where ISLEM = 'EKRAN GİRİŞ' and ISLEM_DETAY = 'FİYAT GÖR'")
            .toInt(),
        1);
    Form3->openEntry("btnFiyatGor");
    EXPECT_EQ(fgor, f.data());
    EXPECT_EQ(
        env.db
            .scalar(
                "select count(*) from ISLEM_LOG where ISLEM = 'EKRAN GİRİŞ' and ISLEM_DETAY = 'FİYAT GÖR'")
            .toInt(),
        1);
    f->SpeedButton2->click();
    // The close posts a deferred delete; sending those events now lets the deletion happen before
    // the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    // Deleting the window also clears the global fgor.
    EXPECT_EQ(fgor, nullptr);
    shell::clearProvided();
}
