// tools/check-data-access: statement text, commits and dm1 only in the query
// and step files and the data layer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Holds the tool's exit code and its standard output; the code stays -1 unless the tool exits
// normally.
struct ToolRun {
    int code = -1;
    QString out;
};

// Runs the source tree's check-data-access tool with the given root as its only argument and waits
// up to 120000 ms (two minutes) for it to finish.
ToolRun checkDataAccess(const QString& root) {
    QProcess p;
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/check-data-access"), {root});
    p.waitForFinished(120000);
    ToolRun r;
    // A crashed tool gives -1 here, never a real exit code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// Creates the file's parent folders under root first, so nested paths such as sales/… can be
// written into an empty temporary folder.
void writeFile(const QDir& root, const QString& path, const QByteArray& data) {
    ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(path)).path()));
    QFile f(root.filePath(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// A screen's file with each kind of finding, beside files that may hold
// them: only the screen's lines are named, each with its line.
TEST(CheckDataAccess, NamesEachFindingWithItsLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    writeFile(root, "sales/sample_screen.cpp",
              "// select UAD from URUNLER: a comment is no statement\n"         // 1
              "const QString a = QStringLiteral(\"select UAD \"\n"                // 2: statement
              "                                 \"from URUNLER\");\n"             // 3
              "const QString b = QStringLiteral(\"Seçili satır silinsin mi?\");\n" // 4
              "auto c = R\"(update URUNLER\n   set UAD = 1)\";\n"                  // 5: statement
              "QSaveFile f(path); f.commit();\n"                                  // 7: a file's commit
              "dm1->commit();\n"                                                  // 8: dm1 and commit
              "tr->rollbackRetaining();\n"                                        // 9: commit
              "const char* d = \"dm1\"; char e = '\"'; int n = 1'000;\n"          // 10
              "auto g = \"execute procedure HIZLI_DUZLET\";\n");                  // 11: statement
    // These four files may hold statements, commits and dm1, so none of their lines may appear in
    // the expected output below.
    writeFile(root, "sales/sample_queries.cpp", "auto s = \"delete from URUNLER where UID = :UID\";\n");
    writeFile(root, "sales/sample_steps.cpp", "action.commit(); dm1->ib1;\n");
    writeFile(root, "platform/ib/sample.cpp", "tr.commitRetaining(); auto s = \"insert into T values (1)\";\n");
    writeFile(root, "shell/sql_console.cpp", "ibs.transaction()->commit();\n");

    const ToolRun r = checkDataAccess(dir.path());
    // The tool exits with 1 when it names findings.
    EXPECT_EQ(r.code, 1);
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Keeps the first three colon-separated fields: "sales/sample_screen.cpp:2: statement: …"
    // becomes "sales/sample_screen.cpp:2: statement".
    for (QString& l : lines)
        l = l.section(':', 0, 2); // file:line: kind
    EXPECT_EQ(lines, (QStringList{"sales/sample_screen.cpp:2: statement", "sales/sample_screen.cpp:5: statement",
                                  "sales/sample_screen.cpp:8: commit", "sales/sample_screen.cpp:8: dm1",
                                  "sales/sample_screen.cpp:9: commit", "sales/sample_screen.cpp:11: statement"}))
        << r.out.toStdString();
}
