// The quick-button statements on a shop database without a form: the
// barcode look-up, placing a product, moving a page's rows, bringing the
// copies in line with the products, the searches, and no commit in any.
#include "backoffice/quick_button_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace qb = backoffice::quick;

namespace {

using QuickButtonQueries = DbTest;

// findByMainBarcode gives the count of products whose UBARKOD equals the code, and their UID only
// when that count is one.
TEST_F(QuickButtonQueries, MainBarcodeLookUpCountsAndGivesTheOneProduct) {
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2) values (11, 'SİMİT', '100', '300')");
    run("insert into URUNLER (UID, UAD, UBARKOD) values (12, 'POĞAÇA', '200')");
    run("insert into URUNLER (UID, UAD, UBARKOD) values (13, 'POĞAÇA 2', '200')");
    struct Case {
        const char* code;
        int count;
        qint64 uid;
    };
    // "200" matches two products, so uid stays 0; "300" is only an OBRK2, not a main barcode; "10"
    // is a prefix of "100" and matches nothing, so the match is exact; empty text matches nothing.
    for (const Case& c : QList<Case>{{"100", 1, 11}, {"200", 2, 0}, {"300", 0, 0}, {"10", 0, 0}, {"", 0, 0}}) {
        SCOPED_TRACE(c.code);
        const qb::BarcodeMatch m = qb::findByMainBarcode(ib1, ibt1, c.code);
        EXPECT_EQ(m.count, c.count);
        EXPECT_EQ(m.uid, c.uid);
    }
}

TEST_F(QuickButtonQueries, PlacingMovingAndAligningButtonsWithoutACommit) {
    run("insert into URUNLER (UID, UAD, UBARKOD) values (21, 'ÇÖREK', '2101')");
    run("insert into URUNLER (UID, UAD, UBARKOD) values (22, 'IĞDIR KAYISI', '2201')");
    const auto placed = qb::placeProduct(ib1, ibt1, "Sayfa1", "B1", 21);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->name, "ÇÖREK");
    EXPECT_EQ(placed->barcode, "2101");
    // A UID with no product gives no value.
    EXPECT_FALSE(qb::placeProduct(ib1, ibt1, "Sayfa1", "B3", 99).has_value()) << "a product that is gone";
    qb::placeProduct(ib1, ibt1, "Sayfa1", "B2", 22);
    qb::placeProduct(ib1, ibt1, "Sayfa2", "B1", 22);
    EXPECT_TRUE(qb::slotTaken(ib1, ibt1, "Sayfa1", "B1"));
    EXPECT_FALSE(qb::slotTaken(ib1, ibt1, "Sayfa1", "B3"));
    EXPECT_FALSE(qb::slotTaken(ib1, ibt1, "Sayfa3", "B1"));
    // count sees nothing before ibt1 commits, so placeProduct leaves the commit to its caller.
    EXPECT_EQ(count("select count(*) from HIZLI"), 0) << "not committed";
    ibt1.commitRetaining();
    // Each row takes the product's name and barcode from URUNLER, with the UID stored as text.
    EXPECT_EQ(db().rows("select HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD from HIZLI order by HIZLIID"),
              (QList<QVariantList>{{"Sayfa1", "B1", "21", "ÇÖREK", "2101"},
                                   {"Sayfa1", "B2", "22", "IĞDIR KAYISI", "2201"},
                                   {"Sayfa2", "B1", "22", "IĞDIR KAYISI", "2201"}}));

    const QList<qint64> page1 = qb::rowsOnPage(ib1, ibt1, "Sayfa1");
    ASSERT_EQ(page1.size(), 2);
    EXPECT_EQ(qb::countOnPage(ib1, ibt1, "Sayfa1"), 2);
    // The page title is compared exactly, so a lower-case "sayfa1" finds no rows.
    EXPECT_EQ(qb::countOnPage(ib1, ibt1, "sayfa1"), 0) << "the title as written";
    // Only the two row ids taken from Sayfa1 move; the Sayfa2 row keeps its page.
    qb::moveToPage(ib1, ibt1, page1, "İÇECEKLER");
    EXPECT_EQ(count("select count(*) from HIZLI where HGRAD = 'İÇECEKLER'"), 0) << "not committed";
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from HIZLI where HGRAD = 'İÇECEKLER'"), 2);
    EXPECT_EQ(count("select count(*) from HIZLI where HGRAD = 'Sayfa2'"), 1);

    // A product renamed and given another barcode; a button of a product that is gone.
    run("update URUNLER set UAD = 'ÇÖREK SUSAMLI', UBARKOD = '2102' where UID = 21");
    run("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values ('Sayfa2', 'B2', '77', 'ESKİ', '7')");
    // The row of product 21 takes the new name and barcode; the row of product 77, which has no
    // product, is left as it was rather than deleted.
    qb::alignWithProducts(ib1, ibt1);
    EXPECT_EQ(count("select count(*) from HIZLI where HUAD = 'ÇÖREK SUSAMLI'"), 0) << "not committed";
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select HURID, HUAD, HUBARKOD from HIZLI order by HIZLIID"),
              (QList<QVariantList>{{"21", "ÇÖREK SUSAMLI", "2102"},
                                   {"22", "IĞDIR KAYISI", "2201"},
                                   {"22", "IĞDIR KAYISI", "2201"},
                                   {"77", "ESKİ", "7"}}));
}

TEST_F(QuickButtonQueries, SearchesMatchTheTextLiterally) {
    run("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values ('Sayfa1', 'B1', '1', 'ÇAY', '8690')");
    run("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values ('Sayfa1', 'B2', '2', 'AYRAN %50', '8691')");
    run("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values ('İÇECEK', 'B1', '3', 'AYRAN_B', '1869')");
    struct Case {
        const char* name;
        qb::SearchBy by;
        QString text;
        QStringList names;
    };
    // Expected names come in page then name order; "869" finds 1869 too, so barcodes match
    // anywhere inside; "%" and "N_" match literally, not as LIKE wildcards (as a wildcard "N_"
    // would also match "AYRAN %50"); a backslash finds nothing; empty text finds all rows.
    const QList<Case> cases = {
        {"page", qb::SearchBy::Page, "Sayfa", {"AYRAN %50", "ÇAY"}},
        {"page, Turkish capitals", qb::SearchBy::Page, "İÇE", {"AYRAN_B"}},
        {"barcode inside", qb::SearchBy::Barcode, "869", {"AYRAN_B", "AYRAN %50", "ÇAY"}},
        {"name, by page then name", qb::SearchBy::Name, "AYRAN", {"AYRAN_B", "AYRAN %50"}},
        {"a percent sign", qb::SearchBy::Name, "%", {"AYRAN %50"}},
        {"an underscore", qb::SearchBy::Name, "N_", {"AYRAN_B"}},
        {"a backslash", qb::SearchBy::Name, "\\", {}},
        {"all on empty text", qb::SearchBy::Name, "", {"AYRAN_B", "AYRAN %50", "ÇAY"}},
    };
    // One query, prepared once, is reopened with each case's text.
    ib::Query q(&ib1, &ibt1);
    qb::prepareList(q);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qb::openContaining(q, c.by, c.text);
        QStringList got;
        for (int r = 0; r < q.recordCount(); ++r) got << q.rowValue(r, q.fieldByName("HUAD").index()).toString();
        EXPECT_EQ(got, c.names);
    }
}

TEST_F(QuickButtonQueries, PageTitleAsWrittenIgnoresTurkishCaseAndBlanks) {
    const QStringList titles = {"Sayfa1", "Sayfa10", "İçecek", "Kırtasiye"};
    struct Case {
        QString typed, written;
    };
    for (const Case& c : QList<Case>{{"sayfa10", "Sayfa10"},
                                     {"  SAYFA1 ", "Sayfa1"},
                                     {"İÇECEK", "İçecek"},
                                     {"içecek", "İçecek"},
                                     {"ICECEK", "ICECEK"},
                                     {"KIRTASİYE", "Kırtasiye"},
                                     {"kirtasiye", "kirtasiye"},
                                     {"Sayfa2", "Sayfa2"},
                                     {"", ""}}) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(qb::pageTitleAsWritten(c.typed, titles), c.written);
    }
}

} // namespace
