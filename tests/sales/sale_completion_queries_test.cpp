// The completion's statements on a shop database without a till: which empty
// open sales a till may take again, the durable mark of a receipt, the close
// that books the stock; none of them commits (the second connection sees
// nothing of them until the test commits).
#include "sales/sale_completion_queries.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/failure_of.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace C = sales::completion;

namespace {

// A fixed day keeps the tests off the clock; the other day in the tests is derived from it, as
// kToday.addDays(-1).
const QDate kToday(2024, 3, 1);

// The helpers write through db(), the test's own connection, while the queries under test run on
// ib1 and ibt1, so a test can tell what the queries have committed from what they have only
// written.
class CompletionQueries : public DbTest {
protected:
    // A sale header as the test gives it, committed.
    qint64 sale(const QString& satak, const QDate& day, const QString& user, double total,
                const QString& firma = QStringLiteral("1")) {
        // One value from GEN_SBASLIK_ID serves as both SATID and SATFATNO.
        const qint64 id = db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATGENELTOP, SATFIRMAID) "
                  "values (:ID, :ID, :T, :AK, :KUL, :TOP, :F)",
                  {{"ID", id}, {"T", day}, {"AK", satak}, {"KUL", user}, {"TOP", total}, {"F", firma}});
        return id;
    }
    // SFATTUTAR is fixed at 10, so SFATTOPLAM is 10 times the quantity: a quantity of 3 gives 30.
    // An empty uid stands for a line without a product.
    void line(qint64 satId, const QString& uid, int quantity) {
        db().exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR, SFATTOPLAM) "
                  "values (:S, :U, 'KALEM', :M, 10, :T)",
                  {{"S", satId}, {"U", uid}, {"M", quantity}, {"T", 10.0 * quantity}});
    }
};

} // namespace

// Of the seven headers, only a, b and wholesale are open, today's, KASA1's and at total 0. The
// expected lists run in reverse order of insertion. An empty firma admits every account, "1" drops
// wholesale's "7", and "9" matches none.
TEST_F(CompletionQueries, EmptyOpenSalesAreTheUsersOfTheDayNewestFirst) {
    const qint64 a = sale("A", kToday, "KASA1", 0);
    const qint64 b = sale("A", kToday, "KASA1", 0);
    const qint64 wholesale = sale("A", kToday, "KASA1", 0, "7");
    sale("K", kToday, "KASA1", 0);                 // closed
    sale("A", kToday.addDays(-1), "KASA1", 0);     // yesterday's
    sale("A", kToday, "KASA2", 0);                 // another user's
    sale("A", kToday, "KASA1", 12.5);              // with lines
    struct Case {
        const char* what;
        QString firma;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {"any account", {}, {wholesale, b, a}},
        {"the retail account", "1", {b, a}},
        {"an account without one", "9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(C::emptyOpenSales(ib1, ibt1, "KASA1", kToday, c.firma), c.ids);
    }
}

TEST_F(CompletionQueries, TheMarkIsWrittenNumberedAndDeletedWithoutACommit) {
    const qint64 open = sale("A", kToday, "KASA1", 30);
    const qint64 closed = sale("K", kToday, "KASA1", 20);
    C::MarkRow m;
    m.device = QStringLiteral("AV0000001");
    m.type = QStringLiteral("PEŞİN");
    m.total = 3000;
    m.cash = 2000;
    m.card = 1000;
    m.invoiceNo = QStringLiteral("FTR-2024-77"); // kept only for an invoice
    const QDateTime at(kToday, QTime(10, 15));
    // The last argument is false for the open sale and true for the closed one; only the closed
    // sale's mark keeps invoiceNo, as the reads below show.
    C::insertMark(ib1, ibt1, open, m, at, false);
    C::insertMark(ib1, ibt1, closed, m, at, true);
    // Nothing is visible yet: this count runs on the test's connection, which sees only committed
    // rows.
    EXPECT_EQ(count("select count(*) from SFISISARET"), 0);

    std::optional<C::MarkRow> read = C::readMark(ib1, ibt1, open);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->device, m.device);
    EXPECT_EQ(read->type, m.type);
    EXPECT_EQ(read->total, 3000);
    EXPECT_EQ(read->cash, 2000);
    EXPECT_EQ(read->card, 1000);
    // Before setMarkNumbers runs, the receipt number reads 0 and the receipt time is invalid.
    EXPECT_EQ(read->receiptNo, 0);
    EXPECT_FALSE(read->receiptTime.isValid());
    EXPECT_TRUE(read->invoiceNo.isEmpty());
    EXPECT_EQ(C::readMark(ib1, ibt1, closed)->invoiceNo, m.invoiceNo);
    // A sale that has no mark yields an empty optional.
    EXPECT_FALSE(C::readMark(ib1, ibt1, open + 100));
    // Only the open sales of that device.
    EXPECT_EQ(C::markedOpenSales(ib1, ibt1, m.device), QList<qint64>{open});
    EXPECT_TRUE(C::markedOpenSales(ib1, ibt1, "AV0000002").isEmpty());

    // The numbers are 41 for the receipt, 7 for the Z report and 3 for the EKU, with the receipt
    // time one minute after the mark.
    C::setMarkNumbers(ib1, ibt1, open, 41, 7, 3, QDateTime(kToday, QTime(10, 16)));
    read = C::readMark(ib1, ibt1, open);
    EXPECT_EQ(read->receiptNo, 41);
    EXPECT_EQ(read->zNo, 7);
    EXPECT_EQ(read->eku, 3);
    EXPECT_EQ(read->receiptTime, QDateTime(kToday, QTime(10, 16)));

    C::deleteMark(ib1, ibt1, closed);
    ibt1.commitRetaining();
    // Once the closed sale's mark is deleted and committed, the only row left is the open sale's,
    // carrying FISNO 41.
    EXPECT_EQ(db().rows("select SATID, FISNO from SFISISARET"), (QList<QVariantList>{{open, 41}}));
}

// The close books the stock of the lines with a product, clears the mark and
// names the sale; a second close is refused and leaves it as it was.
TEST_F(CompletionQueries, TheCloseBooksTheStockOnceAndWaitsForItsCaller) {
    const qint64 id = sale("A", kToday, "KASA1", 40);
    line(id, "11", 3);
    line(id, "12", 1);
    line(id, {}, 5); // no product: no stock
    C::insertMark(ib1, ibt1, id, C::MarkRow{}, QDateTime(kToday, QTime(9, 0)), false);
    // Committing the mark here lets the check below show that the close itself removes it.
    ibt1.commitRetaining();

    C::closeBookAndName(ib1, ibt1, id, QString::number(id), QStringLiteral("PAREKENDE"));
    // Before the commit, the test's connection still sees the sale open and no STOK rows.
    EXPECT_EQ(db().scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString(), "A");
    EXPECT_EQ(count("select count(*) from STOK"), 0);
    ibt1.commitRetaining();

    EXPECT_EQ(db().rows("select SATAK, SATFIRMAADI from SBASLIK where SATID = :ID", {{"ID", id}}),
              (QList<QVariantList>{{"K", "PAREKENDE"}}));
    // Each line with a product books its quantity negated, so the 5 on the line without a product
    // books nothing.
    EXPECT_EQ(db().rows("select STUID, STADET, STTIP, STGTUR from STOK where STASID = :ID order by STUID",
                        {{"ID", id}}),
              (QList<QVariantList>{{"11", -3, "satış", "s"}, {"12", -1, "satış", "s"}}));
    EXPECT_EQ(count("select count(*) from SFISISARET"), 0);
    const std::optional<C::StoredState> state = C::storedState(ib1, ibt1, id);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->satak, "K");

    // failureOf catches the ib::Error that the second close throws.
    const ib::Error e =
        failureOf([&] { C::closeBookAndName(ib1, ibt1, id, QString::number(id), QStringLiteral("BAŞKA")); });
    EXPECT_TRUE(e.message().contains(QStringLiteral("Satış zaten kapatılmış.."))) << e.message().toStdString();
    ibt1.commitRetaining();
    // The refused close booked no further stock and left the name unchanged, even after the
    // commit.
    EXPECT_EQ(count("select count(*) from STOK"), 2);
    EXPECT_EQ(db().scalar("select SATFIRMAADI from SBASLIK where SATID = :ID", {{"ID", id}}).toString(),
              "PAREKENDE");
    // An unknown id yields an empty optional.
    EXPECT_FALSE(C::storedState(ib1, ibt1, id + 100));
}
