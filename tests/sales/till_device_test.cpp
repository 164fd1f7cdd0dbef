// The till's link to the fiscal device: pos_baglan at creation and on
// "InPOS Bağlan", against the device simulator.
#include "tests/sales/till_env.h"

#include "tests/fiscal/sim_fixture.h"

#include "fiscal/tinposgmp.h"
#include "sales/retail_till.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh till environment, device simulator and simulator clock; the constructor
// points the simulator and the till's INPOS settings at the same serial, IP and port, so a till
// opened in a test reaches the simulator unless the test changes one side.
class TillDevice : public ::testing::Test {
protected:
    // simClock is built from sim, which works only because sim is declared before simClock and
    // members are constructed in declaration order; swapping the two fields would hand the clock
    // an unconstructed simulator.
    TillDevice() : simClock(sim) {
        // Fixes the device's time at 10:00 on the environment's day, so the date and time the till
        // reads back from the device are predictable.
        simClock.set(QDateTime(env.today(), QTime(10, 0)));
        sim.setDevice(kSimSerial, kSimIp, kSimPort);
        env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
    }
    // The failed login and failed Z report tests leave the wait dialog open; deleting it here
    // keeps that dialog from reaching the next test.
    ~TillDevice() override {
        env.closeTill();
        if (WaitForm) delete WaitForm;
    }

    // Returns the wait dialog's lines in list order, or an empty list when no dialog exists.
    QStringList dialogLines() const {
        QStringList out;
        if (!WaitForm) return out;
        for (int i = 0; i < WaitForm->ListBox1->count(); ++i) out << WaitForm->ListBox1->item(i)->text();
        return out;
    }
    // Matches by substring, so a log line with more text around the phrase still counts once.
    int logLinesWith(const QString& text) const {
        int n = 0;
        for (const QString& l : env.tillLog())
            if (l.contains(text)) ++n;
        return n;
    }
    // isHidden rather than isVisible: it tells whether the till hid the buttons itself, whether or
    // not the till window is on screen.
    bool buttonsShown(TForm12* till) const { return !till->SpeedButton9->isHidden() && !till->cxButton3->isHidden(); }

    TillEnv env;
    SimLib sim;
    SimClock simClock;
};

} // namespace

// An empty value, a lower-case "open" and another word each leave the link off: no device call, no
// log line, no wait dialog, both device buttons hidden. The till is closed in each round so the
// next value is read by a new till.
TEST_F(TillDevice, SettingOffOrNotExactlyOpenLeavesTheLinkOff) {
    for (const QString& durum : {QString(), QString("open"), QString("KAPALI")}) {
        SCOPED_TRACE(durum.toStdString());
        env.setSetting("INPOS", "DURUM", durum);
        TForm12* till = env.openTill();
        EXPECT_FALSE(till->FInposGmpActive);
        EXPECT_TRUE(till->SpeedButton9->isHidden());
        EXPECT_TRUE(till->cxButton3->isHidden());
        EXPECT_EQ(WaitForm, nullptr);
        EXPECT_TRUE(env.tillLog().isEmpty());
        EXPECT_EQ(sim.calls("inposext_initialize"), 0u);
        env.closeTill();
    }
}

// With the fixture's settings the link is made and the sales limit and device time are read; the
// simulator starts in neither the login nor the Z report state, so neither call is made.
TEST_F(TillDevice, ConnectsReadsTheDeviceAndClosesTheDialog) {
    TForm12* till = env.openTill();
    EXPECT_TRUE(till->FInposGmpActive);
    EXPECT_TRUE(till->FInposGMP->Connected());
    EXPECT_TRUE(buttonsShown(till));
    EXPECT_EQ(WaitForm, nullptr);
    EXPECT_GT(till->FFisLimit, 0);
    EXPECT_TRUE(till->FEcrDateTime.isValid());
    EXPECT_EQ(logLinesWith("Cihaza Bağlanıldı."), 1);
    EXPECT_EQ(logLinesWith("ERROR"), 0);
    EXPECT_EQ(sim.calls("inposext_login"), 0u);
    EXPECT_EQ(sim.calls("inposext_z_report"), 0u);
    EXPECT_EQ(till->FInposGMP->LogDir(), env.folder() + "/log");

    // Closing logs the cashier out of the device.
    env.closeTill();
    EXPECT_EQ(sim.calls("inposext_logout"), 1u);
}

// With the simulator unreachable, the connection and the limit read each log one line, and the
// buttons stay shown so the cashier can press "InPOS Bağlan" again.
TEST_F(TillDevice, NoDeviceLeavesTheLinkOffWithTwoErrorLines) {
    sim.setLink(false);
    TForm12* till = env.openTill();
    EXPECT_FALSE(till->FInposGmpActive);
    EXPECT_TRUE(buttonsShown(till)) << "the cashier can try again";
    EXPECT_EQ(WaitForm, nullptr) << "the dialog closes again";
    EXPECT_EQ(logLinesWith("Inpos iletişimi sağlanamadı "), 1);
    EXPECT_EQ(logLinesWith("Satış limiti okunamadı."), 1);
    EXPECT_TRUE(till->Panel7->isEnabled()) << "the till sells without the device";

    env.closeTill();
    // No logout is sent for a link that was never made.
    EXPECT_EQ(sim.calls("inposext_logout"), 0u);
}

// LState keeps the state read before the login, while the simulator's own state has moved on after
// the single automatic login.
TEST_F(TillDevice, LoginRequiredIsDoneAutomatically) {
    sim.setStartState(int(TInposEcrStateEnum::InposEcrLogin));
    TForm12* till = env.openTill();
    EXPECT_TRUE(till->FInposGmpActive);
    EXPECT_EQ(till->LState, TInposEcrStateEnum::InposEcrLogin);
    EXPECT_EQ(sim.calls("inposext_login"), 1u);
    EXPECT_NE(sim.state(), int(TInposEcrStateEnum::InposEcrLogin));
    EXPECT_EQ(WaitForm, nullptr);
}

// When the automatic login fails, the link still counts as on; the reason goes into the dialog,
// which stays open, and the busy cursor is restored.
TEST_F(TillDevice, FailedLoginKeepsTheDialogOpenAndTheLinkOn) {
    sim.setStartState(int(TInposEcrStateEnum::InposEcrLogin));
    sim.failCall("inposext_login", 3, 1, 5);
    TForm12* till = env.openTill();
    EXPECT_TRUE(till->FInposGmpActive);
    ASSERT_NE(WaitForm, nullptr);
    const QStringList lines = dialogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Inpos otomatik kasiyer girişi yapılamadı. \n")) << lines.last().toStdString();
    EXPECT_EQ(logLinesWith("Inpos otomatik kasiyer girişi yapılamadı. "), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TillDevice, ZReportRequiredIsTaken) {
    sim.setStartState(int(TInposEcrStateEnum::InposEcrZReportRequired));
    TForm12* till = env.openTill();
    EXPECT_TRUE(till->FInposGmpActive);
    EXPECT_EQ(sim.calls("inposext_z_report"), 1u);
    bool printed = false;
    // Any entry on the simulated paper may be the Z report, so every entry is checked.
    for (const auto& v : sim.paper()) printed |= v.toObject().value("kind").toString() == "z_report";
    EXPECT_TRUE(printed);
    EXPECT_EQ(WaitForm, nullptr);
}

// The dialog keeps its history: the search line first, the Z report announcement second to last,
// and last the failure message followed by a newline and more text.
TEST_F(TillDevice, FailedZReportKeepsTheDialogOpenWithTheReason) {
    sim.setStartState(int(TInposEcrStateEnum::InposEcrZReportRequired));
    sim.failCall("inposext_z_report", 3, 1, 5);
    TForm12* till = env.openTill();
    EXPECT_TRUE(till->FInposGmpActive);
    ASSERT_NE(WaitForm, nullptr);
    const QStringList lines = dialogLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "InPOS Bağlantısı aranıyor.");
    EXPECT_EQ(lines[lines.size() - 2],
              "Inpos zorunlu Z raporu alınması gerekiyor. Otomatik Z raporu alınıyor...");
    EXPECT_TRUE(lines.last().startsWith("Z raporu alınamadı. Lütfen cihaz üzerinden manuel Z raporu alın. \n"));
    // Being longer than the message with its newline shows that something, the reason, follows the
    // newline.
    EXPECT_GT(lines.last().size(), QString("Z raporu alınamadı. Lütfen cihaz üzerinden manuel Z raporu alın. \n").size());
    EXPECT_EQ(logLinesWith("Z raporu alınamadı. Lütfen cihaz üzerinden manuel Z raporu alın. "), 1);
}

// SpeedButton9 is pressed three times: to reconnect, with the link lost while on, and with the
// link back.
TEST_F(TillDevice, LinkLostThenBack) {
    sim.setLink(false);
    TForm12* till = env.openTill();
    ASSERT_FALSE(till->FInposGmpActive);

    sim.setLink(true);
    till->SpeedButton9->click();
    EXPECT_TRUE(till->FInposGmpActive);
    EXPECT_TRUE(till->FInposGMP->Connected());
    EXPECT_TRUE(buttonsShown(till));
    EXPECT_EQ(WaitForm, nullptr);

    // Lost while connected: the reads fail, the link stays on and each sale
    // meets the device's own checks.
    sim.setLink(false);
    till->SpeedButton9->click();
    EXPECT_TRUE(till->FInposGmpActive);
    // Two lines: one from the failed opening, one from this press.
    EXPECT_EQ(logLinesWith("Satış limiti okunamadı."), 2);
    EXPECT_TRUE(buttonsShown(till));

    sim.setLink(true);
    till->SpeedButton9->click();
    EXPECT_TRUE(till->FInposGmpActive);
    EXPECT_EQ(WaitForm, nullptr);
    // Still two: the limit was read this time.
    EXPECT_EQ(logLinesWith("Satış limiti okunamadı."), 2);
}

// A port that is not a number stops the link before any device call, but the till's creation goes
// on and its sale header is filled.
TEST_F(TillDevice, PortThatIsNoNumberCountsAsAFailedConnection) {
    env.setSetting("INPOS", "PORTU", "50a0");
    TForm12* till = env.openTill();
    EXPECT_FALSE(till->FInposGmpActive);
    // The port text as configured is looked for among the dialogs the environment recorded.
    EXPECT_TRUE(env.dialogs.contains("50a0"));
    EXPECT_EQ(WaitForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(sim.calls("inposext_initialize"), 0u);
    EXPECT_TRUE(till->Panel7->isEnabled()) << "the till's creation went on";
    EXPECT_EQ(env.header("SATFIRMAID").toString(), "1");
}
