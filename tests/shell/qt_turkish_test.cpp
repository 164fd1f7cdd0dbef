// Qt's own windows as a shop's staff meet them: Turkish once the program has
// loaded Qt's translation (and English, logged, when the file is missing),
// and the file dialog's name box keeps a path typed in small letters while
// the program's capitals are on.
#include "common/capitals.h"
#include "platform/ui/qt_dialogs.h"
#include "shell/app_setup.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "tests/fixtures/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString programLogText() {
    QFile f(programLog().GetLogFilenameWithPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList buttonTexts(QWidget* w) {
    QStringList out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible()) out << b->text();
    return out;
}

// The texts of an edit box's right-click menu.
QStringList contextMenuTexts() {
    QLineEdit edit;
    edit.setText(QStringLiteral("ÇAY"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out << a->text().section(QLatin1Char('\t'), 0, 0);
    return out;
}

// Runs `step` on the file dialog once it is on the screen, while `open`
// runs it modally as the program does.
QString withFileDialog(const std::function<QString()>& open, const std::function<void(QFileDialog*)>& step) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        seen = true;
        poll.stop();
        step(dialog);
    });
    poll.start();
    const QString chosen = open();
    EXPECT_TRUE(seen) << "no file dialog was shown";
    return chosen;
}

} // namespace

// Without the file Qt stays English, the program goes on and its log says
// why; with Qt's translation of the system, its dialogs, buttons and context
// menus are Turkish.
TEST(QtTurkish, QtsOwnTextsAreTurkishOnceTheTranslationIsLoaded) {
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    QTemporaryDir none;
    EXPECT_FALSE(shell::loadQtTranslation(app, none.path()));
    EXPECT_TRUE(
        programLogText().contains(QStringLiteral("Qt'nin Türkçe çevirisi (qtbase_tr.qm) %1 klasöründe "
                                                 "bulunamadı")
                                      .arg(none.path())))
        << programLogText().toStdString();
    EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Undo")))
        << contextMenuTexts().join('|').toStdString();

    ASSERT_TRUE(shell::loadQtTranslation(app)) << "qtbase_tr.qm of the package qt6-translations-l10n";
    const QStringList menu = contextMenuTexts();
    for (const char* text : {"&Geri al", "Ke&s", "&Kopyala", "Ya&pıştır"})
        EXPECT_TRUE(menu.contains(QString::fromUtf8(text))) << text << " in " << menu.join('|').toStdString();

    QFileDialog dialog(nullptr, QStringLiteral("Excel Seç"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Arama konumu:"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Dosya a&dı:"))) << labels.join('|').toStdString();
    EXPECT_TRUE(buttonTexts(&dialog).contains(QStringLiteral("İptal")))
        << buttonTexts(&dialog).join('|').toStdString();
}

// With the capitals on, a path typed into the program's own file dialogs in
// small letters stays as typed, and the dialog opens or saves that file.
TEST(QtTurkish, APathTypedInSmallLettersIntoTheFileDialogIsTheFileChosen) {
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    shell::loadQtTranslation(app);
    caps::force();
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("magaza/excel")));
    const QString existing = home.filePath(QStringLiteral("magaza/excel/tedarik.xlsx"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        const char* name;
        std::function<QString()> open;
        QString typed;
    };
    ui::QtDialogs& real = ui::QtDialogs::instance();
    const std::vector<Case> cases = {
        {"open: \"Excelden Al\"",
         [&] {
             return real.openFile(QStringLiteral("Excelden Al"), QStringLiteral("c:\\"),
                                  "Excel|*.xls;*.xlsx");
         },
         existing},
        {"save: an export's new file",
         [&] {
             return real.saveFile(QStringLiteral("Excel'e Aktar"), QStringLiteral("c:\\"), "Excel|*.xls",
                                  QStringLiteral("kasa.xls"));
         },
         home.filePath(QStringLiteral("magaza/excel/iskonto listesi.xls"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        const QString chosen = withFileDialog(c.open, [&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->clear();
            EXPECT_TRUE(typeThroughWindow(name, c.typed));
            shown = name->text();
            if (shown != c.typed) { // another file: the dialog would only warn
                dialog->reject();
                return;
            }
            keyThroughWindow(name, Qt::Key_Return);
            // A completer's list left open takes the first Enter.
            if (dialog->isVisible()) keyThroughWindow(name, Qt::Key_Return);
            if (dialog->isVisible()) dialog->reject();
        });
        EXPECT_EQ(shown, c.typed);
        EXPECT_EQ(chosen, c.typed);
    }

    // The same keys into a field of the program's still take capitals.
    QLineEdit plain;
    ASSERT_TRUE(typeThroughWindow(&plain, QStringLiteral("tedarik")));
    EXPECT_EQ(plain.text(), QStringLiteral("TEDARİK"));
    caps::release();
}
