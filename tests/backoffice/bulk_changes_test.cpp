// Bulk product changes TForm17 on the product card's bench: the lists, the
// check of a typed product query, each change touching exactly the listed
// products in one commit (read through the second connection), the
// rounding of the percentage change, and the card's "İşlemler".
#include "backoffice/bulk_changes.h"
#include "backoffice/bulk_queries.h"
#include "backoffice/product_card.h"
#include "backoffice/shelf_pool.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "tests/backoffice/product_env.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace bulk = backoffice::bulk;

namespace {

// Seven products in two groups and three suppliers.
struct BulkShop {
    // Every product gets UGRUP2 "ESKI2", so a later group change can show that unlisted products
    // keep it.
    explicit BulkShop(ProductEnv& env) : env(env) {
        auto add = [&](const char* barcode, const char* name, double sale, double buy, const char* group,
                       const char* firm) {
            return env.addProduct({{"UBARKOD", barcode},
                                   {"UAD", QString::fromUtf8(name)},
                                   {"USONSATFIY", sale},
                                   {"USONALFIYAT", buy},
                                   {"UGRUP1", group},
                                   {"UGRUP2", "ESKI2"},
                                   {"UFIRMA", QString::fromUtf8(firm)}});
        };
        // SICAK holds only kahve and cay. At +10 %, 12.5 gives 13.75, which rounds to 14, and 25
        // gives 27.5, which rounds to the even 28.
        kahve = add("8690000000011", "KAHVE 100 GR", 12.5, 8, "SICAK", "NESTLE");
        cay = add("8690000000028", "ÇAY 1 KG", 25, 18, "SICAK", "ÇAYKUR");
        // SUT holds three products. Two are PINAR's, and yarimSut has YARIM before SÜT, which the
        // word-order test relies on.
        sutYarim = add("8690000000035", "SÜT YARIM YAĞLI", 22.5, 15, "SUT", "PINAR");
        sutTam = add("8690000000042", "SÜT TAM YAĞLI", 13.5, 9, "SUT", "PINAR");
        yarimSut = add("8690000000059", "YARIM KG SÜT TOZU", 40, 30, "SUT", "NESTLE");
        su = add("8690000000066", "SU 5 LT", 10, 6, "SU", "ERİKLİ");
        seker = add("8690000000073", "ŞEKER 1 KG", 30, 25, "TEMEL", "TORKU");
        // Three group rows: two of level GRUP1 and one of GRUP2. The refused-query test checks
        // that the count stays 3.
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP1', 'SICAK', 20)");
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP1', 'SUT', 1)");
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP2', 'KAMPANYA', 20)");
    }
    ProductEnv& env;
    qint64 kahve, cay, sutYarim, sutTam, yarimSut, su, seker;

    // Reads through env.db, not the form's dataset, so it shows what reached the database rather
    // than what the list displays.
    double sale(qint64 uid) const {
        return env.db.scalar("select USONSATFIY from URUNLER where UID = :U", {{"U", uid}}).toDouble();
    }
    // The column name is spliced into the SQL text; callers pass only literal column names.
    QString text(const char* column, qint64 uid) const {
        return env.db
            .scalar(QStringLiteral("select %1 from URUNLER where UID = :U").arg(column), {{"U", uid}})
            .toString();
    }
    // Every product's sale price, buy price, groups and supplier, in UID order.
    QList<QVariantList> all() const {
        // UID is column 0, so the comparison loops start at column 1, and column 1 is USONSATFIY.
        return env.db.rows("select UID, USONSATFIY, USONALFIYAT, UGRUP1, UGRUP2, UGRUP3, UFIRMA from URUNLER "
                           "order by UID");
    }
};

// Sorted, so comparisons ignore the list's order; the expected lists are in UID order, which is
// the order BulkShop inserted them.
QList<qint64> listedIds(TForm17& form) {
    QList<qint64> ids;
    for (const bulk::ListedProduct& p : bulk::listedProducts(*form.ib1))
        ids << p.uid;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A missing item fails the test and leaves the box as it was. An ASSERT inside a void helper
// returns only from the helper, so the caller goes on.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

// The level is chosen and levelChanged run before the group is looked up in ComboBox2, in that
// order.
void listGroup(TForm17& form, const QString& level, const QString& group) {
    choose(form.ComboBox1, level);
    form.levelChanged();
    choose(form.ComboBox2, group);
    form.searchGroup();
}

// The exact question, including its "\n\r". Other expectQuestion calls give only a prefix or no
// text.
const QString kConfirm =
    QStringLiteral("Tüm Bilgiler Güncellenecek..\n\rGüncelleme Yapmak istediğinize Eminmisiniz..?");

} // namespace

// ---------------------------------------------------------------- rounding

TEST(BulkQueries, APercentageChangeRoundsToWholeUnitsWithHalvesToEven) {
    // raise picks + or -, and expected is the whole-unit result after rounding.
    struct Case {
        double price;
        int percent;
        bool raise;
        double expected;
    };
    // Traced: 25 -10 % is 22.5, which goes to the even 22; 35 -50 % is 17.5, which goes to 18;
    // -2.5 at 0 % goes to -2. 0.45 × 10 may come out a hair under 4.5 in doubles, yet it must
    // still give the even 4.
    const Case cases[] = {
        {12.5, 10, true, 14}, // 13,75
        {25, 10, false, 22},  // 22,5: the even unit
        {15, 50, true, 22},   // 22,5
        {35, 50, false, 18},  // 17,5: the even unit above
        {13.5, 0, true, 14},  // 0 % still rounds
        {12.5, 0, false, 12},
        {12.4, 0, true, 12},
        {1.15, 200, true, 3}, // 3,45
        {0.3, 50, false, 0},  // 0,15
        {4.5, 100, false, 0},
        {-2.5, 0, true, -2},
        {19.9, 10, true, 22}, // 21,89
        {7.5, 20, false, 6},
        // Halves that doubles miss by a hair still count as halves.
        {0.45, 900, true, 4},  // 4,5
        {0.15, 2900, true, 4}, // 4,5
        {2.05, 100, true, 4},  // 4,1
        {1.1, 450, true, 6},   // 6,05
    };
    // The message shows the price, the sign and the percentage of the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(bulk::changedPrice(c.price, c.percent, c.raise), c.expected)
            << c.price << (c.raise ? " + " : " - ") << c.percent << " %";
}

// ---------------------------------------------------------------- lists

TEST(BulkChanges, ListsByGroupSupplierAndNameWordsInOrder) {
    ProductEnv env;
    BulkShop shop(env);
    TForm17 form;
    EXPECT_EQ(form.ComboBox3->count(), form.ComboBox6->count());
    // A fresh screen has no list open until a search runs.
    EXPECT_FALSE(form.ib1->active());

    listGroup(form, "UGRUP1", "SUT");
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.sutYarim, shop.sutTam, shop.yarimSut}));
    // The list moves to its last row; position and bar follow.
    EXPECT_EQ(form.Label4->text(), "3 / 3");
    EXPECT_EQ(form.pb1->value(), 100);
    // On the first row the bar shows 33: one row of three.
    form.ib1->first();
    EXPECT_EQ(form.Label4->text(), "1 / 3");
    EXPECT_EQ(form.pb1->value(), 33);
    // The group is passed as the parameter :GRUP, not written into the query text.
    EXPECT_TRUE(form.Edit5->text().contains("UGRUP1 = :GRUP"));

    // A supplier account is added first; fillSuppliers must be called again for ComboBox3 to offer
    // it. The match on UFIRMA "PINAR" is exact.
    env.db.exec("insert into CARI (CID, CFIRMAADI) values (gen_id(GEN_CARI_ID, 1), 'PINAR')");
    form.fillSuppliers();
    choose(form.ComboBox3, "PINAR");
    form.searchSupplier();
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.sutYarim, shop.sutTam}));

    // The words in the order typed: "SÜT YARIM" is not "YARIM ... SÜT".
    form.Edit2->setText(QStringLiteral("SÜT YARIM"));
    form.searchName();
    // "SÜT YARIM" matches only sutYarim, and "YARIM SÜT" only yarimSut: each word must follow the
    // one before it.
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.sutYarim}));
    form.Edit2->setText(QStringLiteral("YARIM SÜT"));
    form.searchName();
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.yarimSut}));
    // Neither search raised a dialog, since both found rows.
    EXPECT_EQ(env.dialogs.log().size(), 0);

    // Wildcards typed are letters: nothing has a '%' in its name.
    form.Edit2->setText(QStringLiteral("S%T"));
    form.searchName();
    // "S%T" matches nothing, which shows the % is taken as a letter; an empty result brings up the
    // no-record message.
    EXPECT_TRUE(form.ib1->isEmpty());
    EXPECT_EQ(env.dialogs.lastText(), "Bu kritere uygun kayıt yok..");
}

// ---------------------------------------------------------------- changes

TEST(BulkChanges, PercentageChangesEveryListedSalePriceOnceAndOnlyThose) {
    ProductEnv env;
    BulkShop shop(env);
    TForm17 form;
    listGroup(form, "UGRUP1", "SICAK");
    form.Edit1->setText("10");

    // "No" changes nothing and says nothing.
    env.dialogs.expectQuestion(false, "Tüm Bilgiler Güncellenecek..");
    // Answering no returns false and leaves kahve at 12.5.
    EXPECT_FALSE(form.changePercent(true));
    EXPECT_EQ(shop.sale(shop.kahve), 12.5);

    // Taken after the refused try, so it shows prices before any change.
    const auto before = shop.all();
    env.dialogs.expectQuestion(true, kConfirm);
    ASSERT_TRUE(form.changePercent(true));
    EXPECT_EQ(shop.sale(shop.kahve), 14); // 13,75
    EXPECT_EQ(shop.sale(shop.cay), 28);   // 27,5: the even unit
    // Nothing else changed: the other products and the other columns.
    const auto after = shop.all();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const qint64 uid = after[i][0].toLongLong();
        for (int c = 1; c < after[i].size(); ++c) {
            // Only the sale price of the two SICAK products may differ; every other column and row
            // must equal the snapshot.
            if (c == 1 && (uid == shop.kahve || uid == shop.cay)) continue;
            EXPECT_EQ(after[i][c], before[i][c]) << uid << " column " << c;
        }
    }
    // The list shows the new prices.
    ASSERT_TRUE(form.ib1->locate("UID", {shop.kahve}));
    EXPECT_EQ(form.ib1->fieldByName("USONSATFIY").asFloat(), 14);

    form.Edit1->setText("10");
    env.dialogs.expectQuestion(true);
    ASSERT_TRUE(form.changePercent(false));
    // Lowering by 10 %: 14 gives 12.6, which rounds to 13; 28 gives 25.2, which rounds to 25.
    EXPECT_EQ(shop.sale(shop.kahve), 13); // 12,6
    EXPECT_EQ(shop.sale(shop.cay), 25);   // 25,2

    // Not a whole number: refused after the question, nothing changed.
    form.Edit1->setText("2,5");
    env.dialogs.expectQuestion(true);
    EXPECT_FALSE(form.changePercent(true));
    EXPECT_EQ(env.dialogs.lastText(), "'2,5' geçerli bir tam sayı değil");
    EXPECT_EQ(shop.sale(shop.kahve), 13);
}

TEST(BulkChanges, AFailureHalfwayLeavesEveryListedProductAsItWas) {
    // The database refuses a change of the third product of the list.
    ProductEnv env([](TestDb& db) {
        db.exec("create exception KV_TEST_REFUSED 'refused'");
        db.exec("create trigger KV_TEST_REFUSE for URUNLER active before update position 10 as "
                "begin if (new.UBARKOD = '8690000000059' and new.USONSATFIY <> old.USONSATFIY) then "
                "exception KV_TEST_REFUSED; end");
    });
    BulkShop shop(env);
    TForm17 form;
    listGroup(form, "UGRUP1", "SUT");
    ASSERT_EQ(form.ib1->recordCount(), 3);
    form.Edit1->setText("10");
    env.dialogs.expectQuestion(true);
    // The change fails with the server's "refused" text shown. All three prices are unchanged, so
    // the two updates before the failure were undone too.
    EXPECT_FALSE(form.changePercent(true));
    EXPECT_TRUE(env.dialogs.contains("refused"));
    EXPECT_EQ(shop.sale(shop.sutYarim), 22.5);
    EXPECT_EQ(shop.sale(shop.sutTam), 13.5);
    EXPECT_EQ(shop.sale(shop.yarimSut), 40);
    // Nothing is left for the next commit either.
    dm1->commit();
    EXPECT_EQ(shop.sale(shop.sutYarim), 22.5);
}

TEST(BulkChanges, FixedPricesGroupAndSupplierOfTheListedProducts) {
    ProductEnv env;
    BulkShop shop(env);
    TForm17 form;
    listGroup(form, "UGRUP1", "SUT");

    // A comma decimal is taken, and the box is rewritten with a point: "7,5" becomes "7.5".
    form.Edit3->setText("7,5");
    env.dialogs.expectQuestion(true, kConfirm);
    ASSERT_TRUE(form.fixedSalePrice());
    EXPECT_EQ(form.Edit3->text(), "7.5");
    for (qint64 uid : {shop.sutYarim, shop.sutTam, shop.yarimSut})
        EXPECT_EQ(shop.sale(uid), 7.5);
    // kahve is not in the SUT list, so it keeps 12.5.
    EXPECT_EQ(shop.sale(shop.kahve), 12.5);

    form.Edit4->setText("3,25");
    env.dialogs.expectQuestion(true);
    ASSERT_TRUE(form.fixedBuyPrice());
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER where USONALFIYAT = 3.25").toInt(), 3);

    // "üç" is not a number: refused after the question, with the text quoted.
    form.Edit4->setText("üç");
    env.dialogs.expectQuestion(true);
    EXPECT_FALSE(form.fixedBuyPrice());
    EXPECT_EQ(env.dialogs.lastText(), "'üç' geçerli bir sayı değil");

    // A group of the second level; the list is opened again with its query.
    choose(form.ComboBox4, "GRUP2");
    form.ComboBox5->clear();
    form.ComboBox5->addItems(backoffice::products::groupNames(*dm1->ib1, *dm1->ibt1, "GRUP2"));
    choose(form.ComboBox5, "KAMPANYA");
    env.dialogs.expectQuestion(true);
    ASSERT_TRUE(form.setGroup());
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER where UGRUP2 = 'KAMPANYA'").toInt(), 3);
    // kahve keeps the ESKI2 that BulkShop gave every product.
    EXPECT_EQ(shop.text("UGRUP2", shop.kahve), "ESKI2");
    // The list, reopened with its UGRUP1 = SUT query, still has the same three rows.
    EXPECT_EQ(form.ib1->recordCount(), 3);

    // A supplier typed freely need not exist in CARI.
    form.ComboBox6->setEditText(QStringLiteral("YENİ TEDARİKÇİ"));
    env.dialogs.expectQuestion(true);
    ASSERT_TRUE(form.setSupplier());
    for (qint64 uid : {shop.sutYarim, shop.sutTam, shop.yarimSut})
        EXPECT_EQ(shop.text("UFIRMA", uid), "YENİ TEDARİKÇİ");
    EXPECT_EQ(shop.text("UFIRMA", shop.kahve), "NESTLE");
}

TEST(BulkChanges, WithoutAListEachChangeSaysSoAfterItsQuestion) {
    ProductEnv env;
    BulkShop shop(env);
    TForm17 form;
    // Each step gets a yes answer queued. It must return false, and the dialog that follows must
    // carry its message.
    struct Case {
        std::function<bool()> step;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return form.changePercent(true); }, "Aktif Kayıt Yok.."},
        {[&] { return form.changePercent(false); }, "Aktif Kayıt Yok.."},
        {[&] { return form.fixedSalePrice(); }, "Aktif Kayıt Yokken Satış fiyatı AYARLANAMAZ..."},
        {[&] { return form.fixedBuyPrice(); }, "Aktif Kayıt Yokken Satış fiyatı AYARLANAMAZ..."},
        {[&] { return form.setGroup(); }, "Arama kayıtlarında kayıt bulunamadı.."},
        {[&] { return form.setSupplier(); }, "Aktif Kayıt Yokken Satış fiyatı AYARLANAMAZ..."},
    };
    // Snapshot before any step: no step may change a row.
    const auto before = shop.all();
    for (const Case& c : cases) {
        env.dialogs.expectQuestion(true);
        EXPECT_FALSE(c.step());
        EXPECT_EQ(env.dialogs.lastText(), QString::fromUtf8(c.message));
    }
    // A group change without a level changes nothing.
    listGroup(form, "UGRUP1", "SUT");
    // With no level chosen (index -1), a typed group name changes nothing, even with a list open.
    form.ComboBox4->setCurrentIndex(-1);
    form.ComboBox5->setEditText("X");
    env.dialogs.expectQuestion(true);
    EXPECT_FALSE(form.setGroup());
    EXPECT_EQ(shop.all(), before);
}

// ---------------------------------------------------------------- the typed query

TEST(BulkChanges, ATypedQueryThenASupplierChangeHitsExactlyTheListedRows) {
    ProductEnv env;
    BulkShop shop(env);
    TForm17 form;
    // Traced: cay at 25 is inside 13..25, while sutYarim (22.5) and sutTam (13.5) are PINAR's and
    // the rest fall outside, so only cay is listed.
    form.Edit5->setText("select * from urunler where usonsatfiy between 13 and 25 and ufirma <> 'PINAR'");
    ASSERT_TRUE(form.runQuery());
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.cay}));
    form.Edit5->setText(
        "select u.* from urunler u where u.uad containing 'SÜT' or u.ubarkod = '8690000000066'");
    ASSERT_TRUE(form.runQuery());
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.sutYarim, shop.sutTam, shop.yarimSut, shop.su}));

    form.ComboBox6->setEditText("TEK FİRMA");
    env.dialogs.expectQuestion(true);
    ASSERT_TRUE(form.setSupplier());
    // Exactly the four listed rows got the supplier; kahve, cay and seker did not.
    EXPECT_EQ(env.db.rows("select UID from URUNLER where UFIRMA = 'TEK FİRMA' order by UID").size(), 4);
    for (qint64 uid : {shop.kahve, shop.cay, shop.seker})
        EXPECT_NE(shop.text("UFIRMA", uid), "TEK FİRMA");
    // The list came back with the same query and the same rows.
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.sutYarim, shop.sutTam, shop.yarimSut, shop.su}));
}

TEST(BulkChanges, OnlyOneSelectOfProductRowsRunsAndNothingElseDoes) {
    // A selectable procedure that writes, reachable from a select.
    ProductEnv env([](TestDb& db) {
        db.exec("create procedure KV_TEST_WRITER returns (N integer) as begin "
                "update URUNLER set USONSATFIY = 0; N = 1; suspend; end");
    });
    BulkShop shop(env);
    TForm17 form;
    listGroup(form, "UGRUP1", "SICAK");
    // The current query text and rows are kept, so the list can be checked and reopened after each
    // refusal.
    const QString listBefore = form.Edit5->text();
    const auto before = shop.all();
    // Every statement here must be refused with one dialog, whether it is a write, a second
    // statement, another table, a missing UID, a non-URUNLER column or an empty text.
    const char* refused[] = {
        "update urunler set usonsatfiy = 0",
        "delete from urunler",
        "select * from urunler; delete from urunler",
        "select * from urunler; update urunler set usonsatfiy = 0",
        "insert into urungrup (ugrupno, ugrupadi) values ('GRUP1', 'X')",
        "execute procedure KV_TEST_WRITER",
        "select * from urunler for update",
        "select * from cari",
        "select uad, usonsatfiy from urunler",                  // no UID: the changes could not find the rows
        "select u.*, gen_id(gen_urunler_id, 1) from urunler u", // a column not of URUNLER
        "drop table urungrup",
        "",
    };
    for (const char* sql : refused) {
        form.Edit5->setText(QString::fromUtf8(sql));
        env.dialogs.clearLog();
        EXPECT_FALSE(form.runQuery()) << sql;
        EXPECT_TRUE(env.dialogs.lastText().startsWith(
            "Burada yalnızca ürünleri listeleyen tek bir SELECT sorgusu çalıştırılabilir."))
            << sql << ": " << env.dialogs.lastText().toStdString();
        EXPECT_EQ(env.dialogs.log().size(), 1);
    }
    // No refused text ran: prices unchanged and URUNGRUP still has 3 rows.
    EXPECT_EQ(shop.all(), before);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNGRUP").toInt(), 3);
    // The list is the one before.
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.kahve, shop.cay}));

    // A select of product rows that reaches the writing procedure passes the
    // check but runs in a read-only transaction: the server refuses the write.
    form.Edit5->setText("select u.* from urunler u where exists (select 1 from KV_TEST_WRITER)");
    env.dialogs.clearLog();
    EXPECT_FALSE(form.runQuery());
    ASSERT_FALSE(env.dialogs.log().isEmpty());
    EXPECT_EQ(env.dialogs.lastText(), QStringLiteral("Veritabanı hatası"));
    // The dialog's details carry the server's "read-only" text.
    EXPECT_TRUE(env.dialogs.log().last().details.contains("read-only"))
        << env.dialogs.log().last().details.toStdString();
    EXPECT_EQ(shop.all(), before);
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.kahve, shop.cay}));
    // What was typed stays in the box to be mended.
    EXPECT_TRUE(form.Edit5->text().contains("KV_TEST_WRITER"));
    // Putting back the earlier query runs again and gives the same two rows.
    form.Edit5->setText(listBefore);
    EXPECT_TRUE(form.runQuery());
    EXPECT_EQ(listedIds(form), (QList<qint64>{shop.kahve, shop.cay}));
}

// ---------------------------------------------------------------- the card's "İşlemler"

TEST(BulkChanges, TheCardOpensTheScreenBehindTheAccessCodeAndClosesItWithItself) {
    ProductEnv env;
    BulkShop shop(env);
    // The card is opened and filled so its datasets are active before the bulk screen opens.
    TForm8* card = env.openCard();
    card->listAll();
    ASSERT_TRUE(card->ib1->active());
    ASSERT_TRUE(card->SpeedButton3->isEnabled());

    // A wrong code gives no screen, and the card's list stays open.
    env.dialogs.expectPassword(QStringLiteral("1111"), "Ekrana girmek için Şifre Giriniz(E/H)");
    card->SpeedButton3->click();
    EXPECT_EQ(Form17, nullptr);
    EXPECT_TRUE(card->ib1->active());
    env.dialogs.expectPassword(std::nullopt); // cancelled: the preset "şifre" is refused
    card->SpeedButton3->click();
    EXPECT_EQ(Form17, nullptr);

    // The accepted code opens the screen and closes both of the card's datasets.
    env.dialogs.expectPassword(QStringLiteral("4321"));
    card->SpeedButton3->click();
    ASSERT_NE(Form17, nullptr);
    EXPECT_EQ(Form17->windowTitle(), "Toplu İşlemler Ekranı (Ürünler)");
    EXPECT_FALSE(card->ib1->active());
    EXPECT_FALSE(card->ib2->active());
    TForm17* open = Form17;
    env.dialogs.expectPassword(QStringLiteral("4321"));
    // A second click reuses the same Form17 rather than making another.
    card->SpeedButton3->click();
    EXPECT_EQ(Form17, open); // one screen, brought to the front

    // The shelf-label pool opened meanwhile goes with the screen.
    ASSERT_NE(TForm38::bringToFrontOrCreate(), nullptr);
    ASSERT_NE(Form38, nullptr);
    env.closeCard();
    // Queued deletions are flushed so that the globals can be checked as cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form17, nullptr);
    EXPECT_EQ(Form38, nullptr);
}
