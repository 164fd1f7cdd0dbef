/*
 * Holds the process-wide dialog hooks: an installable Dialogs implementation that falls back to
 * QtDialogs::instance(), and a replaceable ModalRunner. When a runner is set it takes over both
 * showModal and showAsking. showAsking shows its dialog non-modally inside a local event loop and
 * keeps it on a stack while it runs, so askingDialog can return the innermost such dialog still
 * alive.
 */
#include "platform/ui/dialogs.h"

#include "platform/os/seams.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/written_file.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QList>
#include <QPointer>

#include <atomic>

namespace ui {

namespace {
// Atomic so installDialogs and dialogs can swap and read it from different threads; null means the
// Qt implementation is used.
std::atomic<Dialogs*> g_installed{nullptr};

ModalRunner& modalRunner() {
    static ModalRunner r;
    return r;
}

QList<QPointer<QDialog>>& askingStack() {
    static QList<QPointer<QDialog>> s;
    return s;
}
} // namespace

// QPointer entries turn null when their dialog is deleted; trailing null entries are dropped so
// the result is either a live dialog or null.
QDialog* askingDialog() {
    QList<QPointer<QDialog>>& s = askingStack();
    while (!s.isEmpty() && !s.last()) s.removeLast();
    return s.isEmpty() ? nullptr : s.last().data();
}

int showModal(QDialog& dialog) {
    if (const ModalRunner& r = modalRunner()) return r(dialog);
    return dialog.exec();
}

int showAsking(QDialog& dialog) {
    if (const ModalRunner& r = modalRunner()) return r(dialog);
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    askingStack() << QPointer<QDialog>(&dialog);
    // Waits only if show made the dialog visible, since otherwise no finished signal would end the
    // loop; the dialog leaves the stack whichever way it ends.
    if (dialog.isVisible()) loop.exec();
    askingStack().removeAll(QPointer<QDialog>(&dialog));
    return dialog.result();
}

// Returns the runner it replaces so a caller can put it back; a runner that tests false restores
// the default exec and event-loop behaviour.
ModalRunner setModalRunner(ModalRunner runner) {
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
}

// When the shell cannot open the file, the user is told where it was written, with native
// separators, and the result is false.
bool openWrittenFile(const QString& path) {
    if (os::processes().shellOpen(path)) return true;
    dialogs().information(appTitle(), QStringLiteral("Dosya yazıldı, ancak bu bilgisayarda onu açacak bir program "
                                                     "bulunamadı.\nDosyanın yeri: %1")
                                          .arg(QDir::toNativeSeparators(path)));
    return false;
}

QString appTitle() {
    return QStringLiteral("Kavrun");
}

Dialogs& dialogs() {
    Dialogs* d = g_installed.load(std::memory_order_acquire);
    return d ? *d : QtDialogs::instance();
}

Dialogs* installDialogs(Dialogs* d) {
    return g_installed.exchange(d, std::memory_order_acq_rel);
}

} // namespace ui
