// The rights bench: the program as a shop runs it, on a private copy of the
// shop database. The main window after a real login of the cashier KASA1
// (every right "E" to begin with), every screen wired as app::registerScreens
// wires it, and the three shop-wide passwords set to three different numbers,
// so that a check that compares with the wrong one is caught.
#pragma once

#include "tests/shell/shell_env.h"

#include <QString>
#include <QStringList>

#include <optional>

class RightsEnv {
public:
    static constexpr const char* kUser = "KASA1";
    static constexpr int kReportPassword = 4711; // FIRMABILGI.RAPORSIFRE
    static constexpr int kDeletePassword = 5822; // FIRMABILGI.SILSIFRE
    static constexpr int kAccessCode = 69;       // FIRMABILGI.OZELSIFRE

    enum class Password { Report, Delete, Access };

    RightsEnv();
    ~RightsEnv();

    ShellEnv shell;
    bool started = false;
    ScriptedDialogs& dialogs() { return shell.dialogs; }
    TestDb& db() { return shell.db; }

    // The logged-in user's right column, as the users screen would store it.
    void setRight(const QString& column, const QString& value);
    void setEveryRight(const QString& value);

    static QString typed(Password p);
    // Answers a prompt for that password must refuse: the two other
    // passwords, empty, the prompt's preset text, a leading zero, cancel.
    static QList<std::optional<QString>> wrongAnswers(Password p);

    // The refusal balloon of the main window ("Hatalı şifre veya Yetkiniz Yok").
    int refusals() const;
    // ISLEM_LOG rows of the logged-in user.
    int auditRows(const QString& islem, const QString& detail = QString());
    int auditRowsAll(const QString& islem);

    // Report designs opened by the "Rapor Dizayn" entries.
    int designsOpened = 0;
};

// Closes every screen of the frame and every window of the program.
void closeEveryScreen();
