// Two tills logged in as the same user, each on its own database connection:
// each gets a sale of its own, a sale one till holds cannot be completed at
// the other, and a till that is gone leaves its sale to the next.
#include "tests/sales/completion_env.h"

#include "platform/ib/ib.h"
#include "sales/sale_completion.h"
#include "shell/datamodule.h"

#include <gtest/gtest.h>

namespace {

using Result = SaleCompletion::Result;

class TwoTills : public ::testing::Test {
protected:
    CompletionEnv env; // till A on the data module's connection
    ib::Database dbB;
    ib::Transaction trB{&dbB};
    std::unique_ptr<TillStandIn> tillB;
    qint64 uid = 0;

    void SetUp() override {
        env.db.connect(dbB, trB);
        tillB = std::make_unique<TillStandIn>(&dbB, &trB);
        uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 40}});
        env.connectDevice();
    }
    void TearDown() override {
        tillB.reset();
        if (dbB.connected()) dbB.close();
    }
};

TEST_F(TwoTills, TheSameUserGetsOneSaleAtEachTill) {
    env.newSale();
    const qint64 a = env.till->saleId();
    tillB->yeniSatis();
    const qint64 b = tillB->saleId();
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b); // A's empty sale is not reused by B
    // Each till keeps reusing its own empty sale.
    env.till->yeniSatis();
    tillB->yeniSatis();
    EXPECT_EQ(env.till->saleId(), a);
    EXPECT_EQ(tillB->saleId(), b);

    // One receipt each.
    env.addLine(uid);
    SaleCompletion compA(env.till->link());
    ASSERT_EQ(compA.nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.header("SATAK", a).toString(), "K");
    EXPECT_EQ(env.header("SATAK", b).toString(), "A");
}

TEST_F(TwoTills, ASaleHeldByOneTillIsNotCompletedAtTheOther) {
    env.newSale();
    env.addLine(uid);
    const qint64 id = env.till->saleId();

    // Till B is made to show A's sale (as a pick from its list would) and presses F12.
    tillB->FInposGMP = env.device.get();
    tillB->FInposGmpActive = true;
    tillB->Durum_Kontrol = "OPEN";
    tillB->link().loadSale(id);
    SaleCompletion compB(tillB->link());
    EXPECT_EQ(compB.nakit(), Result::Held);
    EXPECT_TRUE(env.dialogs.contains("başka bir kasada açık"));
    EXPECT_EQ(env.fiscalReceipts(), 0);
    EXPECT_EQ(env.sim.calls("inposext_start_sale"), 0u);
    EXPECT_EQ(env.header("SATAK", id).toString(), "A");

    // A completes it once.
    SaleCompletion compA(env.till->link());
    ASSERT_EQ(compA.nakit(), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.fiscalReceipts(), 1);
    // B cannot complete it again.
    EXPECT_NE(compB.nakit(), Result::Completed);
    EXPECT_EQ(env.fiscalReceipts(), 1);
    EXPECT_EQ(env.stockRows(id), 1);
}

TEST_F(TwoTills, ASaleOfATillThatIsGoneCanBeTakenOver) {
    tillB->yeniSatis();
    const qint64 b = tillB->saleId();
    EXPECT_FALSE(sales::takeSale(dm1->ib1, dm1->ibt1, b)); // B is there
    tillB.reset();
    dbB.close(); // till B's program ended
    EXPECT_TRUE(sales::takeSale(dm1->ib1, dm1->ibt1, b));
    env.newSale();
    EXPECT_EQ(env.till->saleId(), b); // the user's empty sale is reused
}

} // namespace
