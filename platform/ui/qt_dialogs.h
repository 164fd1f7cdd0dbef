// The real Dialogs: Qt message boxes with Turkish buttons, the masked prompt,
// the date prompt "frmValor", file dialogs and the balloon hint.
// The builders are public so the dialogs' own tests can look inside them
// without showing them modally.
#pragma once

#include "platform/ui/dialogs.h"

#include <QSize>

class QDialog;
class QFont;

namespace ui {

// Average size of a letter of the font: the width of "A".."Z" + "a".."z"
// divided by 52 (integer division) and the height of that text.
QSize averageCharSize(const QFont& font);

// Folder a file dialog opens in: "c:\" (any drive root) and empty mean the
// user's home folder; a Windows path gets slashes.
QString dialogFolder(const QString& folder);
// "Excel|*.xls|Tümü|*.*" style filters become Qt's "Excel (*.xls);;Tümü (*)".
QString qtFilter(const QString& filter);

// A prompt that asks for a letter answer, "...(E/H)": only a capital "E"
// says yes, so its box keeps what is typed (a small "e" stays small).
bool asksForLetterAnswer(const QString& prompt);

// The masked prompt: a QLineEdit "edSifre" (Password echo, at most 255),
// buttons "btnTamam" "Tamam" (default) and "btnIptal" "İptal" (Esc).
QDialog* createPasswordDialog(QWidget* parent, const QString& caption, const QString& prompt,
                              const QString& value);
// The date prompt "frmValor": label "vLabel", QDateEdit "vValorEdit",
// buttons "vBtnOk" "Tamam" and "vBtnCancel" "İptal".
QDialog* createDateDialog(QWidget* parent, const QString& caption, const QString& prompt, const QDate& value);

// Shows a balloon near the bottom right of the main window's status bar (or
// of the active window) 200 ms from now, for 2000 ms. Returns the popup
// widget (it deletes itself when it hides).
QWidget* showBalloon(const QString& title, const QString& text);

class QtDialogs : public Dialogs {
public:
    static QtDialogs& instance();

    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    void errorWithDetails(const QString& title, const QString& text, const QString& details) override;
    bool question(const QString& title, const QString& text) override;
    bool questionWithDetails(const QString& title, const QString& text, const QString& details) override;
    int questionYesNoCancel(const QString& title, const QString& text) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& value) override;
    std::optional<QString> password(const QString& title, const QString& prompt,
                                    const QString& value) override;
    std::optional<QDate> date(const QString& title, const QString& prompt, const QDate& value) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter,
                     const QString& suggestedName) override;
    void balloon(const QString& title, const QString& text) override;
};

} // namespace ui
