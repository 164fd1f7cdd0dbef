#include "platform/ui/dialogs.h"

#include "platform/ui/qt_dialogs.h"

#include <QDialog>

#include <atomic>

namespace ui {

namespace {
std::atomic<Dialogs*> g_installed{nullptr};

ModalRunner& modalRunner() {
    static ModalRunner r;
    return r;
}
} // namespace

int showModal(QDialog& dialog) {
    if (const ModalRunner& r = modalRunner()) return r(dialog);
    return dialog.exec();
}

ModalRunner setModalRunner(ModalRunner runner) {
    ModalRunner previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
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
