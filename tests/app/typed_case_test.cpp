// Typed text on the program's screens as a shop types it: keys reach the
// top-level window first, as the window system delivers them. The fields
// that must keep their letters keep them; every other field takes capitals.
#include "tests/fixtures/window_input.h"
#include "tests/shell/shell_env.h"

#include "app/screens.h"
#include "common/capitals.h"
#include "common/kvayarlar.h"
#include "fiscal/inpos_settings_form.h"
#include "platform/data/db_edits.h"
#include "shell/connection_settings.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/settings_form.h"
#include "shell/sql_console.h"
#include "shell/users_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads the text of whichever of the three editor kinds the widget is; for any other widget the
// result is empty.
QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return QString();
}

// A combo box only loses its edit text; its items stay.
void clear(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->clear();
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(QString());
}

// Logs in through the shell, then registers the program's screens, so menu entries open real
// windows.
struct ProgramEnv {
    ShellEnv env;
    bool started = false;
    ProgramEnv() {
        started = env.startAs();
        app::registerScreens();
    }
    // Deletes the windows the cases could have created (deleting a null pointer does nothing),
    // flushes deferred deletes, then clears the provided screens, so the next test starts without
    // them.
    ~ProgramEnv() {
        delete Form26;
        delete SqlForm;
        delete InPosU;
        delete Form4;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::clearProvided();
    }
};

TEST(TypedCase, KeepCaseFieldsKeepTheirLettersAndTheOthersTakeCapitals) {
    ProgramEnv p;
    ASSERT_TRUE(p.started);
    // Capitals are forced only after login, so without this the uppercase expectations below would
    // not hold.
    ASSERT_TRUE(caps::forced()); // the login switched the capitals on
    // The login and connection dialogs are built directly; connection is parented to login.
    TForm1 login(Form3);
    TForm40 connection(&login);

    auto settings = []() -> TForm26* {
        Form3->openEntry("Ayarlar1");
        return Form26;
    };
    // Only the first call opens the console and answers its developer password prompt; later calls
    // reuse SqlForm.
    auto console = [&p]() -> TSqlForm* {
        if (!SqlForm) {
            p.env.dialogs.expectPassword(QString("1234"), "Developer Pass:");
            Form3->openEntry("Label11");
        }
        return SqlForm;
    };
    auto device = [&p]() -> TInPosU* {
        if (!InPosU) {
            p.env.dialogs.expectPassword(QString("1234"), "Developer Pass:");
            Form3->openEntry("POSBaglantiAyarlari1");
        }
        return InPosU;
    };
    auto users = []() -> TForm4* {
        Form3->openEntry("KullaniciTanimi1");
        return Form4;
    };

    // kept equals typed for fields that keep their letters, and is the capitalised text for the
    // others. For example, "iyi gunler" becomes "İYİ GUNLER": the dotted i turns into İ, while u
    // becomes plain U.
    struct Case {
        const char* name;
        std::function<QWidget*()> field;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"connection: DB Adresi", [&] { return connection.Edit2; }, "/srv/kavrun/dukkan.fdb",
         "/srv/kavrun/dukkan.fdb"},
        {"connection: Sunucu IP", [&] { return connection.Edit1; }, "sunucu.local", "sunucu.local"},
        {"connection: Aktif Kullanici", [&] { return connection.Edit3; }, "kasa1", "KASA1"},
        {"login: user", [&] { return login.Edit1; }, "kasa1", "KASA1"},
        {"settings: hand-typed printer", [&] { return settings()->ComboBox1; }, "5li=yokyazici",
         "5li=yokyazici"},
        {"settings: slip printer", [&] { return settings()->ComboBox9; }, "pos58 usb", "pos58 usb"},
        {"settings: Instagram address", [&] { return settings()->Edit4; }, "@cagdas.bakkal",
         "@cagdas.bakkal"},
        {"settings: shop name on labels", [&] { return settings()->Edit1; }, "cagdas bakkal",
         "CAGDAS BAKKAL"},
        {"settings: slip title", [&] { return settings()->Edit3; }, "iyi gunler", "İYİ GUNLER"},
        {"settings: option list", [&] { return settings()->ComboBox4; }, "evet", "EVET"},
        {"settings: page title", [&] { return settings()->pageEdits.at(0); }, "icecek", "İCECEK"},
        {"SQL console", [&] { return console()->Memo1; }, "select uid from urunler where uad = 'elma'",
         "select uid from urunler where uad = 'elma'"},
        {"device: serial number", [&] { return device()->Edit4; }, "ab12cd34", "ab12cd34"},
        {"device: address", [&] { return device()->Edit5; }, "kasa-pos.local", "kasa-pos.local"},
        {"users: first name", [&] { return users()->DBEdit3; }, "ayse", "AYSE"},
    };
    // Holds the previous case's window, so a standalone dialog can be hidden once the cases move
    // on.
    QWidget* lastWindow = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* field = c.field();
        ASSERT_NE(field, nullptr);
        // A dialog of its own (connection, login) goes away once its fields are done.
        if (lastWindow && lastWindow != Form3 && lastWindow != field->window()) lastWindow->hide();
        lastWindow = field->window();
        // Clearing first makes the expected text exactly what was typed.
        clear(field);
        // Keys go to the top-level window first, not straight to the field.
        ASSERT_TRUE(typeThroughWindow(field, QString::fromLatin1(c.typed)));
        EXPECT_EQ(textOf(field), QString::fromUtf8(c.kept));
    }
}

// What the connection dialog is shown with when the login presses "Ayarlar":
// the path typed into "DB Adresi" through the window, then "Kaydet".
QString g_typedPath;
// Stands in for the connection dialog's exec. It returns 0 if the path box cannot take focus, and
// 1 after the path is typed and saved.
int typePathAndSave(QDialog& d) {
    auto& dlg = static_cast<TForm40&>(d);
    if (!focusThroughWindow(dlg.Edit2)) return 0;
    keyThroughWindow(dlg.Edit2, Qt::Key_A, Qt::ControlModifier); // typing replaces the old path
    typeThroughWindow(dlg.Edit2, g_typedPath);
    // SpeedButton1 is "Kaydet", which saves the typed path.
    dlg.SpeedButton1->click();
    return 1;
}

// The stored path points to a missing database, so the login works only if the path typed through
// the window is saved with its small letters.
TEST(TypedCase, APathTypedIntoDbAdresiAndSavedStillLogsIn) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    env.setSetting("BAGLANTI", "DB_ADRES", "/yok/eski.fdb");
    env.createMainForm();
    g_typedPath = env.db.path();
    ASSERT_NE(g_typedPath, g_typedPath.toUpper()); // the path has small letters to lose
    // The previous hook is saved and put back right after FormCreate, before any check, so later
    // tests get the original dialog.
    int (*const previous)(QDialog&) = TForm1::execSettings;
    TForm1::execSettings = typePathAndSave;
    // Button2 opens the settings dialog, and so typePathAndSave, before the password is entered
    // and the login button pressed.
    env.loginWith([](TForm1& f) {
        f.Button2->click();
        f.Edit2->setText("1");
        f.Button1->click();
    });
    const bool started = Form3->FormCreate();
    TForm1::execSettings = previous;
    EXPECT_TRUE(started);
    // The saved setting, the main window's copy and exactly one LOGIN row all show that the
    // lowercase path was kept and used.
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "DB_ADRES"), g_typedPath);
    EXPECT_EQ(Form3->DB_ADRES, g_typedPath);
    EXPECT_EQ(env.auditRows("LOGIN"), 1);
}

} // namespace
