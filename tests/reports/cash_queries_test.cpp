// The cash report's statements on a shop database without a form: the rows
// of each kind for the period's ends, the till and the device link, their
// totals, the collections, and the periods the report offers.
#include "reports/cash_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace cash = reports::cash;

namespace {

// Each test starts from the rows this SetUp inserts. The report period is 01.03.2026 to
// 31.03.2026, so the rows dated 28.02 and 01.04 test both ends of the period.
class CashQueries : public DbTest {
protected:
    void SetUp() override {
        // The base setup runs first, so it comes before any insert through run().
        DbTest::SetUp();
        // date, type, account, state, till, note, cash, card, total, receipt
        sale("2026-03-01", "PEŞİN", "5", "K", "KASA1", {}, 100, 0, 100, "E1");
        // This row has the same day, till and kind as the row above but no receipt. Without the
        // device link the two add up to PEŞİN 150.00; with it, only the receipted 100.00 is
        // listed.
        sale("2026-03-01", "PEŞİN", "5", "K", "KASA1", {}, 50, 0, 50, {});
        // A card sale without a receipt, expected as POS 80.00 both with and without the device
        // link.
        sale("2026-03-01", "POS", "5", "K", "KASA1", {}, 0, 80, 80, {});
        // A split sale, expected as KARMA-N 30.00 for its cash part and KARMA-P 20.00 for its card
        // part.
        sale("2026-03-31", "KARMA", "5", "K", "KASA2", {}, 30, 20, 50, "E2");
        // The 999 never shows in any expected row or total.
        sale("2026-03-31", "PEŞİN", "5", "A", "KASA2", {}, 999, 0, 999, {});   // still open
        sale("2026-03-10", "HAVALE", "5", "K", "KASA1", {}, 0, 0, 300, {});    // no kind of the report
        // Although this row's state is A, its -40 is expected together with the -15 below as one
        // İADE row of -55.00.
        sale("2026-03-15", "PEŞİN", "2", "A", "KASA1", {}, 0, 0, -40, {});     // a plain return
        // The empty-string note counts as no note, so this return joins the plain İADE row rather
        // than İADE-D.
        sale("2026-03-15", "POS", "2", "K", "KASA1", "", 0, 0, -15, {});       // an emptied note is none
        // With a note, this return is listed alone as İADE-D -25.00.
        sale("2026-03-15", "PEŞİN", "2", "K", "KASA1", "S:12", 0, 0, -25, {}); // offset against sale 12
        sale("2026-02-28", "PEŞİN", "5", "K", "KASA1", {}, 7, 0, 7, "E3");     // before the period
        sale("2026-04-01", "PEŞİN", "5", "K", "KASA1", {}, 7, 0, 7, "E4");     // after it
        // The two KASA1 expenses of day 05 sum to 12.345 + 0.005 = 12.35, shown as one GİDER row
        // of 12.35.
        run("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GTUTAR) values ('2026-03-05', 'ÇAY', 'KASA1', 12.345)");
        run("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GTUTAR) values ('2026-03-05', 'ŞEKER', 'KASA1', 0.005)");
        run("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GTUTAR) values ('2026-03-06', 'SU', 'KASA2', 5)");
        run("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GTUTAR) values ('2026-04-01', 'SU', 'KASA2', 5)");
    }
    // An invalid QVariant for the note or receipt is bound as a typed null string, so "no note"
    // and "" can be inserted separately.
    void sale(const char* day, const char* type, const char* account, const char* state, const char* till,
              const QVariant& note, double cashIn, double cardIn, double total, const QVariant& receipt) {
        run("insert into SBASLIK (SATTARIHI, SATTIPI, SATFIRMAID, SATAK, SATKUL, SATALAN1, SATTAHNAKIT, SATTAHKART, "
            "SATGENELTOP, SATFISEKUNO) values (:D, :T, :F, :A, :K, :N, :C, :P, :G, :E)",
            {{"D", QDate::fromString(day, Qt::ISODate)}, {"T", type}, {"F", account}, {"A", state}, {"K", till},
             {"N", note.isValid() ? note : QVariant(QMetaType::fromType<QString>())}, {"C", cashIn}, {"P", cardIn},
             {"G", total}, {"E", receipt.isValid() ? receipt : QVariant(QMetaType::fromType<QString>())}});
    }
    // Closing first lets one query be reused with another statement. SATKUL is bound only outside
    // admin mode, which is where the till filter applies. fetchAll makes recordCount cover every
    // row before lines() reads them.
    void open(ib::Query& q, bool admin, bool deviceOn, const QString& till = {}) {
        q.close();
        q.setSQL(cash::cashReportSql(admin, deviceOn));
        q.paramByName("TAR1").setAsDate({2026, 3, 1});
        q.paramByName("TAR2").setAsDate({2026, 3, 31});
        if (!admin) q.paramByName("SATKUL").setAsString(till);
        q.open();
        q.fetchAll();
    }
    // Each row becomes "day till kind total", with the day as two digits, the kind trimmed and the
    // total at two decimals. For example, 12.35 on the 5th at KASA1 gives "05 KASA1 GİDER 12.35".
    static QStringList lines(ib::Query& q) {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            auto v = [&](const char* f) { return q.rowValue(r, q.fieldByName(f).index()); };
            out << QString("%1 %2 %3 %4")
                       .arg(v("SATTARIHI").toDate().toString("dd"), v("SATKUL").toString(),
                            v("SATTIPI").toString().trimmed(), QString::number(v("TOP").toDouble(), 'f', 2));
        }
        return out;
    }
};

TEST_F(CashQueries, RowsOfEachKindForThePeriodTheTillAndTheDeviceLink) {
    struct Case {
        const char* name;
        bool admin, deviceOn;
        QString till;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"every till, no device",
         true,
         false,
         {},
         {"01 KASA1 PEŞİN 150.00", "01 KASA1 POS 80.00", "05 KASA1 GİDER 12.35", "06 KASA2 GİDER 5.00",
          "15 KASA1 İADE -55.00", "15 KASA1 İADE-D -25.00", "31 KASA2 KARMA-N 30.00", "31 KASA2 KARMA-P 20.00"}},
        {"every till, cash only with a receipt",
         true,
         true,
         {},
         {"01 KASA1 PEŞİN 100.00", "01 KASA1 POS 80.00", "05 KASA1 GİDER 12.35", "06 KASA2 GİDER 5.00",
          "15 KASA1 İADE -55.00", "15 KASA1 İADE-D -25.00", "31 KASA2 KARMA-N 30.00", "31 KASA2 KARMA-P 20.00"}},
        {"one till: its sales and the expenses paid from it",
         false,
         false,
         "KASA1",
         {"01 KASA1 PEŞİN 150.00", "01 KASA1 POS 80.00", "05 KASA1 GİDER 12.35", "15 KASA1 İADE -55.00",
          "15 KASA1 İADE-D -25.00"}},
        {"a till of no rows", false, true, "KASA9", {}},
    };
    // A single query serves every case, because open() closes it before setting the next
    // statement.
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(q, c.admin, c.deviceOn, c.till);
        EXPECT_EQ(lines(q), c.rows);
    }

    // Totals from the admin rows without the device link. Cash 180 is PEŞİN 150 plus KARMA-N 30.
    // Card 100 is POS 80 plus KARMA-P 20. Expenses 17.35 are 12.35 plus 5.
    open(q, true, false);
    const cash::CashTotals t = cash::cashTotals(q);
    EXPECT_DOUBLE_EQ(t.cash, 180);
    EXPECT_DOUBLE_EQ(t.card, 100);
    EXPECT_DOUBLE_EQ(t.documents, 0);
    EXPECT_DOUBLE_EQ(t.plainReturns, -55);
    EXPECT_DOUBLE_EQ(t.offsetReturns, -25);
    EXPECT_NEAR(t.expenses, 17.35, 1e-9);
    // The grand total adds card and cash, subtracts the expenses and adds the plain returns. The
    // offset returns of -25 are left out.
    EXPECT_NEAR(t.grandTotal(), 100 + 180 - 17.35 - 55, 1e-9);
    q.close();
    // A closed query gives zero totals rather than the last run's figures.
    EXPECT_DOUBLE_EQ(cash::cashTotals(q).grandTotal(), 0) << "a closed query";
}

// Each case gives a kind, a row total and whether the row has no note, with the expected sign. A
// negative PEŞİN gives 0, an İADE with a note gives 0, GİDER subtracts and an unlisted kind like
// BAŞKA gives 0.
TEST_F(CashQueries, GrandTotalSignsOfTheKinds) {
    struct Case {
        QString kind;
        double top;
        bool noNote;
        double sign;
    };
    for (const Case& c : QList<Case>{{cash::kPesin, 10, true, 1},   {cash::kPesin, -3, true, 0},
                                     {cash::kKarmaP, 5, false, 1},  {cash::kFaturaN, 0, true, 0},
                                     {"VADELİ", -2, true, 1},       {cash::kIade, -4, true, 1},
                                     {cash::kIade, -4, false, 0},   {cash::kIadeD, -4, false, 0},
                                     {cash::kGider, 12, true, -1},  {"BAŞKA", 1, true, 0}}) {
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(cash::grandTotalSign(c.kind, c.top, c.noNote), c.sign);
    }
}

// Only Borç rows of the period count, except Alış. For March that is 100 + 20.5 = 120.5; the
// Alacak row and the April row are left out.
TEST_F(CashQueries, CollectionsAreTheDebitsOfThePeriodButPurchases) {
    run("insert into CARIKART (CKTARIH, CKTUTAR, CKODTIP, CKTIP) values ('2026-03-01', 100, 'Borç', 'Satış')");
    run("insert into CARIKART (CKTARIH, CKTUTAR, CKODTIP, CKTIP) values ('2026-03-31', 20.5, 'Borç', 'Nakit')");
    run("insert into CARIKART (CKTARIH, CKTUTAR, CKODTIP, CKTIP) values ('2026-03-10', 500, 'Borç', 'Alış')");
    run("insert into CARIKART (CKTARIH, CKTUTAR, CKODTIP, CKTIP) values ('2026-03-10', 7, 'Alacak', 'Nakit')");
    run("insert into CARIKART (CKTARIH, CKTUTAR, CKODTIP, CKTIP) values ('2026-04-01', 9, 'Borç', 'Satış')");
    EXPECT_DOUBLE_EQ(cash::collections(ib1, ibt1, {2026, 3, 1}, {2026, 3, 31}), 120.5);
    EXPECT_DOUBLE_EQ(cash::collections(ib1, ibt1, {2026, 3, 31}, {2026, 3, 31}), 20.5);
    EXPECT_DOUBLE_EQ(cash::collections(ib1, ibt1, {2026, 5, 1}, {2026, 5, 31}), 0);
}

TEST(CashPeriods, DayWeekAndMonths) {
    const QDate today(2024, 2, 10);
    // The period is the chosen day alone, but the description carries today's date, not that day.
    const cash::Period day = cash::dayPeriod({2024, 1, 5}, today);
    EXPECT_EQ(day.from, QDate(2024, 1, 5));
    EXPECT_EQ(day.to, QDate(2024, 1, 5));
    EXPECT_EQ(day.description, "10.02.2024 : Tarihli Kasa");
    // The week is the given day and the seven days before it: 03.03.2024 gives 25.02.2024, since
    // February 2024 has 29 days.
    const cash::Period week = cash::weekPeriod({2024, 3, 3}, today);
    EXPECT_EQ(week.from, QDate(2024, 2, 25));
    EXPECT_EQ(week.to, QDate(2024, 3, 3));
    const cash::Period month = cash::currentMonthPeriod(today);
    EXPECT_EQ(month.from, QDate(2024, 2, 1));
    EXPECT_EQ(month.to, QDate(2024, 2, 29)) << "a leap year";
    struct Case {
        QString month, year;
        QDate from, to;
    };
    // A month outside 1 to 12, a two-digit year or empty boxes give no period.
    for (const Case& c : QList<Case>{{"02", "2025", {2025, 2, 1}, {2025, 2, 28}},
                                     {"12", "2025", {2025, 12, 1}, {2025, 12, 31}},
                                     {"13", "2025", {}, {}},
                                     {"02", "25", {}, {}},
                                     {"", "", {}, {}}}) {
        SCOPED_TRACE((c.month + "/" + c.year).toStdString());
        const auto p = cash::chosenMonthPeriod(c.month, c.year, today);
        // ASSERT stops a case before a missing period would be dereferenced below.
        ASSERT_EQ(p.has_value(), c.from.isValid());
        if (!p) continue;
        EXPECT_EQ(p->from, c.from);
        EXPECT_EQ(p->to, c.to);
        EXPECT_EQ(p->description, c.month + "/" + c.year + "  Ayının Kasası. Rapor Alınma Tarihi: 10.02.2024");
    }
}

} // namespace
