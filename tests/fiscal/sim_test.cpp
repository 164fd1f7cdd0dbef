// The device simulator on its own, through the maker's entry points: states,
// receipt numbering across Z reports, line totals, payments and faults.
#include "tests/fiscal/sim_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstring>

namespace {

// Each test gets a freshly reset simulator and a SimClock bound to it. sim must stay declared
// before clock so the clock, which refers to it, is destroyed first.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override { clock = std::make_unique<SimClock>(sim); }

    // Every helper passes a 5000 ms timeout; the fault test's 7000 ms delay is measured against
    // this value.
    int32_t init(const char* serial = kSimSerial, const char* ip = kSimIp, uint16_t port = kSimPort) {
        return sim.sym<TInposInitialize>("inposext_initialize")(1, serial, ip, port, 5000);
    }
    // Folds the return code into the result so one EXPECT_EQ covers both outcomes. A failing call
    // becomes -100 minus its code; a dropped link, for instance, is compared as -100 -
    // InposConnectionError.
    int32_t ecrState() {
        int32_t s = -1;
        const int32_t rc = sim.sym<TInposEcrState>("inposext_ecr_state")(5000, &s);
        return rc ? -100 - rc : s;
    }
    // call0 serves the entry points that take no arguments, and callT those that take only the
    // timeout.
    int32_t call0(const char* fn) { return sim.sym<int32_t (*)()>(fn)(); }
    int32_t callT(const char* fn) { return sim.sym<int32_t (*)(uint32_t)>(fn)(5000); }
    int32_t addItem(uint64_t price, uint32_t mult, uint8_t section, int32_t rate = 0, uint64_t amount = 0,
                    const char* name = "URUN", TInposEcrSaleTotals* out = nullptr) {
        TInposEcrSaleItem item;
        // The record is zeroed first, so the bytes after a shorter name and any padding read as
        // zero in the raw journal. The name is copied without its terminator and is cut at the
        // field's size.
        std::memset(&item, 0, sizeof item);
        // UnitPrice is in hundredths and Multiplier in thousandths of a unit (1000 is one piece,
        // 333 is 0,333 kg). DiscountRate is in hundredths of a percent (1000 is 10%), and
        // DiscountAmount is in hundredths.
        item.UnitPrice = price;
        item.Multiplier = mult;
        item.DiscountRate = rate;
        item.DiscountAmount = amount;
        std::memcpy(item.Name, name, std::min(std::strlen(name), sizeof item.Name));
        item.Section = section;
        TInposEcrSaleTotals totals{};
        // The totals reach the caller only through out, and they are copied even when the call
        // fails.
        const int32_t rc = sim.sym<TInposAddSaleItem>("inposext_add_sale_item")(5000, &item, &totals);
        if (out) *out = totals;
        return rc;
    }
    int32_t pay(int32_t type, uint64_t amount) {
        return sim.sym<TInposAddPayment>("inposext_add_payment")(type, amount);
    }
    int32_t endSale(int32_t type) { return sim.sym<TInposEndSale>("inposext_end_sale")(type); }
    // Only the receipt numbers are kept; the state and the running totals that the call also fills
    // are dropped.
    TInposSaleReceipt current() {
        int32_t state = 0;
        TInposEcrSaleTotals t{};
        TInposSaleReceipt r{};
        sim.sym<TInposSaleState>("inposext_sale_state")(5000, &state, &t, &r);
        return r;
    }
    // A past receipt is found by its number within a Z period. Receipt numbers alone do not
    // identify it, because they restart after each Z report.
    int32_t receiptData(uint32_t no, uint32_t z, TInposEcrSaleTotals& t) {
        TInposSaleReceipt q{};
        q.ReceiptNo = no;
        q.ZNo = z;
        return sim.sym<TInposReceiptData>("inposext_receipt_data")(5000, &q, &t);
    }

    SimLib sim;
    std::unique_ptr<SimClock> clock;
};

// Each state is the number the device reports after the preceding call. Initialize gives the
// configured start 4, login gives 7, start_sale gives 5 and start_sale_with_invoice gives 6, and a
// Z report from the forced 9 returns to 7.
TEST_F(SimTest, StateTransitionsOfADay) {
    EXPECT_EQ(sim.state(), 0);
    EXPECT_EQ(ecrState(), -100 - InposNotInitializedError);
    sim.setStartState(4);
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(ecrState(), 4);
    EXPECT_EQ(callT("inposext_start_sale"), InposInvalidEcrStateError);
    EXPECT_EQ(callT("inposext_login"), 0);
    EXPECT_EQ(ecrState(), 7);
    EXPECT_EQ(addItem(100, 1000, 1), InposInvalidEcrStateError); // items only in a sale

    EXPECT_EQ(callT("inposext_start_sale"), 0);
    EXPECT_EQ(ecrState(), 5);
    EXPECT_EQ(callT("inposext_start_sale"), InposInvalidEcrStateError);
    EXPECT_EQ(call0("inposext_z_report"), InposInvalidEcrStateError);
    EXPECT_EQ(addItem(1000, 1000, 4), 0);
    // Cancelling an open sale prints a void slip. A cancel with no sale open fails with the
    // sale-state error and prints nothing.
    EXPECT_EQ(callT("inposext_cancel_sale"), 0);
    EXPECT_EQ(ecrState(), 7);
    EXPECT_EQ(callT("inposext_cancel_sale"), InposInvalidSaleStateError);

    EXPECT_EQ(callT("inposext_start_sale_with_invoice"), 0);
    EXPECT_EQ(ecrState(), 6);
    EXPECT_EQ(endSale(kInposPaymentCash), InposInvalidEcrStateError); // an invoice ends with its data
    EXPECT_EQ(callT("inposext_cancel_sale"), 0);

    // The state is set directly, without the calls that would lead to it, to reach a state where
    // the Z report is accepted and start_sale is refused.
    sim.setState(9);
    EXPECT_EQ(callT("inposext_start_sale"), InposInvalidEcrStateError);
    EXPECT_EQ(call0("inposext_z_report"), 0);
    EXPECT_EQ(ecrState(), 7);
    EXPECT_EQ(callT("inposext_logout"), 0);
    EXPECT_EQ(ecrState(), 4);

    // There are three slips: the voids of the two cancelled sales, then the Z report, which counts
    // both.
    const QJsonArray paper = sim.paper();
    ASSERT_EQ(paper.size(), 3);
    EXPECT_EQ(paper[0].toObject()["kind"].toString(), "void");
    EXPECT_EQ(paper[1].toObject()["kind"].toString(), "void");
    EXPECT_EQ(paper[2].toObject()["kind"].toString(), "z_report");
    EXPECT_EQ(paper[2].toObject()["voids"].toInt(), 2);
}

// Each case differs from the accepted device in one value. A serial one digit short, an address
// with three parts, a part over 255 or port 0 is refused as an argument. A well-formed serial of
// another device gives the pairing error, and another well-formed address or port gives a
// connection error.
TEST_F(SimTest, InitializeChecksSerialAddressAndPort) {
    const struct {
        const char* serial;
        const char* ip;
        uint16_t port;
        int32_t rc;
    } cases[] = {
        {kSimSerial, kSimIp, kSimPort, 0},
        {"KVS00000001", kSimIp, kSimPort, InposInvalidArgumentError},
        {"KVS000000009", kSimIp, kSimPort, InposGmp3PairingError},
        {kSimSerial, "192.168.1.51", kSimPort, InposConnectionError},
        {kSimSerial, "192.168.1", kSimPort, InposInvalidArgumentError},
        {kSimSerial, "192.168.1.300", kSimPort, InposInvalidArgumentError},
        {kSimSerial, kSimIp, 5001, InposConnectionError},
        {kSimSerial, kSimIp, 0, InposInvalidArgumentError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(init(c.serial, c.ip, c.port), c.rc) << c.serial << " " << c.ip << ":" << c.port;
    // Only the first case connects, and the device ends in 7.
    EXPECT_EQ(sim.state(), 7);
}

TEST_F(SimTest, ReceiptNumbersRestartAfterZReportAndStayFindable) {
    // The counters are the last Z number 41, no receipts and ERU number 3, so this period's
    // receipts carry Z number 42 and are numbered from 1.
    sim.setCounters(41, 0, 3);
    ASSERT_EQ(init(), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(callT("inposext_start_sale"), 0);
        const TInposSaleReceipt r = current();
        EXPECT_EQ(r.ReceiptNo, uint32_t(i + 1));
        EXPECT_EQ(r.ZNo, 42u);
        EXPECT_EQ(r.EruNo, 3u);
        // The receipt totals are 1000 and 2000, which the Z report below adds up to 3000.
        ASSERT_EQ(addItem(1000 * (i + 1), 1000, 4), 0);
        ASSERT_EQ(endSale(kInposPaymentCash), 0);
        EXPECT_EQ(ecrState(), 7);
    }
    ASSERT_EQ(call0("inposext_z_report"), 0);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    const TInposSaleReceipt r = current();
    // After the Z report, numbering restarts at 1 under Z number 43, so receipt 1 of Z 43 and
    // receipt 1 of Z 42 are different receipts.
    EXPECT_EQ(r.ReceiptNo, 1u);
    EXPECT_EQ(r.ZNo, 43u);
    ASSERT_EQ(addItem(500, 1000, 1), 0);
    ASSERT_EQ(endSale(kInposPaymentCash), 0);

    TInposEcrSaleTotals t{};
    ASSERT_EQ(receiptData(2, 42, t), 0);
    EXPECT_EQ(t.TotalAmount, 2000u);
    ASSERT_EQ(receiptData(1, 43, t), 0);
    EXPECT_EQ(t.TotalAmount, 500u);
    // Z 42 holds only receipts 1 and 2.
    EXPECT_EQ(receiptData(3, 42, t), InposInvalidArgumentError);

    int32_t zTime = 0;
    ASSERT_EQ(sim.sym<TInposLastZDateTime>("inposext_last_z_datetime")(5000, &zTime), 0);
    int32_t now = 0;
    ASSERT_EQ(sim.sym<TInposEcrDateTime>("inposext_ecr_datetime")(5000, &now), 0);
    EXPECT_LE(zTime, now);
    // The Z report is at index 2 because the two receipts were printed before it.
    const QJsonObject z = sim.paper()[2].toObject();
    EXPECT_EQ(z["kind"].toString(), "z_report");
    EXPECT_EQ(z["zNo"].toInt(), 42);
    EXPECT_EQ(z["receipts"].toInt(), 2);
    EXPECT_EQ(z["total"].toInt(), 3000);
}

TEST_F(SimTest, LineTotalsWithDiscountsAndVat) {
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    TInposEcrSaleTotals t{};
    ASSERT_EQ(addItem(125, 3000, 4, 0, 0, "EKMEK", &t), 0); // 3 × 1,25 = 3,75
    EXPECT_EQ(t.TotalAmount, 375u);
    // 0,333 × 12,99 is 4,32567, which is rounded to 433. The 10% discount, 43,3, is rounded to 43,
    // which leaves 390.
    ASSERT_EQ(addItem(1299, 333, 3, 1000, 0, "PEYNIR", &t), 0); // 0,333 kg × 12,99 = 4,33; −10% 0,43
    EXPECT_EQ(t.TotalAmount, 375u + 390u);
    ASSERT_EQ(addItem(1000, 1000, 4, 0, 50, "SU", &t), 0);    // 10,00 − 0,50
    ASSERT_EQ(addItem(999, 1500, 2, 2500, 0, "ILAC", &t), 0); // 1,5 × 9,99 = 14,985 → 14,99; −25% 3,75
    // Four lines: 375 + 390 + 950 + 1124 = 2839, the total the printed receipt repeats below.
    EXPECT_EQ(t.TotalAmount, 375u + 390u + 950u + 1124u);
    EXPECT_EQ(t.ItemCount, 4u);
    EXPECT_EQ(addItem(100, 1000, 9), InposInvalidArgumentError); // no such department
    // A rate of 10001 is one step past 100%, and a discount amount of 101 exceeds the 100 line it
    // applies to. The zero price after these is refused as well.
    EXPECT_EQ(addItem(100, 1000, 1, 10001), InposInvalidArgumentError);
    EXPECT_EQ(addItem(100, 1000, 1, 0, 101), InposInvalidArgumentError);
    EXPECT_EQ(addItem(0, 1000, 1), InposInvalidArgumentError);

    // VAT inside the prices, per department: 20% of 13,25 → 2,21; 10% of 3,90 → 0,35; 1% of 11,24 → 0,11
    EXPECT_EQ(t.TotalVat, 221u + 35u + 11u);
    // A cash payment that covers the amount due closes the sale, and the device returns to 7
    // without an end_sale call.
    ASSERT_EQ(pay(kInposPaymentCash, 5000), 0); // 50,00 given: 21,61 back
    EXPECT_EQ(ecrState(), 7);
    const QJsonObject r = sim.paper()[0].toObject();
    EXPECT_EQ(r["kind"].toString(), "receipt");
    EXPECT_EQ(r["total"].toInt(), 2839);
    EXPECT_EQ(r["change"].toInt(), 5000 - 2839);
    // Line indexes follow the order of the addItem calls: 1 is PEYNIR and 3 is ILAC, whose gross
    // amount comes before its discount.
    EXPECT_EQ(r["lines"].toArray()[1].toObject()["discount"].toInt(), 43);
    EXPECT_EQ(r["lines"].toArray()[3].toObject()["gross"].toInt(), 1499);
}

// In virtual time the approval lands exactly 1500 ms after the card payment: one millisecond
// earlier the device still reports 12.
TEST_F(SimTest, CardPaymentApprovedAfterDelayInVirtualTime) {
    sim.setCard(0, 1500);
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    ASSERT_EQ(addItem(2000, 1000, 4), 0);
    ASSERT_EQ(pay(kInposPaymentCash, 500), 0);
    // After 500 in cash, only 1500 of the 2000 remains due, so 1600 is refused.
    EXPECT_EQ(pay(kInposPaymentCard, 1600), InposInvalidArgumentError); // more than due
    ASSERT_EQ(pay(kInposPaymentCard, 1500), 0);
    EXPECT_EQ(ecrState(), 12);
    // While the card payment is pending, a new item is refused with the sale-state error.
    EXPECT_EQ(addItem(100, 1000, 1), InposInvalidSaleStateError);
    clock->sleepMs(1499);
    EXPECT_EQ(ecrState(), 12);
    clock->sleepMs(1);
    EXPECT_EQ(ecrState(), 7);
    const QJsonObject r = sim.paper()[0].toObject();
    EXPECT_EQ(r["cash"].toInt(), 500);
    EXPECT_EQ(r["card"].toInt(), 1500);
}

// A decline after 1000 ms leaves the sale open in 13, where another card payment is still
// accepted. A card that never answers keeps the device in 12 even after ten simulated minutes, and
// cancelling the sale returns it to 7.
TEST_F(SimTest, DeclinedAndNeverFinishingCards) {
    ASSERT_EQ(init(), 0);
    sim.setCard(1, 1000);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    ASSERT_EQ(addItem(2000, 1000, 4), 0);
    ASSERT_EQ(endSale(kInposPaymentCard), 0);
    clock->sleepMs(1000);
    EXPECT_EQ(ecrState(), 13);
    sim.setCard(2, 0);
    ASSERT_EQ(pay(kInposPaymentCard, 2000), 0);
    clock->sleepMs(600000);
    EXPECT_EQ(ecrState(), 12);
    EXPECT_EQ(callT("inposext_cancel_sale"), 0);
    EXPECT_EQ(ecrState(), 7);
}

TEST_F(SimTest, InjectedCodesDelaysAndForcedStates) {
    ASSERT_EQ(init(), 0);
    sim.failCall("inposext_login", InposInvalidOperationError, 2, 2); // calls 2 and 3 fail
    EXPECT_EQ(callT("inposext_login"), 0);
    EXPECT_EQ(callT("inposext_login"), InposInvalidOperationError);
    EXPECT_EQ(callT("inposext_login"), InposInvalidOperationError);
    EXPECT_EQ(callT("inposext_login"), 0);

    // Both clocks are sampled so the test can show that the device stopped waiting at the caller's
    // 5000 ms and that the sleep hook moved the test clock by the same amount.
    const uint64_t t0 = sim.nowMs();
    const qint64 c0 = clock->monotonicMs();
    sim.setDelay("inposext_ecr_state", 7000, 1); // slower than the 5000 ms timeout
    EXPECT_EQ(ecrState(), -100 - InposOperationTimeoutError);
    EXPECT_EQ(sim.nowMs() - t0, 5000u);
    EXPECT_EQ(clock->monotonicMs() - c0, 5000);
    // The delay was set for one call only, so the next query answers normally.
    EXPECT_EQ(ecrState(), 7);

    sim.forceState(3, 2);
    EXPECT_EQ(ecrState(), 3);
    EXPECT_EQ(ecrState(), 3);
    EXPECT_EQ(ecrState(), 7);

    // With the link down the call itself fails, so the connection error arrives through the -100
    // encoding.
    sim.setLink(false);
    EXPECT_EQ(ecrState(), -100 - InposConnectionError);
    sim.setLink(true);

    // During the 3000 ms paper outage the state query reports 2 and the paper check fails. After a
    // full 3000 ms sleep the device is back in 7.
    sim.paperOutFor(3000);
    EXPECT_EQ(ecrState(), 2);
    EXPECT_EQ(callT("inposext_check_printer_paper"), InposNoPrinterPaperError);
    clock->sleepMs(3000);
    EXPECT_EQ(ecrState(), 7);
}

// The journal keeps each call's return code, its decoded arguments and its raw record as hex. 256
// hex digits are the record's 128 bytes, and byte 121 carries the department, 3 here.
TEST_F(SimTest, JournalRecordsArgumentsAndRawRecords) {
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    ASSERT_EQ(addItem(150, 2000, 3, 0, 0, "ÇAY"), 0);
    const QJsonArray items = sim.callsOf("inposext_add_sale_item");
    ASSERT_EQ(items.size(), 1);
    const QJsonObject e = items[0].toObject();
    EXPECT_EQ(e["rc"].toInt(), 0);
    EXPECT_EQ(e["args"].toObject()["Name"].toString(), QString::fromUtf8("ÇAY"));
    EXPECT_EQ(e["args"].toObject()["Multiplier"].toInt(), 2000);
    const QString raw = e["raw"].toObject()["Item"].toString();
    ASSERT_EQ(raw.size(), 256);
    EXPECT_EQ(raw.left(16), "9600000000000000"); // 150 little-endian
    EXPECT_EQ(raw.mid(121 * 2, 2), "03");
    // The call counts start from zero at the fixture's reset, so the one initialize made by this
    // test is the only one counted.
    EXPECT_EQ(sim.calls("inposext_initialize"), 1u);
}

// The configuration is read as key = value lines, and lines starting with # are skipped.
// link_failures makes two initialize calls fail before the third succeeds, and start_state =
// zreport starts the device in 9.
TEST_F(SimTest, ConfigurationFileChoosesTheDevice) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# demo device\nserial = ABC123456789\nip = 10.0.0.9\nport = 6000\nstart_state = zreport\n"
            "sale_limit = 100000\ndepartment.5 = 8,800\nlink_failures = 2\n");
    f.close();
    ASSERT_EQ(sim.loadConfig(path.toLocal8Bit().constData()), 0);
    EXPECT_EQ(init("ABC123456789", "10.0.0.9", 6000), InposConnectionError);
    EXPECT_EQ(init("ABC123456789", "10.0.0.9", 6000), InposConnectionError);
    EXPECT_EQ(init("ABC123456789", "10.0.0.9", 6000), 0);
    EXPECT_EQ(ecrState(), 9);
    TInposEcrSaleItem d{};
    d.Section = 5;
    ASSERT_EQ(sim.sym<TInposSectionData>("inposext_section_data")(5000, &d), 0);
    EXPECT_STREQ(d.Name, "8");
    EXPECT_EQ(d.Multiplier, 800u);

    QFile bad(dir.filePath("bad.ini"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("serial = X\nnonsense\n");
    bad.close();
    // loadConfig returns 2 for a file whose second line is not a key = value pair, and -1 for a
    // file it cannot open.
    EXPECT_EQ(sim.loadConfig(dir.filePath("bad.ini").toLocal8Bit().constData()), 2);
    EXPECT_EQ(sim.loadConfig("/no/such/file"), -1);
}

// A device remembered in a state file still gets the faults and slow answers
// of the configuration, whether both are named at the library's load (the
// demo's environment) or the state file is named after the configuration was
// read (the control functions).
TEST_F(SimTest, ConfiguredFaultsSurviveALoadedStateFile) {
    // First the state file is written while a sale with one line is open. Then it is detached with
    // an empty path and the simulator is reset, so only the file remembers the open receipt.
    QTemporaryDir dir;
    const QString state = dir.filePath("device.state");
    const QString config = dir.filePath("sim.ini");
    // The remembered device: a receipt open with one line.
    ASSERT_EQ(sim.setStateFile(state), 0);
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    ASSERT_EQ(addItem(1500, 1000, 4), 0);
    ASSERT_EQ(sim.setStateFile(QString()), 0);
    sim.reset();
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("link_failures = 2\ndelay.inposext_ecr_state = 300\nfail.inposext_z_report = 9,1\n");
    f.close();

    struct Way {
        const char* name;
        bool atLoad;
    };
    for (const Way way : {Way{"named at load", true}, Way{"state file named later", false}}) {
        SCOPED_TRACE(way.name);
        // A second copy of the library file is a second device, loaded afresh.
        const QString copy = dir.filePath(QStringLiteral("libinposext_%1.so").arg(int(way.atLoad)));
        // QFile::copy does not overwrite an existing file, hence the remove first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/libinposext.so", copy));
        // The variables are read when the library loads, so they are set just before dlopen and
        // removed right after it, before the next iteration can see them.
        if (way.atLoad) {
            qputenv("INPOSEXTSIM_CONFIG", config.toLocal8Bit());
            qputenv("INPOSEXTSIM_STATE", state.toLocal8Bit());
        }
        void* h = dlopen(copy.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        qunsetenv("INPOSEXTSIM_CONFIG");
        qunsetenv("INPOSEXTSIM_STATE");
        ASSERT_NE(h, nullptr) << dlerror();
        auto sym = [h](const char* name) {
            void* p = dlsym(h, name);
            EXPECT_NE(p, nullptr) << name;
            return p;
        };
        if (!way.atLoad) {
            ASSERT_EQ(reinterpret_cast<int32_t (*)(const char*)>(sym("inposextsim_load_config"))(
                          config.toLocal8Bit().constData()),
                      0);
            // This way the configuration is read first and the state file is named afterwards. 1
            // means the file already held a device.
            ASSERT_EQ(reinterpret_cast<int32_t (*)(const char*)>(sym("inposextsim_set_state_file"))(
                          state.toLocal8Bit().constData()),
                      1);
        }
        reinterpret_cast<void (*)(int32_t)>(sym("inposextsim_set_virtual_time"))(1);
        auto nowMs = reinterpret_cast<uint64_t (*)()>(sym("inposextsim_now_ms"));
        auto initialize = reinterpret_cast<TInposInitialize>(sym("inposext_initialize"));
        auto ecrState = reinterpret_cast<TInposEcrState>(sym("inposext_ecr_state"));
        auto zReport = reinterpret_cast<TInposZReport>(sym("inposext_z_report"));

        // Two connection failures and then success: link_failures applies even though the device
        // itself came from the state file.
        EXPECT_EQ(initialize(1, kSimSerial, kSimIp, kSimPort, 5000), InposConnectionError);
        EXPECT_EQ(initialize(1, kSimSerial, kSimIp, kSimPort, 5000), InposConnectionError);
        EXPECT_EQ(initialize(1, kSimSerial, kSimIp, kSimPort, 5000), 0);
        // In virtual time the configured 300 ms delay shows as at least 300 ms on the device's own
        // clock.
        const uint64_t before = nowMs();
        int32_t s = -1;
        EXPECT_EQ(ecrState(5000, &s), 0);
        EXPECT_EQ(s, 5) << "the remembered open receipt";
        EXPECT_GE(nowMs() - before, 300u) << "the configured slow answer";
        EXPECT_EQ(zReport(), InposNoPrinterPaperError) << "the configured failure";
        // Each copy is closed within its iteration, so the second copy starts as a new device.
        dlclose(h);
    }
}

// The limit applies to the sale's total: 600 + 400 reaches 1000 exactly and is accepted, while one
// more hundredth goes past it.
TEST_F(SimTest, SaleLimitRefusesItemsBeyondIt) {
    sim.setSaleLimit(1000);
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(callT("inposext_start_sale"), 0);
    EXPECT_EQ(addItem(600, 1000, 4), 0);
    EXPECT_EQ(addItem(400, 1000, 4), 0);
    EXPECT_EQ(addItem(1, 1000, 4), InposInvalidOperationError);
}

} // namespace
