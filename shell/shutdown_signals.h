// The program's end on a signal. SIGTERM (a system shutdown), SIGINT and
// SIGHUP end the program as closing its main window does: the LOGOUT row,
// the database disconnected, the event loop ended. An open dialog is closed
// first (as its Esc would), and work that must not be cut (a sale completion
// holding a ShutdownBlocker) is let finish.
//
//   shell::blockShutdownSignals();     // first of all, before any thread starts
//   shell::installShutdownSignals();   // once, after the QApplication exists
//
// The signals are blocked in every thread and taken by one thread of ours, so
// no handler runs on a thread of a library (the window system's, the database
// client's); the database client is also told not to shut down on them
// (ib::shutdownClient).
#pragma once

namespace shell {

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and so in every
// thread it starts from then on.
void blockShutdownSignals();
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
