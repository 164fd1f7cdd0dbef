// The product statements on their own, without the card: barcode
// arithmetic, the barcode's owners and the rename copies, checked through
// the second connection, which sees only what was committed. The merge,
// which the card runs, is tested on the card (product_merge_test.cpp).
#include "backoffice/product_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/shop_rows.h"

#include <gtest/gtest.h>

namespace P = backoffice::products;

using ProductQueries = DbTest;

namespace {

// A product as the card's bench writes it: its code is its key.
qint64 addProduct(TestDb& db, const QVariantMap& columns) {
    QVariantMap p = columns;
    p.insert("UID", db.scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database"));
    p.insert("UKOD", p.value("UID").toString());
    return insertProduct(db, p);
}

} // namespace

TEST_F(ProductQueries, BarcodeArithmetic) {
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

TEST_F(ProductQueries, BarcodeOwnersMatchWholeLinesOfTheExtraBarcodes) {
    const qint64 a =
        addProduct(db(), {{"UBARKOD", "8690000000011"}, {"UAD", "A"}, {"OBRK2", "1234567890128\r\n55555"}});
    const qint64 b = addProduct(db(), {{"UBARKOD", "12345"}, {"UAD", "B"}});
    auto owners = [&](const QString& code) {
        QList<qint64> ids;
        for (const auto& o : P::barcodeOwners(ib1, ibt1, code))
            ids << o.uid;
        return ids;
    };
    EXPECT_EQ(owners("8690000000011"), QList<qint64>{a});
    EXPECT_EQ(owners("55555"), QList<qint64>{a});
    EXPECT_EQ(owners("1234567890128"), QList<qint64>{a});
    EXPECT_EQ(owners("12345"), QList<qint64>{b}); // a part of a's longer extra barcode is not a's
    EXPECT_TRUE(owners("5555").isEmpty());
    // Letters in another case, a line with spaces around it, wildcards.
    const qint64 c = addProduct(db(), {{"UBARKOD", "8690000000028"}, {"UAD", "C"}, {"OBRK2", "abc123\r 777 \n55%66"}});
    EXPECT_EQ(owners("ABC123"), QList<qint64>{c});
    EXPECT_TRUE(owners("777").isEmpty());
    EXPECT_EQ(owners(" 777 "), QList<qint64>{c});
    EXPECT_EQ(owners("55%66"), QList<qint64>{c});
    EXPECT_TRUE(owners("55_66").isEmpty());
    // Two owners of one code, oldest first.
    const qint64 d = addProduct(db(), {{"UBARKOD", "8690000000035"}, {"UAD", "D"}, {"OBRK2", "55555"}});
    EXPECT_EQ(owners("55555"), (QList<qint64>{a, d}));
}

// The rename outside the card: the product and every copy of its name, with
// its stored barcode and group, left for the caller's commit.
TEST_F(ProductQueries, RenameReachesEveryCopyAndLeavesTheCommit) {
    const qint64 uid = db().scalar("select gen_id(GEN_URUNLER_ID, 1) from RDB$DATABASE").toLongLong();
    const QString u = QString::number(uid);
    db().exec("insert into URUNLER (UID, UBARKOD, UAD, UGRUP1) values (:U, '8690000000011', "
            "'2000 BARKODLU TANIMSIZ ÜRÜN', 'GIDA')",
            {{"U", uid}});
    db().exec("insert into STOK (STID, STUID, STUAD, STADET) values (gen_id(GEN_STOK_ID, 1), :U, 'X', 1)",
            {{"U", u}});
    db().exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, :U, "
            "'X', 1, 2)",
            {{"U", u}});
    db().exec("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD, ALFMIKTAR) values (1, :U, 'X', 1)",
            {{"U", u}});
    db().exec("insert into HIZLI (HGRAD, HURID, HUAD, HUBUTONNO) values ('S1', :U, 'X', '1')", {{"U", u}});

    P::renameProduct(ib1, ibt1, uid, "ÇAY 1 KG");
    EXPECT_EQ(db().scalar("select UAD from URUNLER").toString(), "2000 BARKODLU TANIMSIZ ÜRÜN");
    ibt1.commitRetaining();

    EXPECT_EQ(db().scalar("select UAD from URUNLER").toString(), "ÇAY 1 KG");
    const char* copies[] = {"select STUAD from STOK", "select SFATURUNAD from SFATDETAY",
                            "select ALFURUNAD from ALFATDETAY", "select HUAD from HIZLI"};
    for (const char* sql : copies)
        EXPECT_EQ(db().scalar(sql).toString(), "ÇAY 1 KG") << sql;
    EXPECT_EQ(db().rows("select SFATURUNBARKOD, SFATUGR1 from SFATDETAY").value(0),
              (QVariantList{"8690000000011", "GIDA"}));
    EXPECT_EQ(db().scalar("select HUBARKOD from HIZLI").toString(), "8690000000011");
}
