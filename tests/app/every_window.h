// Every window of the back office and the reports, each opened the way a
// user opens it (its menu entry, or the screen it is opened from) on a
// logged-in main window with app::registerScreens(), and filled as the user
// would fill it (a report listed over the shop's whole history). Shared by
// the window test and the screenshot tool.
#pragma once

#include <QList>

#include <functional>

class QWidget;
namespace data {
class DataGrid;
}

struct WindowCase {
    const char* name;
    std::function<QWidget*()> open;
    // The window's list has rows on the demo shop (a report listed over the
    // shop's history): a window test that measures its values measures some.
    bool listed = false;
};

// reportGate runs before each entry that asks the report password.
QList<WindowCase> everyWindow(std::function<void()> reportGate);

// The demo's main supplier (bought, sold and counted) and a wholesale
// customer renamed to names as long as the field holds, in every text column
// of the shop that keeps a copy of them (the account, the products'
// supplier, the purchases and sales, the account movements, the price
// history), on the program's connection, committed: whichever copy a
// window's column reads, it shows the long name. Returns the values renamed.
int giveLongNames();

// The list a window is for: its largest visible grid (nullptr: none).
data::DataGrid* mainGridOf(QWidget* screen);
