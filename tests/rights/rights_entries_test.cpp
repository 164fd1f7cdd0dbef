// Every entry of the main window's menus and toolbar, on the real screens the
// program wires behind them: refused without each of its rights (the balloon,
// before any password is asked), refused with every wrong report password
// (the balloon) or access code (nothing at all), allowed with them, and then
// exactly one "EKRAN GİRİŞ" row. The entries that test no right open for a
// user whose every right is "H".
// Every entry of the main window's menus and toolbar, one case per row of
// the entry table, on the real screens the program wires behind them:
// refused without each of its rights (the balloon, before any password is
// asked), refused with every wrong report password (the balloon) or access
// code (nothing at all), allowed with them, and then exactly one
// "EKRAN GİRİŞ" row. The entries that test no right open for a user whose
// every right is "H". What a row holds is pinned in tests/shell/entry_table_test.cpp.
#include "tests/rights/rights_env.h"

#include "shell/entry_table.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QAction>
#include <QApplication>
#include <QSet>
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

// A window of the screen's class is shown.
std::function<bool(RightsEnv&)> shown(const char* screenClass) {
    const QByteArray name(screenClass);
    return [name](RightsEnv&) {
        for (QWidget* w : QApplication::allWidgets())
            if (name == w->metaObject()->className() && w->isVisible()) return true;
        return false;
    };
}

std::function<bool(RightsEnv&)> designOpened() {
    return [](RightsEnv& env) { return env.designsOpened == 1; };
}

bool isDesign(const shell::EntryRow& row) {
    return row.header && QByteArray(row.header) == "shell/report_design_entries.h";
}

// The gated entries: those behind the rights row (the commands have no gate).
QList<EntryCase> entryCases() {
    QList<EntryCase> cases;
    for (const shell::EntryRow& row : shell::entryTable()) {
        if (!row.gated) continue;
        const Guard guard = row.guard == shell::EntryGuard::ReportPassword ? Guard::ReportPassword
                            : row.guard == shell::EntryGuard::AccessCode   ? Guard::AccessCode
                                                                           : Guard::None;
        cases.push_back({row.name, row.rights, guard, row.audit, row.audit ? row.auditTable : nullptr,
                         isDesign(row) ? designOpened() : shown(row.opens)});
    }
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
                  QString::fromLatin1(c.table));
    } else {
        EXPECT_EQ(env.auditRowsAll("EKRAN GİRİŞ"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, RightsEntry, ::testing::ValuesIn(entryCases()),
                         [](const ::testing::TestParamInfo<EntryCase>& i) {
                             return std::string(i.param.entry);
                         });

// Every action of the main window is a row of the entry table and every row
// an action, each enabled by what the program registers; the rows without a
// gate are the commands that only start something outside (programs, pages,
// the exit, the customer display's close).
TEST(RightsEntries, EveryEntryIsARowAndEveryRowIsProvided) {
    RightsEnv env;
    ASSERT_TRUE(env.started);
    QSet<QString> rows;
    QStringList commands;
    for (const shell::EntryRow& row : shell::entryTable()) {
        rows.insert(row.name);
        if (!row.gated) commands << row.name;
        EXPECT_TRUE(shell::isProvided(row.name)) << row.name;
        EXPECT_EQ(Form3->entryAction(row.name) != nullptr, true) << row.name;
    }
    const QStringList actions = Form3->entryNames();
    EXPECT_EQ(QSet<QString>(actions.begin(), actions.end()), rows);
    commands.sort();
    EXPECT_EQ(commands, (QStringList{"BolgeveDil1", "Destek1", "EgitimVideolari1", "IkinciEkranKapat1",
                                     "MobilSunucuAc1", "SurumKontrol1", "YazdirmaUygulamasiniAc1", "Yazicilar1",
                                     "ZELTOR1", "k1"}));
}

} // namespace
