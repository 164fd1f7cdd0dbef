// The wholesale screen's statements and arithmetic on a shop database
// without the screen: the sale list's conditions against hand-made headers
// with their total, the line and header arithmetic, an account's balance,
// the delete of a sale with what it booked; none of them commits.
#include "sales/wholesale_queries.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <QDate>

#include <gtest/gtest.h>

namespace W = sales::wholesale;

namespace {

const QDate kToday(2024, 3, 1);

// Each test runs on ib1/ibt1. sale() writes a bare header whose SATFATNO equals its SATID, so the
// expected ids also follow the number order.
class WholesaleQueries : public DbTest {
protected:
    void sale(qint64 id, const QDate& day, const QString& satak, const QString& user, const QString& firmaId,
              const QString& firma, double total) {
        run("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATFIRMAID, SATFIRMAADI, SATGENELTOP) "
            "values (:ID, :ID, :T, :AK, :KUL, :FID, :AD, :TOP)",
            {{"ID", id}, {"T", day}, {"AK", satak}, {"KUL", user}, {"FID", firmaId}, {"AD", firma}, {"TOP", total}});
    }
};

} // namespace

TEST_F(WholesaleQueries, TheSaleListTakesWhatItsKindAsksWithItsTotal) {
    // There are six headers, all dated kToday except 104, three days earlier. 101 and 104 are open
    // (A) and the rest closed (K). 105 and 106 carry the return name with negative totals, one for
    // each cashier.
    sale(101, kToday, "A", "KASA1", "7", "MARKET %10 A", 10);
    sale(102, kToday, "K", "KASA1", "7", "MARKET B", 20);
    sale(103, kToday, "K", "KASA2", "8", "BAKKAL", 40);
    sale(104, kToday.addDays(-3), "A", "KASA1", "7", "MARKET A", 80);
    sale(105, kToday, "K", "KASA1", "2", "SATIŞ İADESİ", -5);
    sale(106, kToday, "K", "KASA2", "2", "SATIŞ İADESİ", -7);
    struct Case {
        const char* what;
        W::ListKind kind;
        QDate from, to;
        QString text;
        bool admin;
        QList<qint64> ids; // SATFATNO descending
        double total;
    };
    const QDate week = kToday.addDays(-6);
    // The day for KASA1 is 10 + 20 - 5 = 25; with admin, 103 and 106 join for 58. The week from
    // kToday-6 adds 104 for KASA1, giving 105. Open sales of the week are 10 + 80 = 90; closed
    // ones with admin are 20 + 40 - 5 - 7 = 48. Returns stay KASA1's own even with admin set.
    // '%10' matches only the name containing those characters, ' 103 ' is found despite its
    // spaces, and 'x' gives no rows and 0.
    const Case cases[] = {
        {"the day, the user's own", W::ListKind::Day, kToday, {}, {}, false, {105, 102, 101}, 25},
        {"the day, ADMIN sees all", W::ListKind::Day, kToday, {}, {}, true, {106, 105, 103, 102, 101}, 58},
        {"the week", W::ListKind::Range, week, kToday, {}, false, {105, 104, 102, 101}, 105},
        {"open of the week", W::ListKind::Open, week, kToday, {}, false, {104, 101}, 90},
        {"closed of the week", W::ListKind::Closed, week, kToday, {}, true, {106, 105, 103, 102}, 48},
        {"returns, always the user's own", W::ListKind::Returns, kToday, {}, {}, true, {105}, -5},
        {"a cashier's", W::ListKind::Cashier, kToday, {}, "KASA2", false, {106, 103}, 33},
        {"a customer, wildcards as letters", W::ListKind::Customer, {}, {}, "%10", false, {101}, 10},
        {"a customer's name", W::ListKind::Customer, {}, {}, "MARKET", false, {104, 102, 101}, 110},
        {"a number", W::ListKind::Number, {}, {}, " 103 ", false, {103}, 40},
        {"a key", W::ListKind::Key, {}, {}, "104", false, {104}, 80},
        {"not a key", W::ListKind::Key, {}, {}, "x", true, {}, 0},
    };
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W::ListRequest r;
        r.kind = c.kind;
        r.from = c.from;
        r.to = c.to;
        r.today = kToday;
        r.text = c.text;
        // The user is always KASA1; only the admin flag changes from case to case.
        r.user = QStringLiteral("KASA1");
        r.admin = c.admin;
        sales::openSelection(q, W::saleList(r));
        QList<qint64> ids;
        for (q.first(); !q.eof(); q.next()) ids << q.fieldByName("SATID").asLargeInt();
        EXPECT_EQ(ids, c.ids);
        // listTotal is given the same request and must sum exactly the rows the list returned.
        EXPECT_DOUBLE_EQ(W::listTotal(ib1, ibt1, r), c.total);
    }
    // "Bugün" is the day of the request's today.
    W::ListRequest today;
    // The Today kind ignores from and to and uses r.today. Set three days back, it matches only
    // 104, which totals 80.
    today.kind = W::ListKind::Today;
    today.today = kToday.addDays(-3);
    today.user = QStringLiteral("KASA1");
    EXPECT_DOUBLE_EQ(W::listTotal(ib1, ibt1, today), 80);
}

TEST_F(WholesaleQueries, LineAndHeaderArithmetic) {
    struct Case {
        double price, quantity, p1, p2, p3, vat, otv;
        W::LineFigures f;
    };
    // Second case: 10 % of 100 is 10, then 10 % of the remaining 90 is 9, so the discount is 19
    // and the net 81. VAT 10 % of 81 is 8.1 and ÖTV 5 % is 4.05, both taken on the net. Third
    // case: 10.9 counts as 10. Fourth case: 100 % leaves a net of 0 and no tax.
    const Case cases[] = {
        {10, 3, 0, 0, 0, 20, 0, {30, 0, 30, 6, 0}},
        {100, 1, 10, 10, 0, 10, 5, {100, 19, 81, 8.1, 4.05}},   // each on what the previous left
        {100, 1, 10.9, 0, 0, 0, 0, {100, 10, 90, 0, 0}},       // a whole percentage, the fraction dropped
        {50, 2, 0, 0, 100, 20, 0, {100, 100, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const W::LineFigures f = W::lineFigures(c.price, c.quantity, c.p1, c.p2, c.p3, c.vat, c.otv);
        SCOPED_TRACE(c.p1);
        EXPECT_NEAR(f.gross, c.f.gross, 1e-9);
        EXPECT_NEAR(f.discount, c.f.discount, 1e-9);
        EXPECT_NEAR(f.net, c.f.net, 1e-9);
        EXPECT_NEAR(f.vat, c.f.vat, 1e-9);
        EXPECT_NEAR(f.otv, c.f.otv, 1e-9);
    }
    // The expected figures fit as follows: ekIskonto 18 is 10 % of 200 - 20 = 180, iskToplam 38 =
    // 20 + 18, genelToplam 162 = 200 - 38, and araToplam 142 = 162 - 20.
    const W::HeaderFigures h = W::headerFigures(200, 20, 10);
    EXPECT_DOUBLE_EQ(h.toplam, 200);
    EXPECT_DOUBLE_EQ(h.ekIskonto, 18);
    EXPECT_DOUBLE_EQ(h.iskToplam, 38);
    EXPECT_DOUBLE_EQ(h.araToplam, 142);
    EXPECT_DOUBLE_EQ(h.genelToplam, 162);
}

// The sale's stock of both kinds, lines, sale account rows, transfer mark and
// header go; a purchase's stock and a payment under the same number and
// another sale stay. Not committed by the delete.
TEST_F(WholesaleQueries, ADeletedSaleTakesOnlyWhatItBooked) {
    sale(101, kToday, "K", "KASA1", "7", "MARKET A", 30);
    sale(102, kToday, "K", "KASA1", "7", "MARKET A", 50);
    // Sales 101 and 102 of account 7 each get a line, a sale stock row ('s') and a Borç row of 30
    // keyed by the sale number as text.
    for (qint64 id : {101, 102}) {
        run("insert into SFATDETAY (SFATBASID, SFATUID, SFATMIKTAR, SFATTOPLAM) values (:ID, '11', 3, 30)", {{"ID", id}});
        run("insert into STOK (STASFNO, STUID, STADET, STASID, STTIP, STGTUR) values (:NO, '11', -3, :ID, 'satış', 's')",
            {{"NO", QString::number(id)}, {"ID", id}});
        run("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP, CKASFID) values (7, 'Borç', 30, 'Satış', :NO)",
            {{"NO", QString::number(id)}});
    }
    // Under number 101 there are also a return stock row ('i'), a purchase stock row ('a') and a
    // Tahsilat of 25. Only the return row goes with the sale.
    run("insert into STOK (STASFNO, STUID, STADET, STASID, STTIP, STGTUR) values ('101', '11', 1, 101, 'iade', 'i')");
    run("insert into STOK (STASFNO, STUID, STADET, STASID, STTIP, STGTUR) values ('101', '11', 9, 101, 'alış', 'a')");
    run("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP, CKASFID) values (7, 'Alacak', 25, 'Tahsilat', '101')");
    // The balance is Alacak less Borç: 25 - 30 - 30 = -35. Account 8 has no rows and gives 0.
    EXPECT_DOUBLE_EQ(W::balanceOf(ib1, ibt1, 7), -35);
    EXPECT_DOUBLE_EQ(W::balanceOf(ib1, ibt1, 8), 0);

    W::deleteSale(ib1, ibt1, 101);
    // deleteSale leaves the commit to its caller, so the header is still seen here.
    EXPECT_EQ(count("select count(*) from SBASLIK where SATID = 101"), 1) << "not committed";
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select SATID from SBASLIK order by SATID"), (QList<QVariantList>{{102}}));
    EXPECT_EQ(db().rows("select SFATBASID from SFATDETAY"), (QList<QVariantList>{{102}}));
    // Of the stock rows, only 101's purchase row and 102's sale row remain.
    EXPECT_EQ(db().rows("select STASID, STGTUR from STOK order by STASID, STGTUR"),
              (QList<QVariantList>{{101, "a"}, {102, "s"}}));
    EXPECT_EQ(db().rows("select CKASFID, CKTIP from CARIKART order by CKASFID"),
              (QList<QVariantList>{{"101", "Tahsilat"}, {"102", "Satış"}}));
    // With 101's 30 gone, the balance is 25 - 30 = -5.
    EXPECT_DOUBLE_EQ(W::balanceOf(ib1, ibt1, 7), -5);
}
