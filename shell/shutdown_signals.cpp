#include "shell/shutdown_signals.h"

#include "platform/ui/dialogs.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

int g_pipe[2] = {-1, -1};
int g_blockers = 0;
bool g_requested = false;
bool g_closeAsked = false;
QPointer<QTimer> g_timer;

void forward(int sig) {
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

// A thread that existed before the signals were blocked may still get one:
// the handler only writes one byte; the rest runs on the main thread.
void onSignal(int sig) {
    forward(sig);
}

// One step towards the end, again and again until the program is gone: open
// dialogs are closed one at a time (also those the close itself shows), a
// running completion is let finish, nested event loops unwind, then the main
// window closes (LOGOUT, disconnect, quit).
void shutdownStep() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    // A payment's dialog that lets the till take keys is not modal.
    if (QDialog* asking = ui::askingDialog(); asking && asking->isVisible()) {
        asking->reject();
        return;
    }
    if (g_blockers > 0) return;
    if (QThread::currentThread()->loopLevel() > 1) return;
    if (!g_closeAsked) {
        g_closeAsked = true;
        if (Form3) {
            Form3->close();
            return;
        }
    }
    QCoreApplication::quit();
}

} // namespace

namespace shell {

void blockShutdownSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownBlocker::ShutdownBlocker() {
    ++g_blockers;
}
ShutdownBlocker::~ShutdownBlocker() {
    --g_blockers;
}

bool shutdownRequested() {
    return g_requested;
}

void requestShutdown() {
    if (g_requested) return;
    g_requested = true;
    g_timer = new QTimer(qApp);
    g_timer->setInterval(50);
    QObject::connect(g_timer, &QTimer::timeout, qApp, &shutdownStep);
    g_timer->start();
    QTimer::singleShot(0, qApp, &shutdownStep);
}

void installShutdownSignals() {
    if (g_pipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buf[16];
        [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], buf, sizeof buf);
        requestShutdown();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(sig, &sa, nullptr);
        sigaddset(&set, sig);
    }
    // The signals are taken by one thread of ours with sigwait: every thread
    // started from here on (the database client's among them) inherits them
    // blocked, so no system call of theirs is interrupted by a shutdown.
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int sig = 0;
            if (::sigwait(&set, &sig) == 0) forward(sig);
        }
    }).detach();
}

} // namespace shell
