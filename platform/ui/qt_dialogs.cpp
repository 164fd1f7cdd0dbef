/*
 * Implements the real Dialogs with Qt widgets. Every message box goes through showBox, which adds
 * Turkish buttons and maps the clicked one to 1, 0 or -1. The prompts build their dialog (a
 * QInputDialog, or the password and date builders), run it modally over the active window and read
 * the edit back by its object name. File dialogs go through runFileDialog, which converts folder
 * and filter and keeps the working directory. The balloon is a self-deleting tooltip label driven
 * by two timers.
 */
#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// A running modal dialog is preferred as parent, so a new box stacks above it; with no active
// window the box gets no parent.
QWidget* activeParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return nullptr;
}

QMainWindow* mainWindow() {
    // The active window first, otherwise the first visible QMainWindow in the order
    // topLevelWidgets lists them; null when there is none.
    if (auto* mw = qobject_cast<QMainWindow*>(QApplication::activeWindow())) return mw;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mw = qobject_cast<QMainWindow*>(w); mw && mw->isVisible()) return mw;
    return nullptr;
}

// Returns 1 for Yes, 0 for No and -1 for Cancel; plain boxes always return 0. Any outcome that
// clicked neither Yes nor No gives -1 when Cancel was shown, else 0.
int showBox(QMessageBox::Icon icon, const QString& title, const QString& text, bool yesNo, bool withCancel,
            const QString& details = {}) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, activeParent());
    if (!details.isEmpty()) box.setDetailedText(details);
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    if (yesNo) {
        yes = box.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
        if (withCancel) cancel = box.addButton(QStringLiteral("İptal"), QMessageBox::RejectRole);
        // No is the default, so an Enter pressed without reading does not answer Yes; Esc picks
        // Cancel when there is one, otherwise No.
        box.setDefaultButton(no);
        box.setEscapeButton(withCancel ? cancel : no);
    } else {
        QPushButton* ok = box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (yesNo) {
        if (clicked == yes) return 1;
        if (clicked == no) return 0;
        return withCancel ? -1 : 0;
    }
    return 0;
}

// Centres over the owner's frame when it is visible, else over the primary screen's available
// area; with neither, the dialog is not moved. It uses the dialog's current size, so callers fix
// the size first.
void centreOn(QWidget* dialog, QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    if (area.isValid()) dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

} // namespace

QSize averageCharSize(const QFont& font) {
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Example: if the 52 letters measure 364 pixels, the width is 364 / 52 = 7; integer division
    // drops any remainder.
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

QString dialogFolder(const QString& folder) {
    QString f = folder.trimmed();
    // Examples: "C:", "c:\" and "d:/" (two or three characters with a colon second) all give the
    // home folder.
    if (f.isEmpty()) return QDir::homePath();
    // A drive root ("c:\", "C:", "d:/") is the home folder here.
    if (f.size() <= 3 && f.size() >= 2 && f.at(1) == QLatin1Char(':')) return QDir::homePath();
    // The drive letter is dropped and the rest is taken relative to home: "c:\Rapor\Ay" becomes
    // home/Rapor/Ay when that folder exists, otherwise home.
    if (f.size() > 2 && f.at(1) == QLatin1Char(':')) {
        // c:\x\y -> ~/x/y when it exists, else home.
        QString rest = f.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString candidate = QDir::home().filePath(rest.mid(rest.startsWith(QLatin1Char('/')) ? 1 : 0));
        return QDir(candidate).exists() ? candidate : QDir::homePath();
    }
    // Any other path is kept as given, only with backslashes turned into slashes; whether it
    // exists is not checked.
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f;
}

// Text without '|' is taken as already in Qt's form and returned unchanged. Parts are read in
// pairs, description then patterns; a last description without patterns is dropped. Example:
// "Excel (*.xls)|*.xls;*.xlsx|Tümü|*.*" gives "Excel (*.xls *.xlsx);;Tümü (*)".
QString qtFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString desc = parts.at(i);
        // "Excel (*.xls)" already names its patterns.
        const int paren = desc.indexOf(QLatin1Char('('));
        // A description that starts with '(' (position 0) is kept whole.
        if (paren > 0) desc = desc.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

// Wide enough that the window manager shows the whole title (with the
// program's name it adds) beside its buttons, and the proposed value is read
// whole, not only its end; at most nine tenths of the screen.
int inputDialogWidth(const QWidget& dlg, const QString& title, const QString& prompt, const QString& value) {
    QFont titleFont = dlg.font();
    titleFont.setBold(true);
    const QFontMetrics tm(titleFont);
    const QFontMetrics fm(dlg.font());
    QString shown = title;
    const QString app = QGuiApplication::applicationDisplayName();
    // The title bar's text is estimated as the title, a dash and the display name, unless the
    // title already ends with that name.
    if (!app.isEmpty() && !title.endsWith(app)) shown += QStringLiteral(" \u2014 ") + app;
    // Example: a bold title measuring 300 pixels needs 300 * 11 / 10 + 140 = 470 pixels.
    const int forTitle = tm.horizontalAdvance(shown) * 11 / 10 + 140; // icon and the title bar's buttons
    // The value gets four average characters beyond its own width; the wider of prompt and value,
    // plus 40, is what the text needs.
    const int forText =
        std::max(fm.horizontalAdvance(prompt), fm.horizontalAdvance(value) + 4 * fm.averageCharWidth()) + 40;
    // 1200 is the cap only when the dialog has no screen. The result is at least 320 and at most
    // the cap; a cap below 320 wins.
    int most = 1200;
    if (const QScreen* s = dlg.screen()) most = s->availableGeometry().width() * 9 / 10;
    return std::min(most, std::max({320, forTitle, forText}));
}

bool asksForLetterAnswer(const QString& prompt) {
    // Only the suffix counts, after trimming, and the match is case-sensitive: "Eminmisiniz(E/H) "
    // matches, "Eminmisiniz(e/h)" does not.
    return prompt.trimmed().endsWith(QLatin1String("(E/H)"));
}

QDialog* createPasswordDialog(QWidget* parent, const QString& caption, const QString& prompt,
                              const QString& value) {
    // The caller owns the returned dialog and runs it. Sizes are in dialog units, a quarter of the
    // average letter width across and an eighth of its height down, so the layout follows the
    // font. Example: with letters 7 pixels wide, the label and the edit are 164 * 7 / 4 = 287
    // pixels wide.
    auto* dlg = new QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlg->setObjectName(QStringLiteral("PasswordQueryDialog"));
    dlg->setWindowTitle(caption);
    const QSize u = averageCharSize(dlg->font());
    const int cx = u.width(), cy = u.height();

    auto* label = new QLabel(prompt, dlg);
    label->setObjectName(QStringLiteral("lblPrompt"));
    label->setWordWrap(true);
    // The prompt wraps only where it is wider than the edit below it (a word-
    // wrapped label left to size itself breaks even short texts).
    const int labelWidth = 164 * cx / 4;
    label->setGeometry(8 * cx / 4, 8 * cy / 8, labelWidth, label->heightForWidth(labelWidth));

    auto* edit = new QLineEdit(dlg);
    edit->setObjectName(QStringLiteral("edSifre"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(255);
    edit->setText(value.left(255));
    // The whole starting value is selected, so the first key typed replaces it.
    edit->selectAll();
    // bottom() is the label's last pixel row, so + 1 is the row below it; the edit starts 5 pixels
    // lower.
    edit->setGeometry(8 * cx / 4, label->geometry().bottom() + 1 + 5, 164 * cx / 4,
                      edit->sizeHint().height());

    const int top = edit->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton(QStringLiteral("Tamam"), dlg);
    ok->setObjectName(QStringLiteral("btnTamam"));
    ok->setDefault(true);
    ok->setGeometry(38 * cx / 4, top, 50 * cx / 4, 14 * cy / 8);
    auto* cancel = new QPushButton(QStringLiteral("İptal"), dlg);
    cancel->setObjectName(QStringLiteral("btnIptal"));
    cancel->setGeometry(92 * cx / 4, top, 50 * cx / 4, 14 * cy / 8);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject); // Esc rejects too

    // The height ends 13 pixels below the buttons, and the fixed size keeps the dialog from being
    // resized.
    dlg->setFixedSize(180 * cx / 4, cancel->geometry().bottom() + 1 + 13);
    // A null owner centres the dialog on the primary screen, not on the parent.
    centreOn(dlg, nullptr);
    edit->setFocus();
    return dlg;
}

QDialog* createDateDialog(QWidget* parent, const QString& caption, const QString& prompt,
                          const QDate& value) {
    // Unlike the password dialog, sizes here are fixed pixels with an 11-pixel Tahoma font, so the
    // 200 by 100 window does not follow the prompt's length; a long prompt wraps inside the 150 by
    // 21 label.
    auto* dlg = new QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint);
    dlg->setObjectName(QStringLiteral("frmValor"));
    dlg->setWindowTitle(caption);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    dlg->setFont(f);
    dlg->setFixedSize(200, 100);

    auto* label = new QLabel(prompt, dlg);
    label->setObjectName(QStringLiteral("vLabel"));
    QFont bold = f;
    bold.setBold(true);
    label->setFont(bold);
    label->setWordWrap(true);
    label->setGeometry(15, 15, 150, 21);

    // An invalid or null starting date opens on today's date.
    auto* edit = new QDateEdit(value.isValid() ? value : QDate::currentDate(), dlg);
    edit->setObjectName(QStringLiteral("vValorEdit"));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setGeometry(15, 35, 150, 21);

    auto* ok = new QPushButton(QStringLiteral("Tamam"), dlg);
    ok->setObjectName(QStringLiteral("vBtnOk"));
    ok->setGeometry(15, 65, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("İptal"), dlg);
    cancel->setObjectName(QStringLiteral("vBtnCancel"));
    cancel->setGeometry(100, 65, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    // Centred on the parent's top-level window, or on the primary screen when there is no parent.
    centreOn(dlg, parent ? parent->window() : nullptr);
    return dlg;
}

QWidget* showBalloon(const QString& title, const QString& text) {
    // The label has no parent and is a top-level popup. WA_DeleteOnClose frees it when the second
    // timer closes it, and WA_ShowWithoutActivating leaves the keyboard on the window in use.
    auto* tip = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    tip->setObjectName(QStringLiteral("BalloonHint"));
    tip->setAttribute(Qt::WA_DeleteOnClose);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setTextFormat(Qt::RichText);
    // Title and text are HTML-escaped, so any markup in them is shown as written.
    tip->setText(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    tip->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676;"
                                      " border-radius: 4px; padding: 6px; }"));
    tip->adjustSize();

    QPoint anchor;
    // The anchor is taken, in this order, from 100 pixels left of the main window's status bar
    // right end, from the active window's bottom edge, or from the primary screen's bottom-right
    // corner.
    if (QMainWindow* mw = mainWindow(); mw && mw->statusBar() && mw->statusBar()->isVisible()) {
        QStatusBar* sb = mw->statusBar();
        anchor = sb->mapToGlobal(QPoint(sb->width() - 100, 0));
    } else if (QWidget* w = QApplication::activeWindow()) {
        anchor = w->mapToGlobal(QPoint(w->width() - 100, w->height()));
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        anchor = s->availableGeometry().bottomRight() - QPoint(100, 0);
    }
    // The balloon's tail sits at the anchor: the box lies above and to the left.
    tip->move(anchor - QPoint(tip->width() - 20, tip->height()));

    // The QPointer lets each timer skip a balloon already deleted; both timers also have the label
    // as context object, so Qt drops them along with it.
    QPointer<QLabel> guard(tip);
    QTimer::singleShot(200, tip, [guard] {
        if (!guard) return;
        guard->show();
        QTimer::singleShot(2000, guard.data(), [guard] {
            if (guard) guard->close();
        });
    });
    // The pointer must not be used after the balloon has closed, about 2200 ms after this call,
    // since the label is then deleted.
    return tip;
}

QtDialogs& QtDialogs::instance() {
    // A function-local static, built on first use and kept until the program ends.
    static QtDialogs d;
    return d;
}

void QtDialogs::information(const QString& title, const QString& text) {
    showBox(QMessageBox::Information, title, text, false, false);
}

void QtDialogs::warning(const QString& title, const QString& text) {
    showBox(QMessageBox::Warning, title, text, false, false);
}

void QtDialogs::error(const QString& title, const QString& text) {
    showBox(QMessageBox::Critical, title, text, false, false);
}

void QtDialogs::errorWithDetails(const QString& title, const QString& text, const QString& details) {
    showBox(QMessageBox::Critical, title, text, false, false, details);
}

bool QtDialogs::question(const QString& title, const QString& text) {
    return showBox(QMessageBox::Question, title, text, true, false) == 1;
}

bool QtDialogs::questionWithDetails(const QString& title, const QString& text, const QString& details) {
    return showBox(QMessageBox::Question, title, text, true, false, details) == 1;
}

int QtDialogs::questionYesNoCancel(const QString& title, const QString& text) {
    return showBox(QMessageBox::Question, title, text, true, true);
}

std::optional<QString> QtDialogs::input(const QString& title, const QString& prompt, const QString& value) {
    QInputDialog dlg(activeParent());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("Tamam"));
    dlg.setCancelButtonText(QStringLiteral("İptal"));
    // The dialog's layout sets its own minimum size: the width goes on the text box.
    dlg.adjustSize();
    // Only the line edit is widened. Twice the style's left margin is taken off, so the dialog
    // ends up about the computed width.
    if (auto* box = dlg.findChild<QLineEdit*>()) {
        box->setMinimumWidth(inputDialogWidth(dlg, title, prompt, value) -
                             2 * dlg.style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
        // A letter answer ("Eminmisiniz(E/H)") counts as yes only as a capital
        // "E": the box keeps the letter as typed, out of the program's capitals.
        if (asksForLetterAnswer(prompt)) box->setProperty("kvKeepCase", true);
    }
    // Any close other than OK, Esc and the title bar's button included, gives nullopt.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> QtDialogs::password(const QString& title, const QString& prompt,
                                           const QString& value) {
    // The unique_ptr deletes the dialog the builder created on every return path.
    std::unique_ptr<QDialog> dlg(createPasswordDialog(activeParent(), title, prompt, value));
    if (dlg->exec() != QDialog::Accepted) return std::nullopt;
    // The lookup relies on the builder naming the edit "edSifre"; the text read back is at most
    // 255 characters.
    return dlg->findChild<QLineEdit*>(QStringLiteral("edSifre"))->text();
}

std::optional<QDate> QtDialogs::date(const QString& title, const QString& prompt, const QDate& value) {
    std::unique_ptr<QDialog> dlg(createDateDialog(activeParent(), title, prompt, value));
    if (dlg->exec() != QDialog::Accepted) return std::nullopt;
    const QDate d = dlg->findChild<QDateEdit*>(QStringLiteral("vValorEdit"))->date();
    // An invalid date read from the edit is treated like a cancel.
    if (!d.isValid()) return std::nullopt;
    return d;
}

namespace {

// Qt's own file dialog (not the desktop's), so it speaks the program's
// language and takes the keys through the program's filters; the name box
// keeps what is typed (common/capitals.h).
QString runFileDialog(QFileDialog::AcceptMode mode, const QString& title, const QString& folder,
                      const QString& filter, const QString& suggestedName) {
    // The working directory is noted before the dialog and set back afterwards only if it changed,
    // so callers keep their relative paths.
    const QString cwd = QDir::currentPath();
    QFileDialog dlg(activeParent(), title, dialogFolder(folder), qtFilter(filter));
    dlg.setObjectName(QStringLiteral("FileDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(mode);
    // Open accepts only an existing file; save accepts any name, new ones included.
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The suggested name is filled into the name box; an empty one leaves the box as the dialog
    // starts it.
    if (!suggestedName.isEmpty()) dlg.selectFile(suggestedName);
    const bool chosen = dlg.exec() == QDialog::Accepted;
    if (QDir::currentPath() != cwd) QDir::setCurrent(cwd);
    // The first selected file, or an empty string when the dialog was cancelled.
    return chosen ? dlg.selectedFiles().value(0) : QString();
}

} // namespace

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
    // Opening has no suggested name, so an empty string is passed.
    return runFileDialog(QFileDialog::AcceptOpen, title, folder, filter, {});
}

QString QtDialogs::saveFile(const QString& title, const QString& folder, const QString& filter,
                            const QString& suggestedName) {
    return runFileDialog(QFileDialog::AcceptSave, title, folder, filter, suggestedName);
}

void QtDialogs::balloon(const QString& title, const QString& text) {
    // The returned widget is not kept; the balloon shows, hides and deletes itself.
    showBalloon(title, text);
}

} // namespace ui
