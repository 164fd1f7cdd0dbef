// Keys typed while the till waits: the type-ahead of the retail till.
//
// A payment (F12, F11, F8 then F12, "Böl", "Fatura", F6, F9, "Satış (F10)")
// runs on the window's thread and lets events run between its steps: the
// dialogs it asks (split, invoice data, change), its messages and every wait
// for the device or the database are nested event loops. A key the cashier
// types meanwhile (the next customer's barcode, a second payment key) would
// be handed to whatever widget such a loop finds: the hidden dialog, the date
// picker, the header list, a button that opens a new sale under the sale
// being paid.
//
// While a wait is under way (begin() ... end()), TypeAhead takes every key
// and mouse press of the program before any widget sees it and keeps the
// keys in the order typed, with the clicks on the till's buttons among them
// ("Böl", "Fatura" pressed during the wait); other clicks are refused with
// a beep. Only the dialog the payment itself asks (the
// split, invoice and change dialogs, while they ask) gets its keys; a
// message shown during the wait gets the keys typed once it has been on
// the screen for a moment, so a scan typed before it does not close it
// unread. When the wait ends the kept keys are handed, in order and through
// the application's filters as if typed then, to the widget that has the
// focus (the barcode box of the sale then current). A key that starts
// another wait keeps the rest for that wait's end; when that wait asks a
// dialog (F8 typed ahead, then the amount), the keys typed for it go to it.
//
// When the till cannot take them (the sale being paid is still open after a
// failure, or a message was shown), the kept keys are dropped with the
// warning sound and a balloon that names what was typed.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>

#include <functional>

class QAbstractButton;
class QWidget;

namespace sales {

class TypeAhead : public QObject {
    Q_OBJECT
public:
    // target: the widget kept keys go to when no widget of the program has the focus.
    explicit TypeAhead(QWidget* owner, std::function<QWidget*()> target);
    ~TypeAhead() override;

    // A wait begins: from now on keys are kept.
    void begin();
    // The wait ends. deliver: the kept keys go on to the focused widget
    // (after the last wait has ended); otherwise they are dropped with the
    // warning sound and the balloon.
    void end(bool deliver);
    // A message was shown during the current wait (kept keys are then not
    // handed on: they were typed before the cashier read it).
    bool messageShown() const { return m_messageShown; }

    bool keeping() const { return m_depth > 0; }
    // The kept keys are being handed on.
    bool replaying() const { return m_replaying; }
    int keptCount() const { return int(m_kept.size()); }
    // The text of the kept key presses, in order ("8690000000011⏎").
    QString keptText() const;

    // How long a message shown during a wait must have been on the screen
    // before a key typed reaches it (ms; tests and the demo may change it).
    static int messageGraceMs;
    // Called for every kept key dropped (tests).
    std::function<void(const QString& text)> dropped;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        quint32 scanCode, virtualKey, nativeModifiers;
        QPointer<QAbstractButton> button = {}; // a click on a button of the till, kept in its turn
    };
    bool passesDuringWait(QWidget* receiver) const;
    // Hands one kept key (or click) to the widget.
    void handOn(const Key& k, QWidget* to);
    // Kept keys typed for the dialog a handed-on key opened go to it while it asks.
    void feedAsking();
    void deliverKept();
    void dropKept();

    QWidget* m_owner;
    std::function<QWidget*()> m_target;
    int m_depth = 0;
    const QEvent* m_replayed = nullptr; // the kept key being handed on
    bool m_replaying = false;           // the loop that hands the kept keys on runs
    bool m_messageShown = false;
    bool m_mouseRefused = false; // one beep per wait for clicks
    QList<Key> m_kept;
    QPointer<QWidget> m_asking; // the dialog the payment asks, once shown
    // The windows shown during the wait and since when.
    struct Shown {
        QPointer<QWidget> window;
        QElapsedTimer since;
    };
    QList<Shown> m_shown;
};

// The till's dialogs that a payment asks: they take the keys typed into them
// while they are on the screen, during a wait too.
bool asksDuringPayment(const QWidget* window);

} // namespace sales
