// Enter and Escape as a Windows-trained user expects them, in every window
// of the program, by one application-wide filter (setupApplication installs
// it):
//
// - Enter on a push or tool button that has the focus presses it. The
//   button's own handling comes first (a dialog's default and auto-default
//   buttons, a screen's filter on the button); only an Enter that the button
//   leaves unused, and that would go on to the window around it, presses it.
//   Keys of other controls (a barcode box, a grid, a field that moves on
//   with Enter) are not touched, nor are held-down repeats.
// - Escape that no control of a window used closes the window through its
//   close or cancel button ("Kapat", "İptal", "Vazgeç"); a panel without such
//   a button that is marked with closeOnEscape() closes as its title bar's
//   close button does. Dialogs close on Escape by themselves.
#pragma once

class QObject;
class QWidget;

namespace shell {

// Installs the filter on the application; calling it again does nothing.
void installKeyRules();
// Removes it (tests).
void removeKeyRules();
bool keyRulesInstalled();

// Marks a window (a child window's screen or a window of its own) that
// Escape closes though it has no close or cancel button.
void closeOnEscape(QWidget* window, bool on = true);

} // namespace shell
