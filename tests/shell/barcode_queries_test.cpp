// The barcode look-up on a shop database without a form: a code found
// exactly (main barcode or a line of the extra barcodes) before any code
// that only contains it, its wildcards taken literally, cheapest first, and
// the priced-only rule.
#include "shell/barcode_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace bc = shell::barcodes;

namespace {

// Five products are seeded: a main barcode, a longer code that contains it, extra barcode lines
// with blanks around them, a code holding the LIKE wildcards % and _, a zero price, and an extra
// barcode with a blank inside it.
class BarcodeQueries : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        product(1, "ÇAY", "8690001", "", 30);
        product(2, "ÇAY BÜYÜK", "86900012", "", 50);
        // Through this line product 3 shares 8690001 with product 1, and its price of 20 against
        // 30 puts it first in exact results.
        product(3, "ŞEKER", "5000", " 8690001 \r\n4000", 20);  // an extra line with blanks around it
        // A price of 0 is what the priced-only rule excludes.
        product(4, "İNCİR", "7%0_1", "", 0);                     // no sale price
        product(5, "ÜZÜM", "7000", "12 34", 10);                  // an extra barcode with a blank inside
    }
    void product(qint64 uid, const char* name, const char* code, const char* extra, double price) {
        // nullif stores a null OBRK2, not an empty text, for products given no extra barcodes.
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY) values (:U, :A, :B, nullif(:O, ''), :P)",
            {{"U", uid}, {"A", name}, {"B", code}, {"O", extra}, {"P", price}});
    }
    QList<qint64> uids(ib::Query& q) {
        QList<qint64> out;
        // Rows are read by index in result order, so the cases check both which products are
        // returned and their order.
        for (int r = 0; r < q.recordCount(); ++r) out << q.rowValue(r, q.fieldByName("UID").index()).toLongLong();
        return out;
    }
};

TEST_F(BarcodeQueries, ExactBeforeContainingCheapestFirst) {
    struct Case {
        const char* name;
        QString code;
        bool pricedOnly;
        QList<qint64> uids;
        bool exactly;
    };
    // For example "869000" is contained in the codes of products 1, 2 and 3, and sorting by price
    // (20, 30, 50) gives 3, 1, 2. "1 \r\n4" matches only the raw OBRK2 text of product 3 across
    // its line break.
    const QList<Case> cases = {
        {"main and a trimmed extra line, not the longer code", "8690001", false, {3, 1}, true},
        {"the longer code itself", "86900012", false, {2}, true},
        {"an extra line", "4000", false, {3}, true},
        {"a part: every barcode containing it, cheapest first", "869000", false, {3, 1, 2}, false},
        {"a part of the extra barcodes across a line", "1 \r\n4", false, {3}, false},
        {"wildcards match themselves", "%0_", false, {4}, false},
        {"the same code exactly", "7%0_1", false, {4}, true},
        {"priced only drops the free product", "7%0_1", true, {}, false},
        {"an underscore alone is no wildcard", "0_", true, {}, false},
        {"a code with a blank of its own", "12 34", false, {5}, true},
        {"nothing", "999999", false, {}, false},
    };
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ib::Selection open = bc::findByBarcode(q, c.code, c.pricedOnly);
        EXPECT_EQ(uids(q), c.uids);
        // Comparing the returned statement with exact() shows which search produced the rows: the
        // exact one when a code matched exactly, the containing one otherwise, including when
        // nothing is found.
        EXPECT_EQ(open.sql == bc::exact(c.code, c.pricedOnly).sql, c.exactly);
    }
}

// "4000" is found exactly, so the fallback is ignored. "40001" is not found exactly, so the
// fallback runs and returns the ÇAY products 1 and 2 in UID order.
TEST_F(BarcodeQueries, AScreensOwnSearchRunsOnlyWhenNoneHasTheCodeExactly) {
    const ib::Selection fallback{"select * from URUNLER where UAD containing :T order by UID", {{"T", "ÇAY"}}};
    ib::Query q(&ib1, &ibt1);
    bc::findByBarcode(q, "4000", false, fallback);
    EXPECT_EQ(uids(q), (QList<qint64>{3}));
    const ib::Selection open = bc::findByBarcode(q, "40001", false, fallback);
    EXPECT_EQ(open.sql, fallback.sql);
    EXPECT_EQ(uids(q), (QList<qint64>{1, 2}));
    // A code too long for any extra barcode skips the exact look-up.
    const QString longCode(101, QChar('8'));
    EXPECT_FALSE(bc::exactCanMatch(longCode));
    EXPECT_EQ(bc::findByBarcode(q, longCode, false).sql, bc::containing(longCode, false).sql);
    EXPECT_TRUE(q.isEmpty());
    const QString tooLong(2501, QChar('8'));
    // A code of 2501 characters still returns and leaves the query empty.
    bc::findByBarcode(q, tooLong, false);
    EXPECT_TRUE(q.isEmpty());
}

// exactCanMatch is false for an empty code and for more than 100 characters, 100 itself passing.
// wholeCode is false when the code has a blank at its edge or holds a line feed or carriage
// return, and true for a blank inside it.
TEST(BarcodeCodes, WholeAndExactCodes) {
    struct Case {
        QString code;
        bool canMatch, whole;
    };
    for (const Case& c : QList<Case>{{"8690001", true, true},
                                     {"", false, false},
                                     {" 8690001", true, false},
                                     {"12 34", true, true},
                                     {"12\n34", true, false},
                                     {"12\r", true, false},
                                     {QString(100, QChar('1')), true, true},
                                     {QString(101, QChar('1')), false, false}}) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(bc::exactCanMatch(c.code), c.canMatch);
        EXPECT_EQ(bc::wholeCode(c.code), c.whole);
    }
}

} // namespace
