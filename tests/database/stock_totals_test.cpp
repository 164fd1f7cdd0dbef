// STOKTOPLAM, each product's stock kept beside the ledger by STOK's trigger,
// against the ledger's own sums after every kind of writer of STOK: the
// till's completion and returns, the purchases' close, reopen and cancel, a
// stock count's "Stok Eşitle", the ledger's own edits, product merges and
// deletes, rollbacks, two transactions of one connection and two tills on one
// product, and the fold of a connection's rows when it ends.
#include "backoffice/purchase_queries.h"
#include "backoffice/stock_queries.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/database/purchase_rows.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>

namespace {

namespace P = backoffice::purchases;
namespace S = backoffice::stock;

// Products whose STOKTOPLAM figures are not the ledger's sums (the stock
// null when the ledger has no quantity for it; the exits, the sale and
// return rows' quantities, 0 then), as "uid: ledger / kept".
QStringList mismatches(TestDb& db) {
    QStringList out;
    for (const QVariantList& r : db.rows(
             "select K.U, (select sum(STADET) from STOK where STUID = K.U), "
             "(select iif(sum(STTSAYI) > 0, sum(STTADET), null) from STOKTOPLAM where STTUID = K.U), "
             "(select coalesce(sum(iif(STGTUR in ('s', 'i'), STADET, 0)), 0) from STOK where STUID = K.U), "
             "(select coalesce(sum(STTCIKAN), 0) from STOKTOPLAM where STTUID = K.U) "
             "from (select STUID as U from STOK where STUID is not null union select STTUID from STOKTOPLAM) K")) {
        if (r[1].isNull() != r[2].isNull() || (!r[1].isNull() && r[1].toLongLong() != r[2].toLongLong()))
            out << r[0].toString() + ": " + r[1].toString() + " / " + r[2].toString();
        if (r[3].toLongLong() != r[4].toLongLong())
            out << r[0].toString() + " exits: " + r[3].toString() + " / " + r[4].toString();
    }
    return out;
}

class Shop {
public:
    Shop() : m_test(TestDb::fresh()), m_tr(&m_db) {
        m_test.connect(m_db, m_tr);
        for (int uid = 1; uid <= 4; ++uid)
            exec(QStringLiteral("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONALFIYAT, USONSATFIY) values "
                                "(%1, '%1', '86900000000%1', 'ÜRÜN %1', 10, 15)")
                     .arg(uid));
        commit();
    }
    TestDb& test() { return m_test; }
    ib::Database& db() { return m_db; }
    ib::Transaction& tr() { return m_tr; }
    void exec(const QString& sql, const QVariantMap& params = {}) { ib::exec(m_db, m_tr, sql, params); }
    void commit() { m_tr.commitRetaining(); }

    // A retail sale of the given (product, quantity) lines, its lines booked
    // to the ledger as the till's completion does.
    qint64 sale(const QList<QPair<int, int>>& lines, const char* kind = "s") {
        const qint64 id = ib::genId(m_db, m_tr, QStringLiteral("GEN_SBASLIK_ID"));
        exec(QStringLiteral("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATFIRMAID, SATKUL) "
                            "values (:ID, :ID, current_date, 'K', :F, 'ADMIN')"),
             {{"ID", id}, {"F", QString::fromLatin1(*kind == 'i' ? "2" : "1")}});
        for (const auto& [uid, qty] : lines)
            exec(QStringLiteral("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATURUNBARKOD, SFATMIKTAR, "
                                "SFATTUTAR, SFATTOPLAM, SFATTAR) values (:S, :U, 'ÜRÜN', '869', :Q, 15, 15 * :Q, "
                                "current_date)"),
                 {{"S", id}, {"U", QString::number(uid)}, {"Q", qty}});
        book(id, kind);
        return id;
    }
    void book(qint64 sale, const char* kind) {
        exec(QStringLiteral("execute procedure ST_EKLE(:N, :K)"),
             {{"N", QString::number(sale)}, {"K", QString::fromLatin1(kind)}});
    }

private:
    TestDb m_test;
    ib::Database m_db;
    ib::Transaction m_tr;
};


} // namespace

// Each writer in turn, committed (or rolled back where it says so); after
// each the kept figures are the ledger's, to the unit, null where the ledger
// has no quantity.
TEST(StockTotals, EveryWriterOfTheLedgerKeepsTheFiguresEqual) {
    Shop shop;
    qint64 lastSale = 0;
    bool sawExits = false;
    const struct Step {
        const char* name;
        std::function<void()> run;
        bool rollback = false;
    } steps[] = {
        {"opening stock",
         [&] {
             for (int uid = 1; uid <= 3; ++uid)
                 shop.exec(QStringLiteral("insert into STOK (STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STASID) "
                                          "values ('ILK STOK', :U, 'ÜRÜN', current_date, 'alış', :Q, 0)"),
                           {{"U", QString::number(uid)}, {"Q", 20 * uid}});
         }},
        {"a sale completed", [&] { lastSale = shop.sale({{1, 2}, {2, 1}, {1, 3}}); }},
        {"the same sale booked again", [&] { shop.book(lastSale, "s"); }},
        {"a return", [&] { shop.sale({{2, 1}}, "i"); }},
        {"the sale's ledger rows taken back (a return offset)",
         [&] {
             shop.exec(QStringLiteral("delete from STOK where STASID = :id and STGTUR in ('s', 'i')"),
                       {{"id", lastSale}});
         }},
        {"a purchase closed",
         [&] {
             for (const P::InvoiceLine& l : {purchaseLine(1, 12), purchaseLine(4, 6)})
                 P::addStockRow(shop.db(), shop.tr(), invoice(900), l);
         }},
        {"the purchase reopened", [&] { P::deleteStockRows(shop.db(), shop.tr(), 900); }},
        {"closed again and cancelled",
         [&] {
             P::addStockRow(shop.db(), shop.tr(), invoice(900), purchaseLine(3, 9));
             P::deleteStockRows(shop.db(), shop.tr(), 900);
             P::addStockRow(shop.db(), shop.tr(), invoice(901), purchaseLine(3, 4));
         }},
        {"a stock count's \"Stok Eşitle\"",
         [&] {
             const qint64 id = S::newStocktake(shop.db(), shop.tr(), QStringLiteral("ADMIN"), QDate::currentDate());
             for (const auto& [uid, counted] : {QPair<int, int>{1, 7}, {2, 30}, {4, 1}})
                 shop.exec(QStringLiteral("insert into STKOKUNAN (STKSYMID, STKBARKOD, STKMIKTAR, STKOKUYAN, STKUID) "
                                          "values (:S, '869', :Q, 'ADMIN', :U)"),
                           {{"S", id}, {"Q", counted}, {"U", QString::number(uid)}});
             S::computeLedgerStock(shop.db(), shop.tr(), id);
             S::computeResults(shop.db(), shop.tr(), id);
             S::writeCorrections(shop.db(), shop.tr(), id, QDate::currentDate());
         }},
        {"a ledger row's quantity changed, emptied and set again",
         [&] {
             shop.exec(QStringLiteral("update STOK set STADET = STADET + 5 where STUID = '1' and STASFNO = 'ILK STOK'"));
             shop.exec(QStringLiteral("update STOK set STADET = null where STUID = '2' and STASFNO = 'ILK STOK'"));
             shop.exec(QStringLiteral("update STOK set STADET = 3 where STUID = '2' and STASFNO = 'ILK STOK'"));
         }},
        {"a ledger row moved to another product and its product emptied",
         [&] {
             shop.exec(QStringLiteral("update STOK set STUID = '4' where STID = (select min(STID) from STOK where STUID = '3')"));
             shop.exec(QStringLiteral("update STOK set STUID = null where STID = (select max(STID) from STOK where STUID = '1')"));
         }},
        {"a ledger row turned into a sale row and back, and a sale row into an entry",
         [&] {
             shop.exec(QStringLiteral("update STOK set STGTUR = 's' where STUID = '1' and STASFNO = 'ILK STOK'"));
             shop.exec(QStringLiteral("update STOK set STGTUR = null, STADET = STADET - 1 "
                                      "where STUID = '1' and STASFNO = 'ILK STOK'"));
             shop.exec(QStringLiteral("update STOK set STGTUR = 'a' where STID = "
                                      "(select min(STID) from STOK where STUID = '2' and STGTUR = 'i')"));
         }},
        {"every quantity of a product emptied",
         [&] { shop.exec(QStringLiteral("update STOK set STADET = null where STUID = '3'")); }},
        {"names copied again (no quantity changes)", [&] { shop.exec(QStringLiteral("execute procedure STOK_DUZELT")); }},
        {"a sale rolled back", [&] { shop.sale({{1, 50}, {4, 2}}); }, true},
        {"a purchase cancel rolled back", [&] { P::deleteStockRows(shop.db(), shop.tr(), 901); }, true},
        {"a savepoint undone",
         [&] {
             shop.exec(QStringLiteral("savepoint S1"));
             shop.sale({{2, 9}});
             shop.exec(QStringLiteral("rollback to savepoint S1"));
             shop.sale({{2, 1}});
         }},
        {"two products merged",
         [&] { shop.exec(QStringLiteral("execute procedure URUN_BIRLESTIR('4', '1', '869000000001', 'ÜRÜN 1')")); }},
        {"a product deleted", [&] { shop.exec(QStringLiteral("execute procedure URUN_SIL('2')")); }},
        {"the stock status rebuilt", [&] { shop.exec(QStringLiteral("execute procedure STOK_SAY")); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const QString before = shop.test().scalar("select list(STTUID || '=' || STTADET) from STOKTOPLAM").toString();
        s.run();
        if (s.rollback) {
            shop.tr().rollbackRetaining();
            EXPECT_EQ(shop.test().scalar("select list(STTUID || '=' || STTADET) from STOKTOPLAM").toString(), before);
        } else {
            shop.commit();
        }
        EXPECT_EQ(mismatches(shop.test()), QStringList());
        sawExits = sawExits || shop.test().scalar("select count(*) from STOKTOPLAM where STTCIKAN <> 0").toInt() > 0;
    }
    // The writes above left figures to compare: stock on hand (the merged
    // product), a product whose ledger has rows but no quantity, and the
    // deleted and the merged-away products' rows without any ledger row.
    EXPECT_GT(shop.test().scalar("select count(*) from STOK where STUID = '1' and STADET is not null").toInt(), 0);
    EXPECT_EQ(shop.test().scalar("select count(*) from STOK where STUID in ('2', '4')").toInt(), 0);
    EXPECT_EQ(shop.test().scalar("select count(distinct STTUID) from STOKTOPLAM where STTUID in ('2', '4')").toInt(), 2);
    EXPECT_EQ(shop.test().scalar("select count(*) from STOK where STUID = '3' and STADET is not null").toInt(), 0);
    EXPECT_GT(shop.test().scalar("select count(*) from STOK where STUID = '3'").toInt(), 0);
    EXPECT_TRUE(sawExits) << "exits to compare";
}

// Two tills selling one product at once never wait or fail for the kept
// figures (the program's transactions do not wait), nor do two transactions
// of one connection; each connection's rows are folded into one row per
// product when it ends, and so are those of a connection that died.
TEST(StockTotals, TillsSellingOneProductDoNotConflictAndEndedConnectionsAreFolded) {
    Shop a;
    a.sale({{1, 1}});
    a.commit();

    ib::Database otherDb;
    ib::Transaction other(&otherDb);
    a.test().connect(otherDb, other);
    auto bookOn = [&](ib::Database& db, ib::Transaction& tr, int qty) {
        ib::exec(db, tr,
                 QStringLiteral("insert into STOK (STASFNO, STUID, STISTARIH, STTIP, STADET, STASID, STGTUR) "
                                "values ('1', '1', current_date, 'satış', :Q, 0, 's')"),
                 {{"Q", -qty}});
    };
    // Both uncommitted at once on one product: another connection, and a
    // second transaction of the first connection.
    ib::Transaction second(&a.db());
    second.params() << "read_committed" << "rec_version" << "nowait";
    a.sale({{1, 2}});
    EXPECT_NO_THROW(bookOn(otherDb, other, 3));
    EXPECT_NO_THROW(bookOn(a.db(), second, 4));
    a.commit();
    other.commitRetaining();
    second.commit();
    EXPECT_EQ(mismatches(a.test()), QStringList());
    EXPECT_EQ(a.test().scalar("select sum(STADET) from STOK where STUID = '1'").toInt(), -10);

    // A till that died: rows of a connection that is not there any more.
    a.exec(QStringLiteral("insert into STOKTOPLAM (STTID, STTUID, STTBAG, STTADET, STTSAYI) "
                          "values (gen_id(GEN_STOKTOPLAM_ID, 1), '2', 2000000000, 0, 0)"));
    a.commit();
    const qint64 gone = ib::scalar(otherDb, other, QStringLiteral("select current_connection from rdb$database"))
                            .toLongLong();
    otherDb.close();
    EXPECT_EQ(a.test().scalar("select count(*) from STOKTOPLAM where STTBAG = :B", {{"B", gone}}).toInt(), 0);
    EXPECT_EQ(a.test().scalar("select count(*) from STOKTOPLAM where STTBAG = 2000000000").toInt(), 0);
    a.tr().commit();
    a.db().close();
    EXPECT_EQ(a.test().scalar("select count(*) from STOKTOPLAM where STTBAG <> 0").toInt(), 0);
    EXPECT_EQ(a.test().scalar("select count(*) from STOKTOPLAM where STTUID = '1'").toInt(), 1);
    EXPECT_EQ(mismatches(a.test()), QStringList());
}
