// The merge of two products as the card runs it ("Ekle" of an extra barcode
// another product owns): every reference moved in one commit, or nothing
// when a step fails, checked through the second connection, which sees only
// what was committed.
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "tests/backoffice/product_env.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace P = backoffice::products;

// Two products with stock merge in one commit: one remains, the absorbed
// product's barcodes are lines of its extra barcodes, both stock histories
// are its own, and nothing points at the absorbed product any more.
TEST(ProductQueries, MergeMovesEveryReference) {
    ProductEnv env;
    const qint64 kept = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
    const qint64 gone =
        env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ÇAY ESKİ"}, {"OBRK2", "777777777"}});
    env.addStock(kept, 5);
    env.addStock(gone, 3);
    const QString g = QString::number(gone);
    env.db.exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, "
                ":U, 'X', 1, 2)",
                {{"U", g}});
    env.db.exec("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD, ALFMIKTAR) values (1, :U, 'X', 1)",
                {{"U", g}});
    env.db.exec("insert into HIZLI (HGRAD, HURID, HUAD, HUBUTONNO) values ('S1', :U, 'X', '1')", {{"U", g}});
    env.db.exec("insert into UFIYDEG (UID, UFIRMA, UTARIH, UFATID) values (:U, 'F', '2024-01-01', 'Sistem')",
                {{"U", gone}});

    auto* card = env.openCard();
    card->openList(P::byId(kept));
    env.dialogs.expectQuestion(true, "Ürün Adı: ÇAY ESKİ");
    card->Edit6->setText("8690000000028");
    card->addExtraBarcode();

    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER where UID = :U", {{"U", gone}}).toInt(), 0);
    EXPECT_EQ(env.db.scalar("select OBRK2 from URUNLER where UID = :U", {{"U", kept}}).toString(),
              "8690000000028\r\n777777777");
    EXPECT_EQ(env.db.scalar("select UAKPAS from URUNLER where UID = :U", {{"U", kept}}).toString(), "A");
    EXPECT_EQ(env.db.scalar("select sum(STADET) from STOK where STUID = :U", {{"U", QString::number(kept)}})
                  .toInt(),
              8);
    const char* refs[] = {"select count(*) from STOK where STUID = :U",
                          "select count(*) from SFATDETAY where SFATUID = :U",
                          "select count(*) from ALFATDETAY where ALFATUID = :U",
                          "select count(*) from HIZLI where HURID = :U",
                          "select count(*) from RAFBARKODU where RFURID = :U",
                          "select count(*) from URUNLISTESI where cast(UID as varchar(20)) = :U",
                          "select count(*) from UFIYDEG where cast(UID as varchar(20)) = :U"};
    for (const char* sql : refs)
        EXPECT_EQ(env.db.scalar(sql, {{"U", g}}).toInt(), 0) << sql;
    EXPECT_EQ(card->Label31->text(), "8");
    EXPECT_EQ(env.audit("SİLME"), QStringList{"8690000000011 : ÜRÜN BİRLEŞTİRME İÇİN SİLİNDİ|" +
                                              QString::number(kept) + "|8690000000011|ÜRÜNLER"});
    EXPECT_EQ(env.audit("ÜRÜN BİRLEŞTİRME"), QStringList{"8690000000028 :ÜRÜN BİRLEŞTİRİLDİ: 8690000000011|" +
                                                         QString::number(kept) + "|8690000000011|ÜRÜNLER"});
}

// A merge whose last step fails leaves everything as it was: the moved
// references come back and nothing is half committed.
TEST(ProductQueries, FailedMergeChangesNothing) {
    ProductEnv env([](TestDb& db) {
        db.exec("create exception KV_TEST_HATA 'silinemez'");
        db.exec("create trigger URUNLER_TEST_BD for URUNLER active before delete as begin "
                "exception KV_TEST_HATA; end");
    });
    const qint64 kept = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
    const qint64 gone = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ÇAY ESKİ"}});
    env.addStock(gone, 3);
    auto* card = env.openCard();
    card->openList(P::byId(kept));
    env.dialogs.expectQuestion(true);
    card->Edit6->setText("8690000000028");
    card->addExtraBarcode();
    EXPECT_TRUE(env.dialogs.contains("silinemez"));
    dm1->ibt1->commitRetaining(); // whatever is left pending would become durable now
    EXPECT_EQ(
        env.db.scalar("select count(*) from STOK where STUID = :U", {{"U", QString::number(gone)}}).toInt(),
        1);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 2);
    EXPECT_TRUE(
        env.db.scalar("select OBRK2 from URUNLER where UID = :U", {{"U", kept}}).toString().isEmpty());
    EXPECT_TRUE(env.audit("SİLME").isEmpty());
}
