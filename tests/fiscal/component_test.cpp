// TInposGMP against the simulator loaded by file name: connecting, retries,
// departments, login and Z report, and every operation's failure texts.
#include "fiscal/tinposgmp.h"
#include "shell/log/tlog.h"
#include "tests/fiscal/sim_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Builds a fresh component per test, with the simulator library loaded by name and logs kept in a
// temporary folder. pos is held by pointer so a test can replace it midway. SimClock is built on
// the same simulator instance.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs.isValid());
        // Created in SetUp because it needs the sim member, which is already constructed by then.
        clock = std::make_unique<SimClock>(sim);
        pos = std::make_unique<TInposGMP>();
        pos->setLogDir(logs.path());
        pos->setDLL("inposext.dll");
    }
    // Connects to device number 1 with the simulator's serial, address and port; every connecting
    // test goes through this helper.
    bool connect() { return pos->Initialize(1, kSimSerial, kSimIp, kSimPort); }
    // Reads the whole current log file. A file that cannot be opened yields an empty string, so
    // the contains() checks then fail rather than crash.
    QString logText() {
        QFile f(pos->Log()->GetLogFilenameWithPath());
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(f.readAll());
    }

    SimLib sim;
    std::unique_ptr<SimClock> clock;
    QTemporaryDir logs;
    std::unique_ptr<TInposGMP> pos;
};

// A component built outside SetUp shows the defaults. Logging is on, into an InposGMP log folder
// beside the program, and there are five connection trials. Both VAT matches are on, no library is
// set, and old log files are deleted after 45 days.
TEST_F(ComponentTest, DefaultsBeforeAnyConnection) {
    TInposGMP fresh;
    EXPECT_TRUE(fresh.LogActive());
    EXPECT_EQ(fresh.LogDir(), QCoreApplication::applicationDirPath() + "/InposGMPLog");
    EXPECT_EQ(fresh.Timeout(), 5000u);
    EXPECT_EQ(fresh.ConnectionTrials(), 5);
    EXPECT_EQ(fresh.ReceiptGeneralTimeout(), 300000u);
    EXPECT_EQ(fresh.InvoiceAfterPaymentWaitTime(), 22000u);
    EXPECT_EQ(fresh.PaperOutWaitTimeout(), 180000u);
    EXPECT_FALSE(fresh.Connected());
    EXPECT_TRUE(fresh.VatRatioMatch());
    EXPECT_TRUE(fresh.VatNameMatch());
    EXPECT_TRUE(fresh.DLL().isEmpty());
    EXPECT_EQ(fresh.Log()->DaysToKeepLogFiles(), 45u);
    EXPECT_TRUE(fresh.Log()->AutoDeleteOldLogFiles());
    EXPECT_TRUE(fresh.Log()->GetLogFilename().endsWith("-InposGMP.log"));
}

// Connecting reads the eight departments and the sale limit. The first four come back named 0, 1,
// 10 and 20, with multipliers 0, 100, 1000 and 2000 and sections 1 to 4. The limit set in the
// simulator becomes MaxReceiptAmount.
TEST_F(ComponentTest, InitializeReadsDepartmentsAndLimit) {
    sim.setSaleLimit(123456);
    ASSERT_TRUE(connect()) << pos->LastError().toStdString();
    EXPECT_TRUE(pos->Connected());
    ASSERT_EQ(pos->Departments().size(), 8);
    const char* names[] = {"0", "1", "10", "20"};
    const quint32 rates[] = {0, 100, 1000, 2000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pos->Departments()[i].Name, QString::fromLatin1(names[i]));
        EXPECT_EQ(pos->Departments()[i].Multiplier, rates[i]);
        EXPECT_EQ(pos->Departments()[i].Section, i + 1);
    }
    EXPECT_EQ(pos->MaxReceiptAmount(), 123456u);
    // The simulator journal records each call's arguments, so this checks what Initialize actually
    // passed, including the default timeout of 5000.
    const QJsonObject init = sim.callsOf("inposext_initialize")[0].toObject()["args"].toObject();
    EXPECT_EQ(init["EcrSerialNo"].toString(), kSimSerial);
    EXPECT_EQ(init["Port"].toInt(), kSimPort);
    EXPECT_EQ(init["Timeout"].toInt(), 5000);

    // a second connect to the same device keeps the link and asks the device nothing
    EXPECT_TRUE(connect());
    // Still exactly one initialize call after the second connect.
    EXPECT_EQ(sim.calls("inposext_initialize"), 1u);
    EXPECT_TRUE(pos->Connected());
}

// The serial must be 12 characters long. An empty serial gets its own text, 11 or 13 characters
// get the generic one, and none of these cases reaches the library.
TEST_F(ComponentTest, SerialNumberCheckedBeforeAnyLibraryCall) {
    const struct {
        const char* serial;
        const char* error;
    } cases[] = {
        {"", "SerialNo is empty"},
        {"KVS00000001", "SerialNo is not correct"},
        {"KVS0000000011", "SerialNo is not correct"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(pos->Initialize(1, c.serial, kSimIp, kSimPort));
        EXPECT_EQ(pos->LastError(), QString::fromLatin1(c.error));
    }
    EXPECT_EQ(sim.calls("inposext_initialize"), 0u);
}

// Only connection errors are retried. A wrong serial or an invalid address makes one attempt,
// while an unreachable address or closed port makes six: the default five trials plus the first.
// LastError holds only the code's name here, without the number.
TEST_F(ComponentTest, WrongDeviceAddressOrSerial) {
    const struct {
        const char* serial;
        const char* ip;
        quint16 port;
        const char* error;
        uint32_t attempts;
    } cases[] = {
        {"KVS000000009", kSimIp, kSimPort, "InposGmp3PairingError", 1},
        {kSimSerial, "10.1.1.1", kSimPort, "InposConnectionError", 6},
        {kSimSerial, kSimIp, 5999, "InposConnectionError", 6},
        {kSimSerial, "not-an-ip", kSimPort, "InposInvalidArgumentError", 1},
        {kSimSerial, kSimIp, 0, "InposInvalidArgumentError", 1},
    };
    for (const auto& c : cases) {
        // Cleared for each case so the attempt count belongs to that case alone.
        sim.clearJournal();
        EXPECT_FALSE(pos->Initialize(1, c.serial, c.ip, c.port));
        EXPECT_EQ(pos->LastError(), QString::fromLatin1(c.error)) << c.ip << ":" << c.port;
        EXPECT_EQ(sim.calls("inposext_initialize"), c.attempts) << c.ip << ":" << c.port;
        EXPECT_FALSE(pos->Connected());
    }
    // Initialize failures are logged under the method name with the same name-only text.
    EXPECT_TRUE(logText().contains("TInposGMP.Initialize(): InposConnectionError"));
}

// Initialize calls the library at most trials plus one times and stops at the first success. With
// 5 trials, 5 failures followed by a success take 6 calls, while 6 failures use all 6 and fail.
// Zero trials means one attempt. A value of -1 makes no call at all and leaves an unknown-code
// text built from -1.
TEST_F(ComponentTest, ConnectionRetriesUpToTrialsPlusOne) {
    const struct {
        int trials;
        uint32_t failures;
        bool connects;
        const char* error;
        uint32_t calls;
    } cases[] = {
        {5, 5, true, "", 6},
        {5, 6, false, "InposConnectionError", 6},
        {0, 1, false, "InposConnectionError", 1},
        {0, 0, true, "", 1},
        {-1, 0, false, "Unknown Inpos error code -1", 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a reset simulator and a new component, so neither earlier failures
        // nor an open link carry over.
        sim.reset();
        pos = std::make_unique<TInposGMP>();
        pos->setLogDir(logs.path());
        pos->setDLL("inposext.dll");
        pos->setConnectionTrials(c.trials);
        // Makes the first c.failures initialize calls return a connection error.
        if (c.failures) sim.failCall("inposext_initialize", InposConnectionError, 1, c.failures);
        EXPECT_EQ(connect(), c.connects) << c.trials << "/" << c.failures;
        if (!c.connects) {
            EXPECT_EQ(pos->LastError(), QString::fromLatin1(c.error));
        }
        EXPECT_EQ(sim.calls("inposext_initialize"), c.calls) << c.trials << "/" << c.failures;
    }
}

// Any code other than a connection error ends Initialize after one call. The text is the
// unknown-code wording with neither the number in front nor a detail appended, unlike
// InposErrorText.
TEST_F(ComponentTest, OtherInitializeCodeStopsAtOnceWithNameOnly) {
    sim.failCall("inposext_initialize", 1026, 1, 1);
    EXPECT_FALSE(connect());
    EXPECT_EQ(pos->LastError(), QStringLiteral("Unknown Inpos error code 1026"));
    EXPECT_EQ(sim.calls("inposext_initialize"), 1u);
}

// The third department read fails. Initialize still succeeds, leaves that entry zeroed and reads
// the rest, while keeping the full numbered text in LastError and in the log.
TEST_F(ComponentTest, OneFailingDepartmentLeavesItsEntryZeroed) {
    sim.failCall("inposext_section_data", InposInvalidArgumentError, 3, 1);
    ASSERT_TRUE(connect());
    EXPECT_EQ(pos->Departments().size(), 8);
    EXPECT_EQ(pos->Departments()[2].Section, 0);
    EXPECT_TRUE(pos->Departments()[2].Name.isEmpty());
    EXPECT_EQ(pos->Departments()[3].Name, QStringLiteral("20"));
    EXPECT_EQ(pos->LastError(), QStringLiteral("4 InposInvalidArgumentError"));
    EXPECT_TRUE(logText().contains("TInposGMP.SectionData(): 4 InposInvalidArgumentError"));
}

// Walks the state machine in order. The device starts in the login state, and Login moves it to
// the main menu. A forced state then requires a Z report, which ZReport clears. Finally a
// logged-out device refuses a Z report with the state error.
TEST_F(ComponentTest, CashierLoginAndZReportPaths) {
    sim.setStartState(4);
    ASSERT_TRUE(connect());
    TInposEcrStateEnum state{};
    ASSERT_TRUE(pos->EcrState(state));
    EXPECT_EQ(state, TInposEcrStateEnum::InposEcrLogin);
    ASSERT_TRUE(pos->Login());
    ASSERT_TRUE(pos->EcrState(state));
    EXPECT_EQ(state, TInposEcrStateEnum::InposEcrMainMenu);

    sim.setState(9);
    ASSERT_TRUE(pos->EcrState(state));
    EXPECT_EQ(state, TInposEcrStateEnum::InposEcrZReportRequired);
    QDateTime before;
    ASSERT_TRUE(pos->LastZDateTime(before));
    // Advances the simulated clock a minute so the new Z date must be strictly later than the one
    // read before.
    clock->sleepMs(60000);
    ASSERT_TRUE(pos->ZReport());
    ASSERT_TRUE(pos->EcrState(state));
    EXPECT_EQ(state, TInposEcrStateEnum::InposEcrMainMenu);
    QDateTime after;
    ASSERT_TRUE(pos->LastZDateTime(after));
    EXPECT_GT(after, before);
    // The Z report is also checked on the simulated paper roll, not only through the state.
    EXPECT_EQ(sim.paper().last().toObject()["kind"].toString(), "z_report");

    EXPECT_TRUE(pos->Logout());
    EXPECT_FALSE(pos->ZReport()); // a logged-out device refuses
    EXPECT_EQ(pos->LastError(), QStringLiteral("6 InposInvalidEcrStateError"));
}

// Outputs start as "x" so the test proves each read overwrites them. The device time comes back as
// local time carrying the simulator's epoch seconds. Key blocking reads back as status 1 after
// BlockEcrKeys.
TEST_F(ComponentTest, ReadsTheDeviceItself) {
    sim.setClock(1700000000);
    ASSERT_TRUE(connect());
    QString serial = "x", ip = "x";
    ASSERT_TRUE(pos->ActiveDevice(serial));
    EXPECT_EQ(serial, QString::fromLatin1(kSimSerial));
    EXPECT_EQ(serial.size(), 12);
    ASSERT_TRUE(pos->ActiveDeviceIP(ip));
    EXPECT_EQ(ip, QString::fromLatin1(kSimIp));
    QDateTime now;
    ASSERT_TRUE(pos->EcrDateTime(now));
    EXPECT_EQ(now.toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(now.timeSpec(), Qt::LocalTime);
    double limit = 0;
    ASSERT_TRUE(pos->SaleLimit(limit));
    EXPECT_DOUBLE_EQ(limit, 9900.0);
    EXPECT_EQ(pos->Version(), QStringLiteral("inposext simulator 1.0 (Kavrun)"));

    QList<qint32> ids;
    ASSERT_TRUE(pos->ActiveAcquirers(ids));
    EXPECT_EQ(ids, (QList<qint32>{1, 12, 46}));
    qint32 blocked = -1;
    ASSERT_TRUE(pos->BlockEcrKeys());
    ASSERT_TRUE(pos->EcrKeyBlockingStatus(blocked));
    EXPECT_EQ(blocked, 1);
    ASSERT_TRUE(pos->UnblockEcrKeys());
    ASSERT_TRUE(pos->CheckPrinterPaper());
    ASSERT_TRUE(pos->XReport());
}

// The acquirer buffer starts at 9 entries and grows by 10 until the device's list fits: 25 ids
// need buffers of 9, 19 and 29, so three calls. A device claiming more than 100 makes the call
// fail and leaves the caller's list as it was.
TEST_F(ComponentTest, ActiveAcquirersGrowsTheListButNeverPastHundred) {
    ASSERT_TRUE(connect());
    std::vector<int32_t> many(25);
    for (int i = 0; i < 25; ++i)
        many[size_t(i)] = 100 + i;
    sim.setAcquirers(many.data(), 25);
    QList<qint32> ids;
    ASSERT_TRUE(pos->ActiveAcquirers(ids));
    EXPECT_EQ(ids.size(), 25);
    EXPECT_EQ(ids.last(), 124);
    const QJsonArray calls = sim.callsOf("inposext_active_acquirers");
    ASSERT_EQ(calls.size(), 3); // lists of 9, 19 and 29 entries
    EXPECT_EQ(calls[0].toObject()["args"].toObject()["Size"].toInt(), 9);

    std::vector<int32_t> tooMany(150, 7);
    sim.setAcquirers(tooMany.data(), 150);
    ids = {42};
    EXPECT_FALSE(pos->ActiveAcquirers(ids));
    EXPECT_EQ(pos->LastError(), QStringLiteral("Size is bigger than 100. Stopping for caution."));
    EXPECT_EQ(ids, QList<qint32>{42});
}

// Each operation first fails with Not connected and no library call at all. Once connected, a
// one-off device failure comes back as the numbered text, both in LastError and in a log line
// named after the method.
TEST_F(ComponentTest, EveryOperationReportsTheDeviceCodeAndNotConnected) {
    using Op = std::function<bool(TInposGMP&)>;
    // Each row ties an export to its log prefix and to a lambda that calls the matching method
    // with throwaway outputs.
    const struct {
        const char* exportName;
        const char* prefix;
        Op op;
    } ops[] = {
        {"inposext_sale_limit", "SaleLimit",
         [](TInposGMP& p) {
             double v = 0;
             return p.SaleLimit(v);
         }},
        {"inposext_last_z_datetime", "LastZDateTime",
         [](TInposGMP& p) {
             QDateTime t;
             return p.LastZDateTime(t);
         }},
        {"inposext_ecr_datetime", "EcrDateTime",
         [](TInposGMP& p) {
             QDateTime t;
             return p.EcrDateTime(t);
         }},
        {"inposext_active_device", "ActiveDevice",
         [](TInposGMP& p) {
             QString s;
             return p.ActiveDevice(s);
         }},
        {"inposext_active_device_ip", "ActiveDeviceIP",
         [](TInposGMP& p) {
             QString s;
             return p.ActiveDeviceIP(s);
         }},
        {"inposext_login", "Login", [](TInposGMP& p) { return p.Login(); }},
        {"inposext_logout", "Logout", [](TInposGMP& p) { return p.Logout(); }},
        {"inposext_section_data", "SectionData",
         [](TInposGMP& p) {
             TInposGMPItem i;
             return p.SectionData(1, i);
         }},
        {"inposext_x_report", "XReport", [](TInposGMP& p) { return p.XReport(); }},
        {"inposext_z_report", "ZReport", [](TInposGMP& p) { return p.ZReport(); }},
        {"inposext_sale_state", "SaleState",
         [](TInposGMP& p) {
             TInposEcrStateEnum s{};
             TInposGMPSaleTotals t;
             TInposGMPSaleReceipt r;
             return p.SaleState(s, t, r);
         }},
        {"inposext_cancel_sale", "CancelSale", [](TInposGMP& p) { return p.CancelSale(); }},
        {"inposext_end_sale", "EndSale",
         [](TInposGMP& p) { return p.EndSale(TInposGMPPaymentType::CashPayment); }},
        {"inposext_active_acquirers", "ActiveAcquirers",
         [](TInposGMP& p) {
             QList<qint32> l;
             return p.ActiveAcquirers(l);
         }},
        {"inposext_check_printer_paper", "CheckPrinterPaper",
         [](TInposGMP& p) { return p.CheckPrinterPaper(); }},
        {"inposext_block_ecr_keys", "BlockEcrKeys", [](TInposGMP& p) { return p.BlockEcrKeys(); }},
        {"inposext_unblock_ecr_keys", "UnblockEcrKeys", [](TInposGMP& p) { return p.UnblockEcrKeys(); }},
        {"inposext_ecr_key_blocking_status", "EcrKeyBlockingStatus",
         [](TInposGMP& p) {
             qint32 s = 0;
             return p.EcrKeyBlockingStatus(s);
         }},
    };
    for (const auto& o : ops) {
        sim.clearJournal();
        EXPECT_FALSE(o.op(*pos)) << o.prefix;
        EXPECT_EQ(pos->LastError(), QStringLiteral("Not connected")) << o.prefix;
        EXPECT_EQ(sim.calls(o.exportName), 0u) << o.prefix;
    }
    ASSERT_TRUE(connect());
    for (const auto& o : ops) {
        // Makes this export return the invalid-operation code for one call.
        sim.failCall(o.exportName, InposInvalidOperationError, 1, 1);
        EXPECT_FALSE(o.op(*pos)) << o.prefix;
        EXPECT_EQ(pos->LastError(), QStringLiteral("8 InposInvalidOperationError")) << o.prefix;
        EXPECT_TRUE(
            logText().contains(QStringLiteral("TInposGMP.%1(): 8 InposInvalidOperationError").arg(o.prefix)))
            << o.prefix;
    }
    // The not-connected failures from the first loop were logged as well.
    EXPECT_TRUE(logText().contains("TInposGMP.SaleLimit(): Not connected"));

    // EcrState needs no connection: the library's own answer decides
    pos->Close();
    // After Close, EcrState still reaches the library. An unnamed code comes back with its number,
    // then the unknown text with the detail appended.
    sim.failCall("inposext_ecr_state", 1030, 1, 1);
    TInposEcrStateEnum state{};
    EXPECT_FALSE(pos->EcrState(state));
    EXPECT_EQ(pos->LastError(), QStringLiteral("1030 Unknown Inpos error code 1030InposInvalidItemSection"));
}

// A lost link makes EcrState and SaleState reconnect and ask again. A single connection error
// stays hidden from the caller: EcrState returns true with the right state, though LastError still
// holds the connection error and the log shows the first retry.
TEST_F(ComponentTest, EcrStateAndSaleStateReconnectOnLostLink) {
    ASSERT_TRUE(connect());
    sim.failCall("inposext_ecr_state", InposConnectionError, 1, 1);
    TInposEcrStateEnum state{};
    EXPECT_TRUE(pos->EcrState(state));
    EXPECT_EQ(state, TInposEcrStateEnum::InposEcrMainMenu);
    EXPECT_EQ(pos->LastError(), QStringLiteral("2 InposConnectionError"));
    EXPECT_TRUE(pos->Connected());
    EXPECT_TRUE(logText().contains("TInposGMP.Reconnect(): Retrying connection...[0]"));

    // a link that stays down: ten attempts, then false, outputs untouched
    sim.clearJournal();
    // With the link down, the reconnect makes ten initialize attempts before SaleState gives up,
    // and every output keeps its earlier value.
    sim.setLink(false);
    TInposEcrStateEnum sale = TInposEcrStateEnum::InposEcrReports;
    TInposGMPSaleTotals totals;
    totals.TotalAmount = 77;
    TInposGMPSaleReceipt receipt;
    receipt.ReceiptNo = 5;
    EXPECT_FALSE(pos->SaleState(sale, totals, receipt));
    EXPECT_EQ(sim.calls("inposext_initialize"), 10u);
    EXPECT_FALSE(pos->Connected());
    EXPECT_EQ(sale, TInposEcrStateEnum::InposEcrReports);
    EXPECT_EQ(totals.TotalAmount, 77u);
    EXPECT_EQ(receipt.ReceiptNo, 5u);

    // back up: the reconnect inside SaleState succeeds, the second ask fails once more
    sim.setLink(true);
    ASSERT_TRUE(connect());
    // The first sale_state call meets a lost link, and the retry after reconnecting gets a sale
    // state error. The log tags that second attempt as SaleState(2).
    sim.failCall("inposext_sale_state", InposConnectionError, 1, 1);
    sim.failCall("inposext_sale_state", InposInvalidSaleStateError, 2, 1);
    EXPECT_FALSE(pos->SaleState(sale, totals, receipt));
    EXPECT_EQ(pos->LastError(), QStringLiteral("7 InposInvalidSaleStateError"));
    EXPECT_TRUE(logText().contains("TInposGMP.SaleState(2): 7 InposInvalidSaleStateError"));
}

// EndSale passes CashPayment as 1 and sends no timeout argument. With no sale open the call fails,
// but the journal still records what was passed.
TEST_F(ComponentTest, EndSalePassesThePaymentNumberWithoutTimeout) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(pos->EndSale(TInposGMPPaymentType::CashPayment) == false); // no sale open
    const QJsonObject args = sim.callsOf("inposext_end_sale")[0].toObject()["args"].toObject();
    EXPECT_EQ(args["PaymentType"].toInt(), 1);
    EXPECT_FALSE(args.contains("Timeout"));
    EXPECT_TRUE(logText().contains("TInposGMP.EndSale(): PaymentType: 1"));
}

// The log file is named after today's date from os::clock(). A failed call with no connection
// still writes it, and once logging is off it is not created again.
TEST_F(ComponentTest, LogFileIsNamedByTheDate) {
    EXPECT_FALSE(pos->Login());
    const QString name = os::clock().today().toString("yyyy-MM-dd") + "-InposGMP.log";
    EXPECT_TRUE(QFile::exists(QDir(logs.path()).filePath(name))) << name.toStdString();
    pos->setLogActive(false);
    // Removing the file first means its absence afterwards proves nothing was written.
    QFile::remove(QDir(logs.path()).filePath(name));
    EXPECT_FALSE(pos->Login());
    EXPECT_FALSE(QFile::exists(QDir(logs.path()).filePath(name)));
}

} // namespace
