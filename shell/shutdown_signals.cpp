#include "shell/shutdown_signals.h"

#include "shell/mainform.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
int g_blockers = 0;
bool g_requested = false;
QPointer<QTimer> g_timer;

// The signal handler only writes one byte; the rest runs on the main thread.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

// One step towards the end, again and again until it is done: open dialogs
// are closed one at a time, a running completion is let finish, nested event
// loops unwind, then the main window closes (LOGOUT, disconnect, quit).
void shutdownStep() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (g_blockers > 0) return;
    if (QThread::currentThread()->loopLevel() > 1) return;
    if (g_timer) g_timer->stop();
    if (Form3)
        Form3->close();
    else
        QCoreApplication::quit();
}

} // namespace

namespace shell {

ShutdownBlocker::ShutdownBlocker() { ++g_blockers; }
ShutdownBlocker::~ShutdownBlocker() { --g_blockers; }

bool shutdownRequested() { return g_requested; }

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
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace shell
