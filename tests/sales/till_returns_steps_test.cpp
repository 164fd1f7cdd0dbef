// The returns' step without the till: "İade Düş"'s reservation of the return
// and its giving back, on a private shop database through two connections of
// the program's kind, rows checked through the test database's own
// connection (what was committed).
#include "sales/till_returns_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
