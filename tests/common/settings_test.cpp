/*
 * Tests the settings file kvayarlar.ini in the current directory, read and written through
 * IniFile, and IniFile on its own. Each KvAyarlar test runs in a fresh temporary current directory
 * through the fixture, because the file's path follows that directory. Reads find sections and
 * keys in any case. An older file that is not UTF-8 is read as Windows-1254. Writes change the
 * file in place, keep the file owner-only, and nothing is cached between calls.
 */
#include "common/inifile.h"
#include "common/kvayarlar.h"
#include "common/netutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <filesystem>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // EXPECT rather than ASSERT, so a missing file lets the test go on with empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// rw------- exactly.
bool ownerOnly(const QString& path) {
    namespace fs = std::filesystem;
    // The permissions must be exactly owner read and write; any group or other bit makes this
    // false.
    return fs::status(path.toStdString()).permissions() == (fs::perms::owner_read | fs::perms::owner_write);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs a test inside a fresh current directory, as the program does.
class InCurrentDir : public ::testing::Test {
protected:
    // SetUp saves the previous directory so TearDown can restore it, keeping later tests from
    // running inside this removed folder.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        old = QDir::currentPath();
        QDir::setCurrent(tmp.path());
    }
    void TearDown() override { QDir::setCurrent(old); }
    QTemporaryDir tmp;
    QString old;
};

using KvAyarlarTest = InCurrentDir;

TEST_F(KvAyarlarTest, MissingFileIsCreatedWithEveryKeyInOrderAndOwnerOnly) {
    EXPECT_FALSE(KvAyarlar::exists());
    ASSERT_TRUE(KvAyarlar::createDefault("10.1.2.3"));
    EXPECT_EQ(KvAyarlar::path(), QDir(tmp.path()).filePath("kvayarlar.ini"));

    const QString text = QString::fromUtf8(readBytes(KvAyarlar::path()));
    QStringList expected;
    // The expected text is every section of the layout in order, each key with an empty value
    // except LOCAL_IP, and blank lines are ignored by the split.
    for (const auto& s : KvAyarlar::layout()) {
        expected << "[" + s.name + "]";
        for (const QString& k : s.keys)
            expected << k + "=" + (k == "LOCAL_IP" ? "10.1.2.3" : "");
    }
    QStringList got = text.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(KvAyarlar::layout().size(), 6);
    EXPECT_EQ(KvAyarlar::layout().at(4).keys.size(), 11);
    EXPECT_EQ(expected.at(1), "LOCAL_IP=10.1.2.3");
    EXPECT_TRUE(expected.contains("DB_SIFRE="));

    EXPECT_TRUE(ownerOnly(KvAyarlar::path()));
    // An existing file is never overwritten; createDefault reports false instead.
    EXPECT_FALSE(KvAyarlar::createDefault("1.1.1.1")) << "an existing file is left alone";
    EXPECT_EQ(KvAyarlar::read("baglanti", "local_ip"), "10.1.2.3");
}

TEST_F(KvAyarlarTest, DefaultAddressIsThisPcsFirstIpv4) {
    ASSERT_TRUE(KvAyarlar::createDefault());
    const QString ip = KvAyarlar::read("BAGLANTI", "LOCAL_IP");
    EXPECT_EQ(ip, LocalIPText());
    EXPECT_EQ(ip.split('.').size(), 4);
    // The address is written high byte first: 0xC0A8010A splits into C0, A8, 01, 0A, which gives
    // 192.168.1.10.
    EXPECT_EQ(ipv4Text(0xC0A8010Au), "192.168.1.10");
}

TEST_F(KvAyarlarTest, HandEditedFileWithOddCaseAndMissingKeys) {
    // A hand-edited file: a ';' comment line, CRLF line ends, names in mixed case, spaces around
    // the key and value, and a value in double quotes.
    writeBytes("kvayarlar.ini",
               "; kasa 2\r\n[Baglanti]\r\n  Sunucu_Ip = 192.168.1.5 \r\nDB_ADRES=\"C:\\db\\kv.fdb\"\r\n"
               "KULLANICI=\r\n[inpos]\r\ndurum=OPEN\r\n");
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "SUNUCU_IP"), "192.168.1.5");
    // The surrounding quotes are dropped from the value.
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "DB_ADRES"), "C:\\db\\kv.fdb");
    EXPECT_EQ(KvAyarlar::read("INPOS", "DURUM"), "OPEN");
    // An empty value, a missing key and a missing section read the same.
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "KULLANICI"), "");
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "DB_SIFRE"), "");
    EXPECT_EQ(KvAyarlar::read("GENEL", "POS_YAZICI"), "");
    // With no value found, IniFile returns the default it was given.
    EXPECT_EQ(IniFile(KvAyarlar::path()).readString("GENEL", "X", "d"), "d");
}

TEST_F(KvAyarlarTest, OldAnsiFileIsReadAsWindows1254) {
    QStringEncoder enc("windows-1254");
    // The file's bytes are encoded in Windows-1254, not UTF-8, and must still be read back
    // correctly.
    writeBytes("kvayarlar.ini",
               "[GENEL]\nFIS_BASLIGI=" + QByteArray(enc.encode(QString::fromUtf8("ŞEKERCİ ĞÜLÇİN"))) +
                   "\nEKRAN2=" + QByteArray(enc.encode(QString::fromUtf8("AÇIK"))) + "\n");
    EXPECT_EQ(KvAyarlar::read("GENEL", "FIS_BASLIGI"), QString::fromUtf8("ŞEKERCİ ĞÜLÇİN"));
    EXPECT_EQ(KvAyarlar::read("GENEL", "EKRAN2"), QString::fromUtf8("AÇIK"));
    // Writing keeps the values and turns the file into UTF-8.
    ASSERT_TRUE(KvAyarlar::write("GENEL", "OSF", "25"));
    EXPECT_TRUE(readBytes(KvAyarlar::path()).contains(QString::fromUtf8("ŞEKERCİ").toUtf8()));
    EXPECT_EQ(KvAyarlar::read("GENEL", "EKRAN2"), QString::fromUtf8("AÇIK"));
}

// A write replaces the value in place while keeping the key's spelling, appends a new key at the
// end of its section before the blank line, and appends a new section at the end of the file. CRLF
// ends are kept. A line break inside a value becomes a space, so "a\r\nDB_SIFRE=x" stays one
// value.
TEST_F(KvAyarlarTest, WritingKeepsEverythingElseAsItWas) {
    const QByteArray original =
        "; elle yazıldı\r\n[BAGLANTI]\r\nSunucu_IP=srv\r\n; yorum\r\nDB_ADRES=/db/a.fdb\r\n"
        "\r\n[GENEL]\r\nRAF1=Zebra\r\nOSF=30\r\n";
    writeBytes("kvayarlar.ini", original);
    QFile::setPermissions("kvayarlar.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ASSERT_TRUE(KvAyarlar::write("baglanti", "SUNUCU_IP", "192.168.1.9"));
    ASSERT_TRUE(KvAyarlar::write("BAGLANTI", "KULLANICI", "ADMIN"));
    ASSERT_TRUE(KvAyarlar::write("MENU", "SAYFA1", "İÇECEK"));
    ASSERT_TRUE(KvAyarlar::write("GENEL", "FIS_BASLIGI", "a\r\nDB_SIFRE=x"));

    const QByteArray expected =
        "; elle yazıldı\r\n[BAGLANTI]\r\nSunucu_IP=192.168.1.9\r\n; yorum\r\nDB_ADRES=/db/a.fdb\r\n"
        "KULLANICI=ADMIN\r\n\r\n[GENEL]\r\nRAF1=Zebra\r\nOSF=30\r\nFIS_BASLIGI=a DB_SIFRE=x\r\n"
        "\r\n[MENU]\r\nSAYFA1=" +
        QString::fromUtf8("İÇECEK").toUtf8() + "\r\n";
    EXPECT_EQ(readBytes(KvAyarlar::path()), expected);
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "DB_SIFRE"), "") << "a line break can not add a key";
    EXPECT_TRUE(ownerOnly(KvAyarlar::path()));
    // The write must leave only the settings file in the folder, with no temporary file behind.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files) == QStringList{"kvayarlar.ini"})
        << "no temporary left";

    // Nothing is cached: a change made behind our back is read at once.
    writeBytes("kvayarlar.ini", "[BAGLANTI]\nSUNUCU_IP=other\n");
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "SUNUCU_IP"), "other");
}

TEST_F(KvAyarlarTest, WriteToMissingFileCreatesItOwnerOnly) {
    ASSERT_TRUE(KvAyarlar::write("BAGLANTI", "DB_SIFRE", "gizli"));
    EXPECT_EQ(KvAyarlar::read("BAGLANTI", "DB_SIFRE"), "gizli");
    EXPECT_TRUE(ownerOnly(KvAyarlar::path()));
}

// Section names are case-insensitive and keep their file order. Values are trimmed, and an '='
// inside a value is kept. An empty section name, or a folder that does not exist, makes
// writeString return false.
TEST(IniFile, SectionsKeysAndDeletion) {
    QTemporaryDir tmp;
    IniFile ini(tmp.filePath("x.ini"));
    EXPECT_EQ(ini.readString("A", "B"), "");
    EXPECT_TRUE(ini.sections().isEmpty());
    ASSERT_TRUE(ini.writeString("A", "k1", "1"));
    ASSERT_TRUE(ini.writeString("A", "k2", " spaced "));
    ASSERT_TRUE(ini.writeString("B", "k", "x=y"));
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.keys("a"), (QStringList{"k1", "k2"}));
    EXPECT_EQ(ini.readString("b", "K"), "x=y");
    EXPECT_EQ(ini.readString("A", "k2"), "spaced");
    EXPECT_TRUE(ini.valueExists("A", "K1"));
    ASSERT_TRUE(ini.deleteKey("A", "k1"));
    EXPECT_FALSE(ini.valueExists("A", "k1"));
    ASSERT_TRUE(ini.eraseSection("a"));
    EXPECT_EQ(ini.sections(), (QStringList{"B"}));
    EXPECT_FALSE(ini.writeString("", "k", "v"));
    EXPECT_FALSE(IniFile(tmp.filePath("no/such/dir/x.ini")).writeString("A", "k", "v"));
}

} // namespace
