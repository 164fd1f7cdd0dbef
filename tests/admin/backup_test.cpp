// Backup and maintenance on a real database of the local server: the
// archive and what it restores to, the repair runs, a failed packing, the
// copy to a drive, the archive list and clean-up, and index maintenance.
#include "tests/shell/shell_env.h"

#include "platform/ib/ib.h"
#include "shell/backup_form.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

namespace {

// Copies the text of each row of a list widget in row order, so a test can compare a whole list or
// search it; an empty widget gives an empty list.
QStringList items(const QListWidget* l) {
    QStringList s;
    for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
    return s;
}

// True when at least one line holds `part` anywhere in it; status lines begin with a time stamp,
// so an exact match would miss them.
bool anyContains(const QStringList& lines, const QString& part) {
    for (const QString& l : lines)
        if (l.contains(part)) return true;
    return false;
}

// The names and the single entry of an archive; empty when it does not open.
QStringList archiveEntries(const QString& archive) {
    QStringList names;
    int err = 0;
    // Opened read-only through libzip; when the open fails, err is not looked at and the empty
    // list is the only sign of it.
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z) return names;
    // Names are read by index, so the list keeps the archive's own entry order.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names << QString::fromUtf8(zip_get_name(z, i, 0));
    zip_close(z);
    return names;
}

// Writes one named entry of an archive to `target` in 64 KiB blocks. Returns false when the
// archive or the entry does not open, the target cannot be created, a write comes out short or a
// read fails.
bool extract(const QString& archive, const QString& entry, const QString& target) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z) return false;
    zip_file_t* f = zip_fopen(z, entry.toUtf8().constData(), 0);
    // Each later step runs only while ok holds, so a missing entry never creates the target file.
    bool ok = f != nullptr;
    QFile out(target);
    ok = ok && out.open(QIODevice::WriteOnly);
    char buf[65536];
    zip_int64_t n = 0;
    while (ok && (n = zip_fread(f, buf, sizeof buf)) > 0) ok = out.write(buf, n) == n;
    // A negative count is a libzip read error; zero ends the loop normally, and n stays 0 when the
    // loop never ran.
    if (n < 0) ok = false;
    // f is null when the entry was missing; the archive itself is closed on every path that opened
    // it.
    if (f) zip_fclose(f);
    zip_close(z);
    return ok;
}

// One call of the tool runner as TForm41 made it: the program, its arguments and its environment.
struct GfixRun {
    QString program;
    QStringList args;
    QStringList env;
};

class AdminBackup : public ::testing::Test {
protected:
    // The clock is pinned to 4 March 2025, 22:15, so every archive is named 20250304 and status
    // lines start with "04.03.2025 22:15".
    void SetUp() override {
        TForm41::resetRunState();
        env.clock.set(QDateTime(QDate(2025, 3, 4), QTime(22, 15)));
        ASSERT_TRUE(env.startAs());
        QCoreApplication::processEvents(); // the start-up's own program starts
        folder = env.db.folder() + "/";
        // Until a test fills `drives`, the form sees no removable drive at all.
        TForm41::removableDrives = [this]() { return drives; };
        // The real runner is kept so the recording wrapper can forward to it, and TearDown can put
        // it back.
        realRunner = TForm41::runTool;
        // The real tool, with each run recorded.
        TForm41::runTool = [this](const QString& p, const QStringList& a, const QStringList& e) {
            runs.push_back({p, a, e});
            return realRunner(p, a, e);
        };
    }
    // The runner, the drive lookup and the batch file are statics of TForm41, so they outlive this
    // test and must be restored before the next one.
    void TearDown() override {
        TForm41::runTool = realRunner;
        TForm41::removableDrives = backup::systemRemovableDrives;
        TForm41::batchFile = QStringLiteral("/db/toplu.sh");
        TForm41::resetRunState();
    }

    ShellEnv env;
    QString folder;
    QStringList drives;
    std::vector<GfixRun> runs;
    decltype(TForm41::runTool) realRunner;
};

// Without padding, 21 January and 1 December would both give "2025121"; the path helpers strip a
// "localhost:" server prefix, leave a plain path as it is, and keep the folder's trailing slash.
TEST(AdminBackupNames, DateStampIsZeroPadded) {
    EXPECT_EQ(backup::dateStamp(QDate(2025, 3, 4)), "20250304");
    EXPECT_NE(backup::dateStamp(QDate(2025, 1, 21)), backup::dateStamp(QDate(2025, 12, 1)));
    EXPECT_EQ(backup::databasePath("localhost:/data/shop/2013.vemta"), "/data/shop/2013.vemta");
    EXPECT_EQ(backup::databaseFolder("localhost:/data/shop/2013.vemta"), "/data/shop/");
    EXPECT_EQ(backup::databasePath("/data/x.fdb"), "/data/x.fdb");
}

TEST_F(AdminBackup, BackupLeavesARestorableArchiveAndNoFbk) {
    // A row in the work table, to check later that the backup emptied it.
    env.db.exec("insert into STOKDRM (STDRUID, STDRTOPLAM) values ('1', 5)");
    env.db.disconnectHelper(); // the repair runs want the database to themselves
    TForm41 f;
    // Answers yes to the question whose text is given.
    env.dialogs.expectQuestion(true, "Database YEDEK Alınacak..?");
    ASSERT_TRUE(f.YedekAl());

    // The archive is named after the date stamp, and the .fbk it was packed from is gone once
    // packing succeeds.
    const QString zip = folder + "20250304.zip";
    EXPECT_TRUE(QFileInfo::exists(zip));
    EXPECT_FALSE(QFileInfo::exists(folder + "20250304.fbk"));
    EXPECT_EQ(archiveEntries(zip), QStringList{"20250304.fbk"});
    EXPECT_EQ(TForm41::lastStamp(), "20250304");
    EXPECT_TRUE(items(f.ListBox3).contains("20250304.zip"));
    const QStringList status = items(f.ListBox2);
    EXPECT_TRUE(anyContains(status, " - Templer Boşaltılıyor."));
    EXPECT_TRUE(anyContains(status, folder + "20250304.fbk Adresine Yedeklendi."));
    EXPECT_TRUE(anyContains(status, " - Sıkıştırma işlemi Bitti."));
    EXPECT_TRUE(status.first().startsWith("04.03.2025 22:15"));

    // Three repair runs, one after the other, on the database itself, the
    // password only in their environment.
    ASSERT_EQ(runs.size(), 3u);
    // The repair runs must come in this order: validate, then kill, then sweep.
    const char* options[] = {"-validate", "-kill", "-sweep"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i].program, "gfix");
        EXPECT_EQ(runs[i].args, (QStringList{options[i], env.db.serverPath()}));
        // The password appears only as ISC_PASSWORD in the environment, never among the arguments.
        EXPECT_FALSE(runs[i].args.join(' ').contains(TestDb::password()));
        EXPECT_TRUE(runs[i].env.contains("ISC_PASSWORD=" + TestDb::password()));
        EXPECT_TRUE(anyContains(status, QString(" - gfix %1 tamamlandı.").arg(options[i])));
    }

    // The work table was emptied and the connection is back.
    EXPECT_TRUE(dm1->ib1->connected());
    EXPECT_EQ(env.db.scalar("select count(*) from STOKDRM").toInt(), 0);

    // The archive restores into a working database.
    QTemporaryDir restore(QDir::tempPath() + "/kavrun-restore-XXXXXX");
    QFile::setPermissions(restore.path(), QFile::Permissions(0x7777));
    const QString fbk = restore.path() + "/r.fbk";
    ASSERT_TRUE(extract(zip, "20250304.fbk", fbk));
    // gbak -c creates a new database from the backup file; the user and password come from the
    // environment, as for the repair runs.
    QProcess gbak;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("ISC_USER", "SYSDBA");
    pe.insert("ISC_PASSWORD", TestDb::password());
    gbak.setProcessEnvironment(pe);
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    const QString restored = restore.path() + "/r.fdb";
    gbak.start("gbak", {"-c", fbk, "localhost:" + restored});
    // Waits at most two minutes for the restore.
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    {
        TestDb rdb = TestDb::existing(restored, TestDb::Server);
        // The ADMIN user in row 1 shows that the user table came through the restore.
        EXPECT_EQ(rdb.scalar("select KULAD from KUL where KULID = 1").toString(), "ADMIN");
        // The helper connection is dropped first, because the database cannot be dropped while it
        // is still attached.
        rdb.disconnectHelper();
    }
    ib::Database::dropDatabase("localhost:" + restored, "sysdba", TestDb::password());

    // Copies to a drive: the second one lands beside the first under a new name.
    QTemporaryDir drive;
    // The form reads the drive list again only on SurucuYenile.
    drives = {drive.path()};
    f.SurucuYenile();
    ASSERT_TRUE(f.UsbKaydet());
    ASSERT_TRUE(f.UsbKaydet());
    // Name order puts "20250304 (2).zip" first, because a space sorts before '.'.
    EXPECT_EQ(QDir(drive.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"20250304 (2).zip", "20250304.zip"}));
    QFile a(drive.path() + "/20250304.zip"), b(drive.path() + "/20250304 (2).zip"), src(zip);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && src.open(QIODevice::ReadOnly));
    const QByteArray original = src.readAll();
    EXPECT_EQ(a.readAll(), original);
    EXPECT_EQ(b.readAll(), original);
    // Each copy reports its own information dialog.
    EXPECT_EQ(env.dialogs.texts(ScriptedDialogs::Kind::Information).count("Belirtilen Diske Kopyalama Tamamlandı"),
              2);
    EXPECT_TRUE(items(f.ListBox2).contains("Yedek Belirtilen sürücüye kopyalandı."));
}

TEST_F(AdminBackup, AnsweredNoEmptiesTheWorkTableButTakesNoBackup) {
    env.db.exec("insert into STOKDRM (STDRUID, STDRTOPLAM) values ('1', 5)");
    TForm41 f;
    // The answer is no; the emptying of the work table has already happened before the question is
    // asked.
    env.dialogs.expectQuestion(false);
    EXPECT_FALSE(f.YedekAl());
    const QStringList status = items(f.ListBox2);
    // Exactly two status lines: the emptying, then the refusal.
    ASSERT_EQ(status.size(), 2);
    EXPECT_TRUE(status.at(0).endsWith(" - Templer Boşaltılıyor."));
    EXPECT_TRUE(status.at(1).endsWith(" - Yedekleme AnaBilgisayarda olmadığı için Başlatılamadı."));
    EXPECT_EQ(env.db.scalar("select count(*) from STOKDRM").toInt(), 0);
    EXPECT_TRUE(dm1->ib1->connected());
    // No repair run was recorded and no stamp was kept, so a later USB copy is refused.
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(TForm41::lastStamp().isEmpty());
}

TEST_F(AdminBackup, FailedPackingIsReportedAndKeepsTheFbk) {
    env.db.disconnectHelper();
    // Something that is no archive stands where the archive must go.
    ASSERT_TRUE(QDir().mkpath(folder + "20250304.zip/engel"));
    TForm41 f;
    env.dialogs.expectQuestion(true);
    EXPECT_FALSE(f.YedekAl());
    // The .fbk stays on disk when packing fails.
    EXPECT_TRUE(QFileInfo(folder + "20250304.fbk").isFile());
    EXPECT_TRUE(anyContains(items(f.ListBox2), " - Sıkıştırma işlemi Başarısız"));
    EXPECT_FALSE(anyContains(items(f.ListBox2), " - Sıkıştırma işlemi Bitti."));
    // Exactly one error dialog is shown for the failed packing.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_TRUE(env.dialogs.contains("Yedek sıkıştırılamadı"));
    EXPECT_TRUE(dm1->ib1->connected());
}

TEST_F(AdminBackup, UsbCopyNeedsADriveAndABackupFirst) {
    TForm41 f;
    // With the drive list still empty, the form reports that no flash disk is plugged in.
    EXPECT_FALSE(f.UsbKaydet());
    EXPECT_EQ(env.dialogs.lastText(), "USB Flash disk takılı değil");
    QTemporaryDir drive;
    drives = {drive.path()};
    f.SurucuYenile();
    // A refresh selects the first drive.
    EXPECT_EQ(f.ListBox1->currentRow(), 0);
    // An archive of today's name from another run does not count.
    QFile(folder + "20250304.zip").open(QIODevice::WriteOnly);
    EXPECT_FALSE(f.UsbKaydet());
    EXPECT_EQ(env.dialogs.lastText(),
              "Yedek Almadan Flash yedekleme yapamazsınız.. Önce Yedek al Butonuna basın");
    EXPECT_TRUE(QDir(drive.path()).isEmpty());
}

TEST_F(AdminBackup, OldArchivesGoOnlyAfterAskingAndTheNewestStays) {
    // A mix of date-named zips, a rar and an unrelated text file.
    for (const char* name : {"20250101.zip", "20250201.zip", "eski.rar", "20250301.zip", "notlar.txt"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
        file.close();
        // Modification times in name order.
        file.open(QIODevice::ReadWrite);
        // mid(4, 2) takes the month digits of a date name: "20250201" gives 2, so 1 January plus
        // 60 days. "eski.rar" gives ".r" and "notlar.txt" gives "ar", both 0, so 1 January.
        file.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addDays(QString(name).mid(4, 2).toInt() * 30),
                         QFileDevice::FileModificationTime);
        file.close();
    }
    TForm41 f;
    // Only the .zip names are listed, in name order.
    EXPECT_EQ(items(f.ListBox3), (QStringList{"20250101.zip", "20250201.zip", "20250301.zip"}));
    env.dialogs.expectQuestion(false, "eski yedek silinecek");
    // When the question is declined, nothing is deleted and 0 is returned.
    EXPECT_EQ(f.EskileriSil(), 0);
    EXPECT_EQ(items(f.ListBox3).size(), 3);
    // The question names the newest archive, the one that stays.
    env.dialogs.expectQuestion(true, "20250301.zip");
    // Three files go: the two older zips and eski.rar, as the next listing shows.
    EXPECT_EQ(f.EskileriSil(), 3);
    EXPECT_EQ(QDir(folder).entryList({"*.zip", "*.rar"}, QDir::Files), QStringList{"20250301.zip"});
    // Files that are neither .zip nor .rar are left alone.
    EXPECT_TRUE(QFileInfo::exists(folder + "notlar.txt"));
    EXPECT_EQ(items(f.ListBox3), QStringList{"20250301.zip"});
}

TEST_F(AdminBackup, BackupLogIsShownAndEmptied) {
    QFile log(env.file("Yedek_Log.txt"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // The CRLF line ends do not show in the list.
    log.write("03.03.2025 yedek alındı\r\n04.03.2025 yedek alındı\r\n");
    log.close();
    TForm41 f;
    EXPECT_EQ(items(f.ListBox4), (QStringList{"03.03.2025 yedek alındı", "04.03.2025 yedek alındı"}));
    f.Button6->click();
    EXPECT_EQ(f.ListBox4->count(), 0);
    EXPECT_EQ(QFileInfo(env.file("Yedek_Log.txt")).size(), 0);
}

TEST_F(AdminBackup, IndexMaintenanceRunsEveryLineAndRestartsTheHelpers) {
    QFile script(env.file("update1.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // A good update, a line that fails on a missing table, a blank line, and a good update with
    // non-ASCII text.
    script.write("update FIRMABILGI set DEPOIP = '1.2.3.4'\r\n"
                 "update YOK_BOYLE_TABLO set X = 1\r\n"
                 "\r\n"
                 "update FIRMABILGI set FIRMAIL = 'İZMİR'\r\n");
    script.close();
    // mobil.exe and kvbck.exe exist on disk; vemtaupd.exe is only a fake running process, so it is
    // killed but never started again.
    for (const char* exe : {"mobil.exe", "kvbck.exe"}) QFile(env.file(exe)).open(QIODevice::WriteOnly);
    for (const char* exe : {"mobil.exe", "vemtaupd.exe", "kvbck.exe"}) env.processes.addFake(exe);
    const QString batch = env.file("toplu.sh");
    QFile(batch).open(QIODevice::WriteOnly);
    TForm41::batchFile = batch;

    TForm41 f;
    // Counts taken before the run, so what the start-up launched is left out.
    const qsizetype killedBefore = env.processes.killed().size();
    const qsizetype startsBefore = env.processes.starts().size();
    f.Button7->click();
    // The form is enabled again once maintenance ends.
    EXPECT_TRUE(f.isEnabled());
    const auto row = env.db.rows("select DEPOIP, FIRMAIL from FIRMABILGI");
    EXPECT_EQ(row[0][0].toString(), "1.2.3.4");
    EXPECT_EQ(row[0][1].toString(), "İZMİR");
    const QString errors = f.Memo3->toPlainText();
    // Memo3 holds only the failing lines, each followed by ":-:" and the error, then the closing
    // line.
    EXPECT_TRUE(errors.startsWith("update YOK_BOYLE_TABLO set X = 1:-:"));
    EXPECT_TRUE(errors.endsWith("Index Bakımı Bitti"));
    EXPECT_FALSE(errors.contains("FIRMABILGI"));
    // Memo2 echoes each line, joined with \n although the file used \r\n.
    EXPECT_TRUE(f.Memo2->toPlainText().startsWith("update FIRMABILGI set DEPOIP = '1.2.3.4'\nupdate YOK_BOYLE_TABLO"));
    EXPECT_TRUE(f.Memo2->toPlainText().endsWith("Index Bakımı Bitti"));
    // The blank line is not counted, so there are three statements.
    EXPECT_EQ(f.Label6->text(), "3/3 // Bitti");

    // The helpers are killed in this order.
    EXPECT_EQ(env.processes.killed().mid(killedBefore), (QStringList{"mobil.exe", "vemtaupd.exe", "kvbck.exe"}));
    const auto starts = env.processes.starts().mid(startsBefore);
    ASSERT_EQ(starts.size(), 3);
    EXPECT_EQ(starts[0].program, env.file("mobil.exe"));
    EXPECT_TRUE(starts[0].hidden);
    EXPECT_EQ(starts[1].program, env.file("kvbck.exe"));
    // The batch file runs through /bin/sh with its path as the single argument.
    EXPECT_EQ(starts[2].program, "/bin/sh");
    EXPECT_EQ(starts[2].args, QStringList{batch});
    EXPECT_TRUE(dm1->ib1->connected());
}

TEST_F(AdminBackup, EmptyScriptStillFinishesAndRestarts) {
    QFile(env.file("update1.txt")).open(QIODevice::WriteOnly);
    for (const char* exe : {"mobil.exe", "kvbck.exe"}) QFile(env.file(exe)).open(QIODevice::WriteOnly);
    // Since this batch file does not exist, only the two programs are started.
    TForm41::batchFile = env.file("yok.sh"); // not installed here
    TForm41 f;
    const qsizetype startsBefore = env.processes.starts().size();
    f.IndexBakimi();
    // With no statements, only the closing line is written to each memo.
    EXPECT_EQ(f.Memo2->toPlainText(), "Index Bakımı Bitti");
    EXPECT_EQ(f.Memo3->toPlainText(), "Index Bakımı Bitti");
    EXPECT_EQ(env.processes.starts().size() - startsBefore, 2);
}

} // namespace

namespace {

// Row count and a checksum of the primary key of every table of the shop,
// and the value of every generator, as one text per object.
QStringList contentPrint(TestDb& db) {
    // Gives one line per table, "NAME count checksum", then one line per generator, both sorted by
    // name, so two databases compare as equal lists.
    QStringList out;
    // User tables only: system tables are skipped, and so are views, which have view BLR.
    for (const QVariantList& t : db.rows("select trim(r.RDB$RELATION_NAME) from RDB$RELATIONS r "
                                         "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null "
                                         "order by 1")) {
        const QString table = t.value(0).toString();
        QStringList parts;
        // The primary key's fields, in key order.
        for (const QVariantList& k : db.rows("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                                             "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                             "where c.RDB$RELATION_NAME = :T and "
                                             "c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                             "order by s.RDB$FIELD_POSITION",
                                             {{"T", table}}))
            parts << QString("coalesce(cast(\"%1\" as varchar(64)), '?')").arg(k.value(0).toString());
        // A table without a primary key gets the checksum "0", so only its row count is compared.
        const QString sum = parts.isEmpty() ? QStringLiteral("0")
                                            : "coalesce(sum(mod(hash(" + parts.join(" || '|' || ") +
                                                  "), 1000000007)), 0)";
        const QVariantList r = db.rows(QString("select count(*), %1 from \"%2\"").arg(sum, table)).value(0);
        out << QString("%1 %2 %3").arg(table, r.value(0).toString(), r.value(1).toString());
    }
    for (const QVariantList& g : db.rows("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                         "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1")) {
        const QString name = g.value(0).toString();
        // gen_id with step 0 reads the generator without moving it.
        out << QString("generator %1 %2")
                   .arg(name, db.scalar(QString("select gen_id(\"%1\", 0) from RDB$DATABASE").arg(name)).toString());
    }
    return out;
}

} // namespace

// A backup is only as good as its restore: the demo shop's archive, restored
// through the services manager into a new file, holds every table row for
// row (count and key checksum) and every generator where it was.
TEST_F(AdminBackup, TheArchiveRestoresEveryTableRowForRow) {
    dm1->ib1->close(); // the demo rows go in alone
    env.db.disconnectHelper();
    QProcess isql;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("ISC_USER", "SYSDBA");
    pe.insert("ISC_PASSWORD", TestDb::password());
    isql.setProcessEnvironment(pe);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // -bail stops at the first failing statement, -ch UTF8 sets the connection's character set,
    // and -i gives the script to read.
    isql.start("isql-fb", {"-q", "-bail", "-ch", "UTF8", env.db.serverPath(), "-i",
                           QStringLiteral(KAVRUN_SOURCE_DIR "/database/demo.sql")});
    ASSERT_TRUE(isql.waitForFinished(120000));
    const QString isqlOut = QString::fromUtf8(isql.readAll());
    ASSERT_EQ(isql.exitCode(), 0) << isqlOut.toStdString();
    // The exit code alone is not relied on; the output is scanned for failed statements too.
    ASSERT_FALSE(isqlOut.contains("Statement failed")) << isqlOut.toStdString();
    dm1->ib1->open();
    // More than 100 detail rows shows that the demo data went in.
    ASSERT_GT(env.db.scalar("select count(*) from SFATDETAY").toInt(), 100);

    env.db.disconnectHelper();
    TForm41 f;
    env.dialogs.expectQuestion(true, "Database YEDEK Alınacak..?");
    ASSERT_TRUE(f.YedekAl());
    dm1->ib1->close(); // nothing writes while the two are compared
    const QStringList source = contentPrint(env.db);

    QTemporaryDir restore(QDir::tempPath() + "/kavrun-restore-XXXXXX");
    QFile::setPermissions(restore.path(), QFile::Permissions(0x7777));
    const QString fbk = restore.path() + "/r.fbk";
    ASSERT_TRUE(extract(folder + "20250304.zip", "20250304.fbk", fbk));
    QFile::setPermissions(fbk, QFile::Permissions(0x6666));
    const QString restored = restore.path() + "/r.fdb";
    ib::restoreDatabase("localhost", fbk, restored, "sysdba", TestDb::password());
    QStringList copy;
    {
        TestDb restoredDb = TestDb::existing(restored, TestDb::Server);
        copy = contentPrint(restoredDb);
        restoredDb.disconnectHelper();
    }
    ib::Database::dropDatabase("localhost:" + restored, "sysdba", TestDb::password());

    // More than 40 lines keeps the comparison from passing on a nearly empty database.
    EXPECT_GT(source.size(), 40);
    // Exactly one SFATDETAY line, with a count that starts with a non-zero digit.
    EXPECT_TRUE(source.filter(QRegularExpression("^SFATDETAY [1-9]")).size() == 1);
    // Both lists are built in the same sorted order, so they are compared whole.
    EXPECT_EQ(copy, source);
}

// Firebird computes an index's statistics only when the index is made: the
// maintenance recomputes them, so the optimizer sees the tables as they are.
TEST_F(AdminBackup, IndexMaintenanceRecomputesTheIndexStatistics) {
    // An empty script, so the maintenance does nothing but the statistics.
    QFile(env.file("update1.txt")).open(QIODevice::WriteOnly);
    // SATFIRMAID comes out as i % 2 + 1: 2, 1, 2, 1, which gives two distinct values.
    for (int i = 1; i <= 4; ++i)
        env.db.exec(QStringLiteral("insert into SBASLIK (SATID, SATFIRMAID) values (%1, '%2')")
                        .arg(i)
                        .arg(i % 2 + 1));
    const QString statistics =
        QStringLiteral("select rdb$statistics from rdb$indices where rdb$index_name = 'IX_SBASLIK_FIRMAID'");
    EXPECT_EQ(env.db.scalar(statistics).toDouble(), 0.0);
    TForm41 f;
    f.IndexBakimi();
    // Two distinct keys give a selectivity of 1 / 2.
    EXPECT_DOUBLE_EQ(env.db.scalar(statistics).toDouble(), 0.5); // two customers
    EXPECT_EQ(f.Memo3->toPlainText(), "Index Bakımı Bitti");
}
