// The returns' steps without the till: "İade Düş"'s reservation of the
// return and its giving back, on a private shop database through two
// connections of the program's kind; the return and the discount on datasets
// bound as the till binds them. Rows are checked through the test
// database's own connection (what was committed).
#include "sales/till_returns_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "sales/sale_queries.h"
#include "sales/till_entry_steps.h"
#include "sales/till_steps.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/testdb.h"
#include "tests/fixtures/transaction_ends.h"
#include "tests/sales/till_sale_fixture.h"

#include <gtest/gtest.h>

#include <QDate>

#include <optional>
#include <stdexcept>
#include <tuple>

namespace {

namespace R = sales::returns;

const QString kNote = QStringLiteral("DÜŞÜLEN FATURA NO : 900");

struct Shop {
    TestDb file = TestDb::fresh();
    ib::Database db;
    ib::Transaction tr;
    Shop() {
        file.connect(db, tr);
        file.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATFIRMAID, SATAK, SATGENELTOP) "
                  "values (701, '701', '2024-03-01', '1', 'K', -25)");
        file.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATFIRMAID, SATAK, SATGENELTOP) "
                  "values (900, '900', '2024-03-02', '1', 'A', 100)");
    }
    QVariant note() { return file.scalar("select SATALAN1 from SBASLIK where SATID = 701"); }
    double saleTotal() { return file.scalar("select SATGENELTOP from SBASLIK where SATID = 900").toDouble(); }
    // The offset's own write, an action of its own as the till's is.
    void lowerSale() {
        ib::inAction(db, tr,
                     [&] { ib::exec(db, tr, "update SBASLIK set SATGENELTOP = 75 where SATID = 900"); });
    }
};

// The return is used for every other till before the sale's prices change,
// and the offset is committed after.
TEST(TillOffsetStep, TheReturnIsReservedInItsOwnCommitBeforeTheOffset) {
    Shop shop;
    QVariant noteDuringOffset;
    const bool reserved = R::offsetAgainstReturn(shop.db, shop.tr, 701, kNote, [&] {
        noteDuringOffset = shop.note();
        shop.lowerSale();
    });
    EXPECT_TRUE(reserved);
    EXPECT_EQ(noteDuringOffset.toString(), kNote);
    EXPECT_EQ(shop.note().toString(), kNote);
    EXPECT_DOUBLE_EQ(shop.saleTotal(), 75);
    EXPECT_FALSE(ib::inAction(shop.tr));
}

// Of two tills offsetting the same return, the second is refused and its
// sale keeps its prices; the first till's note stays.
TEST(TillOffsetStep, ASecondTillIsRefusedTheReturn) {
    Shop shop;
    ib::Database db2;
    ib::Transaction tr2;
    shop.file.connect(db2, tr2);
    ASSERT_TRUE(R::offsetAgainstReturn(shop.db, shop.tr, 701, kNote, [] {}));
    bool offsetRan = false;
    EXPECT_FALSE(R::offsetAgainstReturn(db2, tr2, 701, QStringLiteral("DÜŞÜLEN FATURA NO : 901"),
                                        [&] { offsetRan = true; }));
    EXPECT_FALSE(offsetRan);
    EXPECT_EQ(shop.note().toString(), kNote);
    EXPECT_FALSE(ib::inAction(tr2));
    if (tr2.inTransaction()) tr2.rollback();
    db2.close();
}

// An offset that fails gives the return back at once and its error goes on;
// the sale is as it was.
TEST(TillOffsetStep, AFailedOffsetGivesTheReturnBack) {
    Shop shop;
    EXPECT_THROW(R::offsetAgainstReturn(shop.db, shop.tr, 701, kNote,
                                        [&] {
                                            ib::inAction(shop.db, shop.tr, [&] {
                                                ib::exec(
                                                    shop.db, shop.tr,
                                                    "update SBASLIK set SATGENELTOP = 75 where SATID = 900");
                                                throw std::runtime_error("the device refused");
                                            });
                                        }),
                 std::runtime_error);
    EXPECT_TRUE(shop.note().isNull());
    EXPECT_DOUBLE_EQ(shop.saleTotal(), 100);
    // Free again: the next offset takes it.
    EXPECT_TRUE(R::offsetAgainstReturn(shop.db, shop.tr, 701, kNote, [&] { shop.lowerSale(); }));
    EXPECT_DOUBLE_EQ(shop.saleTotal(), 75);
}

} // namespace

// ---------------------------------------------------------------- the till's actions as steps

namespace {

// A header and a line dataset bound as the till binds its ib1 and ib2, on an
// open sale of ÇAY 30,00 and ŞEKER 20,00.
class TillReturnActions : public TillSaleTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        bindSale();
        products << product("8690000000011", "ÇAY", 30) << product("8690000000028", "ŞEKER", 20);
        openSale();
    }
    // A new open sale of both products on the datasets.
    void openSale() {
        satid = db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATFIRMAID, SATFIRMAADI, "
                  "SATTIPI, SATEKISKYUZDE) values (:ID, :ID, :T, 'A', 'KASA1', '1', 'PAREKENDE', 'PEŞİN', 0)",
                  {{"ID", satid}, {"T", kToday}});
        sales::openSelection(header, sales::saleHeader(satid));
        sales::openSelection(lines, sales::saleLines(satid));
        for (const qint64 uid : products) {
            ib::Query p(&ib1, &ibt1);
            sales::openSelection(p, sales::productById(uid));
            const backoffice::products::ProductRow line = backoffice::products::productRow(p);
            sales::addProductLine(lines, satid, line, line.salePrice, false, true, kToday);
        }
    }
    QVariant stored(const QString& column) {
        return db().scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", satid}});
    }
    QList<double> storedPrices() {
        QList<double> prices;
        for (const QVariantList& r : db().rows(
                 "select SFATTUTAR from SFATDETAY where SFATBASID = :ID order by SFATID", {{"ID", satid}}))
            prices << r[0].toDouble();
        return prices;
    }
    int audit(const QString& islem) {
        return db().scalar("select count(*) from ISLEM_LOG where ISLEM = :I", {{"I", islem}}).toInt();
    }

    static inline const QDate kToday{2024, 3, 1};
    qint64 satid = 0;
    QList<qint64> products;
};

} // namespace

// "İade Nak.": the sale becomes the closed return of the returns account in
// one commit, its lines negated, its stock booked back ("i"), its audit row
// written; the till reads its lines and loses the sale area's input inside
// the action. Without the returns account nothing changes.
TEST_F(TillReturnActions, AReturnIsOneCommit) {
    TransactionEnds ends(&ib1);
    int reloads = 0, areaClosed = 0;
    bool undone = false;
    EXPECT_EQ(R::makeReturn(
                  {header, lines}, "PEŞİN", "KASA1", [&] { ++reloads; }, [&] { ++areaClosed; }, undone),
              R::ReturnMade::Made);
    EXPECT_EQ(ends.commits, 1);
    EXPECT_FALSE(undone);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(areaClosed, 1);
    EXPECT_EQ(stored("SATAK").toString(), "K");
    EXPECT_TRUE(stored("SATFIRMAADI").toString().startsWith("SATIŞ İADESİ "));
    EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), -50);
    EXPECT_EQ(storedPrices(), (QList<double>{-30, -20}));
    EXPECT_EQ(
        db().scalar("select count(*) from STOK where STASID = :ID and STGTUR = 'i'", {{"ID", satid}}).toInt(),
        2);
    EXPECT_EQ(audit("İADE"), 1);

    // Another sale, the shop without its returns account.
    db().exec("update CARI set CFIRMAADI = 'İADE HESABI YOK' where CFIRMAADI = 'SATIŞ İADESİ'");
    openSale();
    ends.commits = 0;
    EXPECT_EQ(R::makeReturn({header, lines}, "PEŞİN", "KASA1", {}, {}, undone),
              R::ReturnMade::NoReturnsAccount);
    EXPECT_EQ(ends.commits, 0);
    EXPECT_EQ(stored("SATAK").toString(), "A");
    EXPECT_EQ(storedPrices(), (QList<double>{30, 20}));
}

// "İndirim": what the cashier types decides; a percentage agreed to takes
// every line's price and the note in one commit, and a sale with a note
// takes no second one.
TEST_F(TillReturnActions, ADiscountIsTakenAsTyped) {
    struct Case {
        const char* what;
        std::optional<QString> answer;
        bool agree;
        QString told;
        QList<double> prices;
    };
    const Case cases[] = {
        {"letters", QStringLiteral("abc"), true, "warn: Hatalı Değer girdiniz.", {30, 20}},
        {"negative", QStringLiteral("-5"), true, "warn: Hatalı Değer girdiniz.", {30, 20}},
        {"above 100",
         QStringLiteral("150"),
         true,
         "warn: Hatalı Değer girdiniz. İndirim Yüzdesi 100 den daha büyük olamaz.",
         {30, 20}},
        {"zero", QStringLiteral("0"), true, "", {30, 20}},
        {"not agreed",
         QStringLiteral("10"),
         false,
         "ask: Ekranda ki satışa: %10 oranında indirim uygulanacaktır.",
         {30, 20}},
        {"cancelled: the proposal",
         std::nullopt,
         true,
         "ask: Ekranda ki satışa: %10 oranında indirim uygulanacaktır.",
         {27, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openSale();
        QStringList told;
        R::TillQuestions q;
        q.input = [&](const QString&, const QString&, const QString&) { return c.answer; };
        q.ask = [&](const QString& question) {
            told << "ask: " + question;
            return c.agree;
        };
        q.tell = [&](const QString& t) { told << "tell: " + t; };
        q.warn = [&](const QString& t) { told << "warn: " + t; };
        bool undone = false;
        R::discountSale({header, lines}, "KASA1", q, undone);
        EXPECT_EQ(told.join('\n'), c.told);
        EXPECT_EQ(storedPrices(), c.prices);
        EXPECT_FALSE(undone);
    }
    // The last case applied 10 %: its note stops a second discount.
    EXPECT_EQ(stored("SATALAN1").toString(), "Satışa %10 indirim uygulanmıştır.:5");
    EXPECT_EQ(audit("İNDİRİM"), 1);
    QStringList told;
    R::TillQuestions q;
    q.tell = [&](const QString& t) { told << t; };
    bool undone = false;
    R::discountSale({header, lines}, "KASA1", q, undone);
    EXPECT_EQ(told,
              QStringList{"Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış. Bir daha yapamazsınız. "
                          "Açıklama: Satışa %10 indirim uygulanmıştır.:5"});
    EXPECT_EQ(storedPrices(), (QList<double>{27, 18}));
}
