// How the main window opens the program's screens.
//
// Every menu item and toolbar button is an *entry*, one row of the entry
// table (shell/entry_table.h): its name (the object name of its action),
// its gate (the right columns of the user's KUL row, the report password or
// the access code), the "EKRAN GİRİŞ" audit text, the placing rules, and the
// key of what it opens. What it opens is provided from outside, by the
// library that owns the screen, under that key, the screen's class name:
//
//   shell::provideScreen<TForm4>(shell::singleScreen<TForm4>(Form4, [] { return new TForm4(); }));
//
// An entry nobody provided stays disabled in the menu. singleScreen keeps the
// screen in its global variable: an open screen is brought to the front (no
// audit row), otherwise the row is written, the screen is created as a child
// window of the frame and the global is cleared when the screen is destroyed.
// Entries that only run an action use provideCommand().
//
// Every function here that takes a key also takes an entry's name and
// means the key of that entry's row (tests provide a screen of their own
// behind one entry that way).
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class TForm3;

namespace shell {

// Where a screen lives.
enum class ScreenKind {
    MdiChild, // a child window of the main frame
    Window,   // a separate top-level window (dialogs, lock, price check)
};

// What the opening routine hands an opener: the audit row to write when it
// creates the screen, and how to place the screen in the frame.
class OpenContext {
public:
    virtual ~OpenContext() = default;
    // Writes the entry's "EKRAN GİRİŞ" row (nothing for entries without one).
    virtual void writeEntryRow() = 0;
    // Shows a newly created screen (child window or top-level window).
    virtual void showCreated(QWidget* screen, ScreenKind kind) = 0;
    // Brings an open screen to the front.
    virtual void bringToFront(QWidget* screen) = 0;
    // Applies the entry's placing rules (top left, maximised ...), created or not.
    virtual void place(QWidget* screen, bool created) = 0;
};

using Opener = std::function<void(OpenContext&)>;

// Registers what the entries of a key open; their actions become enabled.
// Providing again replaces the earlier opener.
void provideScreen(const QString& key, Opener opener);
// Registers a plain action for the entries of a key (no gate but the entry's own).
void provideCommand(const QString& key, std::function<void()> command);
bool isProvided(const QString& key);
// Forgets every registration (tests).
void clearProvided();

Opener providedOpener(const QString& key);
std::function<void()> providedCommand(const QString& key);

// Called with the key when the registrations change (the main form
// re-enables the actions of its entries).
void setRegistryListener(std::function<void(const QString& key)> listener);

// The key of a screen class: its class name, as the entry table names it.
template <class T> QString screenKey() {
    static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a screen declares Q_OBJECT: its key is its class name");
    return QString::fromLatin1(T::staticMetaObject.className());
}
// Registers the opener of the entries that open screen class T.
template <class T> void provideScreen(Opener opener) {
    provideScreen(screenKey<T>(), std::move(opener));
}
// Registers the action of the entries that act on window class T.
template <class T> void provideCommand(std::function<void()> command) {
    provideCommand(screenKey<T>(), std::move(command));
}

// The one generic opening routine: a single instance kept in `global`.
// `after` runs for a created screen (created = true) and for one that was
// already open (created = false).
template <class T>
Opener singleScreen(T*& global, std::function<T*()> factory, std::function<void(T&, bool created)> after = {},
                    ScreenKind kind = ScreenKind::MdiChild) {
    T** slot = &global;
    return [slot, factory, after, kind](OpenContext& ctx) {
        if (*slot) {
            ctx.bringToFront(*slot);
            ctx.place(*slot, false);
            if (after) after(**slot, false);
            return;
        }
        ctx.writeEntryRow();
        T* screen = factory();
        if (!screen) return;
        *slot = screen;
        screen->setAttribute(Qt::WA_DeleteOnClose, true);
        QObject::connect(screen, &QObject::destroyed, [slot, screen]() {
            if (*slot == screen) *slot = nullptr;
        });
        ctx.showCreated(screen, kind);
        ctx.place(screen, true);
        if (after) after(*screen, true);
    };
}

} // namespace shell
