// The shared prompts and the balloon message. All of them go through the
// Dialogs seam (platform/ui/dialogs.h), so a test answers them with a
// ScriptedDialogs.
#pragma once

#include <QSize>
#include <QString>

class QFont;
class QWidget;

// Masked prompt: true and the typed text in value on "Tamam"; false and value
// unchanged on "İptal".
bool PasswordQueryDialog(const QString& caption, const QString& prompt, QString& value);
// The masked prompt preset to def: the typed text, or def when cancelled.
QString PasswordPrompt(const QString& caption, const QString& prompt, const QString& def = QString());

// Date prompt opened on today (os::clock()): true and the date as
// "dd.mm.yyyy" in aValor on "Tamam"; false and an empty aValor otherwise.
bool InputValor(const QString& aCaption, const QString& aPrompt, QString& aValor);

// Balloon hint with a title and a text over the main window's status bar.
void mesajgoster(const QString& baslik, const QString& aciklama);

// Average letter size of a font (width of "A".."Z"+"a".."z" / 52, height).
QSize AverageCharSize(const QFont& font);
QSize AverageCharSize(const QWidget* widget);

// Lines to scroll per mouse-wheel notch.
int WheelScrollLines();
