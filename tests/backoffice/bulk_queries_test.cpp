// The bulk change statements on a shop database without a form: the name
// list's literal words, the check of a typed product query, and changes
// that reach exactly the listed products and commit nothing.
#include "backoffice/bulk_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bk = backoffice::bulk;

namespace {

using BulkQueries = DbTest;

TEST_F(BulkQueries, ListsBySupplierGroupAndNameWordsInOrder) {
    // Product 2 has SİYAH before ÇAY. Product 3 carries a literal %, product 4 a literal _, and
    // product 2's supplier only begins with "ÖZ GIDA".
    run("insert into URUNLER (UID, UAD, UFIRMA, UGRUP2) values (1, 'ÇAY SİYAH 500G', 'ÖZ GIDA', 'SICAK')");
    run("insert into URUNLER (UID, UAD, UFIRMA, UGRUP2) values (2, 'SİYAH ÇAY', 'ÖZ GIDA LTD', 'SICAK')");
    run("insert into URUNLER (UID, UAD, UFIRMA, UGRUP2) values (3, 'ÇAY %100 DEMLİK', null, 'DEMLİK')");
    run("insert into URUNLER (UID, UAD, UFIRMA, UGRUP2) values (4, 'ÇAY_X', null, null)");
    struct Case {
        const char* name;
        ib::Selection s;
        QList<qint64> uids;
    };
    const QList<Case> cases = {
        {"words in their order", bk::byNameInOrder("ÇAY SİYAH"), {1}},
        {"one word anywhere", bk::byNameInOrder("SİYAH"), {1, 2}},
        {"double blank", bk::byNameInOrder("ÇAY  500"), {1}},
        {"a percent sign is a letter", bk::byNameInOrder("%1"), {3}},
        {"an underscore is a letter", bk::byNameInOrder("Y_"), {4}},
        {"supplier exactly", bk::bySupplier("ÖZ GIDA"), {1}},
        {"group of a level", bk::byGroup("UGRUP2", "SICAK"), {1, 2}},
    };
    // One query is reused; openList reopens it for each case.
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bk::openList(q, c.s);
        QList<qint64> got;
        for (const bk::ListedProduct& p : bk::listedProducts(q)) got << p.uid;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.uids);
    }
}

TEST_F(BulkQueries, ATypedQueryMustListOnlyProductColumnsWithTheirKey) {
    run("insert into URUNLER (UID, UAD) values (1, 'A')");
    struct Case {
        const char* sql;
        // An empty refusal string means the query may run.
        const char* refusal; // a part of the refusal, "" when it may run
    };
    const QList<Case> cases = {
        {"select * from URUNLER where UGRUP1 = 'X'", ""},
        {"select u.UID, u.UAD from urunler u order by u.UAD", ""},
        {"   ", "Sorgu boş."},
        {"select UAD, USONSATFIY from URUNLER", "UID sütununu"},
        {"select u.UID, c.CFIRMAADI from URUNLER u join CARI c on c.CID = u.UID", "CFIRMAADI"},
        {"select CID as UID from CARI", "URUNLER tablosundan"},
        {"update URUNLER set UAD = 'X'", "SELECT değil"},
        {"delete from URUNLER", "SELECT değil"},
        {"select * from URUNLER; delete from URUNLER", "hazırlanamadı"},
        {"select * from YOKTABLO", "hazırlanamadı"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString refusal = bk::refusalOfProductQuery(ib1, ibt1, c.sql);
        if (QString(c.refusal).isEmpty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
    }
    // The row is unchanged after the update and delete cases, so checking a query never runs it.
    EXPECT_EQ(count("select count(*) from URUNLER where UID = 1 and UAD = 'A'"), 1) << "nothing was run";
}

TEST_F(BulkQueries, ChangesReachExactlyTheListedProductsWithoutACommit) {
    for (int uid : {1, 2, 3})
        run("insert into URUNLER (UID, UAD, USONSATFIY, UGRUP1, UFIRMA) values (:U, 'Ü', 10, 'G', 'F')", {{"U", uid}});
    QList<std::pair<int, int>> seen;
    // The callback gets (done, total) once per listed product: two products give {1,2} then {2,2}.
    bk::setSalePrices(ib1, ibt1, {{1, 11.5}, {3, 0}}, [&](int done, int total) { seen.append({done, total}); });
    EXPECT_EQ(seen, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    bk::setColumn(ib1, ibt1, {2, 3}, bk::Column::Group1, QString("İÇECEK"));
    bk::setColumn(ib1, ibt1, {1}, bk::Column::Supplier, QVariant());
    bk::setColumn(ib1, ibt1, {2}, bk::Column::BuyPrice, 4.25);
    // An empty UID list touches no row.
    bk::setColumn(ib1, ibt1, {}, bk::Column::Group3, QString("X"));
    // The old values are still counted, so none of the set calls commits on its own.
    EXPECT_EQ(count("select count(*) from URUNLER where USONSATFIY = 10 and UGRUP1 = 'G' and UFIRMA = 'F'"), 3)
        << "not committed";
    // Only after ibt1 commits do the changes show.
    ibt1.commitRetaining();
    // Traced: 1 has price 11.5 and no supplier, 2 has group İÇECEK and buy price 4.25, 3 has price
    // 0 and group İÇECEK; UGRUP3 stays empty everywhere.
    EXPECT_EQ(db().rows("select UID, USONSATFIY, UGRUP1, UFIRMA, USONALFIYAT, UGRUP3 from URUNLER "
                        "where UID in (1, 2, 3) order by UID"),
              (QList<QVariantList>{{1LL, 11.5, "G", QVariant(), QVariant(), QVariant()},
                                   {2LL, 10.0, "İÇECEK", "F", 4.25, QVariant()},
                                   {3LL, 0.0, "İÇECEK", "F", QVariant(), QVariant()}}));
}

} // namespace
