// TLog's write path: line format, indentation, folding, masking, severities,
// file names by date, memo and stream mirrors, property validation, errors.
#include "shell/log/log_datetime.h"
#include "shell/log/tlog.h"
#include "tests/fixtures/test_seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Every expected time stamp, such as "2025-03-14 09:05:07.123", and the daily file name
// "2025-03-14.log" are derived from this instant. The 123 milliseconds let the zzz and z patterns
// show their padding.
const QDateTime kMoment(QDate(2025, 3, 14), QTime(9, 5, 7, 123));

// Each test gets a fresh temporary folder and a TLog writing into it. Members are destroyed in
// reverse order, so the TLog goes first, then the clock, and only then is the folder removed.
class TLogWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        log.setBaseDir(tmp.path());
        // Nothing old lies in the folder, so the daily jobs find nothing to do.
    }
    // Waiting here means no job started by a write is still running when the log, clock and folder
    // are destroyed.
    void TearDown() override { log.waitForBackgroundJobs(); }

    // Returns "<missing>" instead of an empty array, so an absent file can never pass for an
    // expected empty one.
    QByteArray fileBytes(const QString& name = QStringLiteral("2025-03-14.log")) const {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }

    QTemporaryDir tmp;
    TestClock clock{kMoment};
    TLog log;
};

// In these patterns nn means minutes, and mm means the month except right after an hour. Text
// inside single or double quotes is copied as is. Single letters are not padded, so d.m.yyyy gives
// 14.3.2025.
TEST(TLogDateTime, PatternsExpand) {
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2025-03-14 09:05:07.123"},
        {"yyyy-mm-dd\".log\"", "2025-03-14.log"},
        {"yyyy-mm-dd\"-InposGMP.log\"", "2025-03-14-InposGMP.log"},
        {"dd.mm.yy", "14.03.25"},
        {"hh:mm", "09:05"}, // m right after an hour means minutes
        {"d.m.yyyy h:n:s.z", "14.3.2025 9:5:7.123"},
        {"'lit:mm'yyyy", "lit:mm2025"},
    };
    // The streamed pattern names the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(tlog::formatDateTime(QString::fromUtf8(c.pattern), kMoment), QString::fromUtf8(c.expected))
            << c.pattern;
}

// The severity word is padded to eight characters and followed by one blank: INFO plus five
// blanks. Each line ends in CRLF and is written as UTF-8.
TEST_F(TLogWrite, DefaultLineHoldsTimeStampSeverityAndText) {
    log.LogInfo(QStringLiteral("başladı"));
    EXPECT_EQ(fileBytes(), QStringLiteral("2025-03-14 09:05:07.123 INFO     başladı\r\n").toUtf8());
}

TEST_F(TLogWrite, SeverityWords) {
    log.LogDebug("a");
    log.LogInfo("b");
    log.LogWarning("c");
    log.LogError("d");
    log.LogSuccess("e");
    // Log without an explicit severity uses this default, so "f" comes out as WARNING.
    log.setDefaultSeverity(lsWarning);
    log.Log("f");
    const QByteArray ts = "2025-03-14 09:05:07.123 ";
    EXPECT_EQ(fileBytes(), ts + "DEBUG    a\r\n" + ts + "INFO     b\r\n" + ts + "WARNING  c\r\n" + ts +
                               "ERROR    d\r\n" + ts + "SUCCESS  e\r\n" + ts + "WARNING  f\r\n");
}

// The constant prefix follows the severity word. Clearing UseSeverity drops only the word.
// NoPrefix drops the time stamp and the constant prefix too. The date format replaces the time
// stamp's pattern.
TEST_F(TLogWrite, PrefixVariants) {
    log.setConstantPrefix(QStringLiteral("[POS]"));
    log.LogInfo("x");
    log.setUseSeverity(false);
    log.LogInfo("y");
    log.setNoPrefix(true);
    log.LogInfo("z");
    log.setNoPrefix(false);
    log.setConstantPrefix(QString());
    log.setDateTimeFormat(QStringLiteral("hh:nn"));
    log.LogInfo("w");
    EXPECT_EQ(fileBytes(), QByteArray("2025-03-14 09:05:07.123 INFO     [POS] x\r\n"
                                      "2025-03-14 09:05:07.123 [POS] y\r\n"
                                      "z\r\n"
                                      "09:05 w\r\n"));
}

// By default, empty text gives a bare CRLF. Once NoTimeStampForEmptyString is cleared, the prefix
// is written with the word padded to eight and no separating blank ("INFO" plus four blanks).
// AutoTrim turns blanks into that same empty case.
TEST_F(TLogWrite, EmptyTextWritesEmptyLineOrBarePrefix) {
    log.LogInfo(QString());
    log.setNoTimeStampForEmptyString(false);
    log.LogInfo(QString());
    log.setAutoTrim(true);
    log.LogInfo(QStringLiteral("   ")); // trimmed to nothing
    log.setNoPrefix(true);
    log.LogInfo(QString());
    EXPECT_EQ(fileBytes(), QByteArray("\r\n"
                                      "2025-03-14 09:05:07.123 INFO    \r\n"
                                      "2025-03-14 09:05:07.123 INFO    \r\n"
                                      "\r\n"));
}

// Each level adds four blanks, placed after the prefix: level 3 gives 12 blanks. DecIndent at 0
// and SetIndent(-3) both leave the level at 0.
TEST_F(TLogWrite, IndentationOfNestedSteps) {
    log.setNoPrefix(true);
    log.LogInfo("0");
    log.IncIndent();
    log.LogInfo("1");
    log.IncIndent();
    log.LogInfo("2");
    log.DecIndent();
    log.LogInfo("1");
    log.ResetIndent();
    log.DecIndent(); // never below 0
    EXPECT_EQ(log.CurrentIndent(), 0);
    log.LogInfo("0");
    log.SetIndent(-3);
    EXPECT_EQ(log.CurrentIndent(), 0);
    log.SetIndent(3);
    log.setNoPrefix(false);
    log.LogInfo("3");
    EXPECT_EQ(fileBytes(), QByteArray("0\r\n    1\r\n        2\r\n    1\r\n0\r\n"
                                      "2025-03-14 09:05:07.123 INFO     ") +
                               QByteArray(12, ' ') + "3\r\n");
}

// CRLF and a lone LF each become one blank. A CR followed by another CR gives two blanks, so
// "a\r\n\r\nb\r" gives "a", two blanks, "b" and a trailing blank.
TEST_F(TLogWrite, LineBreaksFoldIntoBlanks) {
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {QStringLiteral("a\nb"), QStringLiteral("a b")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a b\nc")}, // with a CR, a lone LF stays
        {QStringLiteral("a\r\n\r\nb\r"), QStringLiteral("a  b ")},
    };
    // The buffer is cleared and rewound before each case, so stream.data() holds only the line
    // just written.
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    log.setStringStream(&stream);
    log.setNoPrefix(true);
    for (const Case& c : cases) {
        stream.buffer().clear();
        stream.seek(0);
        log.LogInfo(c.in);
        EXPECT_EQ(stream.data(), (c.out + QStringLiteral("\r\n")).toUtf8()) << c.in.toStdString();
    }
    // With AutoRemoveNewLines cleared, the text passes unchanged and the CRLF terminator is still
    // appended.
    log.setAutoRemoveNewLines(false);
    stream.buffer().clear();
    stream.seek(0);
    log.LogInfo(QStringLiteral("a\nb"));
    EXPECT_EQ(stream.data(), QByteArray("a\nb\r\n"));
}

// Each occurrence becomes as many asterisks as it has characters: "şifre1" has six. Matching is
// case sensitive, so "ABC" stays, and the empty entry masks nothing. The file and the stream
// receive the same masked text.
TEST_F(TLogWrite, MaskedValuesNeverReachTheOutput) {
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    log.setStringStream(&stream);
    log.setNoPrefix(true);
    log.setMaskedValues({QStringLiteral("abc"), QString(), QStringLiteral("şifre1")});
    log.LogInfo(QStringLiteral("xabcx abcd ABC"));
    log.LogInfo(QStringLiteral("parola=şifre1;"));
    const QByteArray expected = QStringLiteral("x***x ***d ABC\r\nparola=******;\r\n").toUtf8();
    EXPECT_EQ(stream.data(), expected);
    EXPECT_EQ(fileBytes(), expected);
}

// A line below the minimum is dropped before the file is even created. The filter only applies
// while severities are in use.
TEST_F(TLogWrite, MinSeverityFiltersOnlyWhileSeveritiesAreUsed) {
    log.setMinSeverity(lsInfo);
    log.LogDebug("gizli");
    EXPECT_FALSE(QFile::exists(tmp.filePath("2025-03-14.log")));
    log.setUseSeverity(false);
    log.LogDebug("açık");
    EXPECT_EQ(fileBytes(), QStringLiteral("2025-03-14 09:05:07.123 açık\r\n").toUtf8());
}

// The file name is taken from the clock at each write, so the first line after midnight goes to
// the new day's file.
TEST_F(TLogWrite, FileFollowsTheDateUnlessKeptOpen) {
    log.setNoPrefix(true);
    log.LogInfo("gün 1");
    clock.set(QDateTime(QDate(2025, 3, 15), QTime(0, 0, 1)));
    log.LogInfo("gün 2");
    EXPECT_EQ(fileBytes("2025-03-14.log"), QStringLiteral("gün 1\r\n").toUtf8());
    EXPECT_EQ(fileBytes("2025-03-15.log"), QStringLiteral("gün 2\r\n").toUtf8());
    EXPECT_EQ(log.GetLogFilename(), QStringLiteral("2025-03-15.log"));
    EXPECT_EQ(log.GetLogFilenameWithPath(), tmp.path() + QStringLiteral("/2025-03-15.log"));

    // A kept-open file keeps taking the lines after midnight.
    log.setKeepFileOpened(true);
    log.LogInfo("açık 1");
    clock.set(QDateTime(QDate(2025, 3, 16), QTime(0, 0, 1)));
    log.LogInfo("açık 2");
    // A kept-open file is buffered, so it must be flushed before its bytes are read. It returns
    // true only in that mode.
    EXPECT_TRUE(log.FlushBuffer());
    EXPECT_EQ(fileBytes("2025-03-15.log"), QStringLiteral("gün 2\r\naçık 1\r\naçık 2\r\n").toUtf8());
    EXPECT_FALSE(QFile::exists(tmp.filePath("2025-03-16.log")));

    // With the date format off, the name is used literally instead of as a pattern.
    log.setUseDateFormatOnFilename(false);
    log.setLogFilename(QStringLiteral("sabit.log"));
    EXPECT_EQ(log.GetLogFilename(), QStringLiteral("sabit.log"));
}

// Without a kept-open file there is nothing to flush, both before and after a write.
TEST_F(TLogWrite, FlushBufferOnlyWithAKeptOpenFile) {
    EXPECT_FALSE(log.FlushBuffer());
    log.LogInfo("x");
    EXPECT_FALSE(log.FlushBuffer());
}

// The missing folder and all its parents are created on the first write.
TEST_F(TLogWrite, MissingFolderIsCreatedWithItsParents) {
    const QString deep = tmp.filePath(QStringLiteral("a/b/log"));
    log.setBaseDir(deep);
    log.LogInfo("x");
    EXPECT_TRUE(QFile::exists(deep + QStringLiteral("/2025-03-14.log")));
}

// An empty base dir stops the whole write, including the stream mirror.
TEST_F(TLogWrite, EmptyBaseDirWritesNothingAnywhere) {
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    log.setStringStream(&stream);
    log.setBaseDir(QString());
    log.LogInfo("x");
    EXPECT_TRUE(stream.data().isEmpty());
}

// The memo gets the line without its CRLF and the stream gets it with one. No file appears in the
// folder. The parent widget owns the memo and deletes it.
TEST_F(TLogWrite, WriteInLogClearedReachesOnlyMemoAndStream) {
    QWidget parent;
    auto* memo = new QPlainTextEdit(&parent);
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    log.setMemo(memo);
    log.setWriteInMemo(true);
    log.setStringStream(&stream);
    log.setWriteInLog(false);
    log.LogInfo("ekranda");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("2025-03-14 09:05:07.123 INFO     ekranda"));
    EXPECT_EQ(stream.data(), QByteArray("2025-03-14 09:05:07.123 INFO     ekranda\r\n"));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

// LoggingActive gates all three outputs at once.
TEST_F(TLogWrite, LoggingActiveClearedWritesNothing) {
    QWidget parent;
    auto* memo = new QPlainTextEdit(&parent);
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    log.setMemo(memo);
    log.setWriteInMemo(true);
    log.setStringStream(&stream);
    log.setLoggingActive(false);
    log.LogInfo("yok");
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(stream.data().isEmpty());
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

// With a limit of 3 lines, the fourth write first empties the memo and then adds its line, leaving
// only "4". UpdateMemoAfterEachWrite makes each line visible at once.
TEST_F(TLogWrite, MemoIsEmptiedAtItsLineLimitAndNeedsAParent) {
    auto* loose = new QPlainTextEdit;
    log.setMemo(loose);
    log.setWriteInMemo(true);
    log.setNoPrefix(true);
    log.LogInfo("x");
    EXPECT_TRUE(loose->toPlainText().isEmpty()); // not placed on a window: unused
    delete loose;
    log.LogInfo("memo gone"); // a destroyed memo is simply not there

    QWidget parent;
    auto* memo = new QPlainTextEdit(&parent);
    log.setMemo(memo);
    log.setMaxMemoLineCount(3);
    log.setUpdateMemoAfterEachWrite(true);
    log.LogInfo("1");
    log.LogInfo("2");
    log.LogInfo("3");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1\n2\n3"));
    log.LogInfo("4");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("4"));
}

// The value is trimmed before the check, so the index counts in "abc|def". Chr(124) is the code of
// '|'. The trimmed value is stored even though the setter throws.
TEST_F(TLogWrite, InvalidCharactersAreRefusedWithTheirPosition) {
    try {
        log.setBaseDir(QStringLiteral("  abc|def "));
        FAIL() << "no exception";
    } catch (const TLogException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Invalid character in BaseDir Chr(124), at index 3\r\n\"abc|def\""));
    }
    EXPECT_EQ(log.BaseDir(), QStringLiteral("abc|def")); // stored as set

    // The file name is checked after pattern expansion: in "2025-03-14a:b.log" the colon, Chr(58),
    // sits at index 11. A colon is accepted in BaseDir.
    try {
        log.setLogFilename(QStringLiteral("yyyy-mm-dd\"a:b.log\""));
        FAIL() << "no exception";
    } catch (const TLogException& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Invalid character in LogFilename Chr(58), at index 11\r\n\"2025-03-14a:b.log\""));
    }
    EXPECT_NO_THROW(log.setBaseDir(QStringLiteral("/tmp/a:b")));
    EXPECT_NO_THROW(log.setLogFilename(QStringLiteral("yyyy-mm-dd\"-InposGMP.log\"")));
    // Quote, asterisk, slash, colon, angle brackets, question mark, backslash, bar and tab are all
    // stripped.
    EXPECT_EQ(TLog::RemoveInvalidCharsFromFilename(QStringLiteral("a\"*/:<>?\\|\tb.log")),
              QStringLiteral("ab.log"));
}

// Without RaiseException a failed open is silent, but the line still reaches the stream.
TEST_F(TLogWrite, FailedOpenIsSilentOrRaisesWithItsCode) {
    // A folder where the file should be: the open fails with EISDIR.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("2025-03-14.log")));
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    log.setStringStream(&stream);
    log.setNoPrefix(true);
    EXPECT_NO_THROW(log.LogInfo("sessiz"));
    EXPECT_EQ(stream.data(), QByteArray("sessiz\r\n")); // the stream still gets it

    // With RaiseException set, the message carries the full path and the error code 21 from the
    // failed open.
    log.setRaiseException(true);
    try {
        log.LogInfo("x");
        FAIL() << "no exception";
    } catch (const TLogException& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Canot append/reset file \"%1/2025-03-14.log\" IOResult: 21").arg(tmp.path()));
    }
    // The lock was left: the next write goes ahead.
    log.setRaiseException(false);
    // A different name sidesteps the folder, proving the failed write did not leave the log
    // blocked.
    log.setLogFilename(QStringLiteral("yyyy-mm-dd\"-b.log\""));
    log.LogInfo("sonra");
    EXPECT_EQ(fileBytes(QStringLiteral("2025-03-14-b.log")), QByteArray("sonra\r\n"));
}

// Four threads write 200 lines each. Each line must come out whole: it starts with 't' and ends
// with the 40 x's and the CR of its CRLF.
TEST_F(TLogWrite, WritesFromManyThreadsNeverInterleave) {
    log.setNoPrefix(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i)
                log.LogInfo(QStringLiteral("t%1-%2-%3").arg(t).arg(i).arg(QString(40, 'x')));
        });
    for (auto& th : threads)
        th.join();
    const QList<QByteArray> lines = fileBytes().split('\n');
    ASSERT_EQ(lines.size(), 801); // 800 lines and the empty rest after the last LF
    for (int i = 0; i < 800; ++i) {
        EXPECT_TRUE(lines[i].endsWith(QByteArray(40, 'x') + "\r")) << lines[i].constData();
        EXPECT_TRUE(lines[i].startsWith('t')) << lines[i].constData();
    }
}

} // namespace
