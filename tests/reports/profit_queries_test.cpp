// The profitability statements on a shop database without a form: the
// lines of each filter over the period's ends, a line of quantity 0 or
// without a cost, the chart's groups and the profit rate's rounding.
#include "reports/profit_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pr = reports::profit;

namespace {

// Each test starts from products 1, 2 and 4 and six lines of sale 1: four inside March 2026 and
// one on each side of it. Every expected name and sum below is traced from these rows.
class ProfitQueries : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UFIRMA) values (1, 'ÇAY', '111', null, 'ÖZ GIDA')");
        // Only this product has an extra barcode, and it holds a percent sign. A search for "%"
        // that finds only ŞEKER shows the sign is matched as a character, since a wildcard would
        // also match 111 and 444.
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UFIRMA) values (2, 'ŞEKER', '222', '9%9', 'İNCİ')");
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UFIRMA) values (4, 'SU', '444', null, 'ÖZ SU')");
        // day, name, quantity, cost, total, product, group 1, group 2
        line("2026-03-01", "ÇAY", 2, 10, 16, "1", "İÇECEK", "SICAK");
        // Cost 5 against total 0 gives this line a profit of -5 in both tests.
        line("2026-03-31", "ŞEKER", 0, 5, 0, "2", {}, {});         // quantity 0: no unit cost
        line("2026-03-15", "ÇAYDANLIK", 1, {}, 40, {}, "", {});    // no cost: not a line of the report
        // SU has İÇECEK only as its second group, so the group filter finds it through either
        // level, while the chart groups by the first level and puts its 6 under GIDA.
        line("2026-03-10", "SU", 3, 3, 6, "4", "GIDA", "İÇECEK");
        // These two lines fall just outside 01.03–31.03. ÇAY on 01.03 and ŞEKER on 31.03 do
        // appear, which shows that both ends of the period are included.
        line("2026-02-28", "ÇAY", 1, 5, 8, "1", "İÇECEK", {});     // before the period
        line("2026-04-01", "ÇAY", 1, 5, 8, "1", "İÇECEK", {});     // after it
    }
    // An omitted value ({}) is bound as a null of QString type, or of double type for the cost,
    // instead of an invalid QVariant; the sale id is always 1.
    void line(const char* day, const char* name, int qty, const QVariant& cost, double total, const QVariant& uid,
              const QVariant& g1, const QVariant& g2) {
        const QVariant noText(QMetaType::fromType<QString>());
        run("insert into SFATDETAY (SFATBASID, SFATTAR, SFATURUNAD, SFATMIKTAR, SFATALMALIYET, SFATTOPLAM, SFATUID, "
            "SFATUGR1, SFATUGR2) values (1, :D, :A, :M, :C, :T, :U, :G1, :G2)",
            {{"D", QDate::fromString(day, Qt::ISODate)}, {"A", name}, {"M", qty},
             {"C", cost.isValid() ? cost : QVariant(QMetaType::fromType<double>())}, {"T", total},
             {"U", uid.isValid() ? uid : noText}, {"G1", g1.isValid() ? g1 : noText},
             {"G2", g2.isValid() ? g2 : noText}});
    }
    // The query is closed first so one Query can serve every case. The period is fixed to March
    // 2026 under the lower-case names tar1 and tar2, TEXT is set only when a text is given, and
    // rows are fetched before recordCount is read.
    void open(ib::Query& q, const QString& sql, const QVariant& text = {}) {
        q.close();
        q.setSQL(sql);
        q.paramByName("tar1").setAsDate({2026, 3, 1});
        q.paramByName("tar2").setAsDate({2026, 3, 31});
        if (text.isValid()) q.paramByName("TEXT").setAsString(text.toString());
        q.open();
        q.fetchAll();
    }
};

TEST_F(ProfitQueries, LinesOfEachFilterOverThePeriod) {
    struct Case {
        const char* name;
        pr::Filter filter;
        QVariant text;
        QStringList names;
    };
    // Expected names follow the query's row order, which by date is ÇAY (01.03), SU (10.03), ŞEKER
    // (31.03). ÇAYDANLIK never appears because it has no cost. "İÇE" finding nothing shows that a
    // group must match whole, while supplier and barcode texts match inside the value.
    const QList<Case> cases = {
        {"dates: both ends, lines with a cost", pr::Filter::ByDate, {}, {"ÇAY", "SU", "ŞEKER"}},
        {"product name, Turkish case", pr::Filter::ByProduct, "çay", {"ÇAY"}},
        {"group of either level", pr::Filter::ByGroup, "İÇECEK", {"ÇAY", "SU"}},
        {"group exactly", pr::Filter::ByGroup, "İÇE", {}},
        {"supplier containing", pr::Filter::BySupplier, "öz", {"ÇAY", "SU"}},
        {"barcode containing", pr::Filter::ByBarcode, "44", {"SU"}},
        {"extra barcode, a percent sign as it is", pr::Filter::ByBarcode, "%", {"ŞEKER"}},
    };
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(q, pr::linesSql(c.filter), c.text);
        QStringList names;
        for (int r = 0; r < q.recordCount(); ++r) names << q.rowValue(r, q.fieldByName("SFATURUNAD").index()).toString();
        EXPECT_EQ(names, c.names);
    }
    // Reopened by date, rows 0, 1 and 2 are ÇAY, SU and ŞEKER. ÇAY's profit is 16 − 10 = 6 and
    // SU's is 6 − 3 = 3. ŞEKER keeps its cost 5 as MAL with a null unit cost, so its profit is 0 −
    // 5 = −5.
    open(q, pr::linesSql(pr::Filter::ByDate));
    ASSERT_EQ(q.recordCount(), 3);
    auto at = [&](int r, const char* f) { return q.rowValue(r, q.fieldByName(f).index()); };
    EXPECT_DOUBLE_EQ(at(0, "SFATALMALIYET").toDouble(), 5) << "unit cost 10 / 2";
    EXPECT_DOUBLE_EQ(at(0, "KAR").toDouble(), 6);
    EXPECT_DOUBLE_EQ(at(1, "KAR").toDouble(), 3);
    EXPECT_TRUE(at(2, "SFATALMALIYET").isNull()) << "quantity 0";
    EXPECT_DOUBLE_EQ(at(2, "MAL").toDouble(), 5);
    EXPECT_DOUBLE_EQ(at(2, "KAR").toDouble(), -5);
}

// The chart takes upper-case TAR1 and TAR2. İÇECEK holds only ÇAY's 16, because SU's İÇECEK is its
// second group and the ÇAY lines outside the period are left out. GIDA holds SU with profit 3.
TEST_F(ProfitQueries, ChartGroupsEmptyAndMissingGroupsAsOne) {
    line("2026-03-20", "ÇİVİ", 1, 1, 4, {}, {}, {}); // a null group
    ib::Query q(&ib1, &ibt1);
    q.setSQL(pr::chartSql());
    q.paramByName("TAR1").setAsDate({2026, 3, 1});
    q.paramByName("TAR2").setAsDate({2026, 3, 31});
    q.open();
    q.fetchAll();
    QList<pr::Slice> slices = pr::chartSlices(q);
    // Sorting by group fixes the indexes: İ comes after the ASCII letters, giving GIDA, HIRDAVAT,
    // İÇECEK.
    std::sort(slices.begin(), slices.end(), [](const pr::Slice& a, const pr::Slice& b) { return a.group < b.group; });
    QStringList groups;
    for (const pr::Slice& s : slices) groups << s.group;
    EXPECT_EQ(groups, (QStringList{"GIDA", "HIRDAVAT", "İÇECEK"}));
    ASSERT_EQ(slices.size(), 3);
    EXPECT_DOUBLE_EQ(slices[1].total, 0 + 40 + 4) << "ŞEKER (null), ÇAYDANLIK (''), ÇİVİ (null)";
    EXPECT_DOUBLE_EQ(slices[1].profit, -5 + 3) << "a line without a cost adds no profit";
    EXPECT_DOUBLE_EQ(slices[2].total, 16);
    EXPECT_DOUBLE_EQ(slices[0].profit, 3);
}

// The text is empty when either side is zero, and also for a cost of 0.004. The two x.5 cases show
// that ties round to the even number.
TEST(ProfitRate, RoundedPercentAboveCost) {
    struct Case {
        double cost, sales;
        QString text;
    };
    for (const Case& c : QList<Case>{{100, 150, "Kâr Oranı: %50"},
                                     {80, 100, "Kâr Oranı: %25"},
                                     {200, 101, "Kâr Oranı: %-50"}, // 50.5 to even: 50
                                     {200, 103, "Kâr Oranı: %-48"}, // 51.5 to even: 52
                                     {100, 0, ""},
                                     {0, 100, ""},
                                     {0.004, 100, ""}}) {             // a cost shown as 0,00
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(pr::profitRateText(c.cost, c.sales), c.text);
    }
}

} // namespace
