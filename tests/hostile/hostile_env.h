// The bench of the hostile-input tests: the program as a shop runs it (the
// main window of ADMIN on a private shop database, every screen registered
// as app::registerScreens() wires it), a few rows to search for, and a sweep
// that types each hostile text into every editable field of a screen.
//
//   HostileEnv h;
//   const Snapshot before = h.snapshot();
//   const Sweep s = h.sweep([&] { return h.open("Gider1"); }, "Gider");
//   EXPECT_TRUE(s.findings.isEmpty()) << s.report();
//   EXPECT_EQ(h.changedTables(before), QStringList{});
//
// The sweep finds the fields by type (every QLineEdit, QPlainTextEdit and
// editable QComboBox inside the screen, data-aware or not), so a field added
// later is covered without a line here. For each field and text it gives the
// field the focus, types the text at once (one key event that carries the
// whole text, as a keyboard's letters arrive, through the program's capitals
// filter), presses Enter, then Tab. A finding is a message with an engine
// text in it, a field holding more than its column takes, or a window that
// stayed open.
#pragma once

#include "tests/shell/shell_env.h"

#include "platform/ui/dialogs.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TestPrinters;

namespace hostile {

struct Text {
    QString name;
    QString text;
};

// SQL metacharacters one by one and together, Turkish letters, non-digits,
// and a 10 000-character text of letters, quotes and wildcards.
const QList<Text>& texts();
QString longText(); // the 10 000-character text

// True when a message shows the database engine's or the layers' own
// English text ("string right truncation", "violation of FOREIGN KEY",
// "Cannot perform this operation on an empty dataset", "Host ... not found")
// instead of a sentence of the program's. What an error box keeps under its
// details is not looked at.
bool isEngineText(const QString& message);

// Dialogs that answer every question with No and every prompt with Cancel
// (passwords from `passwordFor`), and record what was shown.
class LenientDialogs : public ui::Dialogs {
public:
    LenientDialogs();
    ~LenientDialogs() override;
    std::function<std::optional<QString>(const QString& prompt)> passwordFor;

    QStringList shown;        // "kind: text" of every dialog, in order
    QStringList inputAnswers; // what the next text prompts are answered with (then Cancel)
    void information(const QString&, const QString& text) override { shown << "bilgi: " + text; }
    void warning(const QString&, const QString& text) override { shown << "uyarı: " + text; }
    void error(const QString&, const QString& text) override { shown << "hata: " + text; }
    bool question(const QString&, const QString& text) override;
    int questionYesNoCancel(const QString&, const QString& text) override;
    std::optional<QString> input(const QString&, const QString& prompt, const QString&) override;
    std::optional<QString> password(const QString&, const QString& prompt, const QString&) override;
    std::optional<QDate> date(const QString&, const QString& prompt, const QDate&) override;
    QString openFile(const QString&, const QString&, const QString&) override;
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override;
    void balloon(const QString&, const QString& text) override { shown << "balon: " + text; }

private:
    ui::Dialogs* previous_ = nullptr;
};

struct Sweep {
    int fields = 0;
    int typed = 0;        // field × text
    QStringList names;    // the fields reached
    QStringList findings; // "screen / field / text: what"
    QString report() const { return findings.join('\n'); }
};

// Counts and contents of every table, to tell what a screen changed.
using Snapshot = QMap<QString, QByteArray>;

class HostileEnv {
public:
    HostileEnv();
    ~HostileEnv();

    ShellEnv env;
    LenientDialogs dialogs;
    std::unique_ptr<TestPrinters> printers;
    bool started = false;
    QStringList modalsRun; // class names of the modal windows the screens asked for

    // Two products and an account whose names hold quotes, wildcards and
    // Turkish letters.
    void seedRows();
    // Opens an entry of the main window (gates answered) and returns the
    // screen it showed, or nullptr.
    QWidget* open(const QString& entry);
    // The window a widget shows (a child window of the frame or a top-level).
    static QWidget* screenOf(QWidget* w);

    // The editable text fields of a screen, in focus order.
    static QList<QWidget*> fieldsOf(QWidget* screen);
    // Types every hostile text into every field of the screen openScreen
    // opens (but those whose names skip lists), reopening the screen when an
    // input left a field unreachable; the screen is closed at the end.
    Sweep sweep(const std::function<QWidget*()>& openScreen, const QString& screenName,
                const QStringList& skip = {});
    static void closeScreen(QWidget* screen);
    // One text into one field: focus, the text at once, Enter, Tab. Returns
    // the findings of that input; reached tells whether the field took the
    // focus (a hidden or disabled field is left alone).
    QStringList typeInto(QWidget* field, const QString& text, const QString& label, bool* reached = nullptr);

    Snapshot snapshot(); // every user table but the audit log
    QStringList changedTables(const Snapshot& before);

    // Runs events until the screen is enabled again, as a report screen is
    // after its select, closing the windows an input opened (all but keep).
    static void settle(QWidget* screen, const QSet<QWidget*>& keep = {});

private:
    QSet<QWidget*> windowsNow() const;
    QSet<QWidget*> baseline_;
    ui::ModalRunner oldRunner_;
};

// The field's name for messages: object name, else its class and the
// nearest named parent.
QString fieldName(QWidget* field);
// The text a field shows.
QString textOf(QWidget* field);

} // namespace hostile
