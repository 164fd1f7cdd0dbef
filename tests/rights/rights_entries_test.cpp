// Every entry of the main window's menus and toolbar, on the real screens the
// program wires behind them: refused without each of its rights (the balloon,
// before any password is asked), refused with every wrong report password
// (the balloon) or access code (nothing at all), allowed with them, and then
// exactly one "EKRAN GİRİŞ" row. The entries that test no right open for a
// user whose every right is "H".
#include "tests/rights/rights_env.h"

#include "backoffice/account_card.h"
#include "backoffice/customers.h"
#include "backoffice/expenses.h"
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "backoffice/purchases.h"
#include "backoffice/quick_definitions.h"
#include "fiscal/inpos_settings_form.h"
#include "reports/cash_reconciliation.h"
#include "reports/cash_report.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/receipted_sales_report.h"
#include "reports/returns_report.h"
#include "reports/shortage_list.h"
#include "reports/stock_reports.h"
#include "reports/stock_status.h"
#include "sales/price_check.h"
#include "sales/retail_till.h"
#include "sales/screen_lock.h"
#include "sales/wholesale.h"
#include "shell/about_form.h"
#include "shell/audit_log_form.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/settings_form.h"
#include "shell/sql_console.h"
#include "shell/users_form.h"

#include <QAction>
#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Guard { None, ReportPassword, AccessCode };

struct EntryCase {
    const char* entry;
    QStringList rights; // columns that must be "E", in the order they are tested
    Guard guard;
    const char* detail; // ISLEM_DETAY of the "EKRAN GİRİŞ" row; nullptr: no row
    const char* table;
    std::function<bool(RightsEnv&)> opened;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.entry;
}

template <class T> std::function<bool(RightsEnv&)> shown(T*& global) {
    T** slot = &global;
    return [slot](RightsEnv&) { return *slot && (*slot)->isVisible(); };
}

std::function<bool(RightsEnv&)> designOpened() {
    return [](RightsEnv& env) { return env.designsOpened == 1; };
}

const QList<EntryCase>& entryCases() {
    static const QList<EntryCase> cases = {
        // "Tanımlamalar"
        {"KullaniciTanimi1", {"KULEKRAN"}, Guard::None, "KULLANICI TANIMI", "KUL", shown(Form4)},
        {"UrunGrupTanimi1", {"URUNEKRAN"}, Guard::None, "ÜRÜN GRUP TANIMI", "KUL", shown(Form6)},
        {"MusteriTanimi1", {"CARIEKRAN"}, Guard::None, "MÜŞTERİ TANIMI", "KUL", shown(Form7)},
        {"CariKart1", {"CARIEKRAN"}, Guard::None, "CARİ KART", "KUL", shown(Form15)},
        {"HizliUrun1", {"KULEKRAN"}, Guard::None, "HIZLI ÜRÜN", "KUL", shown(Form35)},
        {"Gider1", {"KULEKRAN"}, Guard::None, "GİDER", "KUL", shown(Form20)},
        {"Alislar1", {"KULEKRAN"}, Guard::None, "ALIŞ FATURASI", "KUL", shown(Form9)},
        {"UrunListesiEksik1", {"URUNEKRANYETKI"}, Guard::None, "EKSİK LİSTESİ", "KUL", shown(Form24)},
        // "Raporlar"
        {"IskontoRaporu1", {"RAPOREKRAN"}, Guard::ReportPassword, "İSKONTO RAPORU", "KUL", shown(Form29)},
        {"SatisSilmeRaporu1",
         {"RAPOREKRAN"},
         Guard::ReportPassword,
         "SATIŞ SİLME RAPORU",
         "KUL",
         shown(Form46)},
        {"SatisIadeRaporu1",
         {"RAPOREKRAN"},
         Guard::ReportPassword,
         "SATIŞ İADE RAPORU",
         "KUL",
         shown(Form22)},
        {"StokRaporu1", {"STOKEKRAN"}, Guard::ReportPassword, "STOK RAPORU", "KUL", shown(Form14)},
        {"StokGirisRaporu1", {"STOKEKRAN"}, Guard::ReportPassword, "STOK GİRİŞ RAPORU", "KUL", shown(Form47)},
        {"POSDetayRaporu1", {"KASAEKRAN"}, Guard::ReportPassword, "POS SATIŞ RAPORU", "KUL", shown(possat)},
        {"Kasa1", {"KASAEKRAN"}, Guard::ReportPassword, "KULLANICI RAPORU", "KUL", shown(Form19)},
        // "Araçlar"
        {"Ayarlar1", {}, Guard::None, "AYARLAR", "KUL", shown(Form26)},
        {"POSBaglantiAyarlari1", {}, Guard::AccessCode, "POS BAĞLANTI AYARLARI", "KUL", shown(InPosU)},
        {"IslemLog1", {"KULEKRAN"}, Guard::ReportPassword, "İŞLEM LOG", "ISLEM_LOG", shown(IslemLog)},
        {"DizaynBar52", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynUclu", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRaf1", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRaf2", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRaf3", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRaf4", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRafbrk6", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRafbrk", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynRafbrkyan", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynFatura", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynFis", {}, Guard::None, nullptr, nullptr, designOpened()},
        {"DizaynYuzuk", {}, Guard::None, nullptr, nullptr, designOpened()},
        // "Yardım"
        {"Hakkinda1", {}, Guard::None, nullptr, nullptr, shown(Form31)},
        {"KarRaporu1", {"KASAEKRAN", "RAPOREKRAN"}, Guard::ReportPassword, "KÂR RAPORU", "KUL", shown(Form5)},
        {"SatisRaporu1",
         {"KASAEKRAN", "RAPOREKRAN"},
         Guard::ReportPassword,
         "SATIŞ RAPORU",
         "KUL",
         shown(Form33)},
        {"KasiyerRaporu1", {"RAPOREKRAN"}, Guard::ReportPassword, "KASİYER RAPORU", "KUL", shown(Form45)},
        {"UrunSatisRaporu1",
         {"RAPOREKRAN"},
         Guard::ReportPassword,
         "ÜRÜN SATIŞ RAPORU",
         "KUL",
         shown(Form42)},
        // The toolbar
        {"btnUrunler", {"URUNEKRAN"}, Guard::None, "ÜRÜNLER", "KUL", shown(Form8)},
        {"btnPerakende", {"PARSATEKRAN"}, Guard::None, "PAREKENDE SATIŞ", "KUL", shown(Form12)},
        {"btnToptan", {"SATISEKRAN"}, Guard::None, "TOPTAN SATIŞ", "KUL", shown(Form13)},
        {"btnFiyatGor", {}, Guard::None, "FİYAT GÖR", "KUL", shown(fgor)},
        {"Image1", {}, Guard::None, nullptr, nullptr, shown(Kasa_Kapali)},
        {"Label11", {}, Guard::AccessCode, nullptr, nullptr, shown(SqlForm)},
    };
    return cases;
}

class RightsEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RightsEntry, RefusedWithoutItsRightAndPasswordAllowedWithThem) {
    const EntryCase& c = GetParam();
    RightsEnv env;
    ASSERT_TRUE(env.started);
    QAction* action = Form3->entryAction(c.entry);
    ASSERT_NE(action, nullptr);
    // A hidden entry cannot be chosen; the program reaches it by its name.
    const bool hidden = !action->isVisible();
    if (!hidden) {
        ASSERT_TRUE(action->isEnabled()) << "the program provides a screen for it";
    }
    ASSERT_TRUE(shell::isProvided(c.entry));
    const std::function<void()> open = [&] {
        if (hidden)
            Form3->openEntry(c.entry);
        else
            action->trigger();
    };

    for (const QString& right : c.rights) {
        SCOPED_TRACE("without " + right.toStdString());
        env.setRight(right, "H");
        env.dialogs().clearLog();
        open();
        EXPECT_FALSE(c.opened(env));
        EXPECT_EQ(env.refusals(), 1);
        EXPECT_EQ(env.dialogs().count(ScriptedDialogs::Kind::Password), 0) << "refused before the password";
        EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), 0);
        env.setRight(right, "E");
    }

    if (c.guard != Guard::None) {
        const RightsEnv::Password kind =
            c.guard == Guard::ReportPassword ? RightsEnv::Password::Report : RightsEnv::Password::Access;
        for (const std::optional<QString>& wrong : RightsEnv::wrongAnswers(kind)) {
            SCOPED_TRACE("typed " + (wrong ? "\"" + wrong->toStdString() + "\"" : std::string("cancel")));
            env.dialogs().clearLog();
            env.dialogs().expectPassword(wrong);
            open();
            EXPECT_FALSE(c.opened(env));
            EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), 0);
            if (c.guard == Guard::ReportPassword) {
                EXPECT_EQ(env.refusals(), 1);
            } else {
                EXPECT_EQ(env.dialogs().log().size(), 1) << "a wrong access code shows nothing";
            }
        }
    }

    // Allowed: with its rights, or for a user without any right when it tests none.
    if (c.rights.isEmpty()) env.setEveryRight("H");
    env.dialogs().clearLog();
    if (c.guard == Guard::ReportPassword) {
        env.dialogs().expectPassword(RightsEnv::typed(RightsEnv::Password::Report));
    } else if (c.guard == Guard::AccessCode) {
        env.dialogs().expectPassword(RightsEnv::typed(RightsEnv::Password::Access));
    }
    open();
    EXPECT_TRUE(c.opened(env));
    EXPECT_EQ(env.refusals(), 0);
    EXPECT_EQ(env.dialogs().pending(), 0);
    if (c.detail) {
        EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), 1);
        EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", c.detail), 1);
        EXPECT_EQ(env.db().scalar("select TABLO from ISLEM_LOG where ISLEM = 'EKRAN GİRİŞ'").toString(),
                  c.table);
    } else {
        EXPECT_EQ(env.auditRowsAll("EKRAN GİRİŞ"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, RightsEntry, ::testing::ValuesIn(entryCases()),
                         [](const ::testing::TestParamInfo<EntryCase>& i) {
                             return std::string(i.param.entry);
                         });

// Every entry of the table is one the main window has, and every entry with a
// gate in the main window is in the table (a new entry gets a row here).
TEST(RightsEntries, TheTableHoldsEveryGuardedEntry) {
    RightsEnv env;
    ASSERT_TRUE(env.started);
    QStringList inTable;
    for (const EntryCase& c : entryCases())
        inTable << c.entry;
    for (const QString& e : inTable)
        EXPECT_TRUE(Form3->entryNames().contains(e)) << e.toStdString();
    // The entries that only start something outside (programs, pages, the exit).
    const QStringList commands = {
        "MobilSunucuAc1", "IkinciEkranKapat1", "YazdirmaUygulamasiniAc1", "BolgeveDil1", "Yazicilar1",
        "SurumKontrol1",  "Destek1",           "EgitimVideolari1",        "ZELTOR1",     "k1"};
    for (const QString& e : Form3->entryNames())
        EXPECT_TRUE(inTable.contains(e) || commands.contains(e)) << e.toStdString() << " has no row";
}

} // namespace
