// tools/check-deps: every package owning a file the configure step found must
// be installed by tools/install-deps.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
};

ToolRun checkDeps(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/check-deps"), args);
    p.waitForFinished(120000);
    ToolRun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray packageList() {
    QFile f(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/packages"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CheckDeps, TheRealBuildPasses) {
    const ToolRun r = checkDeps({QStringLiteral(KAVRUN_BINARY_DIR "/CMakeCache.txt")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
}

// The fault that broke a fresh machine: Qt Charts needs Qt OpenGL's CMake
// package, which no listed package pulls in. A list without it must fail
// and name the package.
TEST(CheckDeps, APackageOutsideTheListFailsWithItsName) {
    const QString config =
        QStringLiteral("/usr/lib/x86_64-linux-gnu/cmake/Qt6OpenGL/Qt6OpenGLConfig.cmake");
    if (!QFileInfo::exists(config)) GTEST_SKIP() << "Qt OpenGL development files not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray list = packageList();
    ASSERT_TRUE(list.contains("libqt6opengl6-dev"));
    list.replace("libqt6opengl6-dev", "");
    writeFile(dir.filePath("packages"), list);
    writeFile(dir.filePath("CMakeCache.txt"),
              "CMAKE_HOME_DIRECTORY:INTERNAL=/nonexistent/src\n"
              "CMAKE_CACHEFILE_DIR:INTERNAL=/nonexistent/build\n"
              "Qt6Core_DIR:PATH=/usr/lib/x86_64-linux-gnu/cmake/Qt6Core\n"
              "Qt6OpenGL_DIR:PATH=/usr/lib/x86_64-linux-gnu/cmake/Qt6OpenGL\n"
              "Qt6OpenGL_CONFIG:FILEPATH=" +
                  config.toUtf8() + "\n");

    const ToolRun bad = checkDeps({dir.filePath("CMakeCache.txt"), "--packages", dir.filePath("packages")});
    EXPECT_EQ(bad.code, 1) << bad.out.toStdString();
    EXPECT_TRUE(bad.out.contains("libqt6opengl6-dev")) << bad.out.toStdString();
    EXPECT_FALSE(bad.out.contains("qt6-base-dev ")) << bad.out.toStdString();

    // With the real list the same cache passes.
    const ToolRun good = checkDeps({dir.filePath("CMakeCache.txt")});
    EXPECT_EQ(good.code, 0) << good.out.toStdString();
}
