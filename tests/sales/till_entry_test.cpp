// Products becoming sale lines: barcodes, names, foreign prices, the merge
// option, the quantity key, deleting lines and the header total.
#include "tests/sales/till_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "sales/sale_queries.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sound expected when no UYARI_SESI setting is given; SoundFileIsASetting shows a setting
// replacing it.
const QString kTada = QStringLiteral("C:\\windows\\media\\tada.wav");

// The shop's products for the barcode cases.
void addShopProducts(TillEnv& env) {
    // UKOD, the two groups, UKDVMATRAH 10 and USONALFIYAT 40 reappear on the line in
    // LineCopiesTheProduct as SFATURUNKOD, SFATUGR1/2, SFATKDV and SFATALMALIYET.
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5},
                    {"USONALFIYAT", 40}, {"UKOD", "C1"}, {"UGRUP1", "GIDA"}, {"UGRUP2", "İÇECEK"},
                    {"UKDVMATRAH", 10}, {"UOTV", 0}});
    // Price 0: the "unpriced hit" case still sells it, at 0.
    env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "TUZ"}, {"USONSATFIY", 0}});
    // Both KALEM barcodes contain "777000111", so that scan hits two products and opens the
    // finder.
    env.addProduct({{"UBARKOD", "1777000111222"}, {"UAD", "KALEM MAVİ"}, {"USONSATFIY", 5}});
    env.addProduct({{"UBARKOD", "2777000111333"}, {"UAD", "KALEM KIRMIZI"}, {"USONSATFIY", 6}});
    // OBRK2 holds extra barcodes, one per line; "8690000099992" finds this product through it, and
    // "869000000005" is part of its main barcode.
    env.addProduct({{"UBARKOD", "8690000000059"}, {"UAD", "SU 5 LT"}, {"USONSATFIY", 12},
                    {"OBRK2", "8690000099991\n8690000099992"}});
    // Both PEÇETE barcodes contain "5550001"; only this one has a price, and it is the one sold.
    env.addProduct({{"UBARKOD", "5550001000001"}, {"UAD", "PEÇETE"}, {"USONSATFIY", 3}});
    env.addProduct({{"UBARKOD", "5550001000002"}, {"UAD", "PEÇETE ESKİ"}, {"USONSATFIY", 0}});
    // Full codes that are also part of a longer barcode (of another product).
    env.addProduct({{"UBARKOD", "4000000000001"}, {"UAD", "KİBRİT"}, {"USONSATFIY", 2}});
    // Contains "4000000000001", so the exact KİBRİT code must win over this partial match.
    env.addProduct({{"UBARKOD", "94000000000012"}, {"UAD", "KİBRİT 10LU"}, {"USONSATFIY", 15}});
    // Here the extra barcodes are split by CR LF; "7000000000003" matches one exactly and is also
    // inside "17000000000031" below.
    env.addProduct({{"UBARKOD", "3000000000000"},
                    {"UAD", "MUM"},
                    {"USONSATFIY", 4},
                    {"OBRK2", "8690000077771\r\n7000000000003"}});
    env.addProduct({{"UBARKOD", "17000000000031"}, {"UAD", "MUM 6LI"}, {"USONSATFIY", 20}});
    // One code on two products (a main barcode and an extra one).
    env.addProduct({{"UBARKOD", "6660000000006"}, {"UAD", "SABUN"}, {"USONSATFIY", 8}});
    env.addProduct(
        {{"UBARKOD", "6660000000099"}, {"UAD", "SABUN YENİ"}, {"USONSATFIY", 9}, {"OBRK2", "6660000000006"}});
    // Codes as long as the barcode box takes (UBARKOD's 20 characters).
    env.addProduct({{"UBARKOD", "12345678901234567890"}, {"UAD", "UZUN KODLU"}, {"USONSATFIY", 11}});
    // The extra barcode is 22 characters long; the 20-character scan "88776655443322110099" is its
    // tail and finds KOLİ through it.
    env.addProduct({{"UBARKOD", "8880000000008"},
                    {"UAD", "KOLİ"},
                    {"USONSATFIY", 30},
                    {"OBRK2", "9988776655443322110099"}});
}

// Counts every URUNLER row; the difference before and after a scan is the number of undefined
// products it created.
int productCount(TillEnv& env) { return env.db.scalar("select count(*) from URUNLER").toInt(); }

} // namespace

// Each case runs in a fresh TillEnv, so products, lines and the finder form of one case never
// reach the next. A case with no line has price 0, and headerTotal() then reads as 0 too.
TEST(TillEntry, BarcodeCases) {
    struct Case {
        const char* name;
        QString code;
        int lines;           // lines of the sale afterwards
        QString lineBarcode; // SFATURUNBARKOD of the line
        double price;
        QString message; // a dialog text that must appear ("" = none at all)
        bool sound;
        int newProducts;
        bool finder = false; // the product finder opens for the cashier's choice
    };
    const QList<Case> cases = {
        {"short code", "12345", 0, {}, 0, {}, false, 0},
        {"one priced hit", "8690000000011", 1, "8690000000011", 57.5, {}, false, 0},
        {"unpriced hit", "8690000000028", 1, "8690000000028", 0, {}, false, 0},
        {"part of one barcode", "869000000005", 1, "8690000000059", 12, {}, false, 0},
        {"extra barcode", "8690000099992", 1, "8690000000059", 12, {}, false, 0},
        {"priced wins over unpriced", "5550001", 1, "5550001000001", 3, {}, false, 0},
        {"several hits", "777000111", 0, {}, 0, {}, true, 0, true},
        {"unknown code", "8690000012345", 1, "8690000012345", 0, {}, true, 1},
        // An exact code is sold at once, even when it is also part of a longer barcode.
        {"exact barcode inside another barcode", "4000000000001", 1, "4000000000001", 2, {}, false, 0},
        {"exact extra barcode inside another barcode", "7000000000003", 1, "3000000000000", 4, {}, false, 0},
        {"one exact code on two products", "6660000000006", 0, {}, 0, {}, true, 0, true},
        // 20 characters: the look-ups take them without an engine error.
        {"20 characters, exact", "12345678901234567890", 1, "12345678901234567890", 11, {}, false, 0},
        {"20 characters inside an extra barcode",
         "88776655443322110099",
         1,
         "8880000000008",
         30,
         {},
         false,
         0},
        {"20 characters, unknown", "55555555555555555555", 1, "55555555555555555555", 0, {}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillEnv env;
        addShopProducts(env);
        TForm12* till = env.openTill();
        const int before = productCount(env);
        // Drops the dialogs raised while opening the till, so only the scan's own dialogs are
        // checked.
        env.dialogs.clearLog();
        env.scan(c.code);
        // The barcode box is emptied after every scan, whether a line was added, the finder opened
        // or nothing happened.
        EXPECT_TRUE(till->Edit3->text().isEmpty());
        ASSERT_EQ(env.lineCount(), c.lines);
        EXPECT_EQ(productCount(env) - before, c.newProducts);
        if (c.lines) {
            const QVariantList l = env.lines("SFATURUNBARKOD, SFATTUTAR, SFATMIKTAR, SFATTOPLAM").first();
            EXPECT_EQ(l[0].toString(), c.lineBarcode);
            EXPECT_DOUBLE_EQ(l[1].toDouble(), c.price);
            EXPECT_EQ(l[2].toInt(), 1);
            EXPECT_DOUBLE_EQ(l[3].toDouble(), c.price);
        }
        // At most one line is added per case, so the header total equals that line's price; with
        // no sale header the null result reads as 0.
        EXPECT_DOUBLE_EQ(env.headerTotal(), c.price);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(env.dialogs.texts(ScriptedDialogs::Kind::Information).isEmpty());
        } else {
            EXPECT_TRUE(env.dialogs.contains(c.message));
        }
        // The warning plays for several hits and for unknown codes, as the sound column of the
        // cases says.
        EXPECT_EQ(env.sound.played().contains(kTada), c.sound);
        // On failure the message lists every dialog text shown, to see which error came up.
        EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0)
            << env.dialogs.texts().join(" | ").toStdString();
        // Form30 is set only while the finder is open; it shows "par" in Edit2 and keeps the till
        // disabled. It is deleted here so that the next case starts without it.
        EXPECT_EQ(Form30 != nullptr, c.finder);
        if (Form30) {
            EXPECT_EQ(Form30->Edit2->text(), "par");
            EXPECT_FALSE(till->isEnabled());
            delete Form30;
        }
    }
}

// The finder lists the till's own result: the exact hits of a scan, or the
// priced products of a name, without looking them up again.
TEST(TillEntry, TheFinderShowsWhatTheTillFound) {
    TillEnv env;
    addShopProducts(env);
    // Matches "kalem" but has no price, so it stays out of the finder's list, and it is the only
    // hit for "kurşun" below.
    env.addProduct({{"UBARKOD", "1"}, {"UAD", "KALEM KURŞUN"}, {"USONSATFIY", 0}});
    TForm12* till = env.openTill();

    // Two products have the code exactly; "17000000000031" only contains part of it.
    env.scan("6660000000006");
    ASSERT_NE(Form30, nullptr);
    QStringList names;
    // Walks the finder's dataset from first to eof to collect the product names in the order it
    // shows them.
    for (Form30->ib1->first(); !Form30->ib1->eof(); Form30->ib1->next())
        names << Form30->ib1->fieldByName("UAD").asString();
    EXPECT_EQ(names, (QStringList{"SABUN", "SABUN YENİ"}));
    // Edit3 holds the SQL text of the till's own barcode query, which shows the finder reused the
    // till's result.
    EXPECT_EQ(Form30->Edit3->text(), sales::productsWithBarcode("6660000000006", true).sql);
    // Choosing the last row with Return picks SABUN YENİ, closes the finder and enables the till
    // again.
    Form30->ib1->last();
    QTest::keyClick(Form30->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(Form30, nullptr);
    ASSERT_EQ(env.lineCount(), 1);
    EXPECT_EQ(env.lines("SFATURUNAD").first()[0].toString(), "SABUN YENİ");
    EXPECT_TRUE(till->isEnabled());

    // A name: the finder's own list (priced, dearest first) read once by the till.
    env.searchName("kalem");
    ASSERT_NE(Form30, nullptr);
    EXPECT_EQ(Form30->Edit1->text(), "kalem");
    EXPECT_EQ(Form30->Edit3->text(), sales::productsByNameWords("kalem").sql);
    names.clear();
    for (Form30->ib1->first(); !Form30->ib1->eof(); Form30->ib1->next())
        names << Form30->ib1->fieldByName("UAD").asString();
    // KALEM KIRMIZI at 6 comes before KALEM MAVİ at 5, and the unpriced KALEM KURŞUN is left out.
    EXPECT_EQ(names, (QStringList{"KALEM KIRMIZI", "KALEM MAVİ"}));
    // The finder keeps its own search for the cashier.
    EXPECT_TRUE(Form30->search("kalem mavi"));
    EXPECT_EQ(Form30, nullptr) << "one product: picked at once";
    EXPECT_EQ(env.lineCount(), 2);

    // Only a product without a price has the name: it is sold as it is.
    env.searchName("kurşun");
    EXPECT_EQ(Form30, nullptr);
    ASSERT_EQ(env.lineCount(), 3);
    EXPECT_EQ(env.lines("SFATURUNAD").last()[0].toString(), "KALEM KURŞUN");
}

TEST(TillEntry, LineCopiesTheProduct) {
    TillEnv env;
    addShopProducts(env);
    env.openTill();
    env.scan("8690000000011");
    const QVariantList l = env.lines("SFATBASID, SFATURUNAD, SFATUID, SFATURUNKOD, SFATAK, SFATUGR1, SFATUGR2, "
                                     "SFATTAR, SFATKDV, SFATOTV, SFATARATOPLAM, SFATANATUTAR, SFATALMALIYET, "
                                     "SFATBIRIM, SFATKUL")
                               .first();
    // SFATBASID is the header's SATID, the same id that lines() filters on.
    EXPECT_EQ(l[0].toLongLong(), env.saleId());
    EXPECT_EQ(l[1].toString(), "ÇAY 1 KG");
    EXPECT_FALSE(l[2].toString().isEmpty());
    EXPECT_EQ(l[3].toString(), "C1");
    // "A" for a known product; an undefined product's line gets "P" instead, as in the next test.
    EXPECT_EQ(l[4].toString(), "A");
    EXPECT_EQ(l[5].toString(), "GIDA");
    EXPECT_EQ(l[6].toString(), "İÇECEK");
    EXPECT_EQ(l[7].toDate(), env.today());
    EXPECT_EQ(l[8].toInt(), 10);
    EXPECT_EQ(l[9].toInt(), 0);
    // The sale price 57.5 fills both SFATARATOPLAM and SFATANATUTAR on a one-piece line.
    EXPECT_DOUBLE_EQ(l[10].toDouble(), 57.5);
    EXPECT_DOUBLE_EQ(l[11].toDouble(), 57.5);
    EXPECT_DOUBLE_EQ(l[12].toDouble(), 40);
    EXPECT_EQ(l[13].toString(), "ADET");
    // The line records the signed-in user, ADMIN by default.
    EXPECT_EQ(l[14].toString(), "ADMIN");
}

TEST(TillEntry, UnknownBarcodeCreatesOneUndefinedProductThatIsFoundAgain) {
    TillEnv env;
    env.openTill();
    env.scan("8691234567890");
    const QList<QVariantList> p =
        env.db.rows("select UAD, UBIRIM, USONALFIYAT, USONSATFIY, UDEPOALTSINIR, UDEPOUSTSINIR, UAKPAS, USTKGTAR, "
                    "UKDVMATRAH, UKOD from URUNLER where UBARKOD = '8691234567890'");
    ASSERT_EQ(p.size(), 1);
    // An undefined product is named after its code followed by " - BARKODLU TANIMSIZ ÜRÜN", unit
    // ADET, zero prices, stock limits 2 and 50, UAKPAS "P", today's date, VAT 20 and no UKOD.
    EXPECT_EQ(p[0][0].toString(), "8691234567890 - BARKODLU TANIMSIZ ÜRÜN");
    EXPECT_EQ(p[0][1].toString(), "ADET");
    EXPECT_EQ(p[0][2].toDouble(), 0);
    EXPECT_EQ(p[0][3].toDouble(), 0);
    EXPECT_EQ(p[0][4].toInt(), 2);
    EXPECT_EQ(p[0][5].toInt(), 50);
    EXPECT_EQ(p[0][6].toString(), "P");
    EXPECT_EQ(p[0][7].toDate(), env.today());
    EXPECT_EQ(p[0][8].toInt(), 20);
    EXPECT_TRUE(p[0][9].isNull());

    // Its line costs nothing, has VAT 20, no SFATALMALIYET and SFATAK "P", the same passive mark
    // as the product.
    const QVariantList l = env.lines("SFATTUTAR, SFATKDV, SFATTOPLAM, SFATANATUTAR, SFATALMALIYET, SFATAK").first();
    EXPECT_EQ(l[0].toDouble(), 0);
    EXPECT_EQ(l[1].toInt(), 20);
    EXPECT_EQ(l[2].toDouble(), 0);
    EXPECT_EQ(l[3].toDouble(), 0);
    EXPECT_TRUE(l[4].isNull());
    EXPECT_EQ(l[5].toString(), "P");

    // The line is drawn red.
    const auto style = Form12->cxGrid1DBTableView1->rowStyle(0, false);
    EXPECT_EQ(style.background, QColor(Qt::red));
    EXPECT_EQ(style.foreground, QColor(Qt::white));

    env.sound.played();
    // The second scan finds the product created by the first, so URUNLER still holds one row; the
    // merge box is off, so a second line is added.
    env.scan("8691234567890");
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 1);
    EXPECT_EQ(env.lineCount(), 2);
}

TEST(TillEntry, SoundFileIsASetting) {
    TillEnv env;
    env.setSetting("GENEL", "UYARI_SESI", "/usr/share/sounds/kavrun/uyari.wav");
    env.openTill();
    // An unknown code, so the warning plays, taken from the setting in place of kTada.
    env.scan("8690000055555");
    EXPECT_TRUE(env.sound.played().contains("/usr/share/sounds/kavrun/uyari.wav"));
    EXPECT_FALSE(env.sound.played().contains(kTada));
}

TEST(TillEntry, MergeOptionRaisesTheLineOfExactlyThatProduct) {
    TillEnv env;
    // UID 12 is a prefix of 123, so merging must match the whole id and leave the 123 line at
    // quantity 1.
    env.addProduct({{"UID", 12}, {"UBARKOD", "8690000000120"}, {"UAD", "ON İKİ"}, {"USONSATFIY", 2.5}});
    env.addProduct({{"UID", 123}, {"UBARKOD", "8690000001233"}, {"UAD", "YÜZ YİRMİ ÜÇ"}, {"USONSATFIY", 4}});
    TForm12* till = env.openTill();
    till->cb1->click();
    ASSERT_TRUE(till->cb1->isChecked());
    env.scan("8690000001233");
    for (int i = 0; i < 3; ++i) env.scan("8690000000120");
    const QList<QVariantList> l = env.lines("SFATUID, SFATMIKTAR, SFATTOPLAM, SFATANATUTAR");
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0][0].toString(), "123");
    EXPECT_EQ(l[0][1].toInt(), 1);
    EXPECT_EQ(l[1][0].toString(), "12");
    EXPECT_EQ(l[1][1].toInt(), 3);
    // Three scans at 2.5 give quantity 3 and 7.5 on one line; the header is 4 + 7.5 = 11.5, and
    // SATVERILEN follows it.
    EXPECT_DOUBLE_EQ(l[1][2].toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(l[1][3].toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 11.5);
    EXPECT_DOUBLE_EQ(env.header("SATVERILEN").toDouble(), 11.5);

    // With the box unchecked the next scan adds a third line, and the total becomes 11.5 + 2.5 =
    // 14.
    till->cb1->click();
    env.scan("8690000000120");
    EXPECT_EQ(env.lineCount(), 3);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 14);
}

TEST(TillEntry, NameSearchNeedsEveryWordAndOneProduct) {
    TillEnv env;
    env.addProduct({{"UBARKOD", "1"}, {"UAD", "TÜKENMEZ KALEM MAVİ"}, {"USONSATFIY", 7}});
    env.addProduct({{"UBARKOD", "2"}, {"UAD", "KALEM KIRMIZI"}, {"USONSATFIY", 6}});
    env.addProduct({{"UBARKOD", "3"}, {"UAD", "MAVİ DEFTER"}, {"USONSATFIY", 9}});
    TForm12* till = env.openTill();

    // "kal" gives no line and no information dialog.
    env.searchName("kal");
    EXPECT_EQ(env.lineCount(), 0);
    EXPECT_TRUE(env.dialogs.texts(ScriptedDialogs::Kind::Information).isEmpty());

    // Words are found in any order and despite extra spaces, and "mavi" matches the dotted İ in
    // "MAVİ". MAVİ DEFTER lacks "kalem", so one product is left and sold, and the name box is
    // emptied.
    env.searchName("  mavi   kalem ");
    ASSERT_EQ(env.lineCount(), 1);
    EXPECT_EQ(env.lines("SFATURUNAD").first()[0].toString(), "TÜKENMEZ KALEM MAVİ");
    EXPECT_TRUE(till->Edit4->text().isEmpty());

    // "kalem" hits two products: no line is added, and the name box is emptied as well.
    env.searchName("kalem");
    EXPECT_EQ(env.lineCount(), 1) << "several products: the choice is the cashier's";
    EXPECT_TRUE(till->Edit4->text().isEmpty());
    env.searchName("yokyok");
    EXPECT_EQ(env.lineCount(), 1);
}

TEST(TillEntry, ForeignPricesUseTheRatesOrAreRefused) {
    struct Case {
        QString currency, dollar, euro;
        bool added;
        double price;
        QString message;
    };
    const QList<Case> cases = {
        {"DOLAR", "30,50", "0", true, 305, {}},
        {"DOLAR", "0", "35,00", false, 0, "DOLAR kuru Yüklenemedi.. Ürün satışa eklenmedi."},
        {"EURO", "0", "35,25", true, 352.5, {}},
        {"EURO", "30,50", "0", false, 0, "EURO kuru Yüklenemedi.. Ürün satışa eklenmedi."},
        {"TL", "0", "0", true, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.currency + " " + c.dollar + " " + c.euro).toStdString());
        TillEnv env;
        // UPARTINO carries the product's currency.
        env.addProduct({{"UBARKOD", "8690000000066"}, {"UAD", "İTHAL"}, {"USONSATFIY", 10}, {"UPARTINO", c.currency}});
        env.setRates(c.dollar, c.euro);
        env.openTill();
        env.scan("8690000000066");
        ASSERT_EQ(env.lineCount(), c.added ? 1 : 0);
        if (c.added) {
            EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR").first()[0].toDouble(), c.price);
        }
        EXPECT_DOUBLE_EQ(env.headerTotal(), c.price);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(env.dialogs.texts().contains(c.message));
        }
    }
}

TEST(TillEntry, QuantityKeyRules) {
    struct Case {
        const char* name;
        QList<std::optional<QString>> answers;
        int quantity;
        bool error;
    };
    // With the line at 4: an answer above 10000 or a scanned barcode stores 1, 10000 itself is
    // kept, an empty answer asks again, cancel stores 1, and text that is not a number leaves 4
    // with one error dialog.
    const QList<Case> cases = {
        {"three", {QString("3")}, 3, false},
        {"above the limit", {QString("20000")}, 1, false},
        {"the limit itself", {QString("10000")}, 10000, false},
        {"a scanned barcode", {QString("8690000000011")}, 1, false},
        {"empty asks again", {QString(""), QString("2")}, 2, false},
        {"cancel", {std::nullopt}, 1, false},
        {"not a number", {QString("abc")}, 4, true},
    };
    // Every case runs twice, once from F7 and once from the button, to check that both paths
    // follow the same rules.
    for (const bool byButton : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (byButton ? " (button)" : " (key)"));
            TillEnv env;
            env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 2.5}});
            TForm12* till = env.openTill();
            env.scan("8690000000011");
            // Start from 4 so that "unchanged" and "1" differ.
            env.dialogs.expectInput(QString("4"), "Adet Giriniz:");
            env.key(Qt::Key_F7);
            ASSERT_EQ(env.lines("SFATMIKTAR").first()[0].toInt(), 4);
            for (const auto& a : c.answers) env.dialogs.expectInput(a, "Adet Giriniz:");
            if (byButton)
                till->cxButton11->click();
            else
                env.key(Qt::Key_F7);
            // Every scripted answer has been used, so the empty answer did lead to a second
            // question.
            EXPECT_EQ(env.dialogs.pending(), 0);
            const QVariantList l = env.lines("SFATMIKTAR, SFATARATOPLAM, SFATTOPLAM, SFATANATUTAR, SFATISKTOPLAM").first();
            EXPECT_EQ(l[0].toInt(), c.quantity);
            // The amounts follow the stored quantity: at 3 each column is 2.5 × 3 = 7.5.
            EXPECT_DOUBLE_EQ(l[1].toDouble(), 2.5 * c.quantity);
            EXPECT_DOUBLE_EQ(l[2].toDouble(), 2.5 * c.quantity);
            EXPECT_DOUBLE_EQ(l[3].toDouble(), 2.5 * c.quantity);
            EXPECT_DOUBLE_EQ(env.headerTotal(), 2.5 * c.quantity);
            EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), c.error ? 1 : 0);
            // Whatever the answer, the line dataset is back in Browse, not left in edit.
            EXPECT_EQ(till->ib2->state(), ib::DataSetState::Browse);
        }
    }
}

TEST(TillEntry, QuantityKeyWithoutLinesAsksNothing) {
    TillEnv env;
    env.openTill();
    env.key(Qt::Key_F7);
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Input), 0);
}

TEST(TillEntry, QuantityAboveTheLimitInTheGridStoresOneWithItsAmounts) {
    TillEnv env;
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 2.5}});
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    // Column 2 of the grid is the quantity; typing 20000 there stores 1, with the amounts of one
    // piece.
    const QModelIndex idx = till->cxGrid1DBTableView1->model()->index(0, 2);
    ASSERT_TRUE(till->cxGrid1DBTableView1->model()->setData(idx, "20000"));
    const QVariantList l = env.lines("SFATMIKTAR, SFATTOPLAM").first();
    EXPECT_EQ(l[0].toInt(), 1);
    EXPECT_DOUBLE_EQ(l[1].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 2.5);
}

TEST(TillEntry, DeletingLinesKeepsTheHeaderTotal) {
    TillEnv env;
    addShopProducts(env);
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    env.scan("8690000000059");
    // 57.5 for ÇAY and 12 for SU give 69.5.
    ASSERT_DOUBLE_EQ(env.headerTotal(), 69.5);
    // A note left by a discount.
    till->ib1->edit();
    till->ib1->fieldByName("SATALAN1").setAsString("Satışa %10 indirim uygulanmıştır.:7");
    till->ib1->fieldByName("SATTOPLAM").setAsFloat(69.5);
    till->ib1->post();

    env.key(Qt::Key_F5); // the current line: the last one
    ASSERT_EQ(env.lineCount(), 1);
    EXPECT_EQ(env.lines("SFATURUNAD").first()[0].toString(), "ÇAY 1 KG");
    // Removing the 12 line leaves 57.5, and the discount note stays while a line remains.
    EXPECT_DOUBLE_EQ(env.headerTotal(), 57.5);
    EXPECT_DOUBLE_EQ(env.header("SATVERILEN").toDouble(), 57.5);
    EXPECT_EQ(env.header("SATALAN1").toString(), "Satışa %10 indirim uygulanmıştır.:7");

    // Deleting the last line zeroes every header amount and clears the note; SATIS_SILINEN holds
    // one row for each deleted line.
    till->cxButton12->click(); // "Sil - F5"
    EXPECT_EQ(env.lineCount(), 0);
    for (const char* col : {"SATKDVTOP", "SATOTVTOP", "SATEKISKONTO", "SATISKTOPLAM", "SATTOPLAM", "SATARATOPLAM",
                            "SATGENELTOP", "SATVERILEN", "SATPARAUSTU"})
        EXPECT_EQ(env.header(col).toDouble(), 0.0) << col;
    EXPECT_TRUE(env.header("SATALAN1").toString().isEmpty());
    EXPECT_EQ(env.db.scalar("select count(*) from SATIS_SILINEN").toInt(), 2);

    env.key(Qt::Key_F5); // nothing left to delete
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);
}

TEST(TillEntry, ALineIsStoredOnlyWithItsHeaderTotal) {
    TillEnv env;
    addShopProducts(env);
    // The database refuses a header total above 100.
    env.db.exec("create trigger TEST_TOPLAM_SINIRI for SBASLIK active before update position 30 as begin "
                "if (new.SATGENELTOP > 100) then exception KV_HATA 'toplam sınırı'; end");
    TForm12* till = env.openTill();
    env.scan("8690000000011"); // 57,50
    ASSERT_EQ(env.lineCount(), 1);
    ASSERT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);

    // Line and header total are stored together: the 115 total is refused, so the new line is
    // dropped as well, leaving one line, 57.5, one row in ib2 and the sale still open.
    env.scan("8690000000011"); // 115,00: the line goes with its refused total
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    QCoreApplication::processEvents(); // the till shows the lines as stored
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 57.5);
    EXPECT_EQ(till->ib2->recordCount(), 1);
    EXPECT_TRUE(till->satisAlaniAcik());

    // The next change commits only itself.
    env.scan("8690000000059"); // 69,50
    EXPECT_EQ(env.lineCount(), 2);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 69.5);
    EXPECT_EQ(till->ib2->recordCount(), 2);

    // A deleted line whose total cannot be stored stays too.
    env.db.exec("alter trigger TEST_TOPLAM_SINIRI as begin "
                "if (new.SATGENELTOP < 60) then exception KV_HATA 'toplam sınırı'; end");
    env.key(Qt::Key_F5); // the last line, 12,00
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(env.lineCount(), 2);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 69.5);
    EXPECT_EQ(till->ib2->recordCount(), 2);
}

TEST(TillEntry, ClearAsksAndEmptiesTheSale) {
    TillEnv env;
    addShopProducts(env);
    TForm12* till = env.openTill();
    // With no lines the clear button asks nothing.
    till->cxButton13->click(); // without lines: no question
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Question), 0);

    env.scan("8690000000011");
    env.scan("8690000000059");
    env.scan("8690000000011");
    // The answer is No, so all three lines and the total of 57.5 + 12 + 57.5 = 127 stay.
    env.dialogs.expectQuestion(false, "Okutulan Tüm Ürünler Silinsin mi??");
    till->cxButton13->click();
    EXPECT_EQ(env.lineCount(), 3);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 127);

    // A discount note and amounts left on the header go with the lines.
    till->ib1->edit();
    till->ib1->fieldByName("SATALAN1").setAsString("Satışa %10 indirim uygulanmıştır.:12");
    till->ib1->fieldByName("SATTOPLAM").setAsFloat(127);
    till->ib1->fieldByName("SATEKISKONTO").setAsFloat(12.7);
    till->ib1->post();
    // A Yes removes every line, zeroes the header amounts, clears the discount note and leaves
    // Panel7 enabled.
    env.dialogs.expectQuestion(true, "Okutulan Tüm Ürünler Silinsin mi??");
    till->cxButton13->click();
    EXPECT_EQ(env.lineCount(), 0);
    for (const char* col : {"SATKDVTOP", "SATOTVTOP", "SATEKISKONTO", "SATISKTOPLAM", "SATTOPLAM", "SATARATOPLAM",
                            "SATGENELTOP", "SATVERILEN", "SATPARAUSTU"})
        EXPECT_EQ(env.header(col).toDouble(), 0.0) << col;
    EXPECT_TRUE(env.header("SATALAN1").toString().isEmpty());
    EXPECT_TRUE(till->Panel7->isEnabled());
}

TEST(TillEntry, BarcodeBoxTakesDigitsOnly) {
    TillEnv env;
    TForm12* till = env.openTill();
    // Letters, the dot, the dash and the space are dropped, so only "86900" is left; Backspace
    // still edits the box.
    QTest::keyClicks(till->Edit3, "86a9.0-0 ");
    EXPECT_EQ(till->Edit3->text(), "86900");
    QTest::keyClick(till->Edit3, Qt::Key_Backspace);
    EXPECT_EQ(till->Edit3->text(), "8690");
}
