/*
 * Process helpers forward to os::processes(). The file helpers resolve names against the current
 * directory or the program's folder. DeleteFilesByMask removes files and links matching a mask in
 * one folder only, and returns how many it removed.
 */
#include "common/tasks.h"

#include "platform/os/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

int KillTask(const QString& exeFileName) {
    return os::processes().kill(exeFileName);
}

QList<int> KillTasks(const QStringList& exeFileNames) {
    return os::processes().killEach(exeFileNames);
}

bool IsTaskRunning(const QString& exeFileName) {
    return os::processes().isRunning(exeFileName);
}

int DeleteFilesByMask(const QString& folder, const QString& mask) {
    QString m = mask.trimmed();
    // A mask containing a path separator, or "." or "..", is refused with 0, so only names inside
    // the one folder are matched.
    if (m.isEmpty() || m.contains(QLatin1Char('/')) || m.contains(QLatin1Char('\\')) ||
        m == QLatin1String(".") || m == QLatin1String(".."))
        return 0;
    // "*.*" is widened to "*" so that names without a dot match too.
    if (m == QLatin1String("*.*")) m = QStringLiteral("*");
    // An empty folder means the current directory; backslashes become slashes for QDir.
    QString dirPath = folder.isEmpty() ? QDir::currentPath() : folder;
    dirPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QDir dir(dirPath);
    if (!dir.exists()) return 0;
    int deleted = 0;
    const QFileInfoList files =
        dir.entryInfoList({m}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files) {
        if (fi.isSymLink() || !fi.isFile()) {
            // A link is removed itself, never what it points to.
            if (fi.isSymLink() && QFile::remove(fi.absoluteFilePath())) ++deleted;
            continue;
        }
        if (QFile::remove(fi.absoluteFilePath())) ++deleted;
    }
    return deleted;
}

QString programFolderFile(const QString& fileName) {
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(fileName);
}

// The current directory is tried before the program's folder; the result is empty when neither
// holds the file.
QString findAuxProgram(const QString& exeFileName) {
    const QFileInfo here(QDir::current().filePath(exeFileName));
    if (here.isFile()) return here.absoluteFilePath();
    const QFileInfo beside(programFolderFile(exeFileName));
    if (beside.isFile()) return beside.absoluteFilePath();
    return QString();
}
