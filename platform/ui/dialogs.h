// Every message box, question, prompt and file dialog of the program goes
// through one replaceable Dialogs object. The real one shows Qt dialogs; tests
// install a scripted one that answers from a script and records every text.
//
// Screens call ui::dialogs().question(...) and so on, never QMessageBox or
// QFileDialog directly. A test declares a ScriptedDialogs
// (tests/fixtures/scripted_dialogs.h), which installs itself, answers the
// questions and prompts in the order scripted, records every title and text,
// and fails the test on a question nobody scripted.
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // An error box whose longer explanation (the database engine's own words,
    // a programmer's detail) the user may open under "Ayrıntılar"; the text
    // itself is the sentence to read.
    virtual void errorWithDetails(const QString& title, const QString& text, const QString& details) {
        (void)details;
        error(title, text);
    }
    // Yes/No question: true for Yes.
    virtual bool question(const QString& title, const QString& text) = 0;
    // A Yes/No question with the longer explanation (an outside system's
    // own words) under "Ayrıntılar"; true for Yes.
    virtual bool questionWithDetails(const QString& title, const QString& text, const QString& details) {
        (void)details;
        return question(title, text);
    }
    // Yes/No/Cancel: 1 yes, 0 no, -1 cancel.
    virtual int questionYesNoCancel(const QString& title, const QString& text) = 0;
    // Text prompt; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& prompt,
                                         const QString& value) = 0;
    // Masked prompt ("*" per character, at most 255); nullopt when cancelled.
    virtual std::optional<QString> password(const QString& title, const QString& prompt,
                                            const QString& value) = 0;
    // Date prompt; nullopt when cancelled.
    virtual std::optional<QDate> date(const QString& title, const QString& prompt, const QDate& value) = 0;
    // File dialogs: empty text when cancelled. They never change the current directory.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& folder, const QString& filter,
                             const QString& suggestedName) = 0;
    // Balloon hint (non-modal, disappears by itself).
    virtual void balloon(const QString& title, const QString& text) = 0;
};

// The title of the program's own messages, the program's name "Kavrun".
QString appTitle();

// A screen's own modal window (a QDialog of ours) is run through showModal,
// never exec() directly, so a test drives it without a modal loop. It
// returns the dialog's result (QDialog::Accepted or Rejected). The default
// runner calls exec(); setModalRunner installs another (empty = exec()
// again) and returns the one it replaces.
int showModal(QDialog& dialog);
using ModalRunner = std::function<int(QDialog&)>;
ModalRunner setModalRunner(ModalRunner runner);
// A dialog that asks during a wait of its screen which keeps the input itself
// (the till's payment dialogs, sales/type_ahead.h): shown without blocking
// the other windows, so that keys typed into its screen before it took the
// keyboard can be handed to it, and run in a loop of its own until it is
// done. Through the installed runner when a test installed one.
int showAsking(QDialog& dialog);
// The innermost dialog showAsking runs now (nullptr when none): not modal, so
// QApplication::activeModalWidget() does not name it (the program's end
// closes it before it unwinds its loops).
QDialog* askingDialog();

// The installed instance (the real Qt one unless a test installed another).
Dialogs& dialogs();
// Installs d (not owned) and returns the previous one; nullptr restores the real one.
Dialogs* installDialogs(Dialogs* d);

} // namespace ui
