// Start-up and login of the program: the settings file, the login form's
// steps, the main form's state after a good login, and the close.
#include "tests/shell/shell_env.h"

#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "shell/connection_settings.h"
#include "shell/datamodule.h"
#include "shell/login.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/picture/fonts.h"
#include "shell/picture/login_picture.h"
#include "shell/schema_version.h"
#include "shell/screens.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ShellStartup, MissingSettingsFileIsCreatedAndTheProgramEnds) {
    ShellEnv env;
    ASSERT_FALSE(QFile::exists(env.file("kvayarlar.ini")));
    env.createMainForm();
    bool loginShown = false;
    env.loginWith([&](TForm1&) { loginShown = true; });

    EXPECT_FALSE(Form3->FormCreate());

    EXPECT_TRUE(QFile::exists(env.file("kvayarlar.ini")));
    EXPECT_TRUE(env.dialogs.contains("AYARLAR okunamadı, Program kapatılacak"));
    EXPECT_FALSE(loginShown);
    EXPECT_FALSE(dm1->ib1->connected());
    // Every key of the six sections is there, empty but this PC's address.
    for (const KvAyarlar::Section& s : KvAyarlar::layout()) {
        for (const QString& k : s.keys) {
            EXPECT_TRUE(KvAyarlar::file().valueExists(s.name, k)) << qPrintable(s.name + "/" + k);
            if (k != "LOCAL_IP") {
                EXPECT_EQ(KvAyarlar::read(s.name, k), QString()) << qPrintable(k);
            }
        }
    }
    EXPECT_FALSE(KvAyarlar::read("BAGLANTI", "LOCAL_IP").isEmpty());
    EXPECT_EQ(env.auditRows("LOGIN"), 0);
}

TEST(ShellStartup, AyarOkuLoadsTheFieldsAndRewritesTheLocalAddress) {
    ShellEnv env;
    env.writeSettings("KASA1");
    env.setSetting("BAGLANTI", "LOCAL_IP", "1.2.3.4");
    env.setSetting("GENEL", "5LI", "Etiket5");
    env.setSetting("GENEL", "POS_YAZICI", "POS");
    env.setSetting("GENEL", "EKRAN2", "AÇIK");
    env.createMainForm();
    Form3->ayar_oku();
    EXPECT_EQ(Form3->SUNUCU_IP, "localhost");
    EXPECT_EQ(Form3->DB_ADRES, env.db.path());
    EXPECT_EQ(Form3->KULLANICI, "KASA1");
    EXPECT_EQ(Form3->DB_SIFRE, TestDb::password());
    EXPECT_EQ(Form3->BESLI, "Etiket5");
    EXPECT_EQ(Form3->POS_YAZICI, "POS");
    EXPECT_EQ(Form3->EKRAN2, "AÇIK");
    EXPECT_EQ(Form3->UCLU, "");
    EXPECT_NE(Form3->LOCAL_IP, "1.2.3.4");
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "LOCAL_IP"), Form3->LOCAL_IP);

    // Without a GENEL section every printer and option is empty.
    KvAyarlar::file().eraseSection("GENEL");
    Form3->ayar_oku();
    EXPECT_EQ(Form3->BESLI, "");
    EXPECT_EQ(Form3->POS_YAZICI, "");
}

TEST(ShellStartup, GoodLoginPreparesTheMainForm) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs("ADMIN", "1"));

    EXPECT_EQ(Form3->giris, "E");
    EXPECT_EQ(Form3->KULLANICI, "ADMIN");
    EXPECT_TRUE(dm1->ib1->connected());
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(Form3->Timer1->isActive());
    EXPECT_EQ(env.auditRows("LOGIN", "GİRİŞ YAPILDI"), 1);
    EXPECT_EQ(env.db.scalar("select TABLO from ISLEM_LOG where ISLEM = 'LOGIN'").toString(), "KUL");
    EXPECT_EQ(env.db.scalar("select KULLANICI from ISLEM_LOG where ISLEM = 'LOGIN'").toString(), "ADMIN");

    EXPECT_EQ(Form3->StatusBar1->panelText(0), "Kullanıcı:");
    EXPECT_EQ(Form3->StatusBar1->panelText(1), "ADMIN");
    EXPECT_EQ(Form3->StatusBar1->panelText(3), "localhost:" + env.db.path());
    EXPECT_EQ(Form3->StatusBar1->panelText(5), "KAVRUN MAĞAZA");
    EXPECT_EQ(shell::currentSession().firmName, "KAVRUN MAĞAZA"); // for the steps, not from the panel
    EXPECT_TRUE(Form3->StatusBar1->panelText(6).startsWith("IP:"));
    EXPECT_EQ(Form3->StatusBar1->panelText(7), "202608");
    EXPECT_TRUE(Form3->StatusBar1->panelText(9).startsWith("Son Yedek: "));
    EXPECT_EQ(Form3->windowTitle(), "KAVRUN MAĞAZA");

    EXPECT_EQ(Form3->raporsifre, 1234);
    EXPECT_EQ(Form3->silmesifre, 1234);
    EXPECT_EQ(Form3->ozelsifre, 1234);
    EXPECT_EQ(Form3->surum_yili, env.db.scalar("select YIL from FIRMABILGI").toInt());
    EXPECT_EQ(readFile(env.file("verkv.txt")), QByteArray("202608"));

    ASSERT_TRUE(Form3->ibk->active());
    EXPECT_EQ(Form3->ibk->fieldByName("KULAD").asString(), "ADMIN");
    EXPECT_EQ(Form3->ibk->fieldByName("KULEKRAN").asString(), "E");
}

// The program's own start leaves the menus and the toolbar to the first
// showing of the frame: none before the login window, and after a good login
// the same entries, captions, enabled states and shell commands as a frame
// built at once.
TEST(ShellStartup, FrameBuiltAfterTheLoginHasTheSameEntries) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    shell::provideCommand("Hakkinda1", [] {}); // one entry with its screen, one (KarRaporu1) without
    struct Entry {
        QString caption;
        bool enabled, visible;
        bool operator==(const Entry&) const = default;
    };
    auto entries = [] {
        QMap<QString, Entry> m;
        for (const QString& e : Form3->entryNames()) {
            QAction* a = Form3->entryAction(e);
            m.insert(e, {a->text(), a->isEnabled(), a->isVisible()});
        }
        return m;
    };
    env.createMainForm();
    const QMap<QString, Entry> atOnce = entries();
    ASSERT_FALSE(atOnce.isEmpty());
    ASSERT_TRUE(atOnce.value("Hakkinda1").enabled);
    ASSERT_FALSE(atOnce.value("KarRaporu1").enabled);
    delete Form3;
    shell::clearProvided(); // the shell's commands of the form just gone
    shell::provideCommand("Hakkinda1", [] {});

    new TForm3(nullptr, TForm3::Entries::WithFrame);
    bool emptyAtLogin = false;
    env.loginWith([&](TForm1& f) {
        emptyAtLogin = Form3->entryNames().isEmpty() && !Form3->MainMenu1 && !Form3->Edit1 &&
                       !shell::providedCommand("SurumKontrol1");
        f.Edit1->setText("ADMIN");
        f.Edit2->setText("1");
        f.Button1->click();
    });
    ASSERT_TRUE(Form3->FormCreate());
    EXPECT_TRUE(emptyAtLogin);
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(entries() == atOnce);
    ASSERT_TRUE(Form3->MainMenu1);
    EXPECT_EQ(Form3->menuBar(), Form3->MainMenu1);
    EXPECT_EQ(Form3->MainMenu1->actions().size(), 6);
    ASSERT_TRUE(Form3->Edit1);
    EXPECT_EQ(Form3->Edit1->text(), "Barkod Okutun");
    EXPECT_TRUE(shell::providedCommand("SurumKontrol1"));
    // Entries provided later still reach the actions.
    shell::provideCommand("KarRaporu1", [] {});
    EXPECT_TRUE(Form3->entryAction("KarRaporu1")->isEnabled());
}

// On the way to the login window the program registers no screen and lays
// out no status bar: both come with the frame, once.
TEST(ShellStartup, ScreensAndTheStatusBarComeWithTheFrame) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    int provided = 0;
    TForm3::provideEntries = [&] {
        ++provided;
        shell::provideCommand("KarRaporu1", [] {});
    };
    if (!dm1) dm1 = new Tdm1;
    new TForm3(nullptr, TForm3::Entries::WithFrame);
    int providedAtLogin = -1;
    bool barAtLogin = true;
    env.loginWith([&](TForm1& f) {
        providedAtLogin = provided;
        barAtLogin = Form3->StatusBar1->parentWidget() != Form3 || Form3->StatusBar1->isVisibleTo(Form3);
        f.Edit1->setText("ADMIN");
        f.Edit2->setText("1");
        f.Button1->click();
    });
    ASSERT_TRUE(Form3->FormCreate());
    EXPECT_EQ(providedAtLogin, 0);
    EXPECT_FALSE(barAtLogin);
    EXPECT_EQ(provided, 1);
    EXPECT_FALSE(TForm3::provideEntries);
    EXPECT_TRUE(Form3->entryAction("KarRaporu1")->isEnabled());
    EXPECT_EQ(Form3->StatusBar1->parentWidget(), static_cast<QWidget*>(Form3->statusBar()));
    EXPECT_TRUE(Form3->StatusBar1->isVisible());
    EXPECT_EQ(Form3->StatusBar1->panelText(1), "ADMIN");
    EXPECT_EQ(Form3->StatusBar1->panelText(8), "Güncelleme Kontrolü Yapılıyor..");
}

// The build drew the login's picture with this machine's fonts; the program
// shows those pixels.
// The login picture's three lines of text (shell/picture/login_picture.cpp):
// rows [top, bottom). The letters are drawn with the fonts the machine has at
// the time, so a font installed after the build changes a drawing made now
// inside these rows and nowhere else.
struct TextRows {
    int top;
    int bottom;
};
constexpr TextRows kLoginTextRows[] = {{20, 150}, {150, 190}, {195, 235}};

bool inText(int y) {
    for (const TextRows& r : kLoginTextRows)
        if (y >= r.top && y < r.bottom) return true;
    return false;
}

// White letters on a gradient whose red and green stay below 0x92.
int letterPixels(const QImage& picture, const TextRows& rows) {
    int n = 0;
    for (int y = rows.top; y < rows.bottom; ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200) ++n;
        }
    return n;
}

// The build's picture is the drawing of login_picture.cpp: the same pixels as
// a drawing made now outside the text, some letters in each line of text;
// and the login window shows exactly the build's pixels. Nothing here
// depends on the fonts installed between the build and the test.
TEST(ShellStartup, TheLoginShowsThePictureTheBuildDrew) {
    shell::useArialOrItsSubstitute();
    const QImage built = shell::builtLoginPicture();
    ASSERT_EQ(built.size(), QSize(220, 250));
    const QImage now = shell::drawLoginPicture();
    ASSERT_EQ(now.size(), built.size());
    ASSERT_EQ(now.format(), built.format());
    for (int y = 0; y < built.height(); ++y) {
        if (inText(y)) continue;
        for (int x = 0; x < built.width(); ++x)
            ASSERT_EQ(built.pixel(x, y), now.pixel(x, y)) << "at " << x << "," << y;
    }
    for (const TextRows& rows : kLoginTextRows)
        EXPECT_GT(letterPixels(built, rows), 20) << "rows " << rows.top << "-" << rows.bottom;
    ShellEnv env;
    env.createMainForm();
    TForm1 login(Form3);
    EXPECT_TRUE(login.Image1->pixmap().toImage().convertToFormat(built.format()) == built);
}

// The server PC writes its version into FIRMABILGI after the login; a
// database that refuses the write (here a trigger) makes the start fail. The
// failure is shown and the start-up ends instead of the exception running out
// of main.
TEST(ShellStartup, ADatabaseErrorAfterTheLoginIsShownAndTheStartEnds) {
    ShellEnv env;
    env.db.exec("update FIRMABILGI set VERSIYON = 1");
    env.db.exec("create exception KV_TEST_RED 'firma satiri yazilamaz'");
    env.db.exec("create trigger KV_TEST_FIRMA for FIRMABILGI before update as begin "
                "exception KV_TEST_RED; end");

    bool started = true;
    EXPECT_NO_THROW(started = env.startAs("ADMIN", "1"));
    EXPECT_FALSE(started);
    EXPECT_TRUE(env.dialogs.contains("Firma bilgileri okunamadı, Program kapatılacak."))
        << env.dialogs.texts().join(" | ").toStdString();
}

// Another copy starting on the server PC holds the firm row while it writes
// the same version: this copy starts all the same, the row as the other
// copy leaves it.
TEST(ShellStartup, TheFirmRowHeldByAnotherCopyDoesNotStopTheStart) {
    ShellEnv env;
    env.db.exec("update FIRMABILGI set VERSIYON = 1");
    ib::Database other;
    ib::Transaction otherTr(&other);
    env.db.connect(other, otherTr);
    {
        ib::Statement hold(&other, &otherTr);
        hold.setSQL("update FIRMABILGI set FIRMATEL = FIRMATEL");
        hold.execQuery(); // left uncommitted: the row stays taken
    }

    bool started = false;
    EXPECT_NO_THROW(started = env.startAs("ADMIN", "1"));
    EXPECT_TRUE(started) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(env.dialogs.contains("Firma bilgileri okunamadı, Program kapatılacak."));
    otherTr.rollback();
    other.close();
}

TEST(ShellStartup, LoginAsAnotherUserIsRememberedInTheSettings) {
    ShellEnv env;
    env.addUser("KASA1", "42");
    env.writeSettings("ADMIN");
    env.createMainForm();
    env.loginWith("KASA1", "42");
    ASSERT_TRUE(Form3->FormCreate());
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "KULLANICI"), "KASA1");
    EXPECT_EQ(Form3->StatusBar1->panelText(1), "KASA1");
    // The connection settings may name another user for the next login; the
    // rights and the logout stay those of the user who logged in.
    Form3->KULLANICI = "ADMIN";
    Form3->openRights();
    EXPECT_EQ(Form3->userName(), "KASA1");
    EXPECT_EQ(Form3->ibk->fieldByName("KULAD").asString(), "KASA1");
    Form3->close();
    EXPECT_EQ(env.db.scalar("select KULLANICI from ISLEM_LOG where ISLEM = 'LOGOUT'").toString(), "KASA1");
}

TEST(ShellStartup, TypedNameComesOutInCapitals) {
    ShellEnv env;
    env.writeSettings("");
    env.createMainForm();
    Form3->ayar_oku();
    TForm1 login(Form3);
    login.show();
    login.Edit1->setFocus();
    QTest::keyClicks(login.Edit1, "admin");
    EXPECT_EQ(login.Edit1->text(), "ADMİN"); // the Turkish capital of i
    login.Edit1->clear();
    QTest::keyClicks(login.Edit1, "abcdefgh");
    EXPECT_EQ(login.Edit1->text(), "ABCDE"); // at most five characters
}

struct RefusedLogin {
    const char* name;
    const char* user;
    const char* password;
    const char* message; // dialog text, or empty
    const char* label;   // Label3 afterwards
};

void PrintTo(const RefusedLogin& c, std::ostream* os) {
    *os << c.name;
}

class ShellRefusedLogin : public ::testing::TestWithParam<RefusedLogin> {};

TEST_P(ShellRefusedLogin, StaysOnTheLoginForm) {
    const RefusedLogin& c = GetParam();
    ShellEnv env;
    env.addUser("KASA1", "ab12");
    env.writeSettings("ADMIN");
    env.createMainForm();
    Form3->ayar_oku();
    Form3->prepareConnection();
    TForm1 login(Form3);
    login.show();
    login.Edit1->setText(c.user);
    login.Edit2->setText(c.password);
    login.Button1->click();

    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(Form3->giris, "H");
    EXPECT_EQ(login.Label3->text(), c.label);
    if (*c.message) {
        EXPECT_TRUE(env.dialogs.contains(c.message));
    } else {
        EXPECT_EQ(env.dialogs.log().size(), 0);
        EXPECT_EQ(login.Edit2->text(), "");
    }
    EXPECT_EQ(env.auditRows("LOGIN"), 0);
    EXPECT_FALSE(Form3->isVisible());

    // The next attempt starts over and succeeds.
    login.Edit1->setText("KASA1");
    login.Edit2->setText("ab12");
    login.Button1->click();
    EXPECT_EQ(Form3->giris, "E");
    EXPECT_EQ(env.auditRows("LOGIN"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRefusedLogin,
    ::testing::Values(RefusedLogin{"WrongPassword", "KASA1", "ab13", "", "Hatalı Şifre.."},
                      RefusedLogin{"PasswordInOtherCase", "KASA1", "AB12", "", "Hatalı Şifre.."},
                      RefusedLogin{"EmptyPassword", "KASA1", "", "", "Hatalı Şifre.."},
                      RefusedLogin{"UnknownUser", "YOK", "1", "Bu isimle bir Kullanıcı Yok..!", "...."},
                      RefusedLogin{"NameInOtherLetters", "kasa1", "ab12", "Bu isimle bir Kullanıcı Yok..!",
                                   "...."}),
    [](const ::testing::TestParamInfo<RefusedLogin>& i) { return std::string(i.param.name); });

TEST(ShellStartup, ServerDownShowsTheConnectionMessage) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    env.setSetting("BAGLANTI", "SUNUCU_IP", unreachableBase().mid(7).replace(':', '/')); // 127.0.0.1/<port>
    env.createMainForm();
    Form3->ayar_oku();
    TForm1 login(Form3);
    login.show();
    login.Edit1->setText("ADMIN");
    login.Edit2->setText("1");
    login.Button1->click();
    EXPECT_TRUE(env.dialogs.contains("Sunucu erişimi Yok: " + Form3->SUNUCU_IP));
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(Form3->giris, "H");
    EXPECT_FALSE(dm1->ib1->connected());
}

TEST(ShellStartup, DatabaseThatDoesNotOpenEndsTheProgram) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    env.setSetting("BAGLANTI", "DB_ADRES", env.file("yok.fdb"));
    env.createMainForm();
    env.loginWith("ADMIN", "1");
    EXPECT_FALSE(Form3->FormCreate());
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_TRUE(env.dialogs.contains("Veritabanına bağlanılamadı. Uygulama kapatılıyor."));
    EXPECT_EQ(env.clock.sleptMs(), 2000); // three attempts, one second apart
    EXPECT_EQ(Form3->giris, "H");
    EXPECT_FALSE(Form3->isVisible());
}

// A database of another schema version stops the start right after the
// connection, before anyone logs in: an old one names the upgrade tool.
TEST(ShellStartup, ADatabaseOfAnotherSchemaVersionIsRefused) {
    struct Case {
        const char* what;
        const char* change;
        QString message;
    };
    const Case cases[] = {
        {"made before schema versions", "drop table SEMA_SURUM",
         QStringLiteral(
             "Veritabanı eski sürümde (sürüm 1, gereken %1). Güncellemek için: tools/upgradedb localhost:")
             .arg(shell::kSchemaVersion)},
        {"newer than the program", "insert into SEMA_SURUM (SURUM, BETIK) values (99, '099_yeni.sql')",
         QStringLiteral(
             "Veritabanı bu programdan yeni (sürüm 99, program sürüm %1 için). Programı güncelleyin.")
             .arg(shell::kSchemaVersion)},
    };
    for (const Case& c : cases) {
        ShellEnv env;
        env.db.exec(c.change);
        bool started = true;
        EXPECT_NO_THROW(started = env.startAs("ADMIN", "1")) << c.what;
        EXPECT_FALSE(started) << c.what;
        EXPECT_TRUE(env.dialogs.contains(c.message + (c.change[0] == 'd' ? env.db.path() : QString())))
            << c.what << ": " << env.dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(Form3->giris, "H") << c.what;
        EXPECT_FALSE(Form3->isVisible()) << c.what;
        EXPECT_FALSE(dm1->ib1->connected()) << c.what;
        EXPECT_EQ(env.auditRows("LOGIN"), 0) << c.what;
    }
}

TEST(ShellStartup, LoginClosedWithEscEndsWithoutLogout) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    env.createMainForm();
    env.loginWith([](TForm1& f) { QTest::keyClick(f.Edit1, Qt::Key_Escape); });
    EXPECT_FALSE(Form3->FormCreate());
    EXPECT_EQ(Form3->giris, "H");
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(env.auditRows("LOGIN"), 0);
    EXPECT_EQ(env.auditRows("LOGOUT"), 0);
}

TEST(ShellStartup, EnterMovesToThePasswordAndLogsIn) {
    ShellEnv env;
    env.writeSettings("");
    env.createMainForm();
    env.loginWith([](TForm1& f) {
        QApplication::setActiveWindow(&f);
        f.Edit1->setFocus();
        QTest::keyClicks(f.Edit1, "ADMIN");
        QTest::keyClick(f.Edit1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit2);
        QTest::keyClicks(f.Edit2, "1");
        QTest::keyClick(f.Edit2, Qt::Key_Return);
    });
    EXPECT_TRUE(Form3->FormCreate());
    EXPECT_EQ(env.auditRows("LOGIN"), 1);
}

TEST(ShellStartup, CloseWritesLogoutAndDisconnects) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    // On the server PC the version is stored in FIRMABILGI with the next commit.
    Form3->close();
    EXPECT_EQ(env.auditRows("LOGOUT", "ÇIKIŞ YAPILDI"), 1);
    EXPECT_EQ(env.db.scalar("select TABLO from ISLEM_LOG where ISLEM = 'LOGOUT'").toString(), "KUL");
    EXPECT_FALSE(dm1->ib1->connected());
    EXPECT_FALSE(dm1->ib3->connected());
    EXPECT_EQ(env.db.scalar("select VERSIYON from FIRMABILGI").toInt(), TForm3::VersionNumber);
}

TEST(ShellStartup, ClientPcStartsOnlyThePrintingProgram) {
    ShellEnv env;
    for (const char* exe : {"mobil.exe", "kvbck.exe", "yazdir.exe"}) {
        QFile f(env.file(exe));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    env.writeSettings("ADMIN");
    env.setSetting("BAGLANTI", "SUNUCU_IP", "127.0.0.1");
    env.createMainForm();
    env.loginWith("ADMIN", "1");
    ASSERT_TRUE(Form3->FormCreate());
    QTest::qWait(50);
    QStringList started;
    for (const auto& s : env.processes.starts())
        started << QFileInfo(s.program).fileName();
    EXPECT_EQ(started, QStringList{"yazdir.exe"});
    EXPECT_EQ(env.db.scalar("select VERSIYON from FIRMABILGI").toInt(), 0);
    EXPECT_TRUE(env.processes.killed().contains("mobil.exe"));
    EXPECT_TRUE(env.processes.killed().contains("vemtaupd.exe"));
    EXPECT_TRUE(env.processes.killed().contains("kvbck.exe"));
}

TEST(ShellStartup, ServerPcStartsItsProgramsWhenNotRunning) {
    ShellEnv env;
    for (const char* exe : {"mobil.exe", "kvbck.exe", "yazdir.exe"}) {
        QFile f(env.file(exe));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    env.processes.addFake("kvbck.exe");
    ASSERT_TRUE(env.startAs());
    QTest::qWait(50);
    QStringList started;
    bool mobilHidden = false;
    for (const auto& s : env.processes.starts()) {
        started << QFileInfo(s.program).fileName();
        if (s.program.endsWith("mobil.exe")) mobilHidden = s.hidden;
    }
    // kvbck.exe was ended by the start-up and then started again.
    EXPECT_EQ(started, (QStringList{"mobil.exe", "kvbck.exe", "yazdir.exe"}));
    EXPECT_TRUE(mobilHidden);
}

TEST(ShellConnectionSettings, SaveChangesTheFileTheFieldsAndTheLogin) {
    ShellEnv env;
    env.writeSettings("ADMIN");
    env.createMainForm();
    Form3->ayar_oku();
    TForm1 login(Form3);
    TForm40 dlg(&login);
    EXPECT_EQ(dlg.Edit1->text(), "localhost");
    EXPECT_EQ(dlg.Edit2->text(), env.db.path());
    EXPECT_EQ(dlg.Edit3->text(), "ADMIN");
    dlg.show();
    QTest::mouseClick(dlg.Label1, Qt::LeftButton);
    EXPECT_EQ(dlg.Edit1->text(), "localhost");
    dlg.Edit1->clear();
    QTest::keyClicks(dlg.Edit1, "SUNUCU");
    EXPECT_EQ(dlg.Edit1->text(), "sunucu");
    dlg.Edit2->setText("/Veri/Dukkan.fdb");
    dlg.Edit3->clear();
    QTest::keyClicks(dlg.Edit3, "kasa1");
    EXPECT_EQ(dlg.Edit3->text(), "KASA1");
    dlg.SpeedButton1->click();

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "SUNUCU_IP"), "sunucu");
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "DB_ADRES"), "/Veri/Dukkan.fdb"); // a path keeps its letters
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "KULLANICI"), "KASA1");
    EXPECT_EQ(Form3->SUNUCU_IP, "sunucu");
    EXPECT_EQ(Form3->DB_ADRES, "/Veri/Dukkan.fdb");
    EXPECT_EQ(Form3->KULLANICI, "KASA1");
    EXPECT_EQ(login.Edit1->text(), "KASA1");
}

TEST(ShellConnectionSettings, SaveWithoutASettingsFileDoesNothing) {
    ShellEnv env;
    env.createMainForm();
    TForm40 dlg;
    dlg.show();
    dlg.Edit1->setText("sunucu");
    dlg.SpeedButton1->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(QFile::exists(env.file("kvayarlar.ini")));
    EXPECT_EQ(Form3->SUNUCU_IP, "");
}

TEST(ShellConnectionSettings, ASettingsFileThatTakesNoWritesIsReportedAndTheDialogStays) {
    ShellEnv env;
    env.createMainForm();
    // A file that reads but refuses every write, whoever runs the test.
    ASSERT_TRUE(QFile::link("/proc/version", env.file("kvayarlar.ini")));
    ASSERT_TRUE(KvAyarlar::exists());
    ASSERT_FALSE(KvAyarlar::write("BAGLANTI", "SUNUCU_IP", "deneme"));
    TForm40 dlg;
    dlg.show();
    dlg.Edit1->setText("sunucu");
    dlg.Edit2->setText("/Veri/Dukkan.fdb");
    dlg.SpeedButton1->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(env.dialogs.contains("Bağlantı ayarları kaydedilemedi"));
    EXPECT_EQ(Form3->SUNUCU_IP, "");
    EXPECT_EQ(Form3->DB_ADRES, "");
}

TEST(ShellConnectionSettings, PingRefusesWhatIsNoHostName) {
    ShellEnv env;
    env.createMainForm();
    TForm40 dlg;
    for (const char* host : {"-f", "a b", "", "x;reboot"}) {
        dlg.Edit1->setText(host);
        dlg.SpeedButton3->click();
        EXPECT_FALSE(dlg.pingRunning()) << host;
        EXPECT_TRUE(dlg.Memo2->toPlainText().endsWith("Sunucuya ULAŞILAMIYOR")) << host;
        EXPECT_TRUE(dlg.Memo2->toPlainText().contains(" error raised, with message : ")) << host;
    }
    bool answered = false;
    EXPECT_EQ(TForm40::pingAnswerLine("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.05 ms", &answered),
              "Sunucu Bağlantısı Var.. Sinyal Kalitesi (Max 4) : 64");
    EXPECT_TRUE(answered);
    TForm40::pingAnswerLine("1 packets transmitted, 0 received", &answered);
    EXPECT_FALSE(answered);
}

} // namespace
