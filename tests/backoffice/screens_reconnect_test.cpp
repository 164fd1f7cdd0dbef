// The shop's database server restarted under open back-office screens (a
// server of the test's own, killed as a crash would): once the program has
// connected again by itself, every screen shows its rows again, on the row
// it stood on, and an edit that could not be saved while the server was away
// is still there to be saved.
#include "tests/backoffice/purchase_env.h"
#include "tests/fixtures/private_server.h"

#include "backoffice/product_card.h"
#include "backoffice/purchases.h"
#include "common/db_error.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/audit_log_form.h"
#include "shell/datamodule.h"
#include "shell/firm_panel.h"
#include "shell/users_form.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* kTea = "8690000000011";
const char* kSugar = "8690000000028";

// Waits as a user would, for the program to connect again by itself.
int waitForReconnect(int& reconnects) {
    for (int i = 0; i < 80 && reconnects == 0; ++i)
        QTest::qWait(100);
    return reconnects;
}

TEST(ScreensReconnect, EveryOpenScreenShowsItsRowsAgainAndAnUnsavedEditCanBeSaved) {
    std::unique_ptr<PrivateServer> server;
    PurchaseEnv env([&server](TestDb& db) { servePrivately(db, server); });
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(server && server->listening());

    env.db.exec("insert into KUL (KULID, KULAD, KULSIFRE, KULADI) values (gen_id(GEN_KUL_ID, 1), 'AYSE', '', "
                "'AYŞE')");
    env.db.exec("insert into KUL (KULID, KULAD, KULSIFRE, KULADI) values (gen_id(GEN_KUL_ID, 1), 'DEPO', '', "
                "'DEPOCU')");
    env.db.exec(
        "update FIRMABILGI set FIRMAADI = 'KAVRUN MARKET', FIRMATEL = '2125551234', RAPORSIFRE = 777");
    const qint64 tea = env.addProduct({{"UBARKOD", kTea},
                                       {"UAD", "ÇAY 1 KG"},
                                       {"USONALFIYAT", 10.0},
                                       {"USONSATFIY", 15.0},
                                       {"UKDVMATRAH", 20},
                                       {"UOTV", 0}});
    env.addProduct({{"UBARKOD", kSugar}, {"UAD", "ŞEKER 5 KG"}, {"USONALFIYAT", 10.0}});
    env.addSupplier("ABC TOPTAN", 0);
    for (int i = 0; i < 3; ++i)
        dm1->log_yaz("ADMIN", "EKRAN GİRİŞ", QStringLiteral("DENEME %1").arg(i), "", "", "");

    // The purchase screen with a line on a new invoice.
    TForm9* purchase = env.openScreen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    ASSERT_GT(alid, 0);
    env.scan(kTea);
    ASSERT_EQ(purchase->ib2->recordCount(), 1);
    // The product card on its second product (the tea).
    TForm8* card = env.openCard();
    card->cxButton11->click();
    ASSERT_TRUE(card->ib1->locate("UID", {tea}));
    const int cardRows = card->ib1->recordCount();
    // The audit viewer and the firm panel.
    auto log = std::make_unique<TIslemLog>();
    log->show();
    log->openList();
    const int logRows = log->ib1->recordCount();
    ASSERT_GE(logRows, 3);
    auto firm = std::make_unique<TForm28>();
    firm->show();
    ASSERT_EQ(firm->DBEdit1->text(), "KAVRUN MARKET");
    const QString phone = firm->DBEdit3->text();
    // The users screen with a name being changed on the row of AYSE.
    auto users = std::make_unique<TForm4>();
    users->show();
    users->openList();
    ASSERT_TRUE(users->ib1->locate("KULAD", {"AYSE"}));
    users->Button2->click(); // "Değiştir"
    users->DBEdit3->selectAll();
    QTest::keyClicks(users->DBEdit3, "AYSEGUL");
    const int userRows = users->ib1->recordCount();

    int reconnects = 0;
    QObject::connect(dm1, &Tdm1::reconnected, [&reconnects] { ++reconnects; });
    server->stop();
    // The save meets the dead connection: the user reads the message.
    users->Button3->click();
    EXPECT_TRUE(env.dialogs.contains(ui::kConnectionLostText))
        << env.dialogs.texts().join(" | ").toStdString();
    ASSERT_TRUE(server->start());
    env.db.disconnectHelper();
    ASSERT_EQ(waitForReconnect(reconnects), 1);

    // Every screen shows its rows again, on the row it stood on.
    ASSERT_TRUE(users->ib1->active());
    EXPECT_EQ(users->ib1->recordCount(), userRows);
    EXPECT_EQ(users->ib1->fieldByName("KULAD").asString(), "AYSE");
    EXPECT_EQ(users->DBEdit1->text(), "AYSE");
    EXPECT_EQ(users->DBEdit3->text(), "AYSEGUL") << "the edit under way is kept";
    EXPECT_EQ(users->ib1->state(), ib::DataSetState::Edit);
    ASSERT_TRUE(log->ib1->active());
    EXPECT_EQ(log->ib1->recordCount(), logRows);
    ASSERT_TRUE(firm->ib1->active());
    EXPECT_EQ(firm->DBEdit1->text(), "KAVRUN MARKET");
    EXPECT_EQ(firm->DBEdit3->text(), phone);
    EXPECT_FALSE(firm->DBEdit8->text().isEmpty());
    ASSERT_TRUE(card->ib1->active());
    EXPECT_EQ(card->ib1->recordCount(), cardRows);
    EXPECT_EQ(card->ib1->fieldByName("UID").asLargeInt(), tea);
    ASSERT_TRUE(purchase->ib1->active());
    EXPECT_EQ(purchase->ib1->fieldByName("ALID").asLargeInt(), alid);
    ASSERT_TRUE(purchase->ib2->active());
    EXPECT_EQ(purchase->ib2->recordCount(), 1);
    EXPECT_EQ(purchase->ib2->fieldByName("ALFURUNBARKOD").asString(), kTea);

    // "İşlemi tekrarlayın": the same Kaydet now saves the edit.
    const int shown = int(env.dialogs.texts().size());
    users->Button3->click();
    EXPECT_EQ(env.db.scalar("select KULADI from KUL where KULAD = 'AYSE'").toString(), "AYSEGUL")
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(int(env.dialogs.texts().size()), shown) << env.dialogs.texts().join(" | ").toStdString();
    // And the purchase screen takes its next line on the same invoice.
    env.scan(kSugar);
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}}).toInt(),
              2)
        << env.dialogs.texts().join(" | ").toStdString();
}

// The row an edit was made on was deleted while the server was away: the
// user is told the edit is lost, not left with a save that does nothing.
TEST(ScreensReconnect, AnEditWhoseRowIsGoneIsNamedAsLost) {
    std::unique_ptr<PrivateServer> server;
    PurchaseEnv env([&server](TestDb& db) { servePrivately(db, server); });
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(server && server->listening());
    env.db.exec("insert into KUL (KULID, KULAD, KULSIFRE, KULADI) values (gen_id(GEN_KUL_ID, 1), 'AYSE', '', "
                "'AYŞE')");
    auto users = std::make_unique<TForm4>();
    users->show();
    users->openList();
    ASSERT_TRUE(users->ib1->locate("KULAD", {"AYSE"}));
    users->Button2->click();
    users->DBEdit3->selectAll();
    QTest::keyClicks(users->DBEdit3, "AYSEGUL");

    int reconnects = 0;
    QObject::connect(dm1, &Tdm1::reconnected, [&reconnects] { ++reconnects; });
    server->stop();
    ASSERT_TRUE(server->start());
    env.db.disconnectHelper();
    env.db.exec("delete from KUL where KULAD = 'AYSE'"); // another PC, meanwhile
    ASSERT_EQ(waitForReconnect(reconnects), 1);
    for (int i = 0; i < 10 && !env.dialogs.contains("geri getirilemedi"); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(env.dialogs.contains("Kullanıcı ve Yetkilendirme"))
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(users->ib1->active());
    EXPECT_EQ(users->ib1->state(), ib::DataSetState::Browse);
}

// The firm panel opened while the server was away cannot read its row (the
// message says why); once the program has connected again it shows it.
TEST(ScreensReconnect, TheFirmPanelOpenedWhileTheServerWasAwayShowsItsRowOnceItIsBack) {
    std::unique_ptr<PrivateServer> server;
    PurchaseEnv env([&server](TestDb& db) { servePrivately(db, server); });
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(server && server->listening());
    env.db.exec("update FIRMABILGI set FIRMAADI = 'KAVRUN MARKET', FIRMATEL = '2125551234'");
    int reconnects = 0;
    QObject::connect(dm1, &Tdm1::reconnected, [&reconnects] { ++reconnects; });
    server->stop();
    auto firm = std::make_unique<TForm28>();
    firm->show();
    EXPECT_TRUE(env.dialogs.contains(ui::kConnectionLostText))
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(firm->ib1->active());
    ASSERT_TRUE(server->start());
    env.db.disconnectHelper();
    ASSERT_EQ(waitForReconnect(reconnects), 1);
    ASSERT_TRUE(firm->ib1->active());
    EXPECT_EQ(firm->DBEdit1->text(), "KAVRUN MARKET");
    EXPECT_NE(firm->DBEdit3->text(), "0(___)___-____");
}

} // namespace
