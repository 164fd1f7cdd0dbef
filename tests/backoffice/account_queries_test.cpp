// The account statements on their own: the running balance, the overview's
// rows and totals, the payment report's rows and total, and the rename of an
// account that reaches every copy of its name in one commit.
#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "platform/ib/ib.h"
#include "tests/backoffice/account_rows.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace acc = backoffice::accounts;

using AccountQueries = DbTest;

namespace {

const QDate kToday(2024, 3, 1);
// Side strings written to CKODTIP; runningBalance subtracts kB amounts and adds kA amounts, and an
// empty side also adds.
const QString kA = QStringLiteral("Alacak");
const QString kB = QStringLiteral("Borç");

// Reads one field of every fetched row of an open query as text, in the query's row order, so a
// whole result compares to a QStringList; the expected totals are written as toString gives them,
// such as "-40".
QStringList column(ib::Query& q, const QString& field) {
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.rowValue(r, q.fieldByName(field).index()).toString();
    return out;
}

} // namespace

TEST_F(AccountQueries, RunningBalanceSubtractsDebitsAndAddsEverythingElse) {
    struct Case {
        const char* name;
        QList<acc::LedgerRow> rows;
        QList<double> balances;
    };
    // Traced: the first case gives -100, then -100 + 40 = -60, then -60 - 10 = -70. The cash
    // purchase debits and credits the same 500 and ends at 0. The empty side adds 5 to 10. The
    // fourth case rounds 0.12345 to 0.1235, and the 0.00004 debit does not move it. An empty list
    // gives an empty list.
    const QList<Case> cases = {
        {"debit, credit, debit", {{kB, 100}, {kA, 40}, {kB, 10}}, {-100, -60, -70}},
        {"a cash purchase nets to zero", {{kB, 500}, {kA, 500}}, {-500, 0}},
        {"a row of no side adds its amount", {{kA, 10}, {QString(), 5}, {kB, 20}}, {10, 15, -5}},
        {"four decimals are kept", {{kA, 0.12345}, {kB, 0.00004}}, {0.1235, 0.1235}},
        {"nothing listed", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> got = acc::runningBalance(c.rows);
        // Checked fatally so the loop never indexes past either list; a mismatch ends the test and
        // skips the later cases.
        ASSERT_EQ(got.size(), c.balances.size());
        for (int i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.balances[i], 1e-9) << "row " << i;
    }
}

TEST_F(AccountQueries, OverviewTotalsSplitOwedFromOwingAndTheirSum) {
    // Positive balances sum into alacak and negative ones into borc, so 150 and -40 land apart and
    // the zero changes neither; toplam() is 150 + -40 = 110.
    const acc::OverviewTotals t = acc::overviewTotals({150, -40, 0});
    EXPECT_DOUBLE_EQ(t.alacak, 150);
    EXPECT_DOUBLE_EQ(t.borc, -40);
    EXPECT_DOUBLE_EQ(t.toplam(), 110);
}

TEST_F(AccountQueries, OverviewRowsByKindAndZeroBalances) {
    const QDate d = kToday;
    // Three accounts of two types; their movements net to 200 - 50 = 150 for ALİ VELİ, -40 for ABC
    // GIDA and -75 + 75 = 0 for SIFIR LTD.
    const qint64 ali = addAccount(db(), "ALİ VELİ", "MÜŞTERİ");
    const qint64 abc = addAccount(db(), "ABC GIDA", "FİRMA");
    const qint64 sifir = addAccount(db(), "SIFIR LTD", "FİRMA");
    addMovement(db(), ali, "ALİ VELİ", d, 200, kA, "Satış", extra("", "", "5"));
    addMovement(db(), ali, "ALİ VELİ", d, 50, kB, "Nakit", extra("", "a", ""));
    addMovement(db(), abc, "ABC GIDA", d, 40, kB, "Alış", extra("", "", "3"));
    addMovement(db(), sifir, "SIFIR LTD", d, 75, kB, "Alış", extra("", "", "4"));
    addMovement(db(), sifir, "SIFIR LTD", d, 75, kA, "Alış", extra("Peşin/Pos Tah.Verildi", "a", "4"));
    // A name no account has any more, and a built-in account (not counted).
    addMovement(db(), ali, "ESKİ AD", d, 30, kA, "Satış", extra("", "", "6"));
    // Account key 3 under the name KASA: its 999 appears in no case's names or totals.
    addMovement(db(), 3, "KASA", d, 999, kA, "Nakit");

    struct Case {
        const char* name;
        acc::OverviewKind kind;
        bool hideZero;
        QStringList names;
        QStringList types;
        QStringList totals;
    };
    // Rows group by the movement's name, not its key. ESKİ AD gets its own row with an empty type
    // although it carries ALİ VELİ's key, and ALİ VELİ's 150 leaves that 30 out. Rows are ordered
    // by name. hideZero drops only SIFIR LTD's 0. Customers loses ESKİ AD because an empty type
    // matches no kind.
    const QList<Case> cases = {
        {"all",
         acc::OverviewKind::All,
         false,
         {"ABC GIDA", "ALİ VELİ", "ESKİ AD", "SIFIR LTD"},
         {"FİRMA", "MÜŞTERİ", "", "FİRMA"},
         {"-40", "150", "30", "0"}},
        {"all without zero",
         acc::OverviewKind::All,
         true,
         {"ABC GIDA", "ALİ VELİ", "ESKİ AD"},
         {"FİRMA", "MÜŞTERİ", ""},
         {"-40", "150", "30"}},
        {"customers", acc::OverviewKind::Customers, false, {"ALİ VELİ"}, {"MÜŞTERİ"}, {"150"}},
        {"suppliers",
         acc::OverviewKind::Suppliers,
         false,
         {"ABC GIDA", "SIFIR LTD"},
         {"FİRMA", "FİRMA"},
         {"-40", "0"}},
    };
    // One query on the connection and transaction under test serves every case; each openOverview
    // call reruns it with that case's filter.
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        acc::openOverview(q, c.kind, c.hideZero);
        EXPECT_EQ(column(q, "CKMFAD"), c.names);
        EXPECT_EQ(column(q, "CTIP"), c.types);
        EXPECT_EQ(column(q, "TOPLAM2"), c.totals);
    }
}

TEST_F(AccountQueries, PaymentReportBySideAndDateRangeWithItsTotal) {
    const QDate d = kToday;
    // Five movements over three days: a debit of 11 the day before; today a 200 credit sale
    // without the payment mark plus debits of 70 and 30; and a credit of 5 the day after.
    const qint64 a = addAccount(db(), "ALİ VELİ");
    const qint64 b = addAccount(db(), "BEKİR CAN");
    addMovement(db(), a, "ALİ VELİ", d.addDays(-1), 11, kB, "Nakit", extra("", "a", ""));
    addMovement(db(), b, "BEKİR CAN", d, 200, kA, "Satış", extra("", "", "9"));
    addMovement(db(), a, "ALİ VELİ", d, 70, kB, "Nakit", extra("", "a", ""));
    addMovement(db(), b, "BEKİR CAN", d, 30, kB, "Havale", extra("", "a", ""));
    addMovement(db(), a, "ALİ VELİ", d.addDays(1), 5, kA, "Nakit", extra("", "a", ""));

    struct Case {
        const char* name;
        QDate from, to;
        acc::ReportSide side;
        QStringList names;
        QStringList amounts;
        double total;
    };
    // Both ends of the range count. Rows are ordered by date, then name, so today's ALİ VELİ row
    // comes before BEKİR CAN's although it was inserted later. All adds credits and debits rather
    // than netting them: 70 + 200 + 30 = 300, and over three days 11 + 300 + 5 = 316. The unmarked
    // 200 sale still appears, so the report is not limited to rows marked "a".
    const QList<Case> cases = {
        {"one day, Verecek: that day's debits",
         d,
         d,
         acc::ReportSide::Verecek,
         {"ALİ VELİ", "BEKİR CAN"},
         {"70", "30"},
         100},
        {"one day, Alacak", d, d, acc::ReportSide::Alacak, {"BEKİR CAN"}, {"200"}, 200},
        {"one day, Tümü adds both sides",
         d,
         d,
         acc::ReportSide::All,
         {"ALİ VELİ", "BEKİR CAN", "BEKİR CAN"},
         {"70", "200", "30"},
         300},
        {"three days, Tümü",
         d.addDays(-1),
         d.addDays(1),
         acc::ReportSide::All,
         {"ALİ VELİ", "ALİ VELİ", "BEKİR CAN", "BEKİR CAN", "ALİ VELİ"},
         {"11", "70", "200", "30", "5"},
         316},
        {"a day without movements", d.addDays(5), d.addDays(6), acc::ReportSide::All, {}, {}, 0},
    };
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        acc::openPaymentReport(q, c.from, c.to, c.side);
        EXPECT_EQ(column(q, "CKMFAD"), c.names);
        EXPECT_EQ(column(q, "CKTUTAR"), c.amounts);
        // The total comes from a separate call with the same range and side and must agree with
        // the listed rows; an empty range gives 0.
        EXPECT_DOUBLE_EQ(acc::paymentReportTotal(ib1, ibt1, c.from, c.to, c.side), c.total);
    }
}

// The rows that carry a copy of account 'cid''s name, as the checking connection sees them.
struct Copies {
    // Each field holds one query result as text: the account's own name, the distinct names in
    // movements, purchases and sales joined by list(), and row counts under the old and new names.
    QString cari, carikart, alfat, sbaslik, ufiydegOld, ufiydegNew, urunler;
};

// Reads on the checking connection, which sees only committed data, so a call made during a step
// shows what other connections see at that moment. Purchase and sale headers keep the account key
// as text, hence idText. list(distinct) yields one name once all copies agree and several names if
// some copy was missed.
Copies copiesOf(TestDb& db, qint64 cid, const QString& oldName, const QString& newName) {
    Copies c;
    const QVariantMap id{{"CID", cid}};
    const QVariantMap idText{{"CID", QString::number(cid)}};
    c.cari = db.scalar("select CFIRMAADI from CARI where CID = :CID", id).toString();
    c.carikart = db.scalar("select list(distinct CKMFAD) from CARIKART where CHMFID = :CID", id).toString();
    c.alfat =
        db.scalar("select list(distinct ALFATFIRMAADI) from ALFATBASLIK where ALFATFIRMAID = :CID", idText)
            .toString();
    c.sbaslik = db.scalar("select list(distinct SATFIRMAADI) from SBASLIK where SATFIRMAID = :CID", idText)
                    .toString();
    c.ufiydegOld = db.scalar("select count(*) from UFIYDEG where UFIRMA = :A", {{"A", oldName}}).toString();
    c.ufiydegNew = db.scalar("select count(*) from UFIYDEG where UFIRMA = :A", {{"A", newName}}).toString();
    c.urunler = db.scalar("select count(*) from URUNLER where UFIRMA = :A", {{"A", oldName}}).toString();
    return c;
}

TEST_F(AccountQueries, RenameReachesEveryCopyInOneCommit) {
    const qint64 cid = addAccountWithCopies(db(), "ESKİ FİRMA", kToday);
    // While the copies are written, the checking connection still sees none of it.
    QStringList seenDuring;
    // The first callback is the card's own CARI update, run on the same transaction. The last
    // callback receives each progress text and here records the name the checking connection reads
    // at that moment.
    acc::renameAccount(
        ib1, ibt1,
        [&] {
            ib::Statement st(&ib1, &ibt1);
            st.setSQL("update CARI set CFIRMAADI = 'YENİ FİRMA' where CID = :CID");
            st.paramByName("CID").setAsInteger(cid);
            st.execQuery();
        },
        cid, "YENİ FİRMA", "ESKİ FİRMA",
        [&](const QString& text) {
            seenDuring << text + ": " + copiesOf(db(), cid, "ESKİ FİRMA", "YENİ FİRMA").cari;
        });
    // Four progress steps, in this order, each still seeing the old name: the CARI update stays
    // uncommitted until every copy is written, and all of them then commit together.
    EXPECT_EQ(seenDuring, QStringList({"Cari kart yazıldı: ESKİ FİRMA", "Al.Fat.yazıldı: ESKİ FİRMA",
                                       "Sat.Bas.yazıldı: ESKİ FİRMA", "Ür.Fiy.Değ.yazıldı: ESKİ FİRMA"}));
    const Copies after = copiesOf(db(), cid, "ESKİ FİRMA", "YENİ FİRMA");
    EXPECT_EQ(after.cari, "YENİ FİRMA");
    EXPECT_EQ(after.carikart, "YENİ FİRMA");
    EXPECT_EQ(after.alfat, "YENİ FİRMA");
    EXPECT_EQ(after.sbaslik, "YENİ FİRMA");
    EXPECT_EQ(after.ufiydegOld, "0");
    EXPECT_EQ(after.ufiydegNew, "1");
    EXPECT_EQ(after.urunler, "1") << "the last supplier of a product keeps the old name";
}

TEST_F(AccountQueries, ARenameThatFailsHalfwayLeavesEveryCopyAsItWas) {
    const qint64 cid = addAccountWithCopies(db(), "ESKİ FİRMA", kToday);
    // The sale headers refuse the update, after the movements and purchases took theirs.
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    db().exec("create trigger SBASLIK_RED for SBASLIK before update as begin exception KV_TEST_RED; end");
    // The connection under test is reopened after the exception and trigger are created, so the
    // rename runs against them.
    ib1.close();
    db().connect(ib1, ibt1);
    // Movements and purchases are updated before the sale headers, whose trigger aborts the rename
    // with ib::Error.
    EXPECT_THROW(acc::renameAccount(
                     ib1, ibt1,
                     [&] {
                         ib::Statement st(&ib1, &ibt1);
                         st.setSQL("update CARI set CFIRMAADI = 'YENİ FİRMA' where CID = :CID");
                         st.paramByName("CID").setAsInteger(cid);
                         st.execQuery();
                     },
                     cid, "YENİ FİRMA", "ESKİ FİRMA"),
                 ib::Error);
    // Whatever is committed next (here: nothing of the rename) leaves the copies as they were.
    ibt1.commitRetaining();
    // Every copy, price history included, still holds the old name after the commit, so the
    // rename's earlier updates were undone rather than left pending on ibt1.
    const Copies after = copiesOf(db(), cid, "ESKİ FİRMA", "YENİ FİRMA");
    EXPECT_EQ(after.cari, "ESKİ FİRMA");
    EXPECT_EQ(after.carikart, "ESKİ FİRMA");
    EXPECT_EQ(after.alfat, "ESKİ FİRMA");
    EXPECT_EQ(after.sbaslik, "ESKİ FİRMA");
    EXPECT_EQ(after.ufiydegOld, "1");
}
