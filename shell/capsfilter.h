// Capital letters throughout the program: once switched on, every letter
// typed into any widget arrives upper-cased the Turkish way (i -> İ, ı -> I),
// at the login as in every editor, so passwords stay the same everywhere.
// Keys with Ctrl, Alt or Meta pass unchanged (shortcuts), and so do widgets
// carrying the property kvKeepCase (paths, host names).
#pragma once

namespace shell {

// Installs the application-wide filter; calling it again does nothing.
void forceCapitals();
bool capitalsForced();
// Removes the filter (tests).
void releaseCapitals();

} // namespace shell
