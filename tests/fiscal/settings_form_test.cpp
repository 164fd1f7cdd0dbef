// The device connection settings screen TInPosU on the offscreen platform, in
// a temporary current directory: the four INPOS values shown and saved as
// typed, the settings file created when missing, cancel, the till closed on
// save, and the screen freed when it closes.
#include "common/inifile.h"
#include "common/kvayarlar.h"
#include "fiscal/inpos_settings_entry.h"
#include "fiscal/inpos_settings_form.h"
#include "tests/fixtures/scripted_dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        TInPosU::closeTill = [this] { ++tillClosed; };
    }
    void TearDown() override {
        delete InPosU;
        TInPosU::closeTill = nullptr;
        QDir::setCurrent(previous);
    }
    QString ini() const { return dir.filePath("kvayarlar.ini"); }
    QString value(const QString& key) const { return IniFile(ini()).readString("INPOS", key); }
    // Runs the deferred deletion of a closed screen.
    static void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void type(QLineEdit* e, const QString& text) {
        e->clear();
        QTest::keyClicks(e, text);
    }

    QTemporaryDir dir;
    QString previous;
    int tillClosed = 0;
};

TEST_F(SettingsFormTest, ShowsAndSavesTheFourValuesAsTyped) {
    ASSERT_TRUE(KvAyarlar::createDefault("10.0.0.9"));
    IniFile f(ini());
    f.writeString("INPOS", "SERI_NO", "KVS000000001");
    f.writeString("INPOS", "PC_IP", "192.168.1.50");
    f.writeString("INPOS", "PORTU", "5000");
    f.writeString("INPOS", "DURUM", "open"); // not the word that switches the link on: shown as it is
    f.writeString("BAGLANTI", "DB_SIFRE", "gizli");

    auto* form = new TInPosU;
    EXPECT_EQ(InPosU, form);
    EXPECT_EQ(form->Edit4->text(), "KVS000000001");
    EXPECT_EQ(form->Edit5->text(), "192.168.1.50");
    EXPECT_EQ(form->Edit6->text(), "5000");
    EXPECT_EQ(form->ComboBox12->currentText(), "open");

    // a serial number of the wrong length is stored; the till refuses it when it connects
    type(form->Edit4, "KVS1");
    type(form->Edit5, "10.1.2.3");
    type(form->Edit6, "6000");
    form->ComboBox12->setCurrentText("OPEN");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(value("SERI_NO"), "KVS1");
    EXPECT_EQ(value("PC_IP"), "10.1.2.3");
    EXPECT_EQ(value("PORTU"), "6000");
    EXPECT_EQ(value("DURUM"), "OPEN");
    EXPECT_EQ(IniFile(ini()).readString("BAGLANTI", "DB_SIFRE"), "gizli"); // the rest stays
    EXPECT_EQ(IniFile(ini()).readString("BAGLANTI", "LOCAL_IP"), "10.0.0.9");
    EXPECT_EQ(tillClosed, 1);

    processDeletes();
    EXPECT_EQ(InPosU, nullptr);

    // opened again it shows what was saved, word for word
    auto* again = new TInPosU;
    EXPECT_EQ(again->Edit4->text(), "KVS1");
    EXPECT_EQ(again->ComboBox12->currentText(), "OPEN");
    again->Button2Click();
    processDeletes();
}

TEST_F(SettingsFormTest, SavingWithoutASettingsFileCreatesItForTheOwnerOnly) {
    auto* form = new TInPosU;
    EXPECT_TRUE(form->Edit4->text().isEmpty());
    EXPECT_TRUE(form->ComboBox12->currentText().isEmpty());
    EXPECT_FALSE(QFile::exists(ini())); // opening the screen writes nothing

    type(form->Edit4, "KVS000000002");
    type(form->Edit6, "5000");
    form->ComboBox12->setCurrentText("KAPALI");
    ASSERT_TRUE(form->Button1Click());
    ASSERT_TRUE(QFile::exists(ini()));
    const QFileDevice::Permissions perms = QFile::permissions(ini());
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    EXPECT_EQ(value("SERI_NO"), "KVS000000002");
    EXPECT_EQ(value("PC_IP"), "");
    EXPECT_EQ(value("PORTU"), "5000");
    EXPECT_EQ(value("DURUM"), "KAPALI");
    // a whole settings file, not just one section
    for (const KvAyarlar::Section& s : KvAyarlar::layout())
        EXPECT_TRUE(IniFile(ini()).sectionExists(s.name)) << s.name.toStdString();
    processDeletes();
    EXPECT_EQ(InPosU, nullptr);
}

TEST_F(SettingsFormTest, CancelWritesNothingAndLeavesTheTillOpen) {
    auto* form = new TInPosU;
    type(form->Edit4, "KVS000000003");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_EQ(tillClosed, 0);
    processDeletes();
    EXPECT_EQ(InPosU, nullptr);
}

TEST_F(SettingsFormTest, AFileThatCannotBeWrittenIsReportedAndTheScreenStays) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("kvayarlar.ini")); // a folder where the file should be
    ScriptedDialogs dialogs;
    auto* form = new TInPosU;
    type(form->Edit4, "KVS000000004");
    EXPECT_FALSE(form->Button1Click());
    EXPECT_TRUE(dialogs.contains("Ayar dosyası oluşturulamadı"));
    EXPECT_EQ(tillClosed, 0);
    processDeletes();
    EXPECT_EQ(InPosU, form);
}

TEST_F(SettingsFormTest, TheMenuEntryOpensOneScreen) {
    struct Context : shell::OpenContext {
        void writeEntryRow() override { ++rows; }
        void showCreated(QWidget*, shell::ScreenKind) override { ++shown; }
        void bringToFront(QWidget*) override { ++fronted; }
        void place(QWidget*, bool) override {}
        int rows = 0, shown = 0, fronted = 0;
    } ctx;
    int closed = 0;
    fiscal::registerInPosSettings([&closed] { ++closed; });
    const shell::Opener open = shell::providedOpener("POSBaglantiAyarlari1");
    ASSERT_TRUE(open);
    open(ctx);
    ASSERT_NE(InPosU, nullptr);
    open(ctx);
    EXPECT_EQ(ctx.rows, 1);
    EXPECT_EQ(ctx.shown, 1);
    EXPECT_EQ(ctx.fronted, 1);
    // saving closes the till through the hook the program handed in
    EXPECT_TRUE(InPosU->Button1Click());
    EXPECT_EQ(closed, 1);
    processDeletes();
    EXPECT_EQ(InPosU, nullptr);
    shell::clearProvided();
}

} // namespace
