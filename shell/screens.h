// How the main window opens the program's screens.
//
// Every menu item and toolbar button that opens a screen is an *entry*, named
// by the object name of its action ("KullaniciTanimi1", "btnUrunler", ...).
// The main form knows each entry's gate: the right columns of the user's KUL
// row, the report password or the access code, the "EKRAN GİRİŞ" audit text,
// and the placing rules. What the entry opens is provided from outside, by the
// library that owns the screen, with one line:
//
//   shell::provideScreen("KullaniciTanimi1",
//       shell::singleScreen(Form4, [] { return new TForm4(); },
//                           [](TForm4& f, bool created) { if (created) f.openList(); }));
//
// An entry nobody provided stays disabled in the menu. singleScreen keeps the
// screen in its global variable: an open screen is brought to the front (no
// audit row), otherwise the row is written, the screen is created as a child
// window of the frame and the global is cleared when the screen is destroyed.
// Entries that only run an action use provideCommand().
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

// Registers what an entry opens; the entry's action becomes enabled.
// Providing again replaces the earlier opener.
void provideScreen(const QString& entry, Opener opener);
// Registers a plain action for an entry (no gate but the entry's own).
void provideCommand(const QString& entry, std::function<void()> command);
bool isProvided(const QString& entry);
// Forgets every registration (tests).
void clearProvided();

Opener providedOpener(const QString& entry);
std::function<void()> providedCommand(const QString& entry);

// Called when the registrations change (the main form re-enables its actions).
void setRegistryListener(std::function<void(const QString& entry)> listener);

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
