// The main window's entries, one row each: every menu item and toolbar
// button, where it stands, its caption, its gate (the right columns of the
// user's KUL row, the report password or the access code), the
// "EKRAN GİRİŞ" audit text, how the screen is placed, and what it opens.
//
// The menus, the toolbar, the gates and the rights test are built from this
// table; an entry's name stands here and nowhere else in the program. What
// an entry opens is provided by the library that owns the screen, under the
// row's `opens` key: the screen's class name for a screen
// (`shell::provideScreen<TForm12>(...)`), the template's name for a report
// design, the class of the window a command acts on for a command
// (`shell::provideCommand<TForm44>(...)`). The shell's own commands are
// members of TForm3 named in the row. `header` names the file that declares
// what the entry opens, so the table is the index from entry to file.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TForm3;

namespace shell {

// Where an entry stands. Rows of one place are in the order they are shown.
enum class EntryPlace {
    Tanimlamalar,   // the menu "Tanımlamalar"
    Raporlar,       // the menu "Raporlar"
    Araclar,        // the menu "&Araçlar"
    RaporDizayn,    // its submenu "Rapor Dizayn   ", after "Ayarlar"
    Yardim,         // the menu "Yardım"
    YardimRaporlar, // its submenu "Raporlar", after "Hakkında"
    MenuBar,        // an item of the menu bar itself
    Toolbar,        // a button of the toolbar
    PriceLabel,     // the double-click on the toolbar's price label
};

enum class EntryGuard {
    None,
    ReportPassword, // "Yetkili Giriş Ekranı" / "Şifre Giriniz(E/H)", compared with raporsifre
    AccessCode,     // accessCaption / "Developer Pass:", compared with ozelsifre
};

struct EntryRow {
    const char* name; // the object name of the entry's action
    EntryPlace place;
    const char* caption;
    const char* hint = nullptr; // tool tip and status tip (a toolbar button's tip)
    bool visible = true;
    bool lockPicture = false; // a toolbar button showing the padlock instead of its caption
    // The gate. An entry without one (a command) runs at once; a gated one
    // re-reads the user's rights row first, also when it tests no right.
    bool gated = true;
    QStringList rights = {}; // columns of the KUL row that must be "E", tested in order
    EntryGuard guard = EntryGuard::None;
    const char* accessCaption = nullptr;
    const char* audit = nullptr; // ISLEM_DETAY of the "EKRAN GİRİŞ" row; none: no row
    const char* auditTable = "KUL";
    bool closeRights = false; // the rights row is closed at the end, whatever the outcome
    // Placing.
    bool hideToolbar = false; // hidden first, until the screen closes
    bool topLeft = false;     // at the frame's top left, also when open
    bool maximise = false;    // maximised, also when open
    QSize createSize = {};    // created at this size (within the work area)
    // What it opens.
    const char* opens = nullptr;         // the key it is provided under; none: the shell's own command
    void (TForm3::*command)() = nullptr; // the shell's own command
    const char* header = nullptr;        // the file that declares what it opens
};

// Every entry, in the order of its place.
const std::vector<EntryRow>& entryTable();
// The row of an entry; nullptr for a name no entry has.
const EntryRow* entryRow(const QString& name);
// The first row that opens `opens`; nullptr when none does.
const EntryRow* entryOpening(const QString& opens);
// The key an entry's opener is provided under: the row's `opens`, or the
// entry's name for the shell's own commands. A text that names no entry is
// taken as a key already.
QString openerKey(const QString& entryOrKey);

// The menus of the menu bar in their order, with their object names.
struct EntryMenu {
    EntryPlace place;
    const char* objectName;
    const char* title;
    bool toolTipsVisible = false;
    // A submenu stands in this menu where its first row comes.
    std::optional<EntryPlace> parent = {};
};
const std::vector<EntryMenu>& entryMenus();

} // namespace shell
