// The program's end on a signal. SIGTERM (a system shutdown), SIGINT and
// SIGHUP end the program as closing its main window does: the LOGOUT row,
// the database disconnected, the event loop ended. An open dialog is closed
// first (as its Esc would), and work that must not be cut (a sale completion
// holding a ShutdownBlocker) is let finish.
//
//   shell::installShutdownSignals();   // once, after the QApplication exists
#pragma once

namespace shell {

void installShutdownSignals();
// What the signal does, also for callers that want the same end.
void requestShutdown();
bool shutdownRequested();

// While one exists, the end waits.
class ShutdownBlocker {
public:
    ShutdownBlocker();
    ~ShutdownBlocker();
    ShutdownBlocker(const ShutdownBlocker&) = delete;
    ShutdownBlocker& operator=(const ShutdownBlocker&) = delete;
};

} // namespace shell
