// The statements of the removed-lines and stock-entries reports on a shop
// database without a form: the entries' prices, margins and totals over
// hand-made ledger rows, the removed lines in order, the table emptied with
// its keys restarted only by the caller's commit.
#include "reports/stock_report_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <tuple>

namespace sr = reports::stock;

namespace {

// The report range covers all of March 2024.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

// Product 61 is bought at 8 and sold at 10, and 62 is bought at 0 and sold at 5. Of the five
// ledger rows, only the 'a' and 'i' kinds dated in March are report entries.
class StockReportQueries : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY, UFIRMA, UGRUP1) "
            "values (61, 'ÇAY', '869061', 8, 10, 'ÖZ GIDA', 'GIDA')");
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (62, 'ŞEKER', '869062', 0, 5)");
        entry("61", QDate(2024, 3, 2), 4, "a");
        entry("62", QDate(2024, 3, 3), 2, "i");
        entry("61", QDate(2024, 3, 4), -1, "i");
        entry("61", QDate(2024, 3, 5), 9, "s");  // a sale: no entry
        entry("61", QDate(2024, 2, 20), 6, "a"); // before the range
    }
    // Fills the barcode and name from the product by subselects. STUID is text, so the uid is
    // passed as a string.
    void entry(const char* uid, const QDate& day, int quantity, const char* kind) {
        run("insert into STOK (STUID, STBARKOD, STUAD, STISTARIH, STADET, STGTUR, STTIP) values "
            "(:U, (select UBARKOD from URUNLER where UID = :U), (select UAD from URUNLER where UID = :U), :T, :N, :K, "
            "'alış')",
            {{"U", uid}, {"T", day}, {"N", quantity}, {"K", kind}});
    }
    // Runs the report statement for kFrom to kTo and returns eight named columns per row, in the
    // order the statement yields.
    QList<QVariantList> entries(bool negatives) {
        ib::Query q(&ib1, &ibt1);
        q.setSQL(sr::stockEntriesSql(negatives));
        q.paramByName("tar1").setAsDate(kFrom);
        q.paramByName("tar2").setAsDate(kTo);
        q.open();
        QList<QVariantList> out;
        for (; !q.eof(); q.next()) {
            QVariantList r;
            for (const char* c : {"STUID", "STADET", "SATFIYAT", "ALFIYAT", "KAR", "FIRMA", "SATTOPLAM", "ALTOPLAM"})
                r << q.fieldByName(c).value();
            out << r;
        }
        return out;
    }
};

} // namespace

TEST_F(StockReportQueries, EntriesOfTheRangeWithTheirPricesMarginAndTotals) {
    QList<QVariantList> in = entries(false);
    // Sorted by STUID so the check does not depend on the statement's row order.
    std::sort(in.begin(), in.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[0].toString() < b[0].toString();
    });
    // For 61: margin (10 − 8) / 8 × 100 = 25, sales 4 × 10 = 40, cost 4 × 8 = 32. Product 62 gets
    // no margin and no supplier.
    EXPECT_EQ(in, (QList<QVariantList>{{"61", 4, 10.0, 8.0, 25.0, "ÖZ GIDA", 40.0, 32.0},
                                       {"62", 2, 5.0, 0.0, QVariant(), QVariant(), 10.0, 0.0}}))
        << "a product bought at 0 has no margin";
    // With negatives set, only the −1 entry is listed, and its totals turn negative: −1 × 10 and
    // −1 × 8.
    EXPECT_EQ(entries(true), (QList<QVariantList>{{"61", -1, 10.0, 8.0, 25.0, "ÖZ GIDA", -10.0, -8.0}}));
}

TEST_F(StockReportQueries, RemovedLinesInOrderAndClearedByTheCallersCommit) {
    // The rows are inserted out of order. The statement orders them by date, then time: 1 March
    // 18:00, 2 March 08:00, 2 March 09:00.
    for (const auto& [day, time, sale] : {std::tuple{QDate(2024, 3, 2), QTime(9, 0), "7"},
                                          std::tuple{QDate(2024, 3, 1), QTime(18, 0), "5"},
                                          std::tuple{QDate(2024, 3, 2), QTime(8, 0), "9"}})
        run("insert into SATIS_SILINEN (SSTARIH, SSSAAT, SSKASIYER, SSBARKOD, SSADET, SSSATNO) "
            "values (:T, :S, 'KASA1', '869061', 1, :N)",
            {{"T", day}, {"S", time}, {"N", sale}});
    ib::Query q(&ib1, &ibt1);
    q.setSQL(sr::removedLinesSql());
    q.open();
    QStringList sales;
    for (; !q.eof(); q.next()) sales << q.fieldByName("SSSATNO").asString();
    q.close();
    EXPECT_EQ(sales, (QStringList{"5", "9", "7"}));

    sr::clearRemovedLines(ib1, ibt1);
    // clearRemovedLines deletes only within ibt1, so the fixture's connection still sees three
    // rows until the commit.
    EXPECT_EQ(count("select count(*) from SATIS_SILINEN"), 3) << "not committed";
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from SATIS_SILINEN"), 0);
    // The first row inserted after the emptied table is committed gets SSID 1, so the clear also
    // restarted the key.
    run("insert into SATIS_SILINEN (SSTARIH, SSSATNO) values (current_date, '1')");
    EXPECT_EQ(count("select SSID from SATIS_SILINEN"), 1) << "the keys start again";
}
