// The payment keys, the slip, the keypad and the product finder reached
// through the retail till's own buttons and keys.
#include "tests/sales/till_env.h"

#include "tests/fiscal/sim_fixture.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "shell/mainform.h"
#include "shell/waitform/waitform.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CompletionTillTest : public ::testing::Test {
protected:
    CompletionTillTest() : simClock(sim) {
        simClock.set(QDateTime(env.today(), QTime(10, 0)));
        sim.setDevice(kSimSerial, kSimIp, kSimPort);
        env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
        printers = std::make_unique<TestPrinters>(env.folder(), QStringList{"POS"});
        Form3->POS_YAZICI = "POS";
        Form3->FIS_DETAY_ONAY = "HAYIR";
    }
    ~CompletionTillTest() override {
        while (Form30)
            delete Form30;
        env.closeTill();
        if (WaitForm) delete WaitForm;
        ui::setModalRunner({});
    }
    int receipts() {
        int n = 0;
        for (const auto& v : sim.paper())
            if (v.toObject()["kind"].toString() == "receipt") ++n;
        return n;
    }

    TillEnv env;
    SimLib sim;
    SimClock simClock;
    std::unique_ptr<TestPrinters> printers;
};

TEST_F(CompletionTillTest, CashKeyRegistersTheSaleClosesItAndOpensTheNext) {
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
    TForm12* till = env.openTill();
    ASSERT_TRUE(till->FInposGmpActive);
    env.scan("8690000000011");
    const qint64 id = env.saleId();
    ASSERT_EQ(env.lineCount(), 1);
    till->cxButton1->click(); // "Nakit (F12)"
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(env.db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString(), "K");
    EXPECT_FALSE(
        env.db.scalar("select SATFISNO from SBASLIK where SATID = :ID", {{"ID", id}}).toString().isEmpty());
    EXPECT_EQ(
        env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}).toInt(),
        1);
    EXPECT_NE(env.saleId(), id);
    EXPECT_TRUE(till->Panel7->isEnabled());
    EXPECT_TRUE(printers->outputFiles().isEmpty());
}

TEST_F(CompletionTillTest, F9PrintsTheSlipAndSplitWithoutCardIsACashSale) {
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 40.0}});
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    env.key(Qt::Key_F9);
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(printers->outputFiles().size(), 1);

    env.scan("8690000000011");
    const qint64 id = env.saleId();
    ui::setModalRunner([](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        EXPECT_NE(f, nullptr);
        f->Button9->click(); // "Sil": nothing on the card
        f->Button8->click();
        return d.result();
    });
    till->cxButton5->click(); // "Böl"
    EXPECT_EQ(receipts(), 2);
    EXPECT_EQ(env.db.scalar("select SATTIPI from SBASLIK where SATID = :ID", {{"ID", id}}).toString(),
              "PEŞİN");
    EXPECT_DOUBLE_EQ(
        env.db.scalar("select SATTAHNAKIT from SBASLIK where SATID = :ID", {{"ID", id}}).toDouble(), 40);
}

TEST_F(CompletionTillTest, SeveralProductsForABarcodeArePickedInTheFinder) {
    env.addProduct({{"UBARKOD", "8690001234561"}, {"UAD", "KALEM MAVİ"}, {"USONSATFIY", 10.0}, {"UOTV", 3}});
    env.addProduct({{"UBARKOD", "8690001234578"}, {"UAD", "KALEM KIRMIZI"}, {"USONSATFIY", 12.0}});
    TForm12* till = env.openTill();
    env.scan("869000123");
    ASSERT_NE(Form30, nullptr);
    EXPECT_FALSE(till->isEnabled());
    EXPECT_EQ(Form30->ib1->recordCount(), 2);
    Form30->ib1->first(); // the cheaper one first
    QTest::keyClick(Form30->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(till->isEnabled());
    const auto rows = env.lines("SFATURUNAD, SFATOTV");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "KALEM MAVİ");
    EXPECT_EQ(rows[0][1].toInt(), 3);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 10);

    // A name with several products opens the finder with the words; closing adds nothing.
    env.searchName("kalem");
    ASSERT_NE(Form30, nullptr);
    EXPECT_EQ(Form30->ib1->recordCount(), 2);
    QTest::keyClick(Form30->DBGrid1, Qt::Key_Escape);
    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(till->isEnabled());
    EXPECT_EQ(env.lineCount(), 1);
}

TEST_F(CompletionTillTest, TheKeypadTypesIntoTheBarcodeBoxAndLooksTheCodeUp) {
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
    TForm12* till = env.openTill();
    ui::setModalRunner([](QDialog& d) {
        auto* k = qobject_cast<TForm16*>(&d);
        EXPECT_NE(k, nullptr);
        for (const char c : QByteArray("8690000000011"))
            k->SpeedButtons[c == '0' ? 9 : c - '1']->click();
        k->SpeedButtons[11]->click(); // "OK"
        return d.result();
    });
    till->klavyeAc();
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_TRUE(till->isEnabled());
}

} // namespace
