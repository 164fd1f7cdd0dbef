/*
 * Thin wrappers that send the prompts, the balloon and the font metrics to ui::dialogs() and
 * ui::averageCharSize, and turn the dialogs' optional answers into the bool-and-out-parameter form
 * their callers use.
 */
#include "common/prompts.h"

#include "common/trformat.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QWidget>

bool PasswordQueryDialog(const QString& caption, const QString& prompt, QString& value) {
    const auto typed = ui::dialogs().password(caption, prompt, value);
    if (!typed) return false;
    value = *typed;
    return true;
}

QString PasswordPrompt(const QString& caption, const QString& prompt, const QString& def) {
    QString value = def;
    // The result is ignored because a cancel leaves value at def.
    PasswordQueryDialog(caption, prompt, value);
    return value;
}

bool InputValor(const QString& aCaption, const QString& aPrompt, QString& aValor) {
    const auto d = ui::dialogs().date(aCaption, aPrompt, os::clock().today());
    // A cancel (nullopt) and an invalid date both clear aValor.
    if (!d || !d->isValid()) {
        aValor.clear();
        return false;
    }
    aValor = TrFormat::date(*d);
    return true;
}

void mesajgoster(const QString& baslik, const QString& aciklama) {
    ui::dialogs().balloon(baslik, aciklama);
}

QSize AverageCharSize(const QFont& font) {
    return ui::averageCharSize(font);
}

QSize AverageCharSize(const QWidget* widget) {
    // A null widget falls back to the application's font.
    return ui::averageCharSize(widget ? widget->font() : QApplication::font());
}

int WheelScrollLines() {
    return QApplication::wheelScrollLines();
}
