// The sales reports' statements on a shop database without a form: each
// report's figures over hand-made sales, the product look-up by barcode,
// and that none of them commits.
#include "reports/sales_queries.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDate>

namespace rs = reports::sales;

namespace {

// The March 2024 range. Sale 3 of 28 February falls outside it.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

class SalesQueries : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Product 62's extra barcode equals product 61's main barcode. This is the case the
        // look-up must resolve in favour of 61.
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UFIRMA) values (61, 'ÇAY', '869061', null, 'ÖZ GIDA')");
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UFIRMA) values (62, 'ŞEKER', '8690622', '869061', 'TAT')");
        // Only product 61 has a ledger row (10), so 62's KALAN comes back null.
        run("insert into STOK (STUID, STTIP, STADET) values ('61', 'alış', 10)");
        // A retail sale by KASA1, a return (account 2) and a sale of February.
        sale(1, "KASA1", QDate(2024, 3, 4), "1");
        sale(2, "KASA1", QDate(2024, 3, 5), "2");
        sale(3, "ADMIN", QDate(2024, 2, 28), "1");
        line(1, "61", 3, 10, 30, 33); // 3 discounted by 3
        line(1, "62", 5, 2, 10, 10);
        line(2, "61", 1, -10, -10, -10); // returned
        line(3, "61", 7, 10, 70, 70);
    }
    // SATFISTOPLAM is 40 for sale 1 only. That is why receiptedSalesSql lists sale 1 alone.
    void sale(int id, const char* user, const QDate& day, const char* account) {
        run("insert into SBASLIK (SATID, SATFATNO, SATKUL, SATTARIHI, SATFIRMAID, SATGENELTOP, SATFISTOPLAM) "
            "values (:ID, :NO, :U, :T, :F, 0, :FIS)",
            {{"ID", id}, {"NO", QString::number(id)}, {"U", user}, {"T", day}, {"F", account}, {"FIS", id == 1 ? 40 : 0}});
    }
    // The barcode column gets the UID itself. The name is read from URUNLER and SFATTAR is copied
    // from the sale header, so a line's date follows its sale.
    void line(int sale, const char* uid, int quantity, double price, double total, double listTotal) {
        run("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, SFATTUTAR, "
            "SFATTOPLAM, SFATANATUTAR, SFATTAR) values (:S, :U, :U, (select UAD from URUNLER where UID = :U), :N, "
            ":P, :T, :A, (select SATTARIHI from SBASLIK where SATID = :S))",
            {{"S", sale}, {"U", uid}, {"N", quantity}, {"P", price}, {"T", total}, {"A", listTotal}});
    }
    // Binds every parameter by name, then reads the named columns of each row in the given order.
    QList<QVariantList> select(const QString& sql, const QVariantMap& params, const QStringList& columns) {
        ib::Query q(&ib1, &ibt1);
        q.setSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it) q.paramByName(it.key()).setValue(it.value());
        q.open();
        QList<QVariantList> out;
        for (; !q.eof(); q.next()) {
            QVariantList r;
            for (const QString& c : columns) r << q.fieldByName(c).value();
            out << r;
        }
        return out;
    }
};

} // namespace

TEST_F(SalesQueries, ProductSalesCountReturnsNegativeAndShowTheLedgerStock) {
    // 61: 3 sold minus 1 returned gives 2, and 30 - 10 gives 20; February's 7 is outside. 62 has 5
    // sold, so it comes first with a null KALAN.
    EXPECT_EQ(select(rs::productSalesSql(), {{"tar1", kFrom}, {"tar2", kTo}},
                     {"SFATURUNBARKOD", "MIKTAR", "TOPLAM", "FIRMA", "KALAN"}),
              (QList<QVariantList>{{"62", 5LL, 10.0, "TAT", QVariant()}, {"61", 2LL, 20.0, "ÖZ GIDA", 10LL}}));
}

TEST_F(SalesQueries, DiscountedLinesLeaveReturnsOutAndFollowTheTill) {
    struct Case {
        const char* name;
        bool withTill;
        QString till;
        int lines;
    };
    // ADMIN's only sale is in February, so a March range filtered to that till finds no line.
    for (const Case& c : {Case{"every till", false, {}, 1}, Case{"KASA1", true, "KASA1", 1},
                          Case{"ADMIN", true, "ADMIN", 0}}) {
        SCOPED_TRACE(c.name);
        QVariantMap params{{"tar1", kFrom}, {"tar2", kTo}};
        // The till parameter is bound only when the statement was built with the till filter.
        if (c.withTill) params["SATKUL"] = c.till;
        const QList<QVariantList> rows = select(rs::discountLinesSql(c.withTill), params, {"SATID", "ISKONTO"});
        ASSERT_EQ(rows.size(), c.lines);
        if (c.lines) {
            // Sale 1's tea line: total 30 against a list total of 33 gives -3. The return line's
            // totals are equal, so it gives nothing.
            EXPECT_EQ(rows.first(), (QVariantList{1, -3.0}));
        }
    }
}

TEST_F(SalesQueries, TheProductByItsOwnBarcodeBeforeOneContainingItAndItsFigures) {
    // "869061" finds 61 by its own barcode, even though 62's extra barcode equals it. "90622" has
    // no exact owner and is found inside 62's barcode 8690622.
    EXPECT_EQ(rs::productByBarcode(ib1, ibt1, "869061"), std::optional<qint64>(61));
    EXPECT_EQ(rs::productByBarcode(ib1, ibt1, "90622"), std::optional<qint64>(62));
    EXPECT_EQ(rs::productByBarcode(ib1, ibt1, "555"), std::nullopt);
    const rs::ProductFigures f = rs::productFigures(ib1, ibt1, 61, kFrom, kTo);
    // Listed 4 is March's stored quantities 3 + 1. Sold 9 is 3 - 1 + 7, so the February line
    // counts too.
    EXPECT_EQ(f.listed.toInt(), 4) << "the month's lines, as stored";
    EXPECT_EQ(f.stock.toInt(), 10);
    EXPECT_EQ(f.sold.toInt(), 9) << "every line, the return negative";
    // Only sale 2 is dated 5 March.
    EXPECT_EQ(select(rs::dayReturnsSql(), {{"tar", QDate(2024, 3, 5)}}, {"SATID"}), (QList<QVariantList>{{2}}));
    EXPECT_EQ(select(rs::receiptedSalesSql(), {{"Tarih1", kFrom}, {"Tarih2", kTo}}, {"SATID"}),
              (QList<QVariantList>{{1}}));
}

TEST_F(SalesQueries, NoneOfThemCommits) {
    // A change pending on the program's transaction stays pending.
    ib::exec(ib1, ibt1, "insert into KUL (KULAD) values ('YENİ')");
    // The insert is left pending. The test expects userNames on the same transaction to see it
    // while count finds no committed row, so none of these calls commits.
    rs::userNames(ib1, ibt1);
    rs::productByBarcode(ib1, ibt1, "869061");
    rs::productFigures(ib1, ibt1, 61, kFrom, kTo);
    select(rs::productSalesSql(), {{"tar1", kFrom}, {"tar2", kTo}}, {"MIKTAR"});
    EXPECT_TRUE(rs::userNames(ib1, ibt1).contains("YENİ"));
    EXPECT_EQ(count("select count(*) from KUL where KULAD = 'YENİ'"), 0);
}
