// The product statements on their own: barcode arithmetic, the merge, the
// rename copies, initial stock and the one-commit action, checked through
// the second connection, which sees only what was committed.
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "tests/backoffice/product_env.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace P = backoffice::products;

TEST(ProductQueries, BarcodeArithmetic) {
    struct Case {
        QString in, completed;
    };
    const Case cases[] = {
        {"27", "1000000000276"},            // counter 27
        {"123456789", "1001234567894"},     // a 9-digit counter still begins with "100"
        {"12345678901", "1123456789011"},   // 11 characters: not padded, "1" in front
        {"400638133393", "4006381333931"},  // 12 characters: the check digit appended
        {"4006381333931", "4006381333931"}, // 13: as it is
        {"86900000000115", "86900000000115"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::completeBarcode(c.in), c.completed) << c.in.toStdString();
    EXPECT_EQ(P::systemBarcode(27), "1000000000276");
    EXPECT_TRUE(P::systemBarcode(999999999).startsWith("100"));
    EXPECT_EQ(P::ean13CheckDigit("869000000001"), 2);

    EXPECT_EQ(P::withExtraBarcode("", "12345678"), "12345678");
    EXPECT_EQ(P::withExtraBarcode("111\r\n\r\n222\r\n", "333"), "111\r\n222\r\n333");
    EXPECT_EQ(P::withoutEmptyLines("\n\r1\n\r\n\r2"), "1\r\n2");
}

TEST(ProductQueries, BarcodeOwnersMatchWholeLinesOfTheExtraBarcodes) {
    ProductEnv env;
    const qint64 a =
        env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "A"}, {"OBRK2", "1234567890128\r\n55555"}});
    const qint64 b = env.addProduct({{"UBARKOD", "12345"}, {"UAD", "B"}});
    auto owners = [&](const QString& code) {
        QList<qint64> ids;
        for (const auto& o : P::barcodeOwners(*dm1->ib1, *dm1->ibt1, code))
            ids << o.uid;
        return ids;
    };
    EXPECT_EQ(owners("8690000000011"), QList<qint64>{a});
    EXPECT_EQ(owners("55555"), QList<qint64>{a});
    EXPECT_EQ(owners("1234567890128"), QList<qint64>{a});
    EXPECT_EQ(owners("12345"), QList<qint64>{b}); // a part of a's longer extra barcode is not a's
    EXPECT_TRUE(owners("5555").isEmpty());
    // Letters in another case, a line with spaces around it, wildcards.
    const qint64 c = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "C"}, {"OBRK2", "abc123\r 777 \n55%66"}});
    EXPECT_EQ(owners("ABC123"), QList<qint64>{c});
    EXPECT_TRUE(owners("777").isEmpty());
    EXPECT_EQ(owners(" 777 "), QList<qint64>{c});
    EXPECT_EQ(owners("55%66"), QList<qint64>{c});
    EXPECT_TRUE(owners("55_66").isEmpty());
    // Two owners of one code, oldest first.
    const qint64 d = env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "D"}, {"OBRK2", "55555"}});
    EXPECT_EQ(owners("55555"), (QList<qint64>{a, d}));
}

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

// The rename outside the card: the product and every copy of its name, with
// its stored barcode and group, left for the caller's commit.
TEST(ProductQueries, RenameReachesEveryCopyAndLeavesTheCommit) {
    TestDb db = TestDb::fresh();
    ib::Database ib1;
    ib::Transaction ibt1;
    db.connect(ib1, ibt1);
    const qint64 uid = db.scalar("select gen_id(GEN_URUNLER_ID, 1) from RDB$DATABASE").toLongLong();
    const QString u = QString::number(uid);
    db.exec("insert into URUNLER (UID, UBARKOD, UAD, UGRUP1) values (:U, '8690000000011', "
            "'2000 BARKODLU TANIMSIZ ÜRÜN', 'GIDA')",
            {{"U", uid}});
    db.exec("insert into STOK (STID, STUID, STUAD, STADET) values (gen_id(GEN_STOK_ID, 1), :U, 'X', 1)",
            {{"U", u}});
    db.exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, :U, "
            "'X', 1, 2)",
            {{"U", u}});
    db.exec("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD, ALFMIKTAR) values (1, :U, 'X', 1)",
            {{"U", u}});
    db.exec("insert into HIZLI (HGRAD, HURID, HUAD, HUBUTONNO) values ('S1', :U, 'X', '1')", {{"U", u}});

    P::renameProduct(ib1, ibt1, uid, "ÇAY 1 KG");
    EXPECT_EQ(db.scalar("select UAD from URUNLER").toString(), "2000 BARKODLU TANIMSIZ ÜRÜN");
    ibt1.commitRetaining();

    EXPECT_EQ(db.scalar("select UAD from URUNLER").toString(), "ÇAY 1 KG");
    const char* copies[] = {"select STUAD from STOK", "select SFATURUNAD from SFATDETAY",
                            "select ALFURUNAD from ALFATDETAY", "select HUAD from HIZLI"};
    for (const char* sql : copies)
        EXPECT_EQ(db.scalar(sql).toString(), "ÇAY 1 KG") << sql;
    EXPECT_EQ(db.rows("select SFATURUNBARKOD, SFATUGR1 from SFATDETAY").value(0),
              (QVariantList{"8690000000011", "GIDA"}));
    EXPECT_EQ(db.scalar("select HUBARKOD from HIZLI").toString(), "8690000000011");
}
