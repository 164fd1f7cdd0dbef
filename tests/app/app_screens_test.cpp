// The entries of the main window as the program wires them: the retail till
// behind "Perakende Satış" and the device settings behind the access code,
// opened through app::registerScreens() on a logged-in main form.
#include "tests/shell/shell_env.h"

#include "app/screens.h"
#include "backoffice/account_card.h"
#include "backoffice/customers.h"
#include "fiscal/inpos_settings_form.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/wholesale.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Destroys the objects queued with deleteLater, so closed screens have cleared their global
// pointers before the test reads them.
void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Stores the login result in started instead of asserting, so each test asserts it itself. The
// destructor removes every screen a test may have opened.
struct AppEnv {
    ShellEnv env;
    bool started = false;
    AppEnv() {
        started = env.startAs();
        app::registerScreens();
    }
    ~AppEnv() {
        // Screens a test never opened are still null, and deleting null does nothing.
        delete Form12;
        delete Form13;
        delete InPosU;
        delete Form7;
        delete Form15;
        processDeletes();
        shell::clearProvided();
    }
};

TEST(AppScreens, PerakendeSatisOpensTheTillOnceWithOneEntryRow) {
    AppEnv a;
    ASSERT_TRUE(a.started);
    auto* button = Form3->findChild<QToolButton*>("btnPerakende");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Perakende Satış");

    button->click();
    ASSERT_NE(Form12, nullptr);
    TForm12* first = Form12;
    EXPECT_EQ(a.env.auditRows("EKRAN GİRİŞ", "PAREKENDE SATIŞ"), 1);
    // A single SBASLIK row shows the till opened exactly one sale when its screen opened.
    EXPECT_EQ(a.env.db.scalar("select count(*) from SBASLIK").toInt(), 1); // the first sale is open

    // A second press brings the open till forward: no second screen, row or sale.
    button->click();
    // The same pointer shows the open till was reused rather than rebuilt.
    EXPECT_EQ(Form12, first);
    EXPECT_EQ(a.env.auditRows("EKRAN GİRİŞ", "PAREKENDE SATIŞ"), 1);
    EXPECT_EQ(a.env.db.scalar("select count(*) from SBASLIK").toInt(), 1);
}

TEST(AppScreens, DeviceSettingsOpenOnlyWithTheAccessCodeAndSavingClosesTheTill) {
    AppEnv a;
    ASSERT_TRUE(a.started);
    QAction* entry = Form3->entryAction("POSBaglantiAyarlari1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "POS Bağlantı Ayarları");
    EXPECT_TRUE(entry->isEnabled());

    struct Case {
        const char* name;
        const char* typed;
        bool opens;
    };
    // The order matters: InPosU stays null through the wrong and empty codes, and the right code
    // comes last so the part after the loop has the screen. The audit count is cumulative, so it
    // reads 0, 0, then 1.
    const Case cases[] = {
        {"wrong code", "1", false},
        {"empty", "", false},
        {"right code", "1234", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.env.dialogs.expectPassword(QString(c.typed));
        entry->trigger();
        EXPECT_EQ(InPosU != nullptr, c.opens);
        EXPECT_EQ(a.env.auditRows("EKRAN GİRİŞ", "POS BAĞLANTI AYARLARI"), c.opens ? 1 : 0);
    }
    ASSERT_NE(InPosU, nullptr);

    // The till is open while the settings are saved: saving closes it.
    Form3->openEntry("btnPerakende");
    ASSERT_NE(Form12, nullptr);
    // Closing goes through deferred deletion, so processDeletes must run before both global
    // pointers read null.
    ASSERT_TRUE(InPosU->Button1Click());
    processDeletes();
    EXPECT_EQ(Form12, nullptr);
    EXPECT_EQ(InPosU, nullptr);
}

// "Toptan" opens the wholesale screen once; the account card's sale rows
// open there, listed by the sale's key.
TEST(AppScreens, ToptanOpensTheWholesaleScreenWhereTheAccountCardShowsItsSales) {
    AppEnv a;
    ASSERT_TRUE(a.started);
    auto* button = Form3->findChild<QToolButton*>("btnToptan");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    ASSERT_NE(Form13, nullptr);
    TForm13* first = Form13;
    button->click();
    EXPECT_EQ(Form13, first);
    EXPECT_EQ(a.env.auditRows("EKRAN GİRİŞ", "TOPTAN SATIŞ"), 1);

    // The key is drawn from the generator so it is one the database has not used. The sale is
    // dated 30 days back and belongs to another user, which shows the lookup goes by key alone.
    const qint64 id = a.env.db.scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
    a.env.db.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATFIRMAID, SATFIRMAADI) "
                  "values (:ID, :ID, current_date - 30, 'K', 'AYSE', '6', 'MARKET')",
                  {{"ID", id}});
    // The hook is asserted first because calling an empty one would fail instead of testing the
    // lookup.
    ASSERT_TRUE(TForm15::openSale);
    TForm15::openSale(QString::number(id));
    EXPECT_EQ(Form13, first);
    EXPECT_EQ(Form13->currentSale(), id) << "any user's sale of any day, by its key";
}

// The account screens behind their menu entries, gated by the CARIEKRAN right.
TEST(AppScreens, AccountEntriesOpenTheirScreensOnceForAUserWithTheRight) {
    AppEnv a;
    ASSERT_TRUE(a.started);
    struct Case {
        const char* entry;
        const char* detail;
        std::function<QWidget*()> screen;
    };
    const QList<Case> cases = {
        {"MusteriTanimi1", "MÜŞTERİ TANIMI", [] { return static_cast<QWidget*>(Form7); }},
        {"CariKart1", "CARİ KART", [] { return static_cast<QWidget*>(Form15); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* entry = Form3->entryAction(c.entry);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEnabled());
        entry->trigger();
        QWidget* first = c.screen();
        ASSERT_NE(first, nullptr);
        entry->trigger();
        EXPECT_EQ(c.screen(), first) << "brought to the front, not made twice";
        EXPECT_EQ(a.env.auditRows("EKRAN GİRİŞ", c.detail), 1);
    }
    // Checked after the loop, once the customers screen has been opened through its entry.
    ASSERT_TRUE(Form7->ib1->active()) << "the customers screen opens its list";
}

TEST(AppScreens, AccountEntriesRefuseAUserWithoutTheRight) {
    // Plain ShellEnv is used because this test logs in as DEPO, so it registers the screens itself
    // and calls clearProvided at the end. Both screen pointers stay null, so there is nothing to
    // delete.
    ShellEnv env;
    env.addUser("DEPO", "3333", {"CARIEKRAN"});
    ASSERT_TRUE(env.startAs("DEPO", "3333"));
    app::registerScreens();
    Form3->entryAction("CariKart1")->trigger();
    Form3->entryAction("MusteriTanimi1")->trigger();
    EXPECT_EQ(Form15, nullptr);
    EXPECT_EQ(Form7, nullptr);
    EXPECT_TRUE(env.dialogs.contains("Hatalı şifre veya Yetkiniz Yok"));
    shell::clearProvided();
}

} // namespace
