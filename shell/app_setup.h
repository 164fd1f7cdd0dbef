// What the program entry does to the application before the data module and
// the main form exist: style and palette, title, the forced Turkish formats
// and the default font.
#pragma once

#include <QString>

class QApplication;
class QIcon;
class QPalette;

namespace shell {

// The purple palette of the shop program (over Fusion, whose buttons show
// their focus with a dotted frame here).
QPalette amethystPalette();

// The program's icon: every window and child window of the frame shows it.
QIcon programIcon();

// Also loads Qt's own Turkish texts (loadQtTranslation) and installs the
// program's Enter and Escape (shell/key_rules.h).
void setupApplication(QApplication& app);

// Qt's Turkish translation "qtbase_tr" from `folder` (Qt's translations
// folder of the system when empty), so Qt's own dialogs, buttons and context
// menus (the file and print dialogs, "Geri Al", "Kes", "Kopyala",
// "Yapıştır") speak Turkish. Without the file the program goes on in Qt's
// English and the program log says why. True when loaded.
bool loadQtTranslation(QApplication& app, const QString& folder = {});

// The fonts found on a thread of their own while the program starts. Before
// the first font, fontconfig reads its configuration (some fifty files of the
// machine's) and Qt lists every font; together the larger part of the time
// the first text takes. Made before the application, the thread reads the
// configuration at once (fontconfig needs nothing of Qt and may be used from
// every thread); once start() says that the application exists, it has Qt
// list the fonts (Qt's font list may be used from every thread) while the
// data module and the main form are built. Lives shorter than the
// application: its destructor waits for the thread.
class FontsAhead {
public:
    FontsAhead();
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;
    void start();

private:
    struct Thread;
    Thread* m_thread = nullptr;
};

} // namespace shell
