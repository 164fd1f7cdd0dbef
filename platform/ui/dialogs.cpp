#include "platform/ui/dialogs.h"

#include "platform/ui/qt_dialogs.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<Dialogs*> g_installed{nullptr};
}

Dialogs& dialogs() {
    Dialogs* d = g_installed.load(std::memory_order_acquire);
    return d ? *d : QtDialogs::instance();
}

Dialogs* installDialogs(Dialogs* d) {
    return g_installed.exchange(d, std::memory_order_acq_rel);
}

} // namespace ui
