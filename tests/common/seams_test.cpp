/*
 * Tests the doubles that replace the program's outside world during tests. ScriptedDialogs takes
 * over ui::dialogs() for its lifetime, answers each dialog from a queue of expected kinds in order
 * and records every text, and it fails the test on dialogs that are unscripted, mismatched or left
 * unused. The prompt helpers are exercised through it. The Qt dialog builders are checked by their
 * widgets' object names and sizes. The clock, printer, sound and clipboard doubles take over the
 * os:: accessors and give them back when they go out of scope.
 */
#include "common/prompts.h"
#include "platform/os/seams.h"
#include "platform/ui/qt_dialogs.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryText) {
    ScriptedDialogs dlg;
    // Expectations chain, and each answer is used by the next dialog of its kind; information and
    // balloon need no script, but their texts are still recorded in call order.
    dlg.expectQuestion(true, "silinsin").expectInput(QString("12")).expectYesNoCancel(-1);
    ui::dialogs().information("Bilgi", "Kayıt tamam");
    EXPECT_TRUE(ui::dialogs().question("Uyarı", "Kayıt silinsin mi?"));
    EXPECT_EQ(ui::dialogs().input("Miktar", "Adet:", "1"), std::optional<QString>("12"));
    EXPECT_EQ(ui::dialogs().questionYesNoCancel("Uyarı", "Kaydedilsin mi?"), -1);
    ui::dialogs().balloon("Kavrun", "Yedek alındı");
    EXPECT_EQ(dlg.texts(),
              (QStringList{"Kayıt tamam", "Kayıt silinsin mi?", "Adet:", "Kaydedilsin mi?", "Yedek alındı"}));
    EXPECT_TRUE(dlg.contains("silinsin"));
    EXPECT_EQ(dlg.count(ScriptedDialogs::Kind::Balloon), 1);
    EXPECT_EQ(dlg.pending(), 0);
}

// EXPECT_NONFATAL_FAILURE catches the failure the double reports, so the test can check what was
// returned: No for a question, no value for a password, and an empty path for an open-file dialog.
TEST(ScriptedDialogs, UnscriptedOrMismatchedDialogsFailTheTest) {
    ScriptedDialogs dlg;
    bool answer = true;
    EXPECT_NONFATAL_FAILURE(answer = ui::dialogs().question("Uyarı", "Silinsin mi?"), "unscripted question");
    EXPECT_FALSE(answer) << "an unscripted question is answered No";
    std::optional<QString> typed = QString("x");
    EXPECT_NONFATAL_FAILURE(typed = ui::dialogs().password("Şifre", "Şifre:", "d"), "unscripted password");
    EXPECT_FALSE(typed.has_value());
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui::dialogs().openFile("Aç", "c:\\", "*.xls"), ""),
                            "unscripted open-file");

    dlg.expectInput(QString("5"));
    // The queued answer is for an input box, so a question fails on the kind before any text is
    // compared.
    EXPECT_NONFATAL_FAILURE(ui::dialogs().question("Uyarı", "Emin misiniz?"),
                            "next scripted answer is for a input");
    // Dropping the unused input answer keeps it from causing a "never used" failure when dlg is
    // destroyed.
    dlg.clearScript();
    dlg.expectQuestion(true, "iade");
    EXPECT_NONFATAL_FAILURE(ui::dialogs().question("Uyarı", "Satış silinsin mi?"), "does not contain");
}

// Destroying a double that still holds an answer is a failure, and once it is gone ui::dialogs()
// is the same object as before it was created.
TEST(ScriptedDialogs, UnusedAnswersFailAndThePreviousDialogsComeBack) {
    ui::Dialogs* before = &ui::dialogs();
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs inner;
            inner.expectQuestion(true, "yedek");
        },
        "never used");
    EXPECT_EQ(&ui::dialogs(), before);
}

TEST(Prompts, PasswordPromptAndDatePrompt) {
    ScriptedDialogs dlg;
    // The fixed clock makes today 17.05.2024, which the date prompt opens on.
    TestClock clock(QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
    dlg.expectPassword(std::nullopt).expectPassword(std::nullopt).expectPassword(QString("1234"));
    // A cancelled password prompt returns the default it was given; a typed answer returns the
    // typed text.
    EXPECT_EQ(PasswordPrompt("Rapor", "Şifre:", "-1"), "-1") << "cancel returns the default";
    EXPECT_EQ(PasswordPrompt("Rapor", "Şifre:", ""), "");
    EXPECT_EQ(PasswordPrompt("Rapor", "Şifre:", "-1"), "1234");
    // Each logged entry's value is what the prompt was opened with, here the default "-1".
    EXPECT_EQ(dlg.log().at(0).value, "-1");

    QString value = "eski";
    dlg.expectPassword(std::nullopt);
    // A cancelled prompt returns false and leaves the caller's value unchanged.
    EXPECT_FALSE(PasswordQueryDialog("a", "b", value));
    EXPECT_EQ(value, "eski");

    dlg.expectDate(QDate(2024, 3, 1)).expectDate(std::nullopt);
    QString valor = "x";
    EXPECT_TRUE(InputValor("Tarih", "Başlangıç:", valor));
    // The chosen date comes back formatted as dd.MM.yyyy.
    EXPECT_EQ(valor, "01.03.2024");
    EXPECT_EQ(dlg.log().last().value, "17.05.2024") << "the prompt opens on today";
    EXPECT_FALSE(InputValor("Tarih", "Başlangıç:", valor));
    // Cancelling the date prompt returns false and empties the value rather than keeping it.
    EXPECT_EQ(valor, "") << "cancel empties the value";

    mesajgoster("Kavrun", "Kayıt yapıldı");
    EXPECT_EQ(dlg.texts(ScriptedDialogs::Kind::Balloon), QStringList{"Kayıt yapıldı"});
}

TEST(QtDialogs, MaskedPromptWidgets) {
    // The password dialog's widgets are found by object name, so renaming them would break this
    // lookup.
    std::unique_ptr<QDialog> dlg(ui::createPasswordDialog(nullptr, "Rapor Şifresi", "Şifre giriniz:", "abc"));
    auto* edit = dlg->findChild<QLineEdit*>("edSifre");
    auto* ok = dlg->findChild<QPushButton*>("btnTamam");
    auto* cancel = dlg->findChild<QPushButton*>("btnIptal");
    ASSERT_TRUE(edit && ok && cancel);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->maxLength(), 255);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(edit->selectedText(), "abc");
    EXPECT_EQ(ok->text(), "Tamam");
    EXPECT_EQ(cancel->text(), "İptal");
    EXPECT_TRUE(ok->isDefault());
    const QSize u = ui::averageCharSize(dlg->font());
    // Widths are in dialog units: pixels are units times the average character width divided by 4,
    // so with an 8-pixel character the dialog is 180*8/4 = 360 pixels wide.
    EXPECT_EQ(dlg->width(), 180 * u.width() / 4);
    EXPECT_EQ(ok->width(), 50 * u.width() / 4);
    EXPECT_GT(cancel->x(), ok->x() + ok->width());

    dlg->show();
    edit->clear();
    // Typing 300 characters stops at the 255-character limit.
    QTest::keyClicks(edit, QString(300, 'x'));
    EXPECT_EQ(edit->text().size(), 255);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// Short prompts stay on one line and long ones wrap, while always staying inside the dialog and
// above the edit.
TEST(QtDialogs, MaskedPromptKeepsOneLineTextsOnOneLine) {
    struct Case {
        const char* prompt;
        bool oneLine;
    };
    const Case cases[] = {
        {"Şifre Giriniz(E/H)", true},
        {"Developer Pass:", true},
        {"Eminmisiniz(E/H)", true},
        {"Bu işlem için yetkili şifresini giriniz, yanlış şifre girilirse işlem yapılmaz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        std::unique_ptr<QDialog> dlg(ui::createPasswordDialog(nullptr, "Yetkili Giriş Ekranı", c.prompt, ""));
        dlg->show();
        auto* label = dlg->findChild<QLabel*>("lblPrompt");
        ASSERT_TRUE(label);
        // Line count is the label's height divided by one line's spacing, using integer division,
        // so a label one line tall gives exactly 1.
        const int lines = label->height() / label->fontMetrics().lineSpacing();
        EXPECT_EQ(lines == 1, c.oneLine) << lines << " lines";
        // The whole prompt is inside the dialog, above the edit.
        EXPECT_LE(label->geometry().right(), dlg->width());
        EXPECT_LT(label->geometry().bottom(), dlg->findChild<QLineEdit*>("edSifre")->y());
    }
}

TEST(QtDialogs, DatePromptWidgetsAndFileDialogFolders) {
    // Unlike the password dialog, the date dialog has a fixed 200 by 100 size and fixed button
    // rectangles.
    std::unique_ptr<QDialog> dlg(ui::createDateDialog(nullptr, "Tarih", "Tarih seçiniz", QDate(2024, 2, 29)));
    EXPECT_EQ(dlg->objectName(), "frmValor");
    EXPECT_EQ(dlg->size(), QSize(200, 100));
    auto* edit = dlg->findChild<QDateEdit*>("vValorEdit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->date(), QDate(2024, 2, 29));
    EXPECT_EQ(dlg->findChild<QPushButton*>("vBtnOk")->text(), "Tamam");
    EXPECT_EQ(dlg->findChild<QPushButton*>("vBtnCancel")->geometry(), QRect(100, 65, 75, 25));
    dlg->show();
    QTest::mouseClick(dlg->findChild<QPushButton*>("vBtnOk"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // Drive-letter roots in either case, with or without a slash, and an empty folder all map to
    // the home folder; any other path is kept as it is.
    for (const char* root : {"c:\\", "C:\\", "c:", "d:/", ""})
        EXPECT_EQ(ui::dialogFolder(root), QDir::homePath()) << root;
    EXPECT_EQ(ui::dialogFolder("/tmp"), "/tmp");
    // Pipe-separated pairs of description and pattern become Qt's "description (pattern)" form
    // joined by ";;", with "*.*" becoming "*"; a filter already in Qt form passes through
    // unchanged.
    EXPECT_EQ(ui::qtFilter("Excel|*.xls|Tümü|*.*"), "Excel (*.xls);;Tümü (*)");
    EXPECT_EQ(ui::qtFilter("Excel (*.xls *.xlsx)"), "Excel (*.xls *.xlsx)");
}

TEST(TestSeams, PrintersWritePdfsIntoTheTestFolder) {
    QTemporaryDir tmp;
    // The first name given is the default printer, and each selection writes a PDF into the folder
    // instead of printing.
    TestPrinters printers(tmp.path(), {"POS 80", "A4"});
    EXPECT_EQ(os::printers().defaultPrinter(), "POS 80");
    QPrinter printer;
    EXPECT_FALSE(os::printers().select(printer, "Yok"));
    // An unknown name is refused, while an empty name selects the default printer.
    ASSERT_TRUE(os::printers().select(printer, ""));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    // The file name is the printer name with the space turned into an underscore, followed by a
    // per-printer counter starting at 1.
    EXPECT_EQ(printer.outputFileName(), QDir(tmp.path()).filePath("POS_80-1.pdf"));
    {
        // The painter's scope ends painting, so the first file is complete before the second
        // selection.
        QPainter p(&printer);
        p.drawText(100, 100, "Fiş");
    }
    QPrinter second;
    ASSERT_TRUE(os::printers().select(second, "POS 80"));
    EXPECT_EQ(second.outputFileName(), QDir(tmp.path()).filePath("POS_80-2.pdf"));
    // Only the first file is listed, since nothing was painted on the second printer.
    EXPECT_EQ(printers.filesWritten(), QStringList{QDir(tmp.path()).filePath("POS_80-1.pdf")});
    EXPECT_EQ(printers.printerOf(printers.lastOutputFile()), "POS 80");
}

TEST(TestSeams, ClockSoundClipboardAndRestore) {
    os::Clock* realClock = &os::clock();
    {
        TestClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        const qint64 m0 = os::clock().monotonicMs();
        // The fake clock advances instead of waiting, so 1500 ms after 23:59:59 on 31 December it
        // is already the next year's 1 January.
        os::clock().sleepMs(1500, true);
        EXPECT_EQ(os::clock().today(), QDate(2025, 1, 1));
        EXPECT_EQ(os::clock().monotonicMs() - m0, 1500);
        clock.advanceDays(1);
        EXPECT_EQ(os::clock().today(), QDate(2025, 1, 2));

        TestSound sound;
        os::sound().play("C:\\windows\\media\\tada.wav");
        EXPECT_EQ(sound.played(), QStringList{"C:\\windows\\media\\tada.wav"});
        TestClipboard clip;
        os::clipboard().setText("S-1001");
        EXPECT_EQ(os::clipboard().text(), "S-1001");
    }
    // Leaving the scope put the real clock back, and the sound and clipboard doubles were released
    // the same way.
    EXPECT_EQ(&os::clock(), realClock);
    // Backslashes become slashes, and a Windows media path maps to one ending in a lower-case
    // /media/tada.wav.
    EXPECT_TRUE(os::mapWindowsPath("C:\\Windows\\Media\\tada.wav").endsWith("/media/tada.wav"));
    EXPECT_EQ(os::mapWindowsPath("report\\fis.fr3"), "report/fis.fr3");
}

} // namespace

// The input box is wide enough for its whole title (and the program's name
// the window manager adds) and for the whole proposed text.
TEST(QtDialogs, InputBoxShowsItsWholeTitleAndText) {
    // The display name is set so the expected title width can include the name the window manager
    // appends after a dash.
    QGuiApplication::setApplicationDisplayName("Kavrun");
    const QString value = "8691234567895 - BARKODLU TANIMSIZ ÜRÜN";
    int width = 0, boxWidth = 0, textWidth = 0, titleWidth = 0;
    QString shownText;
    // The zero-delay timer fires once the modal dialog's event loop is running; it measures the
    // widgets and then rejects the dialog, so input returns no value.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* box = dlg->findChild<QLineEdit*>();
        ASSERT_NE(box, nullptr);
        width = dlg->width();
        boxWidth = box->width();
        textWidth = box->fontMetrics().horizontalAdvance(value);
        QFont bold = dlg->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance("Ürün Adı girişi \u2014 Kavrun");
        shownText = box->text();
        dlg->reject();
    });
    EXPECT_FALSE(ui::QtDialogs::instance().input("Ürün Adı girişi", "Tanımsız Ürün Adı Girin:", value));
    EXPECT_EQ(shownText, value);
    EXPECT_GT(boxWidth, textWidth);
    // The 100 pixels allow for the title bar's icon and buttons beside the title.
    EXPECT_GT(width, titleWidth + 100); // the title bar's icon and buttons beside it
}
