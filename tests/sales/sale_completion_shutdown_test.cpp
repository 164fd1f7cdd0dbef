// SIGTERM (a system shutdown), SIGINT and SIGHUP end the program as closing
// its main window does: the LOGOUT row is written, the database disconnected
// and the event loop ended, also while a payment dialog is open.
#include "tests/sales/till_env.h"

#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/shutdown_signals.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

class Shutdown : public ::testing::TestWithParam<int> {
protected:
    TillEnv env;

    void SetUp() override {
        shell::installShutdownSignals();
        Form3->giris = QStringLiteral("E");
        env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 40}});
        env.openTill();
        env.scan("8690000000011");
        ASSERT_EQ(env.lineCount(), 1);
    }

    // Runs the event loop until the program ends (or 20 s pass: a failure).
    int runUntilTheEnd() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(20000);
        return QCoreApplication::exec();
    }

    int logouts() { return env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'LOGOUT'").toInt(); }
};

TEST_P(Shutdown, DuringAnOpenSaleTheProgramEndsAsItsCloseDoes) {
    const int sig = GetParam();
    QTimer::singleShot(0, [sig] { ::kill(::getpid(), sig); }); // as the system sends it: to the process
    EXPECT_EQ(runUntilTheEnd(), 0);
    EXPECT_EQ(logouts(), 1);
    EXPECT_FALSE(dm1->ib1->connected());
}

INSTANTIATE_TEST_SUITE_P(Signals, Shutdown, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == SIGTERM  ? "SIGTERM"
                                                : i.param == SIGINT ? "SIGINT"
                                                                    : "SIGHUP");
                         });

class ShutdownInDialog : public Shutdown {};

TEST_F(ShutdownInDialog, DuringThePaymentDialogTheDialogClosesAndTheProgramEnds) {
    QString shown;
    const auto previous = ui::setModalRunner([&shown](QDialog& d) {
        shown = d.objectName();
        QTimer::singleShot(20, [] { ::kill(::getpid(), SIGTERM); });
        return d.exec(); // a real modal loop, as the cashier sees it
    });
    QTimer::singleShot(0, [] {
        auto* split = Form12->findChild<QPushButton*>("cxButton5"); // "Böl"
        ASSERT_NE(split, nullptr);
        split->click();
    });
    EXPECT_EQ(runUntilTheEnd(), 0);
    ui::setModalRunner(previous);
    EXPECT_EQ(shown, "Form48");
    EXPECT_EQ(logouts(), 1);
    EXPECT_FALSE(dm1->ib1->connected());
    // the sale was left as it was: open, nothing completed
    EXPECT_EQ(env.db.scalar("select count(*) from SBASLIK where SATAK = 'K'").toInt(), 0);
}

} // namespace
