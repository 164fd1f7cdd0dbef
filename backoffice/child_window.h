// Screens that another screen opens (not the main menu): shown as child
// windows of the main frame when there is one, else as windows of their own
// (tests create screens without a frame). Neither writes an audit row or
// checks a right: the screen that opens them was opened through its gate.
#pragma once

class QWidget;

namespace backoffice {

// Shows a newly created screen; it is released when closed.
void showChildWindow(QWidget* screen);
// Brings an open screen (child window or window) to the front.
void bringToFront(QWidget* screen);
// Centres a child window or window on another screen's window.
void centreOn(QWidget* screen, QWidget* owner);

} // namespace backoffice
