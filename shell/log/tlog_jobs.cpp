// The two daily jobs of TLog: packing old log files into one ZIP archive each,
// and deleting files past the keep period. Both run on threads of their own,
// never at the same time, and never report: whatever fails is skipped.
//
// Both program logs share one folder, and two instances of the program may
// share it too, so an archive is never changed in place: it is built under a
// temporary name beside the original and renamed over it when complete.
#include "shell/log/tlog.h"

#include "platform/os/lazy_library.h"
#include "platform/os/seams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

// The libzip functions ZipLib loads at run time. Every call to them in this file goes through
// ZipLib::get() and is reached only after openArchive has seen ZipLib::load() succeed.
#define KV_ZIP_FUNCTIONS(X)                                                                                  \
    X(zip_close)                                                                                             \
    X(zip_discard)                                                                                           \
    X(zip_file_add)                                                                                          \
    X(zip_get_num_entries)                                                                                   \
    X(zip_open)                                                                                              \
    X(zip_set_file_compression)                                                                              \
    X(zip_source_file)                                                                                       \
    X(zip_source_free)                                                                                       \
    X(zip_stat_index)                                                                                        \
    X(zip_stat_init)
KV_LAZY_LIBRARY(ZipLib, "zip", 4, KV_ZIP_FUNCTIONS)

} // namespace

// A snapshot of TLog's settings, taken by jobSettings and copied into a job thread, so each job
// works from values fixed at its start rather than from the live fields.
struct TLog::JobSettings {
    QString baseDir;
    // A name without a suffix gives plain "*", and "app.log" gives "*.log".
    QString fileMask; // "*" + extension of the current file name
    // The day the job was started: every age and limit is counted from it, not from the clock when
    // each file is looked at.
    QDate today;
    // Files last changed this many days before today, or earlier, are packed.
    int daysUncompressed = 10;
    bool deleteCompressed = true;
    int daysToKeep = 90;
    bool deleteInSubDirs = false;
    bool deleteEmptySubDirs = false;
    bool deleteArchives = false;
    QStringList skip; // files in use by this instance: never packed or deleted
};

namespace {

// Number of tries for opening an archive and for adding a file to it. Since there is no pause
// after the last try, each step waits at most four pauses.
constexpr int kArchiveAttempts = 5;

// Wall-clock difference in whole seconds, as the calendar sees it (no DST jumps).
qint64 wallSecs(const QDateTime& from, const QDateTime& to) {
    const QDateTime a(from.date(), from.time(), Qt::UTC);
    const QDateTime b(to.date(), to.time(), Qt::UTC);
    return a.secsTo(b);
}

// Keeps the time spec, so 12:00:00.900 becomes 12:00:00 before it is compared with an entry time
// held in whole seconds.
QDateTime withoutMs(const QDateTime& t) {
    const QTime tm = t.time();
    return QDateTime(t.date(), QTime(tm.hour(), tm.minute(), tm.second()), t.timeSpec());
}

// The last suffix is replaced by .zip: "a.b.log" gives "a.b.zip", and "app" gives "app.zip". Logs
// that differ only in suffix share one archive.
QString archiveNameFor(const QString& logFile) {
    const QFileInfo fi(logFile);
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    return fi.absolutePath() + QLatin1Char('/') + base + QStringLiteral(".zip");
}

// The process id and a per-process counter keep temp names apart between instances and between
// calls, giving names such as "app.zip.4711-0.part".
QString uniqueTempName(const QString& archive) {
    static std::atomic<unsigned> counter{0};
    return archive + QStringLiteral(".%1-%2.part").arg(::getpid()).arg(counter.fetch_add(1));
}

bool notAnArchive(int zipError) {
    return zipError == ZIP_ER_NOZIP || zipError == ZIP_ER_INCONS;
}

void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Opens an archive, retrying what may pass (a file briefly held elsewhere).
// A file that is no ZIP archive is not retried: waiting will not mend it.
zip_t* openArchive(const QString& path, int flags, int pauseMs, int* zipError) {
    // Without the library, ZIP_ER_OPEN is reported. notAnArchive does not count that as broken, so
    // archiveState answers NeedsArchiving, packIntoArchive then fails to open its copy, and the
    // log stays unpacked.
    if (!ZipLib::load()) {
        *zipError = ZIP_ER_OPEN;
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 1; attempt <= kArchiveAttempts; ++attempt) {
        int err = 0;
        zip_t* za = ZipLib::get().zip_open(name.constData(), flags, &err);
        if (za) {
            *zipError = 0;
            return za;
        }
        *zipError = err;
        if (notAnArchive(err)) return nullptr;
        if (attempt < kArchiveAttempts) pause(pauseMs);
    }
    return nullptr;
}

enum class ArchiveState { Missing, Broken, Archived, NeedsArchiving };

// Looks into the existing archive of a log file for an entry that already holds it.
ArchiveState archiveState(const TLogFileMetadata& log, qint64 logSize, const QString& archive, int pauseMs) {
    // A missing archive is not opened; packIntoArchive creates it.
    if (!QFileInfo::exists(archive)) return ArchiveState::Missing;
    int err = 0;
    zip_t* za = openArchive(archive, ZIP_RDONLY, pauseMs, &err);
    // An archive that fails to open for any other reason counts as still to pack, so
    // packIntoArchive gets its own try.
    if (!za) return notAnArchive(err) ? ArchiveState::Broken : ArchiveState::NeedsArchiving;

    // packIntoArchive stores each log under its bare file name, so entries are matched that way,
    // ignoring case.
    const QString entryName = QFileInfo(log.Filename).fileName();
    const QDateTime fileTime = withoutMs(log.LastModifiedDate);
    // If no entry decides the question, the log is packed again.
    ArchiveState state = ArchiveState::NeedsArchiving;
    const zip_int64_t count = ZipLib::get().zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        ZipLib::get().zip_stat_init(&st);
        if (ZipLib::get().zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_MTIME)) continue;
        if (QString::fromUtf8(st.name).compare(entryName, Qt::CaseInsensitive) != 0) continue;
        const QDateTime entryTime = QDateTime::fromSecsSinceEpoch(st.mtime);
        const qint64 diff = qAbs(entryTime.secsTo(fileTime));
        const bool sameSize = (st.valid & ZIP_STAT_SIZE) && st.size == zip_uint64_t(logSize);
        // With the same size, the log counts as held when the two times are under 2 s apart. With
        // a different size, a log newer than its entry is packed again, and otherwise only a time
        // within 2 s counts as held. An entry that settles nothing lets the loop go on.
        if (sameSize) {
            if (diff < 2) {
                state = ArchiveState::Archived;
                break;
            }
        } else {
            if (fileTime > entryTime) {
                state = ArchiveState::NeedsArchiving; // grew after it was packed
                break;
            }
            if (diff < 2) {
                state = ArchiveState::Archived;
                break;
            }
        }
    }
    // The archive was opened read-only, so it is discarded rather than closed.
    ZipLib::get().zip_discard(za);
    return state;
}

// Packs one log file into its archive. True when the archive holding it is in place.
bool packIntoArchive(const TLogFileMetadata& log, const QString& archive, int pauseMs) {
    const bool exists = QFileInfo::exists(archive);
    const QString temp = uniqueTempName(archive);
    // The copy is made first so that the original stays whole until the rename; if the copy fails,
    // the function gives up at once.
    if (exists && !QFile::copy(archive, temp)) return false;

    int err = 0;
    // An existing archive is opened as it is. A new one is created, truncating any leftover file
    // under the temp name.
    zip_t* za = openArchive(temp, exists ? 0 : (ZIP_CREATE | ZIP_TRUNCATE), pauseMs, &err);
    if (!za) {
        QFile::remove(temp); // an existing invalid archive is left as it is
        return false;
    }

    const QByteArray source = QFile::encodeName(log.Filename);
    const QByteArray entry = QFileInfo(log.Filename).fileName().toUtf8();
    bool added = false;
    for (int attempt = 1; attempt <= kArchiveAttempts && !added; ++attempt) {
        zip_source_t* src = ZipLib::get().zip_source_file(za, source.constData(), 0, -1);
        if (src) {
            const zip_int64_t index =
                ZipLib::get().zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (index >= 0) {
                ZipLib::get().zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
                added = true;
            } else {
                // A source that was not added still belongs to the caller, so it is freed before
                // the next try.
                ZipLib::get().zip_source_free(src);
            }
        }
        if (!added && attempt < kArchiveAttempts) pause(pauseMs);
    }

    if (!added) {
        ZipLib::get().zip_discard(za);
        QFile::remove(temp);
        return false;
    }
    // zip_close writes the temp archive. On failure the temp file is removed and the original
    // archive is left untouched.
    if (ZipLib::get().zip_close(za) != 0) {
        ZipLib::get().zip_discard(za);
        QFile::remove(temp);
        return false;
    }
    // Because the temp file sits beside the archive, rename replaces it in one step on the same
    // file system.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archive).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Only the modification time is set; UTIME_OMIT leaves the access time alone. For example, 1500 ms
// gives 1 s and 500000000 ns. The result of utimensat is not checked.
void setModificationTime(const QString& path, const QDateTime& t) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    const qint64 ms = t.toMSecsSinceEpoch();
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000L;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

QString maskFor(const QString& currentFile) {
    const QString suffix = QFileInfo(currentFile).suffix();
    return suffix.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + suffix;
}

} // namespace

TLog::JobSettings TLog::jobSettings(const QDate& today) const {
    JobSettings s;
    s.baseDir = FBaseDir;
    // The current file name is expanded from the clock right now, so the mask and the skip list
    // follow the file that is in use at this moment.
    const QString current = FBaseDir + QLatin1Char('/') + expandFilename(os::clock().now());
    s.fileMask = maskFor(current);
    s.today = today;
    s.daysUncompressed = FDaysToKeepUnCompressedLogFiles;
    s.deleteCompressed = FAutoDeleteCompressedFiles;
    // The day count travels as a 16-bit signed number; larger values are held at
    // its top instead of wrapping into a negative count that would delete everything.
    s.daysToKeep = int(qMin<quint32>(FDaysToKeepLogFiles, 32767));
    s.deleteInSubDirs = FAutoDeleteFilesInSubDirectories;
    s.deleteEmptySubDirs = FAutoDeleteSubDirectories;
    s.deleteArchives = FAutoCompressLogFiles;
    // The jobs compare absoluteFilePath against this list, so entries are stored as absolute
    // paths.
    s.skip << QFileInfo(current).absoluteFilePath();
    if (!FOpenFileName.isEmpty()) s.skip << QFileInfo(FOpenFileName).absoluteFilePath();
    return s;
}

// Called by the write routine under the lock.
void TLog::startDailyJobs() {
    const QDate today = os::clock().today();
    // A job is due when it has never run or last ran on an earlier day. If the clock is set back,
    // neither job is due until that day has passed again.
    auto due = [&today](const QDate& lastRun) { return !lastRun.isValid() || today > lastRun; };

    // Neither job starts while either one runs. This check marks compression active first, so one
    // call starts at most one job, and deletion waits for a later write.
    if (!FCompressLogFilesActive && !FDeleteLogFilesActive && due(FCompressLogFilesLastRun)) {
        FCompressLogFilesActive = true;
        // The run day is recorded before the thread starts, so a thread that could not be created
        // is not tried again that day.
        FCompressLogFilesLastRun = today;
        // Assigning over a joinable std::thread would terminate the program. The old job has
        // already cleared its flag, so only its last steps remain.
        if (FThreadCompressFiles.joinable()) FThreadCompressFiles.join(); // its job has ended
        const JobSettings s = jobSettings(today);
        try {
            FThreadCompressFiles = std::thread([this, s] {
                try {
                    compressLogFilesJob(s);
                } catch (...) {
                }
                FCompressLogFilesActive = false;
            });
        } catch (...) {
            // std::thread throws when no thread can be started; the flag is cleared so that the
            // other job is not blocked.
            FCompressLogFilesActive = false;
        }
    }

    if (!FCompressLogFilesActive && !FDeleteLogFilesActive && due(FDeleteLogFilesLastRun)) {
        FDeleteLogFilesActive = true;
        FDeleteLogFilesLastRun = today;
        if (FThreadDeleteFiles.joinable()) FThreadDeleteFiles.join();
        const JobSettings s = jobSettings(today);
        try {
            FThreadDeleteFiles = std::thread([this, s] {
                try {
                    deleteLogFilesJob(s);
                } catch (...) {
                }
                FDeleteLogFilesActive = false;
            });
        } catch (...) {
            FDeleteLogFilesActive = false;
        }
    }
}

void TLog::compressLogFilesJob(const JobSettings& s) {
    const QDir dir(s.baseDir);
    if (s.baseDir.isEmpty() || !dir.exists()) return;
    const int pauseMs = FArchiveRetryPauseMs.load();
    // With 10 days, the limit is today minus 10, and a file last changed on that day or earlier is
    // taken.
    const QDate limit = s.today.addDays(-qint64(s.daysUncompressed));

    QList<TLogFileMetadata> taken;
    const QFileInfoList files =
        dir.entryInfoList(QStringList{s.fileMask}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files) {
        // A set FDestroying stops the job before the next file.
        if (FDestroying.load()) return;
        if (!fi.exists()) continue;
        // An archive is never packed into itself (a mask of "*" would list it).
        if (fi.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) continue;
        // Files ending in .part are archives still being built, by this instance or another.
        if (fi.fileName().endsWith(QLatin1String(".part"))) continue;
        if (s.skip.contains(fi.absoluteFilePath())) continue;
        const QDateTime modified = fi.lastModified();
        if (!modified.isValid()) continue;
        if (modified.date() <= limit) taken.append({fi.absoluteFilePath(), modified});
    }

    for (const TLogFileMetadata& log : std::as_const(taken)) {
        if (FDestroying.load()) return;
        // The size is read at packing time and compared with the entry's size in the archive.
        const qint64 size = QFileInfo(log.Filename).size();
        const QString archive = archiveNameFor(log.Filename);
        const ArchiveState state = archiveState(log, size, archive, pauseMs);
        if (state == ArchiveState::Archived) {
            if (s.deleteCompressed) QFile::remove(log.Filename);
            continue;
        }
        if (state == ArchiveState::Broken) continue; // left for the deletion by age
        if (packIntoArchive(log, archive, pauseMs)) {
            if (s.deleteCompressed) QFile::remove(log.Filename);
            // The archive takes the log's time, so deleting *.zip by age counts from the log
            // packed into it last.
            setModificationTime(archive, log.LastModifiedDate);
        }
    }
}

void TLog::deleteLogFilesJob(const JobSettings& s) {
    // deleteArchives comes from FAutoCompressLogFiles, so archives are deleted by age only while
    // compression is on.
    clearOldLogFiles(s.baseDir, s.daysToKeep, s.deleteInSubDirs, s.deleteEmptySubDirs, s.fileMask, s.baseDir,
                     s.today, s.skip);
    if (s.deleteArchives)
        clearOldLogFiles(s.baseDir, s.daysToKeep, s.deleteInSubDirs, s.deleteEmptySubDirs,
                         QStringLiteral("*.zip"), s.baseDir, s.today, s.skip);
}

// Only the base folder, today and the skip list come from the settings read under FCS. Empty
// sub-folders are looked for under the base folder, not under folder.
void TLog::ClearOldLogFiles(const QString& folder, qint16 daysToKeep, bool deleteInSubDirectories,
                            bool deleteEmptySubDirectories, const QString& fileMask) {
    JobSettings s;
    {
        std::lock_guard<std::recursive_mutex> lock(FCS);
        s = jobSettings(os::clock().today());
    }
    clearOldLogFiles(folder, daysToKeep, deleteInSubDirectories, deleteEmptySubDirectories, fileMask,
                     s.baseDir, s.today, s.skip);
}

void TLog::clearOldLogFiles(const QString& folder, int daysToKeep, bool inSubDirs, bool deleteEmptySubDirs,
                            const QString& fileMask, const QString& baseDir, const QDate& today,
                            const QStringList& skip) {
    // Done lowers the running count on every return, including the early one for a missing folder.
    FClearOldLogFilesRunning.fetch_add(1);
    struct Done {
        std::atomic<int>& running;
        ~Done() { running.fetch_sub(1); }
    } done{FClearOldLogFilesRunning};

    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    // A negative day count acts as 0.
    const int keep = qMax(daysToKeep, 0);
    // Ages are measured up to today's midnight, so a file written today after 00:00 has a negative
    // age and is kept, even with 0 days.
    const QDateTime midnight(today, QTime(0, 0));

    QDirIterator it(folder, QStringList{fileMask}, QDir::Files | QDir::Hidden,
                    inSubDirs ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        if (!fi.exists() || skip.contains(fi.absoluteFilePath())) continue;
        const QDateTime modified = fi.lastModified();
        if (!modified.isValid()) continue;
        // Age counts back from today; a time stamp in the future is no age at all.
        const qint64 secs = wallSecs(modified, midnight);
        if (secs < 0) continue;
        // Only whole days count: with 90 days, a file 89 days and 23 hours old stays.
        if (secs / 86400 >= keep) QFile::remove(fi.absoluteFilePath());
    }

    // Only direct sub-folders of the base folder that hold nothing at all, hidden and system
    // entries included, are removed. A folder emptied by the loop above goes in the same call.
    if (deleteEmptySubDirs && !baseDir.isEmpty()) {
        const QDir base(baseDir);
        const QStringList subDirs = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& name : subDirs) {
            const QDir sub(base.filePath(name));
            if (sub.exists() &&
                sub.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                base.rmdir(name);
        }
    }
}
