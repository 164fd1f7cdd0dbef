// Wires the screens of every library into the entries of the main window.
#pragma once

namespace app {

// Registers what each entry opens (shell::provideScreen / provideCommand).
// Entries whose screen does not exist yet stay disabled.
void registerScreens();

} // namespace app
