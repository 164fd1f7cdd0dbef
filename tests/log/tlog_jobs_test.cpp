// The daily jobs of TLog over simulated days: packing old logs into their
// archives, re-packing a grown file, a broken archive, deletion by age.
#include "shell/log/tlog.h"
#include "tests/fixtures/test_seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <memory>

namespace {

const QDate kToday(2025, 3, 14);

struct Entry {
    QString name;
    qint64 size = -1;
    QByteArray data;
};

// Reads every entry of an archive; ok is false when it cannot be opened as a whole ZIP file.
QList<Entry> readArchive(const QString& path, bool* ok) {
    QList<Entry> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    *ok = za != nullptr;
    if (!za) return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        Entry e;
        e.name = QString::fromUtf8(st.name);
        e.size = qint64(st.size);
        e.data.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
        }
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << e.name.toStdString();
        out.append(e);
    }
    zip_discard(za);
    return out;
}

class TLogJobs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        log = std::make_unique<TLog>();
        log->setBaseDir(tmp.path());
        log->setNoPrefix(true);
    }
    void TearDown() override { log.reset(); }

    QString path(const QString& name) const { return tmp.filePath(name); }

    // A log file of the given day, last written at noon of that day.
    QString oldLog(int daysAgo, const QByteArray& content = "eski satır\r\n") {
        const QDate day = clock.now().date().addDays(-daysAgo);
        const QString name = path(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
        writeFile(name, content, QDateTime(day, QTime(12, 0, 0, 500)));
        return name;
    }
    static void writeFile(const QString& name, const QByteArray& content, const QDateTime& modified) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.flush(); // the time is set after the data reached the file
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    static QDateTime modified(const QString& name) { return QFileInfo(name).lastModified(); }
    static QByteArray bytes(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One write, then wait for whatever job it started.
    void writeAndWait(const QString& text = QStringLiteral("satır")) {
        log->LogInfo(text);
        log->waitForBackgroundJobs();
        EXPECT_FALSE(log->compressLogFilesActive());
        EXPECT_FALSE(log->deleteLogFilesActive());
    }
    // The day's first write (compression) and the next one (deletion).
    void runDay() {
        writeAndWait();
        writeAndWait();
    }
    void nextDay() { clock.advanceDays(1); }

    QTemporaryDir tmp;
    TestClock clock{QDateTime(kToday, QTime(9, 0))};
    std::unique_ptr<TLog> log;
};

TEST_F(TLogJobs, TwelveDayOldLogIsPackedAndRemovedOnTheFirstWrite) {
    const QString logFile = oldLog(12, "1. satır\r\n2. satır\r\n");
    const QDateTime written = modified(logFile);
    const QString recent = oldLog(9); // younger than 10 days: stays

    writeAndWait();

    EXPECT_FALSE(QFile::exists(logFile));
    EXPECT_TRUE(QFile::exists(recent));
    const QString archive = path(QStringLiteral("2025-03-02.zip"));
    bool ok = false;
    const QList<Entry> entries = readArchive(archive, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("2025-03-02.log"));
    EXPECT_EQ(entries[0].data, QByteArray("1. satır\r\n2. satır\r\n"));
    EXPECT_LE(qAbs(modified(archive).secsTo(written)), 1); // the archive carries the log's time
    EXPECT_FALSE(QFile::exists(recent.left(recent.size() - 4) + QStringLiteral(".zip")));
    EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

TEST_F(TLogJobs, KeptLogIsFoundArchivedTheNextDayAndLeftAlone) {
    log->setAutoDeleteCompressedFiles(false);
    const QString logFile = oldLog(12);
    runDay();
    const QString archive = path(QStringLiteral("2025-03-02.zip"));
    ASSERT_TRUE(QFile::exists(logFile));
    ASSERT_TRUE(QFile::exists(archive));
    const QByteArray packed = bytes(archive);
    const QDateTime archiveTime = modified(archive);

    // Same day again: no second run.
    writeAndWait();
    nextDay();
    runDay();

    EXPECT_TRUE(QFile::exists(logFile));
    EXPECT_EQ(bytes(archive), packed);
    EXPECT_EQ(modified(archive), archiveTime);

    // Switched on later, the file already archived is removed without re-packing.
    log->setAutoDeleteCompressedFiles(true);
    nextDay();
    runDay();
    EXPECT_FALSE(QFile::exists(logFile));
    EXPECT_EQ(bytes(archive), packed);
}

TEST_F(TLogJobs, GrownFileIsArchivedAgainIntoTheSameArchive) {
    log->setAutoDeleteCompressedFiles(false);
    const QString logFile = oldLog(12, "ilk\r\n");
    runDay();

    // The file grows after it was packed (its time moves an hour on, still old).
    writeFile(logFile, "ilk\r\nsonra eklenen\r\n", modified(logFile).addSecs(3600));
    nextDay();
    runDay();

    bool ok = false;
    const QList<Entry> entries = readArchive(path(QStringLiteral("2025-03-02.zip")), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].data, QByteArray("ilk\r\nsonra eklenen\r\n"));
}

TEST_F(TLogJobs, BrokenArchiveBlocksPackingUntilTheLogIsOldEnoughToDelete) {
    const QString logFile = oldLog(12);
    const QString archive = path(QStringLiteral("2025-03-02.zip"));
    writeFile(archive, "bu bir zip değil", QDateTime(kToday.addDays(-12), QTime(13, 0)));

    runDay();
    EXPECT_TRUE(QFile::exists(logFile));
    EXPECT_EQ(bytes(archive), QByteArray("bu bir zip değil"));
    EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("*.part")}).isEmpty());

    // 90 days on, the deletion removes it by age.
    clock.advanceDays(90);
    runDay();
    EXPECT_FALSE(QFile::exists(logFile));
    EXPECT_TRUE(QFile::exists(archive)); // archives stay while AutoCompressLogFiles is cleared
}

TEST_F(TLogJobs, EmptyArchiveIsFilled) {
    const QString logFile = oldLog(11, "x\r\n");
    const QString archive = path(QStringLiteral("2025-03-03.zip"));
    // A valid archive without entries: just the end record.
    writeFile(archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
              QDateTime(kToday.addDays(-11), QTime(13, 0)));
    writeAndWait();
    bool ok = false;
    const QList<Entry> entries = readArchive(archive, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(QFile::exists(logFile));
}

TEST_F(TLogJobs, DeletionRemovesFilesPastTheKeepPeriod) {
    log->setDaysToKeepUnCompressedLogFiles(1000); // keep the packing out of the way
    log->setDaysToKeepLogFiles(30);
    const QString old = oldLog(31);
    const QString young = oldLog(29);
    const QString other = path(QStringLiteral("notlar.txt")); // another extension: never touched
    writeFile(other, "x", QDateTime(kToday.addDays(-200), QTime(12, 0)));
    const QString oldZip = path(QStringLiteral("2024-01-01.zip"));
    writeFile(oldZip, "z", QDateTime(kToday.addDays(-200), QTime(12, 0)));
    const QString future = path(QStringLiteral("2026-01-01.log")); // a clock set wrong once
    writeFile(future, "f", QDateTime(kToday.addDays(200), QTime(12, 0)));

    runDay();
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(oldZip));
    EXPECT_TRUE(QFile::exists(future));

    log->setAutoCompressLogFiles(true);
    nextDay();
    runDay();
    EXPECT_FALSE(QFile::exists(oldZip));
    EXPECT_TRUE(QFile::exists(future));
}

TEST_F(TLogJobs, DeletionInSubfoldersAndOfEmptySubfolders) {
    log->setDaysToKeepUnCompressedLogFiles(1000);
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("alt/derin")));
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("bos")));
    const QString deep = path(QStringLiteral("alt/derin/a.log"));
    writeFile(deep, "x", QDateTime(kToday.addDays(-100), QTime(12, 0)));

    runDay(); // without the flags: subfolders untouched
    EXPECT_TRUE(QFile::exists(deep));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("bos"))));

    log->setAutoDeleteFilesInSubDirectories(true);
    log->setAutoDeleteSubDirectories(true);
    nextDay();
    runDay();
    EXPECT_FALSE(QFile::exists(deep));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bos"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("alt")))); // not empty: holds "derin"
}

TEST_F(TLogJobs, HugeKeepPeriodDoesNotWrapIntoDeletingEverything) {
    log->setDaysToKeepUnCompressedLogFiles(1000);
    log->setDaysToKeepLogFiles(40000); // low 16 bits read as signed would be negative
    const QString old = oldLog(500);
    runDay();
    EXPECT_TRUE(QFile::exists(old));
}

TEST_F(TLogJobs, FilesInUseAreNeverPackedOrDeleted) {
    // Day counts of 0 reach even the files this instance is writing.
    clock.set(QDateTime::currentDateTime()); // files written now must not lie in the future
    log->setDaysToKeepUnCompressedLogFiles(0);
    log->setDaysToKeepLogFiles(0);
    log->setKeepFileOpened(true);
    writeAndWait(QStringLiteral("dün"));
    const QString kept = log->GetLogFilenameWithPath();
    ASSERT_TRUE(QFile::exists(kept));

    // Next day the lines still go to the kept-open file; it must stay on disk.
    nextDay();
    runDay();
    log->LogInfo(QStringLiteral("bugün"));
    ASSERT_TRUE(log->FlushBuffer());
    EXPECT_EQ(bytes(kept), QStringLiteral("dün\r\nsatır\r\nsatır\r\nbugün\r\n").toUtf8());

    // The current file by name is spared as well, while another old one is packed.
    log.reset();
    log = std::make_unique<TLog>();
    log->setBaseDir(tmp.path());
    log->setDaysToKeepUnCompressedLogFiles(0);
    log->setLogFilename(QStringLiteral("\"sabit.log\""));
    writeFile(path(QStringLiteral("sabit.log")), "x\r\n", clock.now().addDays(-5));
    const QString other = oldLog(5);
    writeAndWait();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("sabit.log"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("sabit.zip"))));
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(TLogJobs, WriteInLogClearedStartsNoJob) {
    const QString logFile = oldLog(12);
    log->setWriteInLog(false);
    writeAndWait();
    EXPECT_TRUE(QFile::exists(logFile));
}

TEST_F(TLogJobs, LoggingActiveClearedStillStartsTheJobs) {
    const QString logFile = oldLog(12);
    log->setLoggingActive(false);
    writeAndWait();
    EXPECT_FALSE(QFile::exists(logFile));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("2025-03-02.zip"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("2025-03-14.log"))));
}

TEST_F(TLogJobs, ClearOldLogFilesOnAMissingFolderDoesNothing) {
    log->ClearOldLogFiles(path(QStringLiteral("yok")), 1, true, true, QStringLiteral("*.log"));
    EXPECT_FALSE(log->ClearOldLogFilesActive());

    // Written at noon three days ago: two whole days before today's midnight.
    const QString old = oldLog(3);
    log->ClearOldLogFiles(tmp.path(), 3, false, false, QStringLiteral("*.log"));
    EXPECT_TRUE(QFile::exists(old));
    log->ClearOldLogFiles(tmp.path(), 2, false, false, QStringLiteral("*.LOG")); // masks ignore case
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(log->ClearOldLogFilesActive());
}

TEST_F(TLogJobs, TwoInstancesOnOneFolderLeaveEveryArchiveWhole) {
    QStringList logs;
    for (int d = 11; d < 41; ++d)
        logs << oldLog(d, QByteArray(2000, char('a' + d % 26)));
    TLog other;
    other.setBaseDir(tmp.path());
    other.setNoPrefix(true);
    other.setLogFilename(QStringLiteral("yyyy-mm-dd\"-InposGMP.log\""));

    log->LogInfo("bir");
    other.LogInfo("iki");
    log->waitForBackgroundJobs();
    other.waitForBackgroundJobs();

    for (const QString& l : logs) {
        EXPECT_FALSE(QFile::exists(l)) << l.toStdString();
        bool ok = false;
        const QList<Entry> entries = readArchive(l.left(l.size() - 4) + QStringLiteral(".zip"), &ok);
        ASSERT_TRUE(ok) << l.toStdString();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].size, 2000);
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

} // namespace
