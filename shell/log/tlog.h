// TLog: appends time-stamped, severity-marked lines to a daily log file
// (UTF-8, CR LF line ends), optionally mirrored into a memo and a stream, and
// keeps its folder tidy: once a day, started from inside a write, one job packs
// old log files into ZIP archives and another deletes files past the keep period.
//
// Properties follow one shape: the getter carries the property's name
// (BaseDir()), the setter the same name behind "set" (setBaseDir()).
// Every write holds the component's lock for its whole duration, so any thread
// may write; the memo is only ever touched on its own thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

class QIODevice;
class QPlainTextEdit;

enum TLogSeverity { lsDebug = 0, lsInfo = 1, lsWarning = 2, lsError = 3, lsSuccess = 4 };

// The fixed 8-character word written for a severity ("INFO    ").
QString TLogSeverityWord(TLogSeverity severity);

// One file seen by the archiving job.
struct TLogFileMetadata {
    QString Filename;           // full path
    QDateTime LastModifiedDate; // last write time
};

// Raised by the component: a property set to an invalid value, or (with
// RaiseException) a failed file operation.
class TLogException : public std::runtime_error {
public:
    explicit TLogException(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class TLog : public QObject {
    Q_OBJECT
public:
    explicit TLog(QObject* owner = nullptr);
    ~TLog() override;

    // --- writing
    void Log(const QString& text); // with DefaultSeverity
    void LogDebug(const QString& text);
    void LogInfo(const QString& text);
    void LogWarning(const QString& text);
    void LogError(const QString& text);
    void LogSuccess(const QString& text);
    void WriteLog(const QString& text, TLogSeverity severity);

    // --- indentation of nested steps (4 spaces per level, never negative)
    void IncIndent();
    void DecIndent();
    void ResetIndent();
    void SetIndent(int level);
    int CurrentIndent() const;

    // With KeepFileOpened: flushes the open file, true on success. Otherwise false.
    bool FlushBuffer();

    // Deletes the files of folder matching mask (e.g. "*.log") whose last write
    // lies daysToKeep whole days or more before today; optionally in subfolders,
    // optionally removing empty direct subfolders of BaseDir.
    void ClearOldLogFiles(const QString& folder, qint16 daysToKeep, bool deleteInSubDirectories,
                          bool deleteEmptySubDirectories, const QString& fileMask);

    // LogFilename expanded with the current moment (when UseDateFormatOnFilename).
    QString GetLogFilename() const;
    // BaseDir + "/" + GetLogFilename().
    QString GetLogFilenameWithPath() const;
    static QString RemoveInvalidCharsFromFilename(const QString& name);

    // --- properties
    QString LogFilename() const;
    void setLogFilename(const QString& value); // throws TLogException on an invalid name
    QString BaseDir() const;
    void setBaseDir(const QString& value); // throws TLogException on an invalid path
    bool RaiseException() const;
    void setRaiseException(bool value);
    bool NoTimeStampForEmptyString() const;
    void setNoTimeStampForEmptyString(bool value);
    bool NoPrefix() const;
    void setNoPrefix(bool value);
    QString DateTimeFormat() const;
    void setDateTimeFormat(const QString& value);
    bool AutoTrim() const;
    void setAutoTrim(bool value);
    bool AutoRemoveNewLines() const;
    void setAutoRemoveNewLines(bool value);
    bool WriteInMemo() const;
    void setWriteInMemo(bool value);
    bool UpdateMemoAfterEachWrite() const;
    void setUpdateMemoAfterEachWrite(bool value);
    int MaxMemoLineCount() const;
    void setMaxMemoLineCount(int value);
    // not owned; used only while it has a parent. A memo is a widget: these
    // two are in kv_tlog_memo (tlog_memo.cpp), kv_tlog links no widget.
    QPlainTextEdit* Memo() const;
    void setMemo(QPlainTextEdit* memo);
    QStringList MaskedValues() const;
    void setMaskedValues(const QStringList& values);
    bool LoggingActive() const;
    void setLoggingActive(bool value);
    bool KeepFileOpened() const;
    void setKeepFileOpened(bool value);
    bool FlushAfterEachWrite() const;
    void setFlushAfterEachWrite(bool value);
    bool UseDateFormatOnFilename() const;
    void setUseDateFormatOnFilename(bool value);
    bool AutoDeleteOldLogFiles() const;
    void setAutoDeleteOldLogFiles(bool value);
    quint32 DaysToKeepLogFiles() const;
    void setDaysToKeepLogFiles(quint32 value);
    bool AutoDeleteFilesInSubDirectories() const;
    void setAutoDeleteFilesInSubDirectories(bool value);
    bool AutoDeleteSubDirectories() const;
    void setAutoDeleteSubDirectories(bool value);
    QString ConstantPrefix() const;
    void setConstantPrefix(const QString& value);
    TLogSeverity MinSeverity() const;
    void setMinSeverity(TLogSeverity value);
    TLogSeverity DefaultSeverity() const;
    void setDefaultSeverity(TLogSeverity value);
    bool UseSeverity() const;
    void setUseSeverity(bool value);
    bool WriteInLog() const;
    void setWriteInLog(bool value);
    bool AutoCompressLogFiles() const;
    void setAutoCompressLogFiles(bool value);
    quint16 DaysToKeepUnCompressedLogFiles() const;
    void setDaysToKeepUnCompressedLogFiles(quint16 value);
    bool AutoDeleteCompressedFiles() const;
    void setAutoDeleteCompressedFiles(bool value);
    bool ClearOldLogFilesActive() const;
    QIODevice* StringStream() const; // not owned; every line + CR LF is appended
    void setStringStream(QIODevice* stream);

    // --- background jobs, for tests and shut-down
    // Blocks until the compression and deletion threads of the last start have ended.
    void waitForBackgroundJobs();
    bool compressLogFilesActive() const { return FCompressLogFilesActive.load(); }
    bool deleteLogFilesActive() const { return FDeleteLogFilesActive.load(); }
    // Pause between retries of an archive operation (200 ms; tests may shorten it).
    void setArchiveRetryPauseMs(int ms) { FArchiveRetryPauseMs.store(ms); }

private:
    struct JobSettings; // the settings a job works with, taken under the lock
    JobSettings jobSettings(const QDate& today) const;
    void startDailyJobs();
    void compressLogFilesJob(const JobSettings& s);
    void deleteLogFilesJob(const JobSettings& s);
    void clearOldLogFiles(const QString& folder, int daysToKeep, bool inSubDirs, bool deleteEmptySubDirs,
                          const QString& fileMask, const QString& baseDir, const QDate& today,
                          const QStringList& skip);
    QString expandFilename(const QDateTime& at) const;
    bool openFile();
    bool writeRaw(const QByteArray& bytes);
    void closeFile();
    [[noreturn]] void raiseIO(const char* words);
    void writeMemo(const QString& line);

    // properties
    QString FLogFilename;
    QString FBaseDir;
    bool FRaiseException = false;
    bool FNoTimeStampForEmptyString = true;
    bool FNoPrefix = false;
    QString FDateTimeFormat;
    bool FAutoTrim = false;
    bool FAutoRemoveNewLines = true;
    bool FWriteInMemo = false;
    bool FUpdateMemoAfterEachWrite = false;
    int FMaxMemoLineCount = 10000;
    QPointer<QObject> FMemo; // a QPlainTextEdit, written by s_memoWriter
    // Set by setMemo(): appends a line to the memo on its own thread.
    static void (*s_memoWriter)(QObject* memo, const QString& line, int maxLines, bool repaint);
    QStringList FMaskedValues;
    bool FLoggingActive = true;
    bool FKeepFileOpened = false;
    bool FFlushAfterEachWrite = false;
    bool FUseDateFormatOnFilename = true;
    bool FAutoDeleteOldLogFiles = false;
    quint32 FDaysToKeepLogFiles = 90;
    bool FAutoDeleteFilesInSubDirectories = false;
    bool FAutoDeleteSubDirectories = false;
    QString FConstantPrefix;
    TLogSeverity FMinSeverity = lsDebug;
    TLogSeverity FDefaultSeverity = lsInfo;
    bool FUseSeverity = true;
    bool FWriteInLog = true;
    bool FAutoCompressLogFiles = false;
    quint16 FDaysToKeepUnCompressedLogFiles = 10;
    bool FAutoDeleteCompressedFiles = true;
    std::atomic<int> FClearOldLogFilesRunning{0}; // ClearOldLogFiles calls under way
    QPointer<QIODevice> FStringStream;

    // internal state
    std::FILE* F = nullptr;
    char* FFileBuffer = nullptr;
    bool FFileOpen = false;
    int FIndentCount = 0;
    const int FOneIndentSpaceCount = 4;
    mutable std::recursive_mutex FCS; // held for the whole of every write
    QDate FDeleteLogFilesLastRun;
    QDate FCompressLogFilesLastRun;
    std::atomic<bool> FCompressLogFilesActive{false};
    std::atomic<bool> FDeleteLogFilesActive{false};
    QString FLocalFileName;
    QString FOpenFileName; // the file bound for this write, or kept open
    std::thread FThreadCompressFiles;
    std::thread FThreadDeleteFiles;
    int FCount = 0;
    quint16 FLastIOResult = 0;
    bool FFileAssigned = false;
    std::atomic<bool> FDestroying{false};
    std::atomic<int> FArchiveRetryPauseMs{200};
};
