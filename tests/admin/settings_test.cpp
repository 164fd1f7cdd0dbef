// Settings screen and firm panel: every control and its key, the page
// renames with their HIZLI rows, the server-only buttons and the passwords
// of the firm row taking effect at once.
#include "tests/fixtures/window_input.h"
#include "tests/shell/shell_env.h"

#include "backoffice/quick_button_steps.h"
#include "common/kvayarlar.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/admin_screens.h"
#include "shell/audit_log_form.h"
#include "shell/backup_form.h"
#include "shell/datamodule.h"
#include "shell/firm_panel.h"
#include "shell/mainform.h"
#include "shell/settings_form.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Delivers pending deleteLater events so forms closed by a save or Escape are destroyed before the
// test checks the global pointers.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Registers the screens, installs the back office's page retitler, opens the settings entry and
// then shows and activates the form so focus and key events reach it. Returns Form26, null if the
// entry did not open it.
TForm26* openSettings() {
    shell::registerAdminScreens();
    // The program's start gives the screen the back office's page moves.
    TForm26::setPageRetitler(&backoffice::quick::retitlePages);
    Form3->openEntry("Ayarlar1");
    if (Form26) {
        Form26->show();
        Form26->activateWindow();
        QApplication::processEvents();
    }
    return Form26;
}

// Inserts count quick-button rows on one page, named after the page with numbers from 1: page
// "MEYVE" with 2 gives "MEYVE 1" as button 1 and "MEYVE 2" as button 2.
void addButtons(TestDb& db, const QString& page, int count) {
    for (int i = 1; i <= count; ++i)
        db.exec("insert into HIZLI (HGRAD, HUAD, HUBUTONNO) values (:P, :A, :N)",
                {{"P", page}, {"A", page + " " + QString::number(i)}, {"N", QString::number(i)}});
}

// Counts the quick-button rows whose HGRAD equals the page title.
int buttonsOn(TestDb& db, const QString& page) {
    return db.scalar("select count(*) from HIZLI where HGRAD = :P", {{"P", page}}).toInt();
}

// pageEdits is indexed from zero, so page 2 is the field of MENU/SAYFA3. The whole text is
// selected so typing replaces it, and focus then moves to Button1 so the field's leave handling
// runs.
void retitle(TForm26* f, int page, const QString& title) {
    QLineEdit* e = f->pageEdits[page];
    e->setFocus();
    e->selectAll();
    typeLetters(e, title);
    f->Button1->setFocus(); // leaving the field
}

TEST(AdminSettings, EveryControlRoundTripsThroughTheFile) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.setSetting("GENEL", "POS_YAZICI", "POS");
    env.setSetting("GENEL", "FIS_DETAY_ONAY", "EVET");
    env.setSetting("GENEL", "OSF", "35");
    env.setSetting("YEDEKLEME_SAATLERI", "SAAT1", "12:30");
    env.setSetting("MENU", "SAYFA11", "SON");
    TForm26* f = openSettings();
    ASSERT_NE(f, nullptr);
    // Opening the screen writes exactly one screen-entry audit row for AYARLAR.
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", "AYARLAR"), 1);
    EXPECT_EQ(f->ComboBox9->currentText(), "POS");
    EXPECT_EQ(f->ComboBox4->currentText(), "EVET");
    EXPECT_EQ(f->Edit19->text(), "35");
    // Index 10 shows MENU/SAYFA11, one less than the page number in the key.
    EXPECT_EQ(f->pageEdits[10]->text(), "SON");
    // MaskEdit1 can only be read.
    EXPECT_TRUE(f->MaskEdit1->isReadOnly());

    // Enter moves on to the next field and is swallowed.
    f->Edit3->setFocus();
    // Lets the focus change settle before the key is sent.
    QApplication::processEvents();
    QTest::keyClick(f->Edit3, Qt::Key_Return);
    // Enter moved the focus from Edit3 to Edit4.
    EXPECT_EQ(QApplication::focusWidget(), f->Edit4);

    // A printer nobody has is stored as typed; option fields take capitals.
    f->ComboBox9->setCurrentText("ELDEN YAZILAN");
    f->ComboBox4->setCurrentText("HAYIR");
    f->ComboBox1->setCurrentText("A4");
    // Typed letters reach the file in capitals, "RAF BAŞLIK", while Edit3 set directly keeps its
    // mixed case.
    typeLetters(f->Edit2, "raf başlık");
    f->Edit3->setText("Fiş Üstü");
    f->Edit19->setText("40");
    f->ComboBox5->setCurrentText("AÇIK");
    // A successful save also closes the screen, which the flushed delete then shows as a null
    // Form26.
    ASSERT_TRUE(f->save());
    flushDeletes();
    EXPECT_EQ(Form26, nullptr);

    // Each section and key with the value the file must hold; the last two were never touched on
    // screen and must survive the save unchanged.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {{"GENEL", "POS_YAZICI", "ELDEN YAZILAN"}, {"GENEL", "FIS_DETAY_ONAY", "HAYIR"},
                    {"GENEL", "5LI", "A4"},                    {"GENEL", "RAF_BARKODU_BASLIGI", "RAF BAŞLIK"},
                    {"GENEL", "FIS_BASLIGI", "Fiş Üstü"},      {"GENEL", "OSF", "40"},
                    {"GENEL", "EKRAN2", "AÇIK"},               {"YEDEKLEME_SAATLERI", "SAAT1", "12:30"},
                    {"MENU", "SAYFA11", "SON"}};
    for (const auto& e : expected)
        EXPECT_EQ(KvAyarlar::read(e.section, e.key), QString::fromUtf8(e.value)) << e.key;
    // The main form took the new values.
    EXPECT_EQ(Form3->POS_YAZICI, "ELDEN YAZILAN");
    // BESLI holds the value stored under GENEL/5LI.
    EXPECT_EQ(Form3->BESLI, "A4");
    EXPECT_EQ(Form3->OSF, "40");
}

TEST(AdminSettings, PageRenameMovesTheRowsBeforeTheSave) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.setSetting("MENU", "SAYFA1", "MEYVE");
    env.setSetting("MENU", "SAYFA3", "İÇECEK");
    addButtons(env.db, "MEYVE", 2);
    addButtons(env.db, "İÇECEK", 3);
    TForm26* f = openSettings();
    ASSERT_NE(f, nullptr);

    retitle(f, 2, "SOĞUK İÇECEK");
    // A retitled page counts as a pending rename until its rows are moved.
    EXPECT_TRUE(f->renamePending());
    // While a rename is pending the save is refused with a message, and neither the file nor the
    // rows change.
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(env.dialogs.contains("Hızlı Menü Başlığını değiştirdiniz. Hızlı Ekran Güncelle Basınız."));
    EXPECT_EQ(KvAyarlar::read("MENU", "SAYFA3"), "İÇECEK");
    EXPECT_EQ(buttonsOn(env.db, "İÇECEK"), 3);

    // HizliGuncelle moves only the renamed page's rows; MEYVE keeps its two.
    f->HizliGuncelle->click();
    EXPECT_FALSE(f->renamePending());
    EXPECT_EQ(buttonsOn(env.db, "İÇECEK"), 0);
    EXPECT_EQ(buttonsOn(env.db, "SOĞUK İÇECEK"), 3);
    EXPECT_EQ(buttonsOn(env.db, "MEYVE"), 2);
    // File and rows agree at once, whether or not "Kaydet" follows.
    EXPECT_EQ(KvAyarlar::read("MENU", "SAYFA3"), "SOĞUK İÇECEK");

    // A second rename in the same session moves them again.
    retitle(f, 2, "SU");
    // The second rename moves from the title set by the first, not the one the screen opened with.
    f->HizliGuncelle->click();
    EXPECT_EQ(buttonsOn(env.db, "SU"), 3);
    EXPECT_EQ(buttonsOn(env.db, "SOĞUK İÇECEK"), 0);
    // With nothing pending the save now succeeds.
    EXPECT_TRUE(f->save());
    EXPECT_EQ(KvAyarlar::read("MENU", "SAYFA3"), "SU");
}

TEST(AdminSettings, PageRenameThatTheFileRefusesIsReported) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.setSetting("MENU", "SAYFA3", "İÇECEK");
    addButtons(env.db, "İÇECEK", 3);
    TForm26* f = openSettings();
    ASSERT_NE(f, nullptr);

    // From here on the settings file reads but refuses every write.
    ASSERT_TRUE(QFile::remove(env.file("kvayarlar.ini")));
    // A link to /proc/version can be read but not written, so every write to the settings file now
    // fails, as the next line confirms.
    ASSERT_TRUE(QFile::link("/proc/version", env.file("kvayarlar.ini")));
    ASSERT_FALSE(KvAyarlar::write("MENU", "SAYFA3", "deneme"));

    retitle(f, 2, "SU");
    // The rows still move to "SU" even though the file write fails and renamePages reports false.
    EXPECT_FALSE(f->renamePages());
    EXPECT_TRUE(env.dialogs.contains("Hızlı menü başlıkları ayarlar dosyasına yazılamadı."));
    EXPECT_EQ(buttonsOn(env.db, "SU"), 3);
    // The screen follows the rows; saving tries the file again and says it failed.
    EXPECT_FALSE(f->renamePending());
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(env.dialogs.contains("Ayarlar dosyası yazılamadı."));
}

TEST(AdminSettings, PageRenamesNeverMergeTwoPages) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.setSetting("MENU", "SAYFA1", "A");
    env.setSetting("MENU", "SAYFA2", "B");
    addButtons(env.db, "A", 1);
    addButtons(env.db, "B", 2);
    addButtons(env.db, "ESKİ", 4); // rows of a page that no longer has a title
    TForm26* f = openSettings();
    ASSERT_NE(f, nullptr);
    // A snapshot of the titles the screen remembers, to show that refused renames leave them
    // untouched.
    const QStringList before = f->rememberedTitles();

    // Two pages with one title: refused, nothing moves.
    retitle(f, 0, "B");
    EXPECT_FALSE(f->renamePages());
    EXPECT_TRUE(env.dialogs.contains("Aynı başlık iki sayfada olamaz: B"));
    EXPECT_EQ(buttonsOn(env.db, "A"), 1);
    EXPECT_EQ(buttonsOn(env.db, "B"), 2);

    // A title that other rows already carry: refused.
    retitle(f, 0, "ESKİ");
    EXPECT_FALSE(f->renamePages());
    EXPECT_TRUE(env.dialogs.contains("\"ESKİ\" başlıklı hızlı ürünler zaten var."));
    EXPECT_EQ(buttonsOn(env.db, "ESKİ"), 4);
    // After both refusals the remembered titles are still the ones from opening.
    EXPECT_EQ(f->rememberedTitles(), before);

    // Swapping two titles swaps the rows.
    retitle(f, 0, "B");
    retitle(f, 1, "A");
    // Both renames are applied in one call, so the rows trade places: A now has B's two rows and B
    // has A's one.
    EXPECT_TRUE(f->renamePages());
    EXPECT_EQ(buttonsOn(env.db, "A"), 2);
    EXPECT_EQ(buttonsOn(env.db, "B"), 1);
    // Page title fields take at most 15 characters.
    EXPECT_EQ(f->pageEdits[0]->maxLength(), 15);
}

// connection is a database name where $DB is replaced by the test database's path; the two flags
// give the expected state of Button2 and Button3 and whether backup opens.
struct ServerCase {
    const char* name;
    const char* connection;
    bool buttonsEnabled;
    bool backupOpens;
};

// Lets gtest print a case by its name.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class AdminSettingsServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(AdminSettingsServer, OnlyTheServerReachesFirmPanelAndBackup) {
    const ServerCase& c = GetParam();
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    // The real database name is kept so it can be restored at the end.
    const QString real = dm1->ib1->databaseName();
    QString name = QString::fromLatin1(c.connection);
    name.replace("$DB", env.db.path());
    // The connection is closed and renamed before the form is built, so the form sees the case's
    // name.
    dm1->ib1->close();
    dm1->ib1->setDatabaseName(name);
    TForm26 f;
    EXPECT_EQ(f.Button2->isEnabled(), c.buttonsEnabled);
    EXPECT_EQ(f.Button3->isEnabled(), c.buttonsEnabled);
    if (!c.buttonsEnabled) {
        // The firm row is neither loaded nor editable on a client.
        TForm28 panel;
        EXPECT_FALSE(panel.ib1->active());
        EXPECT_FALSE(panel.Button1->isEnabled());
        EXPECT_FALSE(panel.Button2->isEnabled());
    }
    if (c.buttonsEnabled) {
        // For a "localhost" name the real path is restored so backup can open; other names stay as
        // set.
        dm1->ib1->setDatabaseName(name.startsWith("localhost") ? real : name);
        f.Button3->click();
        EXPECT_EQ(Form41 != nullptr, c.backupOpens);
        EXPECT_EQ(env.dialogs.contains("Yedekleme İşlemi Sadece SERVER da yapılır.."), !c.backupOpens);
    }
    // Restores and reopens the real connection so the environment can be torn down normally.
    dm1->ib1->setDatabaseName(real);
    dm1->ib1->open();
}

// An address gives a client with both buttons off; "localsrv" enables them but backup refuses;
// only "localhost" opens backup.
INSTANTIATE_TEST_SUITE_P(Cases, AdminSettingsServer,
                         ::testing::Values(ServerCase{"Client", "10.0.0.9:$DB", false, false},
                                           ServerCase{"LocalButNotLocalhost", "localsrv:$DB", true, false},
                                           ServerCase{"Server", "localhost:$DB", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdminSettings, MissingSettingsFileEndsTheProgram) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    // With the settings file gone the form can not load.
    QFile::remove(KvAyarlar::path());
    int ended = 0;
    // The terminate hook only counts calls here, so the test process keeps running.
    TForm26::terminateApplication = [&ended]() { ++ended; };
    {
        TForm26 f;
        EXPECT_FALSE(f.loaded());
        EXPECT_FALSE(f.save());
    }
    // Restores the quitting hook before later tests run.
    TForm26::terminateApplication = []() { QCoreApplication::quit(); };
    // One call in total, across construction and the failed save.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(env.dialogs.contains("Ayarlar dosyası OKUNAMADI."));
}

TEST(AdminFirmPanel, AccessCodeThenSaveAppliesThePasswordsAtOnce) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    shell::registerAdminScreens();
    TForm26* s = openSettings();
    ASSERT_NE(s, nullptr);
    s->Button2->click();
    ASSERT_NE(Form28, nullptr);
    TForm28* p = Form28;
    EXPECT_EQ(p->DBEdit1->text(), "KAVRUN MAĞAZA");
    EXPECT_EQ(p->DBEdit8->echoMode(), QLineEdit::Password);

    // Saving outside edit mode does nothing; a wrong code says nothing.
    EXPECT_FALSE(p->Kaydet());
    env.dialogs.expectPassword(QString("9999"), "Şifre Giriniz(E/H)");
    env.dialogs.clearLog();
    EXPECT_FALSE(p->Duzenle());
    // The wrong code yields only the prompt itself; no other dialog is logged.
    EXPECT_EQ(env.dialogs.log().size(), 1);
    EXPECT_FALSE(p->editing());

    env.dialogs.expectPassword(QString("1234"));
    ASSERT_TRUE(p->Duzenle());
    // In edit mode the password field shows its digits.
    EXPECT_EQ(p->DBEdit8->echoMode(), QLineEdit::Normal);
    p->DBEdit8->selectAll();
    typeLetters(p->DBEdit8, "0567"); // a leading zero can not be stored
    EXPECT_EQ(p->DBEdit8->text(), "567");
    p->DBEdit10->selectAll();
    typeLetters(p->DBEdit10, "4242");
    p->DBEdit1->selectAll();
    typeLetters(p->DBEdit1, "YENİ DÜKKAN");
    // Button2 saves the row and leaves edit mode.
    p->Button2->click();
    EXPECT_FALSE(p->editing());
    EXPECT_EQ(p->DBEdit8->echoMode(), QLineEdit::Password);
    // The main form takes the new report and special passwords at once; the untouched one stays
    // 1234.
    EXPECT_EQ(Form3->raporsifre, 567);
    EXPECT_EQ(Form3->ozelsifre, 4242);
    EXPECT_EQ(Form3->silmesifre, 1234);
    // FIRMABILGI holds exactly one row, which now carries the typed values.
    const auto row = env.db.rows("select RAPORSIFRE, OZELSIFRE, FIRMAADI from FIRMABILGI");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toInt(), 567);
    EXPECT_EQ(row[0][1].toInt(), 4242);
    EXPECT_EQ(row[0][2].toString(), "YENİ DÜKKAN");

    // The report menus ask the new password without a restart.
    env.dialogs.expectPassword(QString("567"), "Şifre Giriniz(E/H)");
    // The report password prompt now accepts 567, so the audit viewer opens.
    Form3->openEntry("IslemLog1");
    EXPECT_NE(IslemLog, nullptr);

    // Closing the settings screen closes the panel it owns.
    s->close();
    // After the settings screen closes and its deletion runs, the panel's global pointer is null.
    flushDeletes();
    EXPECT_EQ(Form28, nullptr);
}

} // namespace
