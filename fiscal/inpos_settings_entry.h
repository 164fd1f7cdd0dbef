// The screen of the main window's "POS Bağlantı Ayarları" entry (behind the
// access code), TInPosU. Included by the
// program where it wires the screens into the menus:
//
//   fiscal::registerInPosSettings([] { if (Form12) Form12->close(); });
//
// Kept out of the fiscal library itself, which has no need of the shell.
#pragma once

#include "fiscal/inpos_settings_form.h"
#include "shell/screens.h"

#include <functional>

namespace fiscal {

// closeTill closes the retail till when it is open; saving the settings runs it.
inline void registerInPosSettings(std::function<void()> closeTill) {
    TInPosU::closeTill = std::move(closeTill);
    shell::provideScreen<TInPosU>(shell::singleScreen<TInPosU>(InPosU, [] { return new TInPosU(); }));
}

} // namespace fiscal
