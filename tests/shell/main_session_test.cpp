// The session value a screen hands its steps: what the main window and the
// data module hold at the moment it is taken, nothing without them.
#include "shell/main_session.h"
#include "tests/shell/shell_env.h"

#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <gtest/gtest.h>

TEST(ShellSession, TakesTheUserSettingsRatesAndConnectionOfTheMainWindow) {
    ShellEnv env;
    env.createMainForm();
    Form3->KULLANICI = "KASA1";
    Form3->BESLI = "BESLI-Q";
    Form3->RAF2 = "RAF2-Q";
    Form3->BARKOD_FIYAT = "E";
    Form3->INSTAGRAM_ADRES = "@dukkan";
    Form3->ozelsifre = 4321;
    Form3->setExchangeRates(34.5, 0);
    shell::setFirmName("KAVRUN MAĞAZA");

    const kv::Session s = shell::currentSession();
    EXPECT_EQ(s.db, dm1->ib1);
    EXPECT_EQ(s.tr, dm1->ibt1);
    EXPECT_EQ(s.user, "KASA1");
    EXPECT_EQ(s.firmName, "KAVRUN MAĞAZA");
    EXPECT_EQ(s.settings.BESLI, "BESLI-Q");
    EXPECT_EQ(s.settings.RAF2, "RAF2-Q");
    EXPECT_EQ(s.settings.BARKOD_FIYAT, "E");
    EXPECT_EQ(s.settings.INSTAGRAM_ADRES, "@dukkan");
    EXPECT_EQ(s.settings.ozelsifre, 4321);
    EXPECT_DOUBLE_EQ(s.rates.of("DOLAR").value_or(0), 34.5);
    EXPECT_FALSE(s.rates.of("EURO").has_value()); // not loaded

    // Taken when asked: a change of the main window shows in the next one.
    Form3->KULLANICI = "ADMIN";
    EXPECT_EQ(shell::currentSession().user, "ADMIN");
    EXPECT_EQ(s.user, "KASA1");
}

TEST(ShellSession, IsEmptyWithoutTheMainWindow) {
    ASSERT_EQ(Form3, nullptr);
    const kv::Session s = shell::currentSession();
    EXPECT_EQ(s.user, "");
    EXPECT_EQ(s.settings.BESLI, "");
    EXPECT_FALSE(s.rates.of("DOLAR").has_value());
}
