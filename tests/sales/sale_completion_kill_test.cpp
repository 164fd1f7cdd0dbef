// A power cut during a sale's completion. A child process runs the retail
// till on a shared database (through the server) and a device whose memory
// survives the process (the simulator's state file); it is SIGKILLed at one
// point of the completion: at a durable step of its own, or just before or
// just after one of its device calls. A second child starts the till again,
// as the shop would, and completes the open sale. Afterwards the device holds
// exactly one receipt of the sale, the sale is closed with that receipt's
// number, its stock booked once, and no mark of a receipt under way is left.
#include "tests/fiscal/sim_fixture.h"
#include "tests/sales/till_env.h"

#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

constexpr const char* kBarcodeA = "8690000000011";
constexpr const char* kBarcodeB = "8690000000028";

struct KillPoint {
    const char* key; // "F12" cash, "F11" card
    const char* fn;  // a device entry point, or a completion step
    uint32_t k;      // its k-th call
    bool after;      // once the device performed it
    bool step() const { return std::string(fn).find("inposext_") != 0; }
};

void PrintTo(const KillPoint& p, std::ostream* os) {
    *os << p.key << ' ' << p.fn << '#' << p.k << (p.after ? " after" : " before");
}

// Spread over the completion: before the device is asked, along every call of
// a cash receipt, while a card is with the terminal, and after the device.
const KillPoint kPoints[] = {
    {"F12", "toplam", 1, false},
    {"F12", "isaret", 1, false},
    {"F12", "inposext_ecr_state", 1, false},
    {"F12", "inposext_set_cashier_name", 1, true},
    {"F12", "inposext_start_sale", 1, false},
    {"F12", "inposext_start_sale", 1, true},
    {"F12", "inposext_sale_state", 1, true},
    {"F12", "numara", 1, false},
    {"F12", "inposext_add_sale_item", 1, false},
    {"F12", "inposext_add_sale_item", 1, true},
    {"F12", "inposext_add_sale_item", 2, true},
    {"F12", "inposext_set_sale_type", 1, true},
    {"F12", "inposext_end_sale", 1, false},
    {"F12", "inposext_end_sale", 1, true},
    {"F12", "inposext_ecr_state", 2, true},
    {"F12", "inposext_sale_state", 2, true},
    {"F12", "inposext_ecr_sale_state", 1, false},
    {"F12", "inposext_ecr_sale_state", 1, true},
    {"F12", "inposext_receipt_data", 1, false},
    {"F12", "inposext_receipt_data", 1, true},
    {"F12", "fis", 1, false},
    {"F12", "kapandi", 1, false},
    {"F11", "inposext_add_sale_item", 2, true},
    {"F11", "inposext_end_sale", 1, true},
    {"F11", "inposext_ecr_sale_state", 1, true},
    {"F11", "inposext_ecr_sale_state", 2, true},
    {"F11", "inposext_receipt_data", 1, true},
    {"F11", "fis", 1, false},
};

[[noreturn]] void dieNow() {
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

QString var(const char* name) {
    return qEnvironmentVariable(name);
}

class Kill : public ::testing::TestWithParam<KillPoint> {
protected:
    // Runs this test program as the child, on the database and device given.
    int runChild(const TestDb& db, const QString& state, const QString& phase, const KillPoint& p,
                 QProcess::ExitStatus& status, QString& out) {
        QProcess child;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("KV_KILL_DB", db.path());
        e.insert("KV_KILL_STATE", state);
        e.insert("KV_KILL_PHASE", phase);
        e.insert("KV_KILL_KEY", p.key);
        e.insert("KV_KILL_FN", p.fn);
        e.insert("KV_KILL_K", QString::number(p.k));
        e.insert("KV_KILL_AFTER", p.after ? "1" : "0");
        child.setProcessEnvironment(e);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=KillChild.DISABLED_Till", "--gtest_also_run_disabled_tests"});
        child.waitForFinished(240000);
        out = QString::fromLocal8Bit(child.readAll());
        status = child.exitStatus();
        return child.exitCode();
    }
};

TEST_P(Kill, TheRestartedTillCompletesTheSaleWithoutASecondReceipt) {
    const KillPoint& p = GetParam();
    TestDb db = TestDb::fresh(TestDb::Server);
    insertProduct(db, {{"UBARKOD", kBarcodeA}, {"UAD", "ÇAY"}, {"USONSATFIY", 30}});
    insertProduct(db, {{"UBARKOD", kBarcodeB}, {"UAD", "ŞEKER"}, {"USONSATFIY", 20}});
    db.disconnectHelper();
    const QString state = db.folder() + "/device.state";

    QProcess::ExitStatus status{};
    QString out;
    runChild(db, state, "sell", p, status, out);
    ASSERT_EQ(status, QProcess::CrashExit) << "the kill point was not reached:\n" << out.toStdString();

    const int rc = runChild(db, state, "restart", p, status, out);
    ASSERT_EQ(status, QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(rc, 0) << out.toStdString();

    // The sale with lines, as the database holds it.
    const QList<QVariantList> sales = db.rows("select SATID, SATAK, SATFISNO from SBASLIK b where exists "
                                              "(select 1 from SFATDETAY where SFATBASID = b.SATID)");
    ASSERT_EQ(sales.size(), 1);
    const qint64 id = sales[0][0].toLongLong();
    EXPECT_EQ(sales[0][1].toString(), "K") << out.toStdString();
    EXPECT_EQ(
        db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}).toInt(), 2);
    EXPECT_EQ(db.scalar("select count(*) from SFISISARET").toInt(), 0);

    // What the device printed.
    SimLib sim;
    ASSERT_EQ(sim.setStateFile(state), 1);
    int receipts = 0;
    QJsonObject receipt;
    for (const auto& v : sim.paper()) {
        const QJsonObject o = v.toObject();
        if (o["kind"].toString() == "receipt") {
            ++receipts;
            receipt = o;
        }
    }
    ASSERT_EQ(receipts, 1) << out.toStdString();
    EXPECT_EQ(sales[0][2].toString(), QString::number(receipt["receiptNo"].toInt()));
    EXPECT_EQ(receipt["total"].toInteger(), 5000);
    EXPECT_EQ(receipt["card"].toInteger(), std::string(p.key) == "F11" ? 5000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Points, Kill, ::testing::ValuesIn(kPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& i) {
                             std::string n = std::string(i.param.key) + "_" + i.param.fn + "_" +
                                             std::to_string(i.param.k) +
                                             (i.param.after ? "_after" : "_before");
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The child: one run of the till on the parent's database and device.
TEST(KillChild, DISABLED_Till) {
    const QString phase = var("KV_KILL_PHASE");
    ASSERT_FALSE(phase.isEmpty());
    TillEnv env(TestDb::existing(var("KV_KILL_DB"), TestDb::Server), "ADMIN");
    SimLib sim;
    sim.setStateFile(var("KV_KILL_STATE"));
    SimClock clock(sim);
    clock.set(QDateTime(QDate::fromString(TillEnv::kToday, Qt::ISODate), QTime(10, 0)));
    env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);

    TForm12* till = env.openTill();
    ASSERT_TRUE(till->FInposGmpActive);
    const int key = var("KV_KILL_KEY") == "F11" ? Qt::Key_F11 : Qt::Key_F12;

    if (phase == "sell") {
        env.scan(kBarcodeA);
        env.scan(kBarcodeB);
        const std::string fn = var("KV_KILL_FN").toStdString();
        const uint32_t k = var("KV_KILL_K").toUInt();
        if (fn.find("inposext_") == 0) {
            sim.killAt(fn.c_str(), k, var("KV_KILL_AFTER") == "1");
        } else {
            SaleCompletion::setStepObserver([fn](const char* step) {
                if (fn == step) dieNow();
            });
        }
        env.key(key);
        FAIL() << "not killed; dialogs: " << env.dialogs.texts().join(" | ").toStdString();
    }

    // The restart: the till settled what it found when it opened; a sale still
    // open is picked from the list and completed with the same key.
    const QVariant open = env.db.scalar("select first 1 SATID from SBASLIK b where SATAK = 'A' and exists "
                                        "(select 1 from SFATDETAY where SFATBASID = b.SATID)");
    if (open.isValid() && !open.isNull()) {
        till->satisYukle(open.toLongLong());
        env.key(key);
    }
    std::printf("restart: %s\n", env.dialogs.texts().join(" | ").toUtf8().constData());
    env.closeTill();
}

} // namespace
