// How a screen's child window opens in the main frame: the one rule for
// every screen the frame shows, whether a menu entry or another screen
// opens it.
//
// The child window takes the size the screen chose (or its size hint) and
// grows until its content shows whole: the layout's minimum, every column
// of each grid side by side with the grid's footer, room for a page of rows
// in the screen's largest grid (a few rows in the others), and the whole
// content of a scroll area. When that does not fit the frame's work area the
// child window opens maximised; otherwise at that size, moved as little as
// needed to lie wholly inside the work area. A screen whose layout needs
// more than the whole work area however it is shrunk (a small screen,
// 1024 x 768) gets its content into a scroll area: the child window keeps
// to the work area and its scroll bars reach the rest.
#pragma once

#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace shell {

// Rows the largest grid of a screen shows when the work area has room.
inline constexpr int kRowsOfMainGrid = 15;
// Rows every other grid shows.
inline constexpr int kRowsOfOtherGrids = 4;

// The object name of that scroll area, a direct child of the screen.
inline constexpr const char* kScrolledContent = "kvScrolledContent";
// The scrolled content of a screen that got one (nullptr: none).
QWidget* scrolledContentOf(QWidget* screen);

// How much wider and taller `screen` must be for its content to show whole
// at its present size (zero or negative where nothing is missing).
QSize missingRoom(QWidget* screen);

// Sizes and places a shown child window of the frame by the rule above.
void fitInFrame(QMdiSubWindow* sub);

} // namespace shell
