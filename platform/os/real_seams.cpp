/*
 * Provides the real clock, process, sound and clipboard services for Linux, each a function-local
 * singleton reached through instance(). Process listing reads /proc with plain system calls, and
 * isRunning, kill and killEach each match names against one snapshot of that list. Program and
 * file paths pass through mapWindowsPath before use. Opening files and playing sounds hand the
 * work to desktop programs started without waiting; only the xdg-mime queries wait, up to three
 * seconds each.
 */
#include "platform/os/real_seams.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace os {

// ---- Clock ---------------------------------------------------------------

RealClock& RealClock::instance() {
    static RealClock c;
    return c;
}

QDateTime RealClock::now() const {
    return QDateTime::currentDateTime();
}

void RealClock::sleepMs(int ms, bool processEvents) {
    // Zero or negative ms only runs pending events once, when asked and an application exists.
    if (ms <= 0) {
        if (processEvents && QCoreApplication::instance()) QCoreApplication::processEvents();
        return;
    }
    // Off the main thread, or without an application, events are not processed here: a plain
    // sleep.
    if (!processEvents || !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QElapsedTimer t;
    t.start();
    // On the main thread the wait is cut into rounds of at most 10 ms of events and 10 ms of
    // sleep, so a 25 ms wait takes about two or three rounds and the window keeps responding.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 left = ms - t.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
    }
}

qint64 RealClock::monotonicMs() const {
    // Started on the first call, so values count from then; only differences between calls carry
    // meaning.
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

// ---- Processes -------------------------------------------------------------

RealProcesses& RealProcesses::instance() {
    static RealProcesses p;
    return p;
}

// One look at /proc with plain system calls: the start-up reads it before
// the login window, and Qt's file classes cost several times as much per entry.
QList<ProcessInfo> RealProcesses::list() const {
    QList<ProcessInfo> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    char path[64];
    char buf[PATH_MAX + 1];
    while (const dirent* e = ::readdir(proc)) {
        char* endp = nullptr;
        const long long pid = std::strtoll(e->d_name, &endp, 10);
        // Only entries whose whole name is a positive number are processes; self, net and the like
        // are skipped.
        if (endp == e->d_name || *endp != '\0' || pid <= 0) continue;
        ProcessInfo info;
        info.pid = pid;
        std::snprintf(path, sizeof path, "/proc/%lld/exe", pid);
        // readlink does not terminate the buffer, so only its n bytes are used; when the link
        // cannot be read, exe stays empty.
        const ssize_t n = ::readlink(path, buf, PATH_MAX);
        QString exe = n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
        // A replaced or removed binary reads as its path plus " (deleted)"; those 10 characters
        // are dropped.
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        info.path = exe;
        if (!exe.isEmpty()) {
            info.name = exe.mid(exe.lastIndexOf(QLatin1Char('/')) + 1);
        } else {
            // Without an executable path, the short name comes from comm, with its trailing
            // newline trimmed.
            std::snprintf(path, sizeof path, "/proc/%lld/comm", pid);
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                const ssize_t got = ::read(fd, buf, sizeof buf - 1);
                ::close(fd);
                if (got > 0) info.name = QString::fromUtf8(buf, int(got)).trimmed();
            }
        }
        if (info.name.isEmpty()) continue; // the process ended while we looked
        out.append(info);
    }
    ::closedir(proc);
    return out;
}

bool RealProcesses::isRunning(const QString& exeName) const {
    for (const ProcessInfo& p : list())
        if (exeNameMatches(p, exeName)) return true;
    return false;
}

int RealProcesses::kill(const QString& exeName) {
    return killEach({exeName}).value(0);
}

QList<int> RealProcesses::killEach(const QStringList& exeNames) {
    const qint64 self = static_cast<qint64>(::getpid());
    // One count per given name, in the same order; a process matching two names is signalled and
    // counted under each.
    QList<int> ended(exeNames.size(), 0);
    int killSelf = -1; // the name this program answers to, ended last
    const QList<ProcessInfo> running = list();
    for (int n = 0; n < exeNames.size(); ++n) {
        for (const ProcessInfo& p : running) {
            if (!exeNameMatches(p, exeNames[n])) continue;
            if (p.pid == self) {
                // This process is signalled once, after every other, and counted under the first
                // name it matched.
                if (killSelf < 0) killSelf = n; // after every other one
                continue;
            }
            // A count is a SIGTERM delivered, not a process known to have ended.
            if (::kill(static_cast<pid_t>(p.pid), SIGTERM) == 0) ++ended[n];
        }
    }
    if (killSelf >= 0 && ::kill(static_cast<pid_t>(self), SIGTERM) == 0) ++ended[killSelf];
    return ended;
}

namespace {

// Auxiliary programs lie in the working folder, the current folder or the
// program's folder; anything else is left to the PATH search.
QString resolveProgram(const QString& program, const QString& workingDir) {
    // A path with a slash is used as given; a bare name is looked for in the working, current and
    // program folders in that order, and left bare for the PATH search when none has it.
    const QString p = mapWindowsPath(program);
    if (QFileInfo(p).isAbsolute() || p.contains(QLatin1Char('/'))) return p;
    QStringList folders;
    if (!workingDir.isEmpty()) folders << workingDir;
    folders << QDir::currentPath();
    if (QCoreApplication::instance()) folders << QCoreApplication::applicationDirPath();
    for (const QString& f : folders) {
        const QFileInfo fi(QDir(f).filePath(p));
        if (fi.isFile()) return fi.absoluteFilePath();
    }
    return p;
}

} // namespace

bool RealProcesses::startDetached(const QString& program, const QStringList& args, const QString& workingDir,
                                  bool /*hidden*/) {
    const QString exe = resolveProgram(program, workingDir);
    if (exe.isEmpty()) return false;
    // The hidden flag has no effect here; an empty working folder means the current one.
    return QProcess::startDetached(exe, args, workingDir.isEmpty() ? QDir::currentPath() : workingDir);
}

namespace {

// Whether the desktop names a program for the file's type. xdg-open starts
// (and so "succeeds") even when no program takes the file; xdg-mime says
// whether one would. Without xdg-mime the opener's own answer stands.
bool hasDesktopHandler(const QString& path) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime there is no way to ask, so the file is assumed to have a handler.
    if (xdgMime.isEmpty()) return true;
    auto ask = [&](const QStringList& args) -> QString {
        QProcess p;
        p.start(xdgMime, args);
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(500);
            // "?" marks a timed-out query; a type query that times out or prints nothing lets the
            // opener try.
            return QStringLiteral("?"); // no answer in time: let the opener try
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    const QString type = ask({QStringLiteral("query"), QStringLiteral("filetype"), path});
    if (type.isEmpty() || type == QLatin1String("?")) return true;
    // A default application exists when xdg-mime prints anything for the type.
    return !ask({QStringLiteral("query"), QStringLiteral("default"), type}).isEmpty();
}

} // namespace

bool RealProcesses::shellOpen(const QString& target) {
    if (target.isEmpty()) return false;
    // URLs and mailto addresses go straight to the desktop with no existence check.
    if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
        return QDesktopServices::openUrl(QUrl(target));
    const QString path = mapWindowsPath(target);
    const QFileInfo fi(path);
    if (!fi.exists()) return false;
    const bool program = fi.isFile() && (fi.isExecutable() ||
                                         fi.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0);
    // Executable files start directly in their own folder; a .exe file that is not executable
    // falls through to the desktop handler check.
    if (program && fi.isExecutable()) return startDetached(fi.absoluteFilePath(), {}, fi.absolutePath());
    // False when no program on this PC takes the file.
    if (!hasDesktopHandler(fi.absoluteFilePath())) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

// ---- Sound ------------------------------------------------------------------

RealSound& RealSound::instance() {
    static RealSound s;
    return s;
}

void RealSound::play(const QString& file) {
    const QString path = mapWindowsPath(file);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    // paplay is preferred and aplay runs with -q; only the first one found is started, without
    // waiting. With neither present, nothing plays and nothing is reported.
    for (const char* player : {"paplay", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (exe.isEmpty()) continue;
        QStringList args;
        if (QLatin1String(player) == QLatin1String("aplay")) args << QStringLiteral("-q");
        args << path;
        QProcess::startDetached(exe, args);
        return;
    }
}

// ---- Clipboard --------------------------------------------------------------

RealClipboard& RealClipboard::instance() {
    static RealClipboard c;
    return c;
}

void RealClipboard::setText(const QString& text) {
    // Only a GUI application has a clipboard; without one, setting does nothing and text() returns
    // empty.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}

QString RealClipboard::text() const {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return app->clipboard()->text();
    return {};
}

} // namespace os
