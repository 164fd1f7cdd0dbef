// The returns' statements and steps on a private shop database, without the
// till or the main form: one connection of the program's kind, rows checked
// through the test database's second connection after the commit.
#include "sales/till_returns_steps.h"
#include "sales/till_returns_queries.h"

#include "backoffice/product_queries.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

namespace {

namespace R = sales::returns;

struct Shop {
    TestDb file = TestDb::fresh();
    ib::Database db;
    ib::Transaction tr;
    Shop() { file.connect(db, tr); }

    // A closed sale header of the account cid, its number its key.
    void header(qint64 satId, const QString& cid, double total, const QVariant& note = {}) {
        file.exec(
            "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATFIRMAID, SATAK, SATGENELTOP, SATALAN1) "
            "values (:ID, :NO, '2024-03-01', :CID, 'K', :T, :N)",
            {{"ID", satId}, {"NO", QString::number(satId)}, {"CID", cid}, {"T", total}, {"N", note}});
    }
    QVariant note(qint64 satId) {
        return file.scalar("select SATALAN1 from SBASLIK where SATID = :ID", {{"ID", satId}});
    }
};

} // namespace

TEST(TillReturnsQueries, ReturnsAccountAndReturnsByNumber) {
    Shop shop;
    const std::optional<R::Account> acc = R::returnsAccount(shop.db, shop.tr);
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->name, "SATIŞ İADESİ");
    shop.header(501, acc->cid, -40, "X");
    shop.header(502, "1", -40); // a sale of another account with no return's number

    const std::optional<R::ReturnSale> found = R::findReturn(shop.db, shop.tr, "501", acc->cid);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->satId, 501);
    EXPECT_DOUBLE_EQ(found->total, -40);
    EXPECT_EQ(found->note, "X");
    EXPECT_FALSE(R::findReturn(shop.db, shop.tr, "502", acc->cid));
    EXPECT_FALSE(R::findReturn(shop.db, shop.tr, "5' or 1=1", acc->cid));
}

// A return is reserved by the first writer of its note only; it is given back
// only while it still carries that writer's note.
TEST(TillReturnsQueries, ANoteIsClaimedOnceAndReleasedOnlyByItsOwnText) {
    Shop shop;
    const QString cid = R::returnsAccount(shop.db, shop.tr)->cid;
    shop.header(601, cid, -10);

    EXPECT_TRUE(R::claimEmptyNote(shop.db, shop.tr, 601, "DÜŞÜLEN FATURA NO : 7"));
    EXPECT_FALSE(R::claimEmptyNote(shop.db, shop.tr, 601, "DÜŞÜLEN FATURA NO : 8"));
    EXPECT_EQ(R::noteOf(shop.db, shop.tr, 601), "DÜŞÜLEN FATURA NO : 7");
    R::releaseNote(shop.db, shop.tr, 601, "DÜŞÜLEN FATURA NO : 8");
    EXPECT_EQ(R::noteOf(shop.db, shop.tr, 601), "DÜŞÜLEN FATURA NO : 7");
    R::releaseNote(shop.db, shop.tr, 601, "DÜŞÜLEN FATURA NO : 7");
    shop.tr.commitRetaining();
    EXPECT_TRUE(shop.note(601).isNull());

    // By the return's number and account, as the completion marks it and an emptied sale frees it.
    R::markReturnUsed(shop.db, shop.tr, "601", cid, "DÜŞÜLEN FATURA NO : 9");
    R::markReturnUsed(shop.db, shop.tr, "601", cid, "DÜŞÜLEN FATURA NO : 10");
    shop.tr.commitRetaining();
    EXPECT_EQ(shop.note(601).toString(), "DÜŞÜLEN FATURA NO : 9");
    R::releaseReturn(shop.db, shop.tr, "601", "1", "DÜŞÜLEN FATURA NO : 9"); // another account's number
    R::releaseReturn(shop.db, shop.tr, "601", cid, "DÜŞÜLEN FATURA NO : 10");
    shop.tr.commitRetaining();
    EXPECT_EQ(shop.note(601).toString(), "DÜŞÜLEN FATURA NO : 9");
    R::releaseReturn(shop.db, shop.tr, "601", cid, "DÜŞÜLEN FATURA NO : 9");
    shop.tr.commitRetaining();
    EXPECT_TRUE(shop.note(601).isNull());
}

// The completed sale's offset marks the return it names; a sale without an
// offset note, or one naming no return of the account, changes nothing.
TEST(TillReturnsSteps, ACompletedOffsetMarksItsReturnUsed) {
    Shop shop;
    const QString cid = R::returnsAccount(shop.db, shop.tr)->cid;
    shop.header(701, cid, -20);
    shop.header(702, "1", 80, "İADE S.NO: 701 İSK.TUT.: -20");
    shop.header(703, "1", 50, "Satışa %10 indirim uygulanmıştır.:5");
    shop.header(704, "1", 50, "İADE S.NO: 999 İSK.TUT.: -20");

    for (const qint64 sale : {703, 704, 705})
        sales::iadeDusTamamla(shop.db, shop.tr, sale);
    shop.tr.commitRetaining(); // the caller's commit (the close's)
    EXPECT_TRUE(shop.note(701).isNull());
    sales::iadeDusTamamla(shop.db, shop.tr, 702);
    shop.tr.commitRetaining();
    EXPECT_EQ(shop.note(701).toString(), "DÜŞÜLEN FATURA NO : 702");

    // Emptying the sale gives the return back (the caller commits).
    sales::iadeDusBirak(shop.db, shop.tr, "702", "İADE S.NO: 701 İSK.TUT.: -20");
    shop.tr.commitRetaining();
    EXPECT_TRUE(shop.note(701).isNull());
}

// The till renames a product made for an unknown barcode with the product
// card's one rename: every copy of its name takes it, nothing else does.
TEST(TillReturnsSteps, RenameReachesEveryCopyOfTheName) {
    Shop shop;
    const QString old = "8690001 - BARKODLU TANIMSIZ ÜRÜN";
    shop.file.exec(
        "insert into URUNLER (UID, UBARKOD, UAD, UAKPAS, UGRUP1) values (41, '8690001', :AD, 'P', 'GIDA')",
        {{"AD", old}});
    shop.file.exec("insert into URUNLER (UID, UBARKOD, UAD, UAKPAS) values (42, '8690002', 'BAŞKA', 'A')");
    shop.header(801, "1", 0);
    for (const int uid : {41, 42}) {
        const QVariantMap p{{"ID", uid}, {"UID", QString::number(uid)}};
        shop.file.exec(
            "insert into SFATDETAY (SFATID, SFATBASID, SFATUID, SFATURUNAD) values (:ID, 801, :UID, 'X')", p);
        shop.file.exec("insert into STOK (STID, STUID, STUAD) values (:ID, :UID, 'X')", p);
        shop.file.exec("insert into ALFATDETAY (ALFID, ALFATUID, ALFURUNAD) values (:ID, :UID, 'X')", p);
    }
    // Quick buttons show their product's current name and barcode.
    shop.file.exec("insert into HIZLI (HIZLIID, HURID, HUAD, HUBARKOD) values (41, '41', :AD, '8690001')",
                   {{"AD", old}});
    shop.file.exec(
        "insert into HIZLI (HIZLIID, HURID, HUAD, HUBARKOD) values (42, '42', 'BAŞKA', '8690002')");

    backoffice::products::renameProduct(shop.db, shop.tr, 41, "YERLİ ÇAY 1 KG");
    shop.tr.commitRetaining();

    const QVariantMap p41{{"U", "41"}}, p42{{"U", "42"}};
    EXPECT_EQ(shop.file.scalar("select UAD from URUNLER where UID = 41").toString(), "YERLİ ÇAY 1 KG");
    for (const char* sql :
         {"select SFATURUNAD from SFATDETAY where SFATUID = :U", "select STUAD from STOK where STUID = :U",
          "select ALFURUNAD from ALFATDETAY where ALFATUID = :U"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(shop.file.scalar(sql, p41).toString(), "YERLİ ÇAY 1 KG");
        EXPECT_EQ(shop.file.scalar(sql, p42).toString(), "X");
    }
    EXPECT_EQ(shop.file.scalar("select HUAD from HIZLI where HURID = :U", p41).toString(), "YERLİ ÇAY 1 KG");
    EXPECT_EQ(shop.file.scalar("select HUAD from HIZLI where HURID = :U", p42).toString(), "BAŞKA");
    EXPECT_EQ(shop.file.scalar("select UAD from URUNLER where UID = 42").toString(), "BAŞKA");
}

// A return's header: the negated sums, less the header's discount percentage.
TEST(TillReturnsSteps, ReturnHeaderTotals) {
    struct Case {
        sales::ReturnTotals lines;
        double percent;
        sales::ReturnHeaderTotals expected;
    };
    const std::vector<Case> cases = {
        {{100, 18, 0}, 0, {-100, 0, -100, -18, 0, -118}},
        {{100, 20, 10}, 10, {-100, -10, -90, -18, -9, -117}},
        {{0, 0, 0}, 50, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const sales::ReturnHeaderTotals t = sales::returnHeaderTotals(c.lines, c.percent);
        SCOPED_TRACE(c.percent);
        EXPECT_DOUBLE_EQ(t.total, c.expected.total);
        EXPECT_DOUBLE_EQ(t.discount, c.expected.discount);
        EXPECT_DOUBLE_EQ(t.subtotal, c.expected.subtotal);
        EXPECT_DOUBLE_EQ(t.vat, c.expected.vat);
        EXPECT_DOUBLE_EQ(t.specialTax, c.expected.specialTax);
        EXPECT_DOUBLE_EQ(t.grandTotal, c.expected.grandTotal);
    }
}
