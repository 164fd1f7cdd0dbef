// A power cut during a sale's completion. A child process runs the retail
// till on a shared database (through the server) and a device whose memory
// survives the process (the simulator's state file); it is SIGKILLed at one
// point of the completion: at a durable step of its own, or just before or
// just after one of its device calls. A second child starts the till again,
// as the shop would, and completes the open sale. Afterwards the device holds
// exactly one receipt (or invoice) of the sale, the sale is closed with its
// number, its stock booked once, no mark of a receipt under way is left, the
// card was charged once and nothing paid was voided: an invoice whose
// payments the device booked before the kill is ended by the restarted till.
#include "tests/fiscal/sim_fixture.h"
#include "tests/sales/till_env.h"

#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "sales/sale_hold.h"
#include "sales/till_dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

constexpr const char* kBarcodeA = "8690000000011";
constexpr const char* kBarcodeB = "8690000000028";

struct KillPoint {
    // "F12" cash, "F11" card; "Fatura" with the invoice paid by card,
    // "Fatura-nakit" in cash, "Fatura-karma" 20,00 in cash and the rest by card
    const char* key;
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
    // invoices: once the card is with the terminal and approved, around the
    // invoice's end, and after the device's data were read
    {"Fatura", "inposext_add_payment", 1, true},
    {"Fatura", "inposext_ecr_sale_state", 2, true},
    {"Fatura", "inposext_receipt_data", 1, true},
    {"Fatura", "inposext_end_sale_with_invoice", 1, false},
    {"Fatura", "inposext_end_sale_with_invoice", 1, true},
    {"Fatura", "inposext_receipt_data", 2, true},
    {"Fatura", "fis", 1, false},
    {"Fatura-nakit", "inposext_add_payment", 1, true},
    {"Fatura-nakit", "inposext_end_sale_with_invoice", 1, false},
    {"Fatura-nakit", "inposext_end_sale_with_invoice", 1, true},
    {"Fatura-karma", "inposext_add_payment", 1, true},
    {"Fatura-karma", "inposext_add_payment", 2, true},
    {"Fatura-karma", "inposext_ecr_sale_state", 3, true},
    {"Fatura-karma", "inposext_end_sale_with_invoice", 1, false},
    {"Fatura-karma", "inposext_end_sale_with_invoice", 1, true},
};

bool isInvoice(const KillPoint& p) {
    return std::string(p.key).rfind("Fatura", 0) == 0;
}

// Hundredths charged to the card by a sale of 50,00 paid with that key.
qint64 cardOf(const KillPoint& p) {
    const std::string key = p.key;
    if (key == "F11" || key == "Fatura") return 5000;
    if (key == "Fatura-karma") return 3000;
    return 0;
}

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

    // What the device printed: one document of the sale, and no void of a
    // charged card or of a paid document.
    SimLib sim;
    ASSERT_EQ(sim.setStateFile(state), 1);
    int receipts = 0;
    QJsonObject receipt;
    for (const auto& v : sim.paper()) {
        const QJsonObject o = v.toObject();
        const QString kind = o["kind"].toString();
        if (kind == "receipt" || kind == "invoice") {
            ++receipts;
            receipt = o;
        }
        if (kind == "void") {
            // (a sale voided before any item has nothing to pay)
            EXPECT_EQ(o["card"].toInteger(), 0) << "a void of a charged card";
            if (o["total"].toInteger() > 0) {
                EXPECT_LT(o["cash"].toInteger(), o["total"].toInteger()) << "a paid document voided";
            }
        }
    }
    ASSERT_EQ(receipts, 1) << out.toStdString();
    EXPECT_EQ(receipt["kind"].toString(), isInvoice(p) ? "invoice" : "receipt");
    EXPECT_EQ(sales[0][2].toString(), QString::number(receipt["receiptNo"].toInt()));
    EXPECT_EQ(receipt["total"].toInteger(), 5000);
    EXPECT_EQ(receipt["card"].toInteger(), cardOf(p));
    // a card charged once: an approved card payment is never asked again
    int charges = 0;
    for (const auto& v : sim.paper()) {
        const QJsonObject o = v.toObject();
        if (o["card"].toInteger() > 0) ++charges;
    }
    EXPECT_EQ(charges, cardOf(p) > 0 ? 1 : 0);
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

// Till A printed the receipt and was killed before the database heard of
// it; till B, connected to a device of its own, opens that sale from its list
// and presses F12: B says which device's till settles the sale and does not
// hold it; A, started again while B still shows the sale, settles it once by
// itself. Once with B letting go as it sees the mark; once with B holding the
// sale when A starts (B took it before the mark was there to see) and letting
// go a little later: A settles it then, standing idle.
class KillOtherTill : public Kill {
protected:
    static constexpr const char* kOtherSerial = "KVS000000002";

    // The killed sale, as till B finds it in its list.
    static qint64 leftSale(TestDb& db) {
        return db
            .scalar("select first 1 SATID from SBASLIK b where SATAK = 'A' and exists "
                    "(select 1 from SFATDETAY where SFATBASID = b.SATID)")
            .toLongLong();
    }
    static int liveHolds(TestDb& db, qint64 id) {
        return db
            .scalar("select count(*) from SATISTUTAN t where t.SATID = :ID and exists "
                    "(select 1 from MON$ATTACHMENTS a where a.MON$ATTACHMENT_ID = t.BAGLANTI)",
                    {{"ID", id}})
            .toInt();
    }
    void check(TestDb& db, const QString& state, qint64 id, const QString& out) {
        EXPECT_EQ(db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString(), "K")
            << out.toStdString();
        EXPECT_FALSE(
            db.scalar("select SATFISNO from SBASLIK where SATID = :ID", {{"ID", id}}).toString().isEmpty());
        EXPECT_EQ(db.scalar("select count(*) from SFISISARET").toInt(), 0);
        EXPECT_EQ(
            db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}).toInt(),
            2);
        SimLib sim;
        ASSERT_EQ(sim.setStateFile(state), 1);
        int receipts = 0;
        for (const auto& v : sim.paper())
            if (v.toObject()["kind"].toString() == "receipt") ++receipts;
        EXPECT_EQ(receipts, 1);
    }
};

TEST_F(KillOtherTill, TheDevicesTillSettlesTheSaleWhileAnotherTillShowsIt) {
    const KillPoint p{"F12", "inposext_end_sale", 1, true};
    TestDb db = TestDb::fresh(TestDb::Server);
    insertProduct(db, {{"UBARKOD", kBarcodeA}, {"UAD", "ÇAY"}, {"USONSATFIY", 30}});
    insertProduct(db, {{"UBARKOD", kBarcodeB}, {"UAD", "ŞEKER"}, {"USONSATFIY", 20}});
    db.disconnectHelper();
    const QString state = db.folder() + "/device.state";
    QProcess::ExitStatus status{};
    QString out;
    runChild(db, state, "sell", p, status, out);
    ASSERT_EQ(status, QProcess::CrashExit) << "the kill point was not reached:\n" << out.toStdString();

    // Till B on a device of its own, the sale picked from its list.
    TillEnv b(std::move(db), "ADMIN");
    const qint64 id = leftSale(b.db);
    ASSERT_GT(id, 0);
    {
        SimLib simB;
        SimClock clock(simB);
        clock.set(QDateTime(b.today(), QTime(10, 5)));
        simB.setDevice(kOtherSerial, kSimIp, kSimPort);
        b.setDeviceSettings(kOtherSerial, kSimIp, kSimPort);
        TForm12* till = b.openTill();
        ASSERT_TRUE(till->FInposGmpActive);
        till->satisYukle(id);
        EXPECT_TRUE(b.dialogs.contains("KVS000000001 seri numaralı cihaza gönderildi"))
            << b.dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(liveHolds(b.db, id), 0);
        b.key(Qt::Key_F12);
        EXPECT_FALSE(b.dialogs.contains("InPOS Bağlan")) << b.dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(simB.calls("inposext_start_sale"), 0u);
        EXPECT_EQ(liveHolds(b.db, id), 0);

        // A starts again while B still shows the sale.
        const int rc = runChild(b.db, state, "start", p, status, out);
        ASSERT_EQ(status, QProcess::NormalExit) << out.toStdString();
        ASSERT_EQ(rc, 0) << out.toStdString();
        EXPECT_FALSE(out.contains("başka bir kasada")) << out.toStdString();
        b.closeTill();
    }
    check(b.db, state, id, out);
}

TEST_F(KillOtherTill, ASaleHeldElsewhereAtTheStartIsSettledOnceLetGo) {
    const KillPoint p{"F12", "inposext_end_sale", 1, true};
    TestDb db = TestDb::fresh(TestDb::Server);
    insertProduct(db, {{"UBARKOD", kBarcodeA}, {"UAD", "ÇAY"}, {"USONSATFIY", 30}});
    insertProduct(db, {{"UBARKOD", kBarcodeB}, {"UAD", "ŞEKER"}, {"USONSATFIY", 20}});
    db.disconnectHelper();
    const QString state = db.folder() + "/device.state";
    QProcess::ExitStatus status{};
    QString out;
    runChild(db, state, "sell", p, status, out);
    ASSERT_EQ(status, QProcess::CrashExit) << "the kill point was not reached:\n" << out.toStdString();
    const qint64 id = leftSale(db);
    ASSERT_GT(id, 0);

    // Another connection holds the sale when A starts, and lets go of it later.
    ib::Database other;
    ib::Transaction otherTr(&other);
    db.connect(other, otherTr);
    ASSERT_TRUE(sales::takeSale(&other, &otherTr, id));
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("KV_KILL_DB", db.path());
    e.insert("KV_KILL_STATE", state);
    e.insert("KV_KILL_PHASE", "start-wait");
    e.insert("KV_KILL_KEY", p.key);
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KillChild.DISABLED_Till", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());
    // A is up and has found the sale held (its till holds a new sale of its own).
    for (int i = 0;
         i < 100 &&
         db.scalar("select count(*) from SATISTUTAN where SATID <> :ID", {{"ID", id}}).toInt() == 0;
         ++i)
        QThread::msleep(100);
    QThread::msleep(500);
    EXPECT_EQ(db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString(), "A");
    sales::releaseSales(&other, &otherTr);
    child.waitForFinished(60000);
    out = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    other.close();
    check(db, state, id, out);
}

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

    const QString keyName = var("KV_KILL_KEY");
    const bool invoice = keyName.startsWith("Fatura");
    // The invoice dialog as the cashier fills it: the customer's number and the cash part.
    const double cash = keyName == "Fatura-nakit" ? 50 : keyName == "Fatura-karma" ? 20 : 0;
    const ui::ModalRunner tillRunner = ui::setModalRunner([cash](QDialog& d) {
        auto* f = qobject_cast<TForm27*>(&d);
        if (!f) return int(QDialog::Rejected);
        // On the screen as the cashier has it: a click on a window that is not
        // shown is one the till keeps back during the payment.
        d.show();
        f->Edit1->setText("12345678901");
        f->NumberBox1->setValue(cash);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        return d.result();
    });
    TForm12* till = env.openTill();
    ASSERT_TRUE(till->FInposGmpActive);
    const int key = keyName == "F11" ? Qt::Key_F11 : Qt::Key_F12;
    const auto pay = [&] {
        if (invoice)
            QTest::mouseClick(till->cxButton3, Qt::LeftButton); // "Fatura" has no hot key
        else
            env.key(key);
    };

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
        pay();
        FAIL() << "not killed; dialogs: " << env.dialogs.texts().join(" | ").toStdString();
    }

    // Only the start (another till may show the sale meanwhile): what the
    // till settles by itself; "start-wait" stands idle a while as well.
    if (phase == "start" || phase == "start-wait") {
        const auto openMarked = [&env] { return env.db.scalar("select count(*) from SFISISARET").toInt(); };
        for (int i = 0; phase == "start-wait" && i < 150 && openMarked() > 0; ++i)
            QTest::qWait(100);
        std::printf("start: %s\n", env.dialogs.texts().join(" | ").toUtf8().constData());
        env.closeTill();
        ui::setModalRunner(tillRunner);
        return;
    }

    // The restart: the till settled what it found when it opened; a sale still
    // open is picked from the list and completed with the same key.
    const QVariant open = env.db.scalar("select first 1 SATID from SBASLIK b where SATAK = 'A' and exists "
                                        "(select 1 from SFATDETAY where SFATBASID = b.SATID)");
    if (open.isValid() && !open.isNull()) {
        till->satisYukle(open.toLongLong());
        pay();
    }
    std::printf("restart: %s\n", env.dialogs.texts().join(" | ").toUtf8().constData());
    env.closeTill();
    ui::setModalRunner(tillRunner);
}

} // namespace
