// Installation of the replaceable machine contacts and the name rules shared
// by the real and the test implementations.
#include "platform/os/seams.h"

#include "platform/os/real_seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace os {

namespace {

// Holds one installed replacement. get() returns the real object while none is installed. The
// release side of swap() pairs with the acquire in get(), so a replacement installed by one thread
// is seen fully constructed by the next get().
template <class T> struct Slot {
    std::atomic<T*> installed{nullptr};
    T& get(T& real) const {
        T* p = installed.load(std::memory_order_acquire);
        return p ? *p : real;
    }
    T* swap(T* next) { return installed.exchange(next, std::memory_order_acq_rel); }
};

Slot<Clock> g_clock;
Slot<Processes> g_processes;
Slot<Sound> g_sound;
Slot<Clipboard> g_clipboard;

// Folds only A..Z, so matching does not depend on the locale. "MOBIL.EXE" becomes "mobil.exe",
// while any non-ASCII capital stays as it is.
QString asciiLower(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

// Needs at least one character before the suffix, so ".exe" alone stays whole. Callers lower the
// case first, so "Mobil.EXE" ends as "mobil".
QString withoutExe(const QString& s) {
    if (s.size() > 4 && s.endsWith(QLatin1String(".exe"))) return s.left(s.size() - 4);
    return s;
}

// An empty side never matches, not even another empty name.
bool sameName(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    return withoutExe(asciiLower(a)) == withoutExe(asciiLower(b));
}

} // namespace

QList<int> Processes::killEach(const QStringList& exeNames) {
    QList<int> ended;
    ended.reserve(exeNames.size());
    for (const QString& name : exeNames)
        ended << kill(name);
    return ended;
}

Clock& clock() {
    return g_clock.get(RealClock::instance());
}
Processes& processes() {
    return g_processes.get(RealProcesses::instance());
}
Sound& sound() {
    return g_sound.get(RealSound::instance());
}
Clipboard& clipboard() {
    return g_clipboard.get(RealClipboard::instance());
}

Clock* installClock(Clock* c) {
    return g_clock.swap(c);
}
Processes* installProcesses(Processes* p) {
    return g_processes.swap(p);
}
Sound* installSound(Sound* s) {
    return g_sound.swap(s);
}
Clipboard* installClipboard(Clipboard* c) {
    return g_clipboard.swap(c);
}

// Tries the reported name, then the path's file name, then the whole path. For example, path
// "/opt/x/Mobil.exe" matches a wanted " mobil " through its file name, once the spaces are
// trimmed.
bool exeNameMatches(const ProcessInfo& process, const QString& wanted) {
    const QString w = wanted.trimmed();
    if (w.isEmpty()) return false;
    if (sameName(process.name, w)) return true;
    if (!process.path.isEmpty()) {
        if (sameName(QFileInfo(process.path).fileName(), w)) return true;
        if (sameName(process.path, w)) return true;
    }
    return false;
}

// The prefix is compared ignoring case, but the remainder keeps the caller's case:
// "C:\Windows\Media\Ding.wav" gives <dir>/media/Ding.wav.
QString mapWindowsPath(const QString& path) {
    QString p = path;
    const QString lower = asciiLower(p);
    static const QString media = QStringLiteral("c:\\windows\\media\\");
    if (lower.startsWith(media)) {
        const QString dir =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        return dir + QStringLiteral("/media/") +
               p.mid(media.size()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Any other drive path is left alone. A path without a drive, such as "sounds\beep.wav",
    // becomes "sounds/beep.wav".
    const bool drive = p.size() >= 2 && p.at(1) == QLatin1Char(':');
    if (!drive && p.contains(QLatin1Char('\\'))) p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace os
