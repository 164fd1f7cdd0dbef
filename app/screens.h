// Wires the screens of every library into the entries of the main window.
#pragma once

namespace app {

// Registers the screens and commands of every library
// (shell::provideScreen / provideCommand); an entry of the entry table whose
// key nobody provided stays disabled.
void registerScreens();

} // namespace app
