// The till's product entry steps on a line dataset of their own, on a
// private shop database: no till, no main form.
#include "sales/till_entry_steps.h"

#include "platform/ib/ib.h"
#include "sales/sale_queries.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

namespace {

// q is built from the addresses of db and tr, which are declared above it, and satId shares the id
// 900 used by the header row and by the stored() filter.
struct Lines {
    TestDb file = TestDb::fresh();
    ib::Database db;
    ib::Transaction tr;
    ib::Query q{&db, &tr};
    const qint64 satId = 900;
    const QDate today{2024, 3, 1};

    // The connection comes first so the header insert and the line query have a database; the
    // header row carries the same SATID 900 that satId and stored() use.
    Lines() {
        file.connect(db, tr);
        file.exec(
            "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK) values (900, '900', '2024-03-01', 'A')");
        sales::bindSaleLines(q, true);
        sales::openSelection(q, sales::saleLines(satId));
    }
    // Reads through the fixture rather than through q, in SFATID order, with columns pasted into
    // the SQL unchanged; the tests commit tr before calling it.
    QList<QVariantList> stored(const QString& columns) {
        return file.rows("select " + columns + " from SFATDETAY where SFATBASID = 900 order by SFATID");
    }
};

// One string feeds uid, code and barcode: product("11", …) gives uid 11, code "11" and barcode
// "86911". The vat of 10 and buyPrice of 2.5 come back as SFATKDV and SFATALMALIYET in the merge
// test.
backoffice::products::ProductRow product(const QString& uid, const QString& name) {
    backoffice::products::ProductRow p;
    p.uid = uid.toLongLong();
    p.name = name;
    p.code = uid;
    p.barcode = "869" + uid;
    p.active = "A";
    p.unit = "ADET";
    p.vat = 10;
    p.buyPrice = 2.5;
    return p;
}

} // namespace

// DOLAR uses the first rate, 2 × 38.5 = 77; EURO uses the second, 1.111 × 41.25, and the spaces
// around " EURO " do not stop the match. A default or zero rate gives no price at all, while an
// empty currency or TL returns the price untouched whatever the rates.
TEST(TillEntrySteps, LiraPriceOfEachCurrency) {
    const kv::Rates loaded{38.5, 41.25};
    const kv::Rates none{};
    const kv::Rates zero{0.0, 0.0};
    struct Case {
        const char* currency;
        double price;
        kv::Rates rates;
        std::optional<double> lira;
    };
    const std::vector<Case> cases = {
        {"", 12.345, none, 12.345}, // lira stays as it is
        {"TL", 7, none, 7},
        {"DOLAR", 2, loaded, 77},
        {" EURO ", 1.111, loaded, 45.83}, // whole kuruş: 45.82875
        {"DOLAR", 2, none, std::nullopt},
        {"EURO", 2, zero, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        const std::optional<double> got = sales::liraPrice(c.currency, c.price, c.rates);
        // Checked with ASSERT so the dereference of c.lira below only runs when both sides hold a
        // price.
        ASSERT_EQ(got.has_value(), c.lira.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.lira);
        }
    }
}

// The first three calls merge: the second ÇAY call raises row one to quantity 2 and SFATTOPLAM 7 =
// 2 × 3.5. The last ŞEKER call, with both flags false, gets a third row instead of raising row two
// to 2.
TEST(TillEntrySteps, AProductScannedAgainIsOneMoreOnItsLineOnlyWhenMerging) {
    Lines l;
    sales::addProductLine(l.q, l.satId, product("11", "ÇAY"), 3.5, true, true, l.today);
    sales::addProductLine(l.q, l.satId, product("12", "ŞEKER"), 4, true, true, l.today);
    sales::addProductLine(l.q, l.satId, product("11", "ÇAY"), 3.5, true, true, l.today);
    sales::addProductLine(l.q, l.satId, product("12", "ŞEKER"), 4, false, false, l.today);
    // Commits so that stored(), which reads through the fixture, sees the new rows.
    l.tr.commitRetaining();

    const QList<QVariantList> rows =
        l.stored("SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR, SFATTOPLAM, SFATANATUTAR, "
                 "SFATKDV, SFATALMALIYET, SFATTAR");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toString(), "11");
    EXPECT_EQ(rows[0][1].toString(), "ÇAY");
    EXPECT_EQ(rows[0][2].toInt(), 2);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 7);
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 7);
    EXPECT_EQ(rows[0][6].toInt(), 10);
    EXPECT_DOUBLE_EQ(rows[0][7].toDouble(), 2.5);
    EXPECT_EQ(rows[0][8].toDate(), l.today);
    EXPECT_EQ(rows[1][2].toInt(), 1);
    // Not merged: a line of its own, without the amount before discounts.
    EXPECT_EQ(rows[2][0].toString(), "12");
    EXPECT_EQ(rows[2][2].toInt(), 1);
    EXPECT_TRUE(rows[2][5].isNull());
}

// The unknown-product step does not take the row's vat of 10: the line shows SFATKDV 20, one
// piece, and zero price, total and pre-discount amount, with the name copied as given.
TEST(TillEntrySteps, AnUnknownProductsLineIsOnePieceAtPriceZero) {
    Lines l;
    backoffice::products::ProductRow p = product("13", "8690013 - BARKODLU TANIMSIZ ÜRÜN");
    p.specialTax = 0;
    sales::addUnknownProductLine(l.q, l.satId, p, l.today);
    l.tr.commitRetaining();
    const QList<QVariantList> rows =
        l.stored("SFATMIKTAR, SFATTUTAR, SFATKDV, SFATTOPLAM, SFATANATUTAR, SFATURUNAD");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 0);
    EXPECT_EQ(rows[0][2].toInt(), 20);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 0);
    EXPECT_EQ(rows[0][5].toString(), "8690013 - BARKODLU TANIMSIZ ÜRÜN");
}
