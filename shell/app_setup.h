// What the program entry does to the application before the data module and
// the main form exist: style and palette, title, the forced Turkish formats
// and the default font.
#pragma once

#include <QString>

class QApplication;
class QIcon;
class QPalette;

namespace shell {

// Fusion with the purple palette of the shop program.
QPalette amethystPalette();

// "Arial" when the machine has it, otherwise the metric-compatible
// "Liberation Sans" (and "Arial" is substituted by it everywhere).
QString defaultFontFamily();

// The program's icon: every window and child window of the frame shows it.
QIcon programIcon();

void setupApplication(QApplication& app);

} // namespace shell
