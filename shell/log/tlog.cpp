/*
 * Appends log lines under one recursive lock. Each WriteLog takes the clock once and starts the
 * daily jobs. It expands the file name, binds the file and opens it for appending with a private
 * buffer. Then it builds the prefixed, masked and indented line, sends it to the file, the memo
 * writer and the stream, and finally flushes or closes the file as the properties ask. File errors
 * are kept in FLastIOResult, and with RaiseException they are thrown as TLogException. The
 * destructor sets FDestroying, joins the job threads and only then closes the file and frees its
 * buffer.
 */
#include "shell/log/tlog.h"

#include "platform/os/seams.h"
#include "shell/log/log_datetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaObject>
#include <QThread>

#include <cerrno>

namespace {

// Size of the stdio buffer installed on every opened file.
constexpr int kFileBufferSize = 131070;
// Each bind, open and write is tried up to this many times before it counts as failed.
constexpr int kFileAttempts = 3;

// With no application object, for example early or in tests, reads the /proc/self/exe link; if
// that yields nothing, it falls back to the current directory.
QString executableDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

// A path may hold '/', '\\' and ':', which a file name may not.
bool invalidInPath(QChar c) {
    const ushort u = c.unicode();
    return u < 32 || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
           c == QLatin1Char('|');
}

bool invalidInFilename(QChar c) {
    const ushort u = c.unicode();
    if (u < 32) return true;
    switch (u) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

// The text for a character found where it must not be.
QString invalidCharMessage(const char* what, const QString& value, int index) {
    // A tab at index 1 of "a\tb" gives: Invalid character in BaseDir Chr(9), at index 1, then CR
    // LF and the value in quotes.
    return QStringLiteral("Invalid character in %1 Chr(%2), at index %3\r\n\"%4\"")
        .arg(QLatin1String(what))
        .arg(value.at(index).unicode())
        .arg(index)
        .arg(value);
}

// Line breaks become blanks: with a CR in the text, CR LF pairs and then lone
// CRs; without one, every LF.
QString foldLineBreaks(QString text) {
    // When a CR is present, lone LFs are kept: "a\r\nb\nc" becomes "a b\nc".
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    } else {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

} // namespace

// Every word is padded to eight characters so that the text columns line up; a value outside the
// enum falls back to the INFO word.
QString TLogSeverityWord(TLogSeverity severity) {
    switch (severity) {
    case lsDebug:
        return QStringLiteral("DEBUG   ");
    case lsInfo:
        return QStringLiteral("INFO    ");
    case lsWarning:
        return QStringLiteral("WARNING ");
    case lsError:
        return QStringLiteral("ERROR   ");
    case lsSuccess:
        return QStringLiteral("SUCCESS ");
    }
    return QStringLiteral("INFO    ");
}

TLogException::TLogException(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// ---------------------------------------------------------------- life cycle

TLog::TLog(QObject* owner)
    : QObject(owner), FLogFilename(QStringLiteral("yyyy-mm-dd\".log\"")), FBaseDir(executableDir()),
      FDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz")) {
    // Trims trailing slashes so that BaseDir + "/" + name does not double the slash; a lone "/" is
    // kept.
    while (FBaseDir.size() > 1 && FBaseDir.endsWith(QLatin1Char('/')))
        FBaseDir.chop(1);
}

TLog::~TLog() {
    // Set before the join, so a write that races the destructor returns at its first check.
    FDestroying.store(true);
    waitForBackgroundJobs();
    std::lock_guard<std::recursive_mutex> lock(FCS);
    // A destructor must not throw: a failing close of a kept-open file is dropped.
    if (F) {
        std::fclose(F);
        F = nullptr;
    }
    FFileOpen = false;
    FFileAssigned = false;
    delete[] FFileBuffer;
    FFileBuffer = nullptr;
}

void TLog::waitForBackgroundJobs() {
    // The job threads never take the lock, so joining under it would be safe;
    // joining outside keeps writers from waiting on a slow archive.
    std::thread compress;
    std::thread remove;
    {
        std::lock_guard<std::recursive_mutex> lock(FCS);
        // Moving the threads out leaves the members not joinable, so a second call finds nothing
        // to join.
        compress = std::move(FThreadCompressFiles);
        remove = std::move(FThreadDeleteFiles);
    }
    try {
        // join() can throw std::system_error; it is swallowed so that the destructor never throws.
        if (compress.joinable()) compress.join();
    } catch (...) {
    }
    try {
        if (remove.joinable()) remove.join();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- writing

void TLog::Log(const QString& text) {
    TLogSeverity severity;
    {
        std::lock_guard<std::recursive_mutex> lock(FCS);
        severity = FDefaultSeverity;
    }
    WriteLog(text, severity);
}
void TLog::LogDebug(const QString& text) {
    WriteLog(text, lsDebug);
}
void TLog::LogInfo(const QString& text) {
    WriteLog(text, lsInfo);
}
void TLog::LogWarning(const QString& text) {
    WriteLog(text, lsWarning);
}
void TLog::LogError(const QString& text) {
    WriteLog(text, lsError);
}
void TLog::LogSuccess(const QString& text) {
    WriteLog(text, lsSuccess);
}

void TLog::WriteLog(const QString& text, TLogSeverity severity) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    // MinSeverity filters only when UseSeverity is on, and compares by enum order: lsSuccess (4)
    // passes any minimum, while lsWarning drops debug and info lines.
    if (FDestroying.load() || (FUseSeverity && severity < FMinSeverity)) return;

    try {
        // One clock reading serves both the file name and the stamp, so a line written at midnight
        // lands in the file that matches its stamp.
        const QDateTime now = os::clock().now();
        if (FWriteInLog) {
            // The daily jobs start before the LoggingActive check, so they run even while logging
            // is off.
            startDailyJobs();
            // These early returns also skip the memo and the stream, not only the file; a folder
            // that cannot be created drops the line even with RaiseException.
            if (!FLoggingActive) return;
            if (FBaseDir.isEmpty()) return;
            if (!QFileInfo(FBaseDir).isDir() && !QDir().mkpath(FBaseDir)) return;

            // Re-expanded on every write, so a date pattern rolls over to a new file at midnight.
            FLocalFileName = FBaseDir + QLatin1Char('/') + expandFilename(now);

            // FFileOpen stays true only with KeepFileOpened; otherwise the file is bound and
            // opened again on each write.
            if (!FFileOpen) {
                FFileAssigned = false;
                FOpenFileName.clear();
                FLastIOResult = 0;
                bool bound = false;
                // The loop ends at the first success; a name that encodes to no bytes fails all
                // three tries with ENOENT.
                for (FCount = 1; FCount <= kFileAttempts && !bound; ++FCount) {
                    // Binding only needs a name the file system can take.
                    bound = !QFile::encodeName(FLocalFileName).isEmpty();
                    FLastIOResult = bound ? 0 : ENOENT;
                }
                if (!bound) {
                    if (FRaiseException) raiseIO("Canot assign file ");
                } else {
                    FFileAssigned = true;
                    FOpenFileName = FLocalFileName;
                    if (openFile()) {
                        if (FKeepFileOpened) FFileOpen = true;
                    } else {
                        // A failed open unbinds the file, so the later steps skip the file while
                        // the memo and the stream still get the line.
                        FFileAssigned = false;
                        FOpenFileName.clear();
                        if (FRaiseException) raiseIO("Canot append/reset file ");
                    }
                }
            }
        }

        QString prefix;
        // With the default format and UseSeverity, at 9:05:03.007 the prefix ends in "09:05:03.007
        // INFO    ", so the word's own padding plus the separator leave five blanks before the
        // text.
        if (!FNoPrefix) {
            prefix = tlog::formatDateTime(FDateTimeFormat, now);
            if (FUseSeverity) prefix += QLatin1Char(' ') + TLogSeverityWord(severity);
            if (!FConstantPrefix.isEmpty()) prefix += QLatin1Char(' ') + FConstantPrefix;
        }

        QString value = FAutoTrim ? text.trimmed() : text;
        QString line;
        if (value.isEmpty()) {
            // Text that is empty after trimming writes a bare CR LF line by default
            // (NoTimeStampForEmptyString), or the prefix alone otherwise.
            line = FNoTimeStampForEmptyString ? QString() : prefix;
        } else {
            if (FAutoRemoveNewLines) value = foldLineBreaks(value);
            // Masks apply to the text only, after the line breaks are folded, in list order and
            // case-sensitively: masking "1234" turns "pin 1234" into "pin ****".
            for (const QString& secret : std::as_const(FMaskedValues)) {
                if (secret.isEmpty()) continue;
                value.replace(secret, QString(secret.size(), QLatin1Char('*')), Qt::CaseSensitive);
            }
            // Level times four spaces: at level 2 the text is indented by eight.
            value.prepend(QString(FIndentCount * FOneIndentSpaceCount, QLatin1Char(' ')));
            line = prefix.isEmpty() ? value : prefix + QLatin1Char(' ') + value;
        }

        // The file and the stream get the UTF-8 line plus CR LF; the memo gets the line without an
        // ending.
        const QByteArray bytes = line.toUtf8() + "\r\n";
        if (FWriteInLog && FFileAssigned) {
            if (!writeRaw(bytes) && FRaiseException) raiseIO("Canot write in file ");
        }
        if (FWriteInMemo) writeMemo(line);
        if (FStringStream) FStringStream->write(bytes);

        if (FWriteInLog && FFlushAfterEachWrite && FFileAssigned) {
            FLastIOResult = 0;
            // On a failed flush, errno is kept and the stream's error flag cleared so that later
            // writes start fresh.
            if (std::fflush(F) != 0) {
                FLastIOResult = static_cast<quint16>(errno);
                std::clearerr(F);
                if (FRaiseException) raiseIO("Canot flush file ");
            }
        }

        // Without KeepFileOpened the file is closed after each line; closeFile() resets
        // FLastIOResult and then records any fclose error.
        if (!FKeepFileOpened && FFileAssigned) {
            closeFile();
            // The buffered line reaches the disk on close; a failure there means it was lost.
            if (FLastIOResult != 0 && FRaiseException) raiseIO("Canot write in file ");
        }
    } catch (...) {
        // Closes a file opened only for this write before rethrowing; a kept-open file stays open.
        if (!FFileOpen && FFileAssigned) closeFile();
        throw;
    }
}

bool TLog::openFile() {
    // Allocated once and reused by every reopen, and freed only in the destructor; setvbuf has to
    // follow fopen before any I/O on the stream.
    if (!FFileBuffer) FFileBuffer = new char[kFileBufferSize];
    const QByteArray name = QFile::encodeName(FLocalFileName);
    for (FCount = 1; FCount <= kFileAttempts; ++FCount) {
        FLastIOResult = 0;
        errno = 0;
        // Appends when the file exists, creates it otherwise.
        F = std::fopen(name.constData(), "ab");
        if (F) {
            std::setvbuf(F, FFileBuffer, _IOFBF, kFileBufferSize);
            return true;
        }
        // errno may still be 0 after a failure, so EIO is recorded instead and a failure is never
        // stored as 0.
        FLastIOResult = static_cast<quint16>(errno ? errno : EIO);
    }
    return false;
}

bool TLog::writeRaw(const QByteArray& bytes) {
    for (FCount = 1; FCount <= kFileAttempts; ++FCount) {
        FLastIOResult = 0;
        std::clearerr(F);
        // Reset before each try so that a value left by an earlier call is not recorded.
        errno = 0;
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), F) == size_t(bytes.size())) return true;
        FLastIOResult = static_cast<quint16>(errno ? errno : EIO);
    }
    return false;
}

// Resets the open, bound and name state even when there is no stream.
void TLog::closeFile() {
    FLastIOResult = 0;
    if (F) {
        errno = 0;
        if (std::fclose(F) != 0) FLastIOResult = static_cast<quint16>(errno ? errno : EIO);
        F = nullptr;
    }
    FFileOpen = false;
    FFileAssigned = false;
    FOpenFileName.clear();
}

// The message reads, for example: Canot write in file "<path>" IOResult: 28.
void TLog::raiseIO(const char* words) {
    throw TLogException(QLatin1String(words) + QLatin1Char('"') + FLocalFileName + QLatin1Char('"') +
                        QStringLiteral(" IOResult: ") + QString::number(FLastIOResult));
}

// Stays null until setMemo() installs it; while it is null, writeMemo() does nothing.
void (*TLog::s_memoWriter)(QObject*, const QString&, int, bool) = nullptr;

void TLog::writeMemo(const QString& line) {
    QObject* memo = FMemo.data();
    // The QPointer turns null once the memo is destroyed, so a deleted memo is skipped.
    if (!memo || !s_memoWriter) return;
    s_memoWriter(memo, line, FMaxMemoLineCount, FUpdateMemoAfterEachWrite);
}

bool TLog::FlushBuffer() {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    // Returns false when the file is not kept open, or not open yet, as before the first write.
    if (!FKeepFileOpened || !FFileOpen || !F) return false;
    return std::fflush(F) == 0;
}

// ---------------------------------------------------------------- indentation

void TLog::IncIndent() {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    ++FIndentCount;
}
void TLog::DecIndent() {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    // Stops at zero, so extra decrements cannot make the indent negative.
    if (FIndentCount > 0) --FIndentCount;
}
void TLog::ResetIndent() {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FIndentCount = 0;
}
void TLog::SetIndent(int level) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FIndentCount = level < 0 ? 0 : level;
}
int TLog::CurrentIndent() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FIndentCount;
}

// ---------------------------------------------------------------- file names

QString TLog::expandFilename(const QDateTime& at) const {
    // With UseDateFormatOnFilename off, the pattern is used as written, quotes included.
    return FUseDateFormatOnFilename ? tlog::formatDateTime(FLogFilename, at) : FLogFilename;
}

QString TLog::GetLogFilename() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return expandFilename(os::clock().now());
}

QString TLog::GetLogFilenameWithPath() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FBaseDir + QLatin1Char('/') + expandFilename(os::clock().now());
}

// Drops the characters instead of replacing them: "a:b?.log" becomes "ab.log".
QString TLog::RemoveInvalidCharsFromFilename(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (!invalidInFilename(c)) out += c;
    return out;
}

// ---------------------------------------------------------------- properties

#define TLOG_PROPERTY(Type, Name)                                                                            \
    Type TLog::Name() const {                                                                                \
        std::lock_guard<std::recursive_mutex> lock(FCS);                                                     \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void TLog::set##Name(Type value) {                                                                       \
        std::lock_guard<std::recursive_mutex> lock(FCS);                                                     \
        F##Name = value;                                                                                     \
    }

// Each line expands to a getter and a setter that hold FCS; these setters check nothing.
TLOG_PROPERTY(bool, RaiseException)
TLOG_PROPERTY(bool, NoTimeStampForEmptyString)
TLOG_PROPERTY(bool, NoPrefix)
TLOG_PROPERTY(bool, AutoTrim)
TLOG_PROPERTY(bool, AutoRemoveNewLines)
TLOG_PROPERTY(bool, WriteInMemo)
TLOG_PROPERTY(bool, UpdateMemoAfterEachWrite)
TLOG_PROPERTY(int, MaxMemoLineCount)
TLOG_PROPERTY(bool, LoggingActive)
TLOG_PROPERTY(bool, KeepFileOpened)
TLOG_PROPERTY(bool, FlushAfterEachWrite)
TLOG_PROPERTY(bool, UseDateFormatOnFilename)
TLOG_PROPERTY(bool, AutoDeleteOldLogFiles)
TLOG_PROPERTY(quint32, DaysToKeepLogFiles)
TLOG_PROPERTY(bool, AutoDeleteFilesInSubDirectories)
TLOG_PROPERTY(bool, AutoDeleteSubDirectories)
TLOG_PROPERTY(TLogSeverity, MinSeverity)
TLOG_PROPERTY(TLogSeverity, DefaultSeverity)
TLOG_PROPERTY(bool, UseSeverity)
TLOG_PROPERTY(bool, WriteInLog)
TLOG_PROPERTY(bool, AutoCompressLogFiles)
TLOG_PROPERTY(quint16, DaysToKeepUnCompressedLogFiles)
TLOG_PROPERTY(bool, AutoDeleteCompressedFiles)

#undef TLOG_PROPERTY

QString TLog::LogFilename() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FLogFilename;
}

void TLog::setLogFilename(const QString& value) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FLogFilename = value.trimmed();
    // Checks the expanded name, so pattern letters and quoted text are judged by their output;
    // yyyy-mm-dd".log" yields only digits, dashes and .log.
    const QString expanded = expandFilename(os::clock().now());
    for (int i = 0; i < expanded.size(); ++i)
        if (invalidInFilename(expanded.at(i)))
            throw TLogException(invalidCharMessage("LogFilename", expanded, i));
}

QString TLog::BaseDir() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FBaseDir;
}

void TLog::setBaseDir(const QString& value) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    // Separators and ':' are allowed here; control characters, quotes, angle brackets and '|'
    // throw.
    FBaseDir = value.trimmed();
    for (int i = 0; i < FBaseDir.size(); ++i)
        if (invalidInPath(FBaseDir.at(i))) throw TLogException(invalidCharMessage("BaseDir", FBaseDir, i));
}

QString TLog::DateTimeFormat() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FDateTimeFormat;
}
void TLog::setDateTimeFormat(const QString& value) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FDateTimeFormat = value;
}

QString TLog::ConstantPrefix() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FConstantPrefix;
}
void TLog::setConstantPrefix(const QString& value) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FConstantPrefix = value;
}

QStringList TLog::MaskedValues() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FMaskedValues;
}
void TLog::setMaskedValues(const QStringList& values) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FMaskedValues = values;
}

QIODevice* TLog::StringStream() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FStringStream.data();
}
void TLog::setStringStream(QIODevice* stream) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FStringStream = stream;
}

bool TLog::ClearOldLogFilesActive() const {
    // Read from the atomic counter without the lock, so it can be polled while a write holds FCS.
    return FClearOldLogFilesRunning.load() > 0;
}
