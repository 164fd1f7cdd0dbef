// Enter and Escape as a Windows-trained user presses them, through the
// windows' own event path (keys to the window, which hands them to the
// focused control): the login, the settings screen, the firm panel and a
// message box, with the program's style and key rules (setupApplication);
// every button shows its focus; the firm panel is a child window of the
// frame like the others.
#include "tests/fixtures/keyed_dialogs.h"
#include "tests/fixtures/window_input.h"
#include "tests/shell/shell_env.h"

#include "common/kvayarlar.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ui/qt_dialogs.h"
#include "shell/about_form.h"
#include "shell/admin_screens.h"
#include "shell/app_setup.h"
#include "shell/audit_log_form.h"
#include "shell/backup_form.h"
#include "shell/firm_panel.h"
#include "shell/key_rules.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/settings_form.h"
#include "shell/sql_console.h"
#include "shell/users_form.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QMdiSubWindow* subWindowOf(QWidget* screen) {
    for (QWidget* p = screen ? screen->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

// Tab through the window until the button has the focus.
bool tabTo(QWidget* button) {
    QWindow* win = button->window()->windowHandle();
    for (int i = 0; i < 40 && QApplication::focusWidget() != button; ++i)
        QTest::keyClick(win, Qt::Key_Tab);
    return QApplication::focusWidget() == button;
}

void key(QWidget* inWindowOf, Qt::Key k) {
    QTest::keyClick(inWindowOf->window()->windowHandle(), k);
}

struct Keys : ::testing::Test {
    ShellEnv env;
    void SetUp() override {
        shell::setupApplication(*qApp);
        ASSERT_TRUE(shell::keyRulesInstalled());
        ASSERT_TRUE(env.startAs());
        shell::registerAdminScreens();
    }
    void TearDown() override {
        for (QWidget* w : std::initializer_list<QWidget*>{Form28, Form41, Form26, IslemLog, Form31})
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

int g_settingsShown = 0;
int countSettings(QDialog&) {
    ++g_settingsShown;
    return 0;
}

TEST_F(Keys, TheLoginTakesEnterOnItsButtonsAndEscapeClosesIt) {
    int (*const previous)(QDialog&) = TForm1::execSettings;
    TForm1::execSettings = countSettings;
    g_settingsShown = 0;
    {
        TForm1 login(Form3);
        ASSERT_TRUE(focusThroughWindow(login.Edit2));
        // Enter on "Ayarlar" opens the connection settings.
        ASSERT_TRUE(tabTo(login.Button2));
        key(&login, Qt::Key_Return);
        EXPECT_EQ(g_settingsShown, 1);
        // The keypad's Enter too; Space as before.
        key(&login, Qt::Key_Enter);
        EXPECT_EQ(g_settingsShown, 2);
        key(&login, Qt::Key_Space);
        EXPECT_EQ(g_settingsShown, 3);
        // Enter on "Giriş" logs in with the password typed.
        ASSERT_TRUE(focusThroughWindow(login.Edit2));
        login.Edit2->setText(QStringLiteral("1"));
        ASSERT_TRUE(tabTo(login.Button1));
        key(&login, Qt::Key_Return);
        EXPECT_EQ(Form3->giris, QStringLiteral("E"));
        EXPECT_EQ(login.result(), int(QDialog::Accepted));
    }
    {
        // Escape closes the login from any of its controls.
        TForm1 login(Form3);
        ASSERT_TRUE(focusThroughWindow(login.Edit1));
        ASSERT_TRUE(tabTo(login.Button3));
        key(&login, Qt::Key_Escape);
        EXPECT_FALSE(login.isVisible());
        EXPECT_EQ(g_settingsShown, 3);
    }
    TForm1::execSettings = previous;
}

TEST_F(Keys, TheSettingsScreenSavesByEnterOnKaydetAndEscapeLeavesIt) {
    Form3->openEntry("Ayarlar1");
    ASSERT_NE(Form26, nullptr);
    QPointer<TForm26> settings = Form26;
    // Enter in a field moves on and saves nothing.
    ASSERT_TRUE(focusThroughWindow(settings->Edit3));
    settings->Edit3->setText(QStringLiteral("İYİ GÜNLER"));
    key(settings, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(settings->Edit3));
    EXPECT_TRUE(settings);
    EXPECT_NE(KvAyarlar::read("GENEL", "FIS_BASLIGI"), QStringLiteral("İYİ GÜNLER"));
    // Enter on "Sistem Ayarları" opens the firm panel.
    ASSERT_TRUE(tabTo(settings->Button2));
    key(settings, Qt::Key_Return);
    ASSERT_NE(Form28, nullptr);
    QCoreApplication::processEvents();
    // Escape closes the firm panel, a child window of the frame.
    QPointer<TForm28> panel = Form28;
    ASSERT_NE(subWindowOf(panel), nullptr);
    ASSERT_TRUE(focusThroughWindow(panel->Button1));
    key(panel, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(Form28, nullptr);
    // Enter on "Kaydet" saves and closes the screen.
    ASSERT_TRUE(settings);
    ASSERT_TRUE(focusThroughWindow(settings->Button1));
    key(settings, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(KvAyarlar::read("GENEL", "FIS_BASLIGI"), QStringLiteral("İYİ GÜNLER"));
    EXPECT_TRUE(settings.isNull());

    // Escape leaves the settings without saving.
    Form3->openEntry("Ayarlar1");
    ASSERT_NE(Form26, nullptr);
    settings = Form26;
    ASSERT_TRUE(focusThroughWindow(settings->Edit3));
    settings->Edit3->setText(QStringLiteral("KAPANIŞ"));
    key(settings, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(KvAyarlar::read("GENEL", "FIS_BASLIGI"), QStringLiteral("İYİ GÜNLER"));
}

TEST_F(Keys, TheFirmPanelTakesEnterOnDuzenleAndEscape) {
    Form3->openEntry("Ayarlar1");
    ASSERT_NE(Form26, nullptr);
    Form26->Button2->click();
    ASSERT_NE(Form28, nullptr);
    QPointer<TForm28> panel = Form28;
    // Enter on "Düzenle" asks for the access code; the code opens the row.
    env.dialogs.expectPassword(QStringLiteral("1234"));
    ASSERT_TRUE(focusThroughWindow(panel->Button1));
    key(panel, Qt::Key_Return);
    EXPECT_TRUE(panel->editing());
    // Enter on "Kaydet " saves it.
    ASSERT_TRUE(tabTo(panel->Button2));
    key(panel, Qt::Key_Return);
    EXPECT_FALSE(panel->editing());
    // Escape from a field closes the panel.
    ASSERT_TRUE(focusThroughWindow(panel->DBEdit2));
    key(panel, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(Keys, AMessageBoxTakesEnterOnTheFocusedButtonAndEscape) {
    ui::Dialogs* previous = ui::installDialogs(nullptr); // the real ones
    struct Case {
        const char* name;
        std::function<void(QWidget*)> keys;
        int expected; // 1 yes, 0 no
    };
    const Case cases[] = {
        {"Enter on the default button (Hayır)", [](QWidget* box) { key(box, Qt::Key_Return); }, 0},
        {"Tab to Evet, Enter",
         [](QWidget* box) {
             for (int i = 0; i < 4; ++i) {
                 auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
                 if (b && b->text() == QStringLiteral("Evet")) break;
                 key(box, Qt::Key_Tab);
             }
             key(box, Qt::Key_Return);
         },
         1},
        {"Escape", [](QWidget* box) { key(box, Qt::Key_Escape); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 200 && !QApplication::activeModalWidget(); ++i)
                QTest::qWait(5);
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            c.keys(box);
            answered = true;
        });
        const bool yes =
            ui::dialogs().question(QStringLiteral("Kavrun"), QStringLiteral("Devam edilsin mi?"));
        if (!answered) {
            ADD_FAILURE() << "no message box came up";
            continue;
        }
        EXPECT_EQ(int(yes), c.expected);
    }
    // A message closes with Enter.
    QTimer::singleShot(0, [] {
        for (int i = 0; i < 200 && !QApplication::activeModalWidget(); ++i)
            QTest::qWait(5);
        if (QWidget* box = QApplication::activeModalWidget()) key(box, Qt::Key_Return);
    });
    ui::dialogs().information(QStringLiteral("Kavrun"), QStringLiteral("Kaydedildi."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ui::installDialogs(previous);
}

// The button drawn with the focus and without it.
QImage drawn(QPushButton* b) {
    return b->grab().toImage();
}

TEST_F(Keys, EveryButtonShowsItsFocus) {
    TForm1 login(Form3);
    ASSERT_TRUE(focusThroughWindow(login.Edit2));
    const QImage before = drawn(login.Button1);
    ASSERT_TRUE(tabTo(login.Button1));
    EXPECT_NE(drawn(login.Button1), before) << "Giriş looks the same with the focus";
    login.hide();

    Form3->openEntry("Ayarlar1");
    ASSERT_NE(Form26, nullptr);
    for (QPushButton* b : {Form26->Button1, Form26->Button2, Form26->Button3}) {
        SCOPED_TRACE(b->text().toStdString());
        ASSERT_TRUE(focusThroughWindow(Form26->Edit3));
        const QImage plain = drawn(b);
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus());
        EXPECT_NE(drawn(b), plain);
    }
}

TEST_F(Keys, TheFirmPanelIsAChildWindowThatLaterWindowsCover) {
    Form3->openEntry("Ayarlar1");
    ASSERT_NE(Form26, nullptr);
    Form26->Button2->click();
    ASSERT_NE(Form28, nullptr);
    QMdiSubWindow* panel = subWindowOf(Form28);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Form28->isWindow());
    // The audit viewer opened after it is the active child, above it.
    env.dialogs.expectPassword(QString("1234"));
    Form3->openEntry("IslemLog1");
    ASSERT_NE(IslemLog, nullptr);
    QCoreApplication::processEvents();
    QMdiSubWindow* audit = subWindowOf(IslemLog);
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(Form3->mdiArea()->activeSubWindow(), audit);
    const QList<QMdiSubWindow*> order = Form3->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(order.indexOf(audit), order.indexOf(panel));
    // Closing the settings screen takes the panel along.
    QPointer<TForm28> firm = Form28;
    Form26->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firm.isNull());
}

} // namespace
