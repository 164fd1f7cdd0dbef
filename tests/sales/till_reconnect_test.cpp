// The shop's database server stopped and started again under an open till
// (a server of the test's own, killed as a crash or a power cut would): the
// cashier reads the Turkish message, nothing of the failed action is stored,
// and once the server is back the till connects again by itself, with the
// same sale, its lines and its hold; a receipt the device printed while the
// server was away is settled with the device once, without a second receipt.
#include "tests/fiscal/sim_fixture.h"
#include "tests/fixtures/private_server.h"
#include "tests/sales/till_env.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "shell/datamodule.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char* kTea = "8690000000011";
constexpr const char* kSugar = "8690000000028";

class TillReconnect : public ::testing::Test {
protected:
    void SetUp() override {
        TestDb db = TestDb::fresh(TestDb::Embedded);
        servePrivately(db, server);
        if (IsSkipped() || HasFatalFailure()) return;
        env = std::make_unique<TillEnv>(std::move(db), QStringLiteral("ADMIN"));
        env->addProduct({{"UBARKOD", kTea}, {"UAD", "ÇAY"}, {"USONSATFIY", 40}});
        env->addProduct({{"UBARKOD", kSugar}, {"UAD", "ŞEKER"}, {"USONSATFIY", 25}});
    }
    void TearDown() override {
        SaleCompletion::setStepObserver({});
        env.reset();
        server.reset();
    }

    // The server's return: the checking connection of the test is a new one too.
    void serverBack() {
        ASSERT_TRUE(server->start());
        env->db.disconnectHelper();
    }
    QVariant sale(qint64 id, const QString& column) {
        return env->db.scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", id}});
    }
    int lines(qint64 id) {
        return env->db.scalar("select count(*) from SFATDETAY where SFATBASID = :ID", {{"ID", id}}).toInt();
    }
    int lostMessages() const { return int(env->dialogs.texts().filter(ui::kConnectionLostText).size()); }
    bool englishShown() const {
        for (const QString& t : env->dialogs.texts())
            if (t.contains("connection", Qt::CaseInsensitive) || t.contains("network", Qt::CaseInsensitive))
                return true;
        return false;
    }

    std::unique_ptr<PrivateServer> server;
    std::unique_ptr<TillEnv> env;
};

TEST_F(TillReconnect, TheNextScanAfterTheServerIsBackWorksOnTheSameSale) {
    TForm12* till = env->openTill();
    env->scan(kTea);
    const qint64 id = env->saleId();
    ASSERT_GT(id, 0);
    ASSERT_EQ(lines(id), 1);

    server->stop();
    env->scan(kSugar);         // the scan meets the dead connection
    env->key(Qt::Key_F12);     // and so does the payment key
    EXPECT_GE(lostMessages(), 2) << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(englishShown()) << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dm1->connectionLost());

    serverBack();
    // Nothing of the failed actions was kept.
    EXPECT_EQ(lines(id), 1);
    EXPECT_EQ(sale(id, "SATAK").toString(), "A");
    EXPECT_EQ(env->db.scalar("select count(*) from STOK where STASID = :ID", {{"ID", id}}).toInt(), 0);

    const int shown = int(env->dialogs.texts().size());
    env->scan(kSugar); // the first key of the scan connects again
    EXPECT_FALSE(dm1->connectionLost());
    EXPECT_EQ(env->saleId(), id);
    EXPECT_TRUE(till->satisAlaniAcik());
    EXPECT_EQ(lines(id), 2);
    EXPECT_EQ(int(env->dialogs.texts().size()), shown) << env->dialogs.texts().join(" | ").toStdString();

    env->key(Qt::Key_F12);
    EXPECT_EQ(sale(id, "SATAK").toString(), "K") << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(sale(id, "SATGENELTOP").toDouble(), 65.0);
    EXPECT_NE(env->saleId(), id); // the next sale is open
    // The sale is held by the till's new connection, not by the one that went.
    EXPECT_EQ(env->db.scalar("select count(*) from SATISTUTAN t where not exists "
                             "(select 1 from MON$ATTACHMENTS a where a.MON$ATTACHMENT_ID = t.BAGLANTI)")
                  .toInt(),
              0);
}

// The server went away and came back while the till stood idle, nothing
// failed meanwhile: the till knows its attachment went before the next scan
// (the attachment watch, not the port) and connects again before the scan's
// first key runs, so the scan adds its line without any message. Once with
// the server back before the till's idle watch came round (the scan's first
// key asks), once with the server away long enough for the watch to see it,
// once restarted twice in a row.
TEST_F(TillReconnect, TheFirstScanAfterAnIdleRestartAddsItsLine) {
    struct Case {
        const char* name;
        int awayMs;   // the server stopped this long
        int restarts; // stopped and started this many times
    };
    const Case cases[] = {
        {"back within a second", 400, 1}, {"away a while", 2500, 1}, {"restarted twice", 1200, 2}};
    TForm12* till = env->openTill();
    int reconnects = 0;
    QObject::connect(dm1, &Tdm1::reconnected, [&reconnects] { ++reconnects; });
    env->scan(kTea);
    const qint64 id = env->saleId();
    ASSERT_GT(id, 0);
    int expected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = reconnects;
        for (int i = 0; i < c.restarts; ++i) {
            server->stop();
            QTest::qWait(c.awayMs); // the till idle: nobody types
            serverBack();
            if (c.restarts > 1) QTest::qWait(c.awayMs);
        }
        const int shown = int(env->dialogs.texts().size());
        env->scan(kSugar); // at once, as the next customer's item
        ++expected;
        EXPECT_FALSE(dm1->connectionLost());
        EXPECT_GE(reconnects, before + c.restarts);
        EXPECT_EQ(env->saleId(), id);
        EXPECT_TRUE(till->satisAlaniAcik());
        EXPECT_EQ(lines(id), expected);
        EXPECT_EQ(int(env->dialogs.texts().size()), shown) << env->dialogs.texts().join(" | ").toStdString();
    }
    env->key(Qt::Key_F12);
    EXPECT_EQ(sale(id, "SATAK").toString(), "K") << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(lostMessages(), 0);
}

// Left idle while the server restarts, the till connects again by itself,
// before anyone touches it.
TEST_F(TillReconnect, AnIdleTillConnectsAgainBeforeAnyKey) {
    env->openTill();
    env->scan(kTea);
    int reconnects = 0;
    QObject::connect(dm1, &Tdm1::reconnected, [&reconnects] { ++reconnects; });
    server->stop();
    serverBack();
    for (int i = 0; i < 50 && reconnects == 0; ++i)
        QTest::qWait(100);
    EXPECT_EQ(reconnects, 1);
    EXPECT_FALSE(dm1->connectionLost());
    EXPECT_EQ(lostMessages(), 0);
}

// The device printed the receipt, and the server went before its data was
// stored: the sale stays marked; when the server is back the till connects
// again by itself (no key needed) and closes the sale with that receipt.
TEST_F(TillReconnect, AReceiptPrintedWhileTheServerWasAwayIsSettledOnce) {
    SimLib sim;
    SimClock simClock(sim);
    simClock.set(QDateTime(env->today(), QTime(10, 0)));
    sim.setDevice(kSimSerial, kSimIp, kSimPort);
    env->setDeviceSettings(kSimSerial, kSimIp, kSimPort);
    TForm12* till = env->openTill();
    ASSERT_TRUE(till->FInposGmpActive);
    env->scan(kTea);
    const qint64 id = env->saleId();

    // The receipt's number is in the mark; then the server goes.
    SaleCompletion::setStepObserver([this](const char* step) {
        if (std::strcmp(step, "numara") == 0) server->stop();
    });
    env->key(Qt::Key_F12);
    SaleCompletion::setStepObserver({});
    const auto paper = [&sim] {
        int n = 0;
        for (const auto& v : sim.paper())
            if (v.toObject().value("kind").toString() == "receipt") ++n;
        return n;
    };
    ASSERT_EQ(paper(), 1);
    EXPECT_TRUE(env->dialogs.contains("Mali fiş")) << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_GE(lostMessages(), 1);
    EXPECT_FALSE(englishShown()) << env->dialogs.texts().join(" | ").toStdString();

    serverBack();
    EXPECT_EQ(sale(id, "SATAK").toString(), "A");
    EXPECT_EQ(env->db.scalar("select count(*) from SFISISARET").toInt(), 1);

    // The till waits at its top level; the retry finds the server.
    for (int i = 0; i < 50 && dm1->connectionLost(); ++i)
        QTest::qWait(100);
    ASSERT_FALSE(dm1->connectionLost());
    EXPECT_EQ(sale(id, "SATAK").toString(), "K") << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(sale(id, "SATFISNO").toString().isEmpty());
    EXPECT_EQ(env->db.scalar("select count(*) from SFISISARET").toInt(), 0);
    EXPECT_EQ(env->db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}).toInt(),
              1);
    EXPECT_EQ(paper(), 1);

    // And the next sale goes to the device as usual.
    env->scan(kSugar);
    const qint64 next = env->saleId();
    ASSERT_NE(next, id);
    env->key(Qt::Key_F12);
    EXPECT_EQ(sale(next, "SATAK").toString(), "K") << env->dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(paper(), 2);
}

} // namespace
