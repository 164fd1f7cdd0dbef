// Prices, price history, the calculators, initial stock and rename on the
// product card, each checked through the committed rows.
#include "backoffice/product_card.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "tests/backoffice/product_env.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace P = backoffice::products;

namespace {
// Builds the starting point shared by the price tests: a product with buy price 8 and sale price
// 10, one unit of stock, and the card opened on it, so the first sale change to 12 is audited as
// "8-8 / 10-12".
struct PricedProduct {
    explicit PricedProduct(ProductEnv& env) : env(env) {
        uid = env.addProduct(
            {{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONALFIYAT", 8}, {"USONSATFIY", 10}});
        env.addStock(uid, 1);
        card = env.openCard();
        card->openList(P::byId(uid));
    }
    // Types a price into a price field and leaves it.
    void setSalePrice(double v) {
        // Mirrors a user entering the field, editing the dataset and leaving it; the tests read
        // the committed rows only after the exit handler has run.
        card->salePriceEnter();
        card->ib1->edit();
        card->ib1->fieldByName("USONSATFIY").setAsFloat(v);
        card->salePriceExit();
    }
    void setBuyPrice(double v) {
        card->buyPriceEnter();
        card->ib1->edit();
        card->ib1->fieldByName("USONALFIYAT").setAsFloat(v);
        card->buyPriceExit();
    }
    // Reads the committed row through the test connection, not the card's dataset field.
    QVariant stored(const QString& col) {
        return env.db.scalar("select " + col + " from URUNLER where UID = :U", {{"U", uid}});
    }
    int history() {
        return env.db.scalar("select count(*) from UFIYDEG where UID = :U", {{"U", uid}}).toInt();
    }
    // Held by reference, so each test declares its ProductEnv before the PricedProduct built on
    // it.
    ProductEnv& env;
    qint64 uid = 0;
    TForm8* card = nullptr;
};
} // namespace

// A price change writes one UFIYDEG row and one audit row; a price outside
// the range stores nothing.
TEST(ProductPrices, SalePriceChange) {
    ProductEnv env;
    PricedProduct p(env);
    p.setSalePrice(12);
    EXPECT_EQ(p.stored("USONSATFIY").toDouble(), 12.0);
    // The history row keeps the unchanged buy price 8 next to the new sale price 12.
    const QList<QVariantList> rows = env.db.rows(
        "select UALFIY, USATFIY, UFATID, UTARIH, UFIRMA from UFIYDEG where UID = :U", {{"U", p.uid}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toDouble(), 8.0);
    EXPECT_EQ(rows[0][1].toDouble(), 12.0);
    EXPECT_EQ(rows[0][2].toString(), "Sistem");
    EXPECT_EQ(rows[0][3].toDate(), env.today());
    EXPECT_EQ(rows[0][4].toString(), "ADMIN - 10:30:00");
    // The audit text gives the buy price as old-new, then the sale price as old-new: buy 8 stays
    // 8, and sale 10 becomes 12.
    EXPECT_EQ(env.audit("DEĞİŞTİRME"), QStringList{"ÜRÜN FİYAT DEĞİŞİMİ ALIŞ/SATIŞ: 8-8 / 10-12|" +
                                                   QString::number(p.uid) + "|8690000000011|ÜRÜNLER"});
    // The card's ib2 dataset shows the one history row at once.
    EXPECT_EQ(p.card->ib2->recordCount(), 1);

    // Leaving the field again without a change writes nothing.
    p.card->salePriceEnter();
    // The price still equals the stored 12, so no second history row is written.
    p.card->salePriceExit();
    EXPECT_EQ(p.history(), 1);

    struct Case {
        double price;
        bool stored;
    };
    // 300000 is the highest accepted price; 300000.01 is refused, and a refused price leaves both
    // the committed row and the dataset field at the previous value.
    for (const Case& c : {Case{300000.01, false}, Case{1e9, false}, Case{300000, true}}) {
        env.dialogs.clearLog();
        const double before = p.stored("USONSATFIY").toDouble();
        const int h = p.history();
        p.setSalePrice(c.price);
        EXPECT_EQ(p.stored("USONSATFIY").toDouble(), c.stored ? c.price : before) << c.price;
        EXPECT_EQ(p.history(), h + (c.stored ? 1 : 0)) << c.price;
        EXPECT_EQ(env.dialogs.contains("Hatalı Fiyat Girdiniz"), !c.stored) << c.price;
        EXPECT_EQ(p.card->ib1->fieldByName("USONSATFIY").asFloat(), c.stored ? c.price : before);
    }
    // Only the changes to 12 and to 300000 were audited.
    EXPECT_EQ(env.audit("DEĞİŞTİRME").size(), 2);

    // Below the buy price: stored, with a warning.
    env.dialogs.clearLog();
    // A price of 5 is under the buy price of 8, but it is still stored.
    p.setSalePrice(5);
    EXPECT_EQ(p.stored("USONSATFIY").toDouble(), 5.0);
    EXPECT_TRUE(env.dialogs.contains("Satış Fiyatını Alış Fiyatından Düşük Girdiniz"));
}

TEST(ProductPrices, BuyPriceAndCalculators) {
    ProductEnv env;
    PricedProduct p(env);
    // Markup 25% and VAT 20% on a buy price of 10 give 12,5 and 12, shown with a decimal comma.
    p.card->Edit7->setText("25");
    p.card->Edit10->setText("20");
    p.setBuyPrice(10);
    EXPECT_EQ(p.stored("USONALFIYAT").toDouble(), 10.0);
    EXPECT_EQ(p.history(), 1);
    EXPECT_EQ(p.card->sp5->text(), "12,5");
    EXPECT_EQ(p.card->sp8->text(), "12");
    env.dialogs.clearLog();
    // 11 is above the sale price of 10: the warning appears, but the price is stored, as the check
    // after the next step shows.
    p.setBuyPrice(11);
    EXPECT_TRUE(env.dialogs.contains("Alış Fiyatını Satış Fiyatından Yüksek Girdiniz!!"));
    // 400000 is out of range, so the buy price stays 11.
    p.setBuyPrice(400000);
    EXPECT_EQ(p.stored("USONALFIYAT").toDouble(), 11.0);
    EXPECT_TRUE(env.dialogs.contains("Hatalı Fiyat Girdiniz.."));

    // A product without a sale price gets no history for its buy price.
    const qint64 free = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "BEDAVA"}, {"USONALFIYAT", 3}});
    // This product is added with no sale price column, so its buy price change is stored without a
    // UFIYDEG row.
    p.card->openList(P::byId(free));
    p.card->buyPriceEnter();
    p.card->ib1->edit();
    p.card->ib1->fieldByName("USONALFIYAT").setAsFloat(4);
    p.card->buyPriceExit();
    EXPECT_EQ(env.db.scalar("select USONALFIYAT from URUNLER where UID = :U", {{"U", free}}).toDouble(), 4.0);
    EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG where UID = :U", {{"U", free}}).toInt(), 0);

    // A percentage that is no number is refused with the conversion error.
    env.dialogs.clearLog();
    // A non-numeric markup is reported with the integer conversion message.
    p.card->Edit7->setText("X");
    p.card->markupCalc();
    EXPECT_TRUE(env.dialogs.contains("'X' geçerli bir tam sayı değil"));
}

// Initial stock −5 then 3 gives −2; each entry is its own row.
TEST(ProductPrices, InitialStock) {
    ProductEnv env;
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"UAKPAS", "P"}});
    TForm8* card = env.openCard();
    card->openList(P::byId(uid));
    // -5 is stored as a "satış" row with quantity -5; the first entry also sets UAKPAS from P to A
    // and sets USTKGTAR.
    env.typeEnter(card->Edit4, "-5");
    EXPECT_EQ(env.barcodeQuestions, 1); // the next product follows at once
    EXPECT_TRUE(env.dialogs.contains("İlk Stok Eklendi"));
    EXPECT_TRUE(card->Edit4->text().isEmpty());
    EXPECT_EQ(env.db.scalar("select UAKPAS from URUNLER").toString(), "A");
    EXPECT_EQ(env.db.scalar("select USTKGTAR from URUNLER").toDate(), env.today());
    card->openList(P::byId(uid));
    // The second entry is made a day later on the clock.
    env.clock.set(env.clock.now().addDays(1));
    env.typeEnter(card->Edit4, "3");
    EXPECT_EQ(env.db.rows("select STASFNO, STTIP, STADET, STASID, STUAD, STBARKOD from STOK order by STID"),
              (QList<QVariantList>{{"ILK STOK", "satış", -5, 0, "ÇAY", "8690000000011"},
                                   {"ILK STOK", "alış", 3, 0, "ÇAY", "8690000000011"}}));
    EXPECT_EQ(env.db.scalar("select USTKGTAR from URUNLER").toDate(), env.today()); // only the first sets it
    // The label shows the summed stock: -5 + 3 = -2.
    EXPECT_EQ(card->Label31->text(), "-2");

    env.dialogs.clearLog();
    // 100000 is refused: the text stays in the field and no STOK row is added.
    env.typeEnter(card->Edit4, "100000");
    EXPECT_TRUE(env.dialogs.contains("Stok adeti 100.000 den fazla olamaz"));
    EXPECT_EQ(card->Edit4->text(), "100000");
    EXPECT_EQ(env.db.scalar("select count(*) from STOK").toInt(), 2);
    // A lone minus sign fails the integer conversion.
    env.typeEnter(card->Edit4, "-");
    EXPECT_TRUE(env.dialogs.contains("geçerli bir tam sayı değil"));
    // An empty field starts the next product.
    const int asked = env.barcodeQuestions;
    env.typeEnter(card->Edit4, "");
    EXPECT_EQ(env.barcodeQuestions, asked + 1);
}

// A rename rewrites the name in STOK, SFATDETAY, ALFATDETAY and HIZLI in one commit.
TEST(ProductPrices, Rename) {
    ProductEnv env;
    // Group TEMEL is checked later in SFATUGR1 of the invoice line.
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"UGRUP1", "TEMEL"}});
    const QString u = QString::number(uid);
    env.addStock(uid, 4);
    env.db.exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, "
                ":U, 'ÇAY', 1, 2)",
                {{"U", u}});
    env.db.exec("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD, ALFMIKTAR) values (1, :U, 'ÇAY', 1)",
                {{"U", u}});
    env.db.exec("insert into HIZLI (HGRAD, HURID, HUAD, HUBARKOD, HUBUTONNO) values ('S1', :U, 'ÇAY', "
                "'8690000000011', '1')",
                {{"U", u}});
    TForm8* card = env.openCard();
    card->openList(P::byId(uid));
    auto rename = [&](const QString& to) {
        card->nameEnter();
        card->ib1->edit();
        card->ib1->fieldByName("UAD").setAsString(to);
        card->nameExit();
    };
    // The surrounding spaces are trimmed before the name is stored or copied.
    rename("  RİZE ÇAYI ");
    // UID is compared as text, so one string parameter serves every table.
    const char* copies[] = {
        "select UAD from URUNLER where cast(UID as varchar(20)) = :U",
        "select STUAD from STOK where STUID = :U", "select SFATURUNAD from SFATDETAY where SFATUID = :U",
        "select ALFURUNAD from ALFATDETAY where ALFATUID = :U", "select HUAD from HIZLI where HURID = :U"};
    for (const char* sql : copies)
        EXPECT_EQ(env.db.scalar(sql, {{"U", u}}).toString(), "RİZE ÇAYI") << sql;
    // The rename also writes the product's group 1 into the sales invoice line.
    EXPECT_EQ(env.db.scalar("select SFATUGR1 from SFATDETAY").toString(), "TEMEL");
    EXPECT_EQ(env.audit("DEĞİŞTİRME"),
              QStringList{"ÇAY : ÜRÜN ADI DEĞİŞTİRİLDİ : RİZE ÇAYI|" + u + "|8690000000011|ÜRÜNLER"});

    // Clearing the name of a named product restores it.
    rename("");
    // The name is kept as it was, and no second audit row is written.
    EXPECT_EQ(env.db.scalar("select UAD from URUNLER").toString(), "RİZE ÇAYI");
    EXPECT_EQ(env.audit("DEĞİŞTİRME").size(), 1);
}

// When the last step of a rename fails, none of the copies changes.
TEST(ProductPrices, FailedRenameChangesNothing) {
    // HIZLI_DUZLET is made to raise, so the rename fails after its earlier steps have run.
    ProductEnv env([](TestDb& db) {
        db.exec("create exception KV_TEST_HATA 'hızlı butonlar kilitli'");
        db.exec("alter procedure HIZLI_DUZLET as begin exception KV_TEST_HATA; end");
    });
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}});
    env.addStock(uid, 4);
    TForm8* card = env.openCard();
    card->openList(P::byId(uid));
    card->nameEnter();
    card->ib1->edit();
    card->ib1->fieldByName("UAD").setAsString("RİZE");
    card->nameExit();
    EXPECT_TRUE(env.dialogs.contains("hızlı butonlar kilitli"));
    // Commits whatever the card's transaction still holds, so a half-done rename would show up in
    // the reads below.
    dm1->ibt1->commitRetaining();
    EXPECT_EQ(env.db.scalar("select UAD from URUNLER").toString(), "ÇAY");
    EXPECT_EQ(env.db.scalar("select STUAD from STOK").toString(), "ÇAY");
    EXPECT_TRUE(env.audit("DEĞİŞTİRME").isEmpty());
}

// A product that never had a name: the question, then delete or back to the name.
TEST(ProductPrices, EmptyNameQuestion) {
    ProductEnv env;
    // One nameless product has stock movement, the other has none, so both answers of the question
    // can be checked.
    const qint64 stocked = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", ""}});
    env.addStock(stocked, 1);
    const qint64 bare = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", ""}});
    TForm8* card = env.openCard();
    card->openList(P::byId(stocked));
    // "Evet" asks for deletion, which is refused because the product has stock.
    env.dialogs.expectQuestion(true, "Ürün İsmi Boş Geçilemez..");
    card->nameEnter();
    card->nameExit();
    EXPECT_EQ(env.dialogs.lastText(), "Stok Hareketi Olmuş bir ürünü SİLEMEZSİNİZ");
    card->openList(P::byId(bare));
    // "Hayır" sends the user back to the name, and nothing is deleted.
    env.dialogs.expectQuestion(false);
    card->nameEnter();
    card->nameExit();
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 2);
    // "Evet" on the product without stock deletes it, with an "ÜRÜN SİLİNDİ" audit row.
    env.dialogs.expectQuestion(true);
    card->nameEnter();
    card->nameExit();
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 1);
    EXPECT_EQ(env.audit("SİLME"), QStringList{"8690000000028 : ÜRÜN SİLİNDİ|" + QString::number(bare) +
                                              "|8690000000028|ÜRÜNLER"});
}
