// The till's writes on its sale as steps on a header and a line dataset of
// their own, bound as the till binds its ib1 and ib2, on a private shop
// database: no till, no main form. What a step commits is read through the
// second connection, which sees only that; the transaction ends of the
// program's connection are counted.
#include "sales/till_steps.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "sales/sale_queries.h"
#include "sales/till_entry_steps.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/failure_of.h"
#include "tests/fixtures/transaction_ends.h"
#include "tests/sales/till_sale_fixture.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDate kToday(2024, 3, 1);
const char* const kAmounts[] = {"SATKDVTOP",    "SATOTVTOP",   "SATEKISKONTO", "SATISKTOPLAM", "SATTOPLAM",
                                "SATARATOPLAM", "SATGENELTOP", "SATVERILEN",   "SATPARAUSTU"};

class TillSteps : public TillSaleTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sales::TillSaleEvents events;
        events.quantityReset = [this] { ++quantityResets; };
        events.lineStored = [this] { ++linesStored; };
        events.changeUndone = [this] { ++changesUndone; };
        bindSale(events);
        tea = product("8690000000011", "ÇAY 1 KG", 57.5);
        sugar = product("8690000000028", "ŞEKER", 12);
    }

    qint64 header_(const QString& account, const QVariant& note, const QVariant& discount = 0) {
        const qint64 id = db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATFIRMAID, SATTIPI, "
                  "SATEKISKYUZDE, SATALAN1) values (:ID, :ID, :T, 'A', 'KASA1', :F, 'PEŞİN', :ISK, :N)",
                  {{"ID", id}, {"T", kToday}, {"F", account}, {"ISK", discount}, {"N", note}});
        return id;
    }
    // An open sale shown with its lines (each product one piece, a line of its own).
    qint64 openSale(const QList<qint64>& products, const QVariant& note = {}, const QVariant& discount = 0) {
        satid = header_(QStringLiteral("1"), note, discount);
        sales::openSelection(header, sales::saleHeader(satid));
        sales::openSelection(lines, sales::saleLines(satid));
        for (qint64 uid : products) {
            ib::Query p(&ib1, &ibt1);
            sales::openSelection(p, sales::productById(uid));
            const backoffice::products::ProductRow line = backoffice::products::productRow(p);
            sales::addProductLine(lines, satid, line, line.salePrice, false, true, kToday);
        }
        return satid;
    }
    QVariant stored(const QString& column, qint64 id = 0) {
        return db().scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", id ? id : satid}});
    }
    QList<QVariantList> storedLines(const QString& columns) {
        return db().rows("select " + columns + " from SFATDETAY where SFATBASID = :ID order by SFATID",
                         {{"ID", satid}});
    }
    // The database refuses every change of a sale header the program's
    // connection makes while it is told so (refuseHeaderChanges).
    void headerChangesRefusable() {
        db().exec("create trigger TEST_BASLIK_RED for SBASLIK active before update position 30 as begin "
                  "if (rdb$get_context('USER_SESSION', 'TEST_RED') = '1') then "
                  "exception KV_HATA 'başlık değişmez'; end");
    }
    void refuseHeaderChanges(bool refuse) {
        ib::scalar(ib1, ibt1, "select rdb$set_context('USER_SESSION', 'TEST_RED', :R) from rdb$database",
                   {{"R", refuse ? "1" : "0"}});
    }
    bool editing(const ib::Query& q) {
        return q.state() == ib::DataSetState::Edit || q.state() == ib::DataSetState::Insert;
    }

    qint64 tea = 0, sugar = 0, satid = 0;
    int quantityResets = 0, linesStored = 0, changesUndone = 0;
};

} // namespace

// A line's post carries the cashier and its sale and is committed with the
// header total, less the customer's discount; a barcode typed into the
// quantity is one piece.
TEST_F(TillSteps, ALinePostIsCommittedWithTheHeaderTotal) {
    TransactionEnds ends(&ib1);
    openSale({tea, sugar}, {}, 10); // 69,50 less 10 %
    EXPECT_EQ(ends.commits, 2);
    EXPECT_EQ(linesStored, 2);
    EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 62.55);
    EXPECT_DOUBLE_EQ(stored("SATVERILEN").toDouble(), 62.55);
    const QList<QVariantList> rows = storedLines("SFATKUL, SFATBASID");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "KASA1");
    EXPECT_EQ(rows[0][1].toLongLong(), satid);

    lines.first();
    lines.edit();
    ib::set(lines, "SFATMIKTAR", 20000);
    lines.post();
    EXPECT_EQ(quantityResets, 1);
    EXPECT_EQ(storedLines("SFATMIKTAR")[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(storedLines("SFATTOPLAM")[0][0].toDouble(), 57.5);
    EXPECT_EQ(ends.commits, 3);
}

// Each of the cashier's actions on the lines is one commit: the lines with
// the header total, or the emptied sale with its amounts at 0, its note gone
// and the return offset it named free again.
TEST_F(TillSteps, EachLineActionCommitsOnceWithTheHeader) {
    struct Case {
        const char* what;
        QList<qint64> products;
        std::function<void(sales::TillSale)> step;
        int linesLeft;
        double total;
        bool emptied;
        int removed; // rows of SATIS_SILINEN
    };
    const std::vector<Case> cases = {
        {"the current line of two",
         {tea, sugar},
         [](sales::TillSale s) { sales::deleteLine(s); },
         1,
         57.5,
         false,
         1},
        {"the only line", {tea}, [](sales::TillSale s) { sales::deleteLine(s); }, 0, 0, true, 1},
        {"a line in edit",
         {tea, sugar},
         [](sales::TillSale s) {
             s.lines.edit();
             ib::set(s.lines, "SFATMIKTAR", 5);
             sales::deleteLine(s);
         },
         1,
         57.5,
         false,
         1},
        {"every line", {tea, sugar, tea}, [](sales::TillSale s) { sales::clearSale(s); }, 0, 0, true, 3},
        {"the quantity of the current line",
         {tea, sugar},
         [](sales::TillSale s) { sales::setLineQuantity(s, 3); },
         2,
         93.5,
         false,
         0},
    };
    int removedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A return offset on the sale: the return's note names it.
        const qint64 ret = header_(QStringLiteral("2"), {});
        openSale(c.products, "İADE S.NO: " + QString::number(ret) + " İSK.TUT.: 10");
        db().exec("update SBASLIK set SATALAN1 = :N where SATID = :ID",
                  {{"N", "DÜŞÜLEN FATURA NO : " + QString::number(satid)}, {"ID", ret}});
        header.edit();
        ib::set(header, "SATTOPLAM", 69.5); // left by a discount
        header.post();

        TransactionEnds ends(&ib1);
        c.step({header, lines});
        EXPECT_EQ(ends.commits, 1);
        EXPECT_EQ(ends.rollbacks, 0);
        EXPECT_EQ(storedLines("SFATID").size(), c.linesLeft);
        EXPECT_EQ(lines.recordCount(), c.linesLeft);
        EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), c.total);
        EXPECT_DOUBLE_EQ(stored("SATVERILEN").toDouble(), c.total);
        EXPECT_EQ(stored("SATALAN1").isNull(), c.emptied);
        EXPECT_EQ(stored("SATALAN1", ret).isNull(), c.emptied);
        if (c.emptied) {
            for (const char* col : kAmounts)
                EXPECT_EQ(stored(col).toDouble(), 0.0) << col;
        } else {
            EXPECT_DOUBLE_EQ(stored("SATTOPLAM").toDouble(), 69.5);
        }
        EXPECT_EQ(count("select count(*) from SATIS_SILINEN") - removedBefore, c.removed);
        removedBefore += c.removed;
        EXPECT_FALSE(editing(header));
    }
}

TEST_F(TillSteps, TheQuantityKeepsTheLinesDiscount) {
    openSale({tea});
    lines.edit();
    ib::set(lines, "SFATIST1", 10); // 57,50 less 10 %
    ib::set(lines, "SFATANATUTAR", 60);
    lines.post();
    sales::setLineQuantity({header, lines}, 4);
    const QVariantList l = storedLines("SFATMIKTAR, SFATISKTOPLAM, SFATTOPLAM, SFATANATUTAR").first();
    EXPECT_EQ(l[0].toInt(), 4);
    EXPECT_DOUBLE_EQ(l[1].toDouble(), 23);
    EXPECT_DOUBLE_EQ(l[2].toDouble(), 207);
    EXPECT_DOUBLE_EQ(l[3].toDouble(), 240); // 60 a piece, as before
    EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 207);
}

// The customer and the total at its discount are one commit; a new sale's
// header is one commit with the day's number.
TEST_F(TillSteps, TheCustomerAndANewSaleAreOneCommitEach) {
    openSale({tea, sugar});
    {
        TransactionEnds ends(&ib1);
        sales::putCustomerOnSale(header, 7, QStringLiteral("DÜZENLİ MÜŞTERİ"), 20);
        EXPECT_EQ(ends.commits, 1);
    }
    EXPECT_EQ(stored("SATFIRMAID").toString(), "7");
    EXPECT_EQ(stored("SATFIRMAADI").toString(), "DÜZENLİ MÜŞTERİ");
    EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 55.6);

    sales::openSelection(header, sales::saleHeader(-1));
    sales::NewSale sale;
    sale.user = QStringLiteral("KASA1");
    sale.accountId = QStringLiteral("1");
    sale.accountName = QStringLiteral("PAREKENDE");
    sale.today = kToday;
    TransactionEnds ends(&ib1);
    sales::appendNewSale(header, sale);
    EXPECT_EQ(ends.commits, 1);
    satid = ib::integer(header, "SATID");
    EXPECT_EQ(stored("SATFATNO").toString(), QString::number(satid));
    EXPECT_EQ(stored("SATAK").toString(), "A");
    EXPECT_EQ(stored("SATTIPI").toString(), "PEŞİN");
    EXPECT_EQ(stored("SATSATAN").toString(), "KASA1");
    EXPECT_TRUE(stored("SATEKISKYUZDE").isNull());
    EXPECT_GT(stored("SATFATNOGUN").toInt(), 0);
}

// A header the database refuses leaves nothing of the action: the lines and
// the return offset as they were, nothing pending on the transaction, the
// header out of its edit.
TEST_F(TillSteps, ARefusedHeaderLeavesNothingOfTheAction) {
    struct Case {
        const char* what;
        QList<qint64> products;
        std::function<void(sales::TillSale)> step;
        int undone; // changeUndone: a line's post taken back
    };
    const std::vector<Case> cases = {
        {"delete of a line", {tea, sugar}, [](sales::TillSale s) { sales::deleteLine(s); }, 0},
        {"delete of the only line", {tea}, [](sales::TillSale s) { sales::deleteLine(s); }, 0},
        {"clear", {tea, sugar, tea}, [](sales::TillSale s) { sales::clearSale(s); }, 0},
        {"quantity", {tea, sugar}, [](sales::TillSale s) { sales::setLineQuantity(s, 2); }, 1},
        {"customer",
         {tea, sugar},
         [](sales::TillSale s) { sales::putCustomerOnSale(s.header, 7, QStringLiteral("X"), 5); },
         0},
        {"a scanned line",
         {tea},
         [this](sales::TillSale s) {
             ib::Query p(&ib1, &ibt1);
             sales::openSelection(p, sales::productById(sugar));
             const backoffice::products::ProductRow line = backoffice::products::productRow(p);
             sales::addProductLine(s.lines, satid, line, line.salePrice, false, true, kToday);
         },
         1},
        {"an unknown barcode",
         {tea},
         [this](sales::TillSale s) {
             ib::Query p(&ib1, &ibt1);
             EXPECT_TRUE(
                 sales::addUnknownProduct(s.lines, p, satid, QStringLiteral("8690000099999"), kToday));
         },
         1},
    };
    headerChangesRefusable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 ret = header_(QStringLiteral("2"), {});
        openSale(c.products, "İADE S.NO: " + QString::number(ret) + " İSK.TUT.: 10");
        db().exec("update SBASLIK set SATALAN1 = :N where SATID = :ID",
                  {{"N", "DÜŞÜLEN FATURA NO : " + QString::number(satid)}, {"ID", ret}});
        const QList<QVariantList> before = storedLines("SFATID, SFATMIKTAR, SFATTOPLAM");
        const double total = stored("SATGENELTOP").toDouble();
        const int products = count("select count(*) from URUNLER");
        const int undoneBefore = changesUndone;
        refuseHeaderChanges(true);

        const ib::Error e = failureOf([&] { c.step({header, lines}); });
        EXPECT_TRUE(e.message().contains(QStringLiteral("başlık değişmez"))) << e.message().toStdString();
        EXPECT_FALSE(editing(header));
        EXPECT_EQ(changesUndone - undoneBefore, c.undone);
        ibt1.commitRetaining(); // whatever the step left pending would be kept now
        EXPECT_EQ(storedLines("SFATID, SFATMIKTAR, SFATTOPLAM"), before);
        EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), total);
        EXPECT_EQ(stored("SATFIRMAID").toString(), "1");
        EXPECT_FALSE(stored("SATALAN1").isNull());
        EXPECT_FALSE(stored("SATALAN1", ret).isNull());
        EXPECT_EQ(count("select count(*) from SATIS_SILINEN"), 0);
        EXPECT_EQ(count("select count(*) from URUNLER"), products);
        refuseHeaderChanges(false);
    }
}
