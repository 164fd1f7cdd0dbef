/*
 * Holds back the keys and till-button clicks that arrive while the till waits on a step, then
 * hands them on in order when the wait ends. An application-wide event filter does the work: begin
 * and end bracket a wait, with nested waits counting as one. While waiting, eventFilter keeps key
 * presses, releases and qualifying clicks in m_kept; end either replays them through deliverKept
 * and handOn or discards them through dropKept. Dialogs of the three types asksDuringPayment names
 * take kept keys directly (feedAsking), and any other modal window shown during a wait makes the
 * kept input be dropped.
 */
#include "sales/type_ahead.h"

#include "sales/till_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcTypeAhead, "kavrun.typeahead", QtWarningMsg)

namespace sales {

// Keys reaching a shown message in its first 600 ms are kept rather than passed on, so keys typed
// ahead cannot answer a message the cashier has not yet seen; end then drops them with the rest.
int TypeAhead::messageGraceMs = 600;

bool asksDuringPayment(const QWidget* window) {
    return qobject_cast<const TForm11*>(window) || qobject_cast<const TForm48*>(window) ||
           qobject_cast<const TForm27*>(window);
}

TypeAhead::TypeAhead(QWidget* owner, std::function<QWidget*()> target)
    : QObject(owner), m_owner(owner), m_target(std::move(target)) {
    // Installed on qApp, the filter sees the events of every widget, including dialogs the owner
    // does not parent.
    qApp->installEventFilter(this);
}

TypeAhead::~TypeAhead() {
    if (qApp) qApp->removeEventFilter(this);
}

void TypeAhead::begin() {
    qCDebug(lcTypeAhead) << "wait begins, depth" << m_depth;
    // Only the outermost begin resets the wait's state; an inner wait shares the outer one's kept
    // keys and message flag.
    if (m_depth++ == 0) {
        m_asking = nullptr;
        m_messageShown = false;
        m_mouseRefused = false;
        m_shown.clear();
    }
}

void TypeAhead::end(bool deliver) {
    // An end without a matching begin does nothing, so the depth never goes below 0.
    if (m_depth == 0) return;
    if (--m_depth > 0) return;
    m_shown.clear();
    const bool message = std::exchange(m_messageShown, false);
    qCDebug(lcTypeAhead) << "wait ended; deliver" << deliver << "message" << message << "kept" << keptText();
    // A modal message shown at any point in the wait makes the kept input be dropped even when
    // deliver is true.
    if (deliver && !message)
        deliverKept();
    else
        dropKept();
}

QString TypeAhead::keptText() const {
    QString out;
    for (const Key& k : m_kept) {
        if (k.type == QEvent::MouseButtonRelease) {
            if (k.button) out += QStringLiteral(" [") + k.button->text() + QStringLiteral("] ");
            continue;
        }
        if (k.type != QEvent::KeyPress) continue;
        if (k.key == Qt::Key_Return || k.key == Qt::Key_Enter)
            out += QStringLiteral(" [Enter] ");
        else if (!k.text.isEmpty() && k.text.at(0).isPrint())
            out += k.text;
        else if (k.key != 0 && (k.key < Qt::Key_Shift || k.key > Qt::Key_ScrollLock))
            out += QStringLiteral(" [") + QKeySequence(k.key).toString(QKeySequence::NativeText) +
                   QStringLiteral("] ");
    }
    // Example: "1", "2", Return and a click on a button with text "Pay" give "12 [Enter] [Pay]"
    // after simplified; releases and lone modifier keys (Shift through ScrollLock) add nothing.
    return out.simplified();
}

bool TypeAhead::passesDuringWait(QWidget* receiver) const {
    QWidget* window = receiver->window();
    // These dialogs get their own input whenever visible; the till's own window never does during
    // a wait.
    if (asksDuringPayment(window)) return window->isVisible();
    if (window == m_owner->window()) return false;
    for (const Shown& s : m_shown)
        if (s.window == window) return window->isVisible() && s.since.elapsed() >= messageGraceMs;
    return false;
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    const bool waiting = m_depth > 0;
    // Outside a wait and a replay nothing is filtered.
    if (!waiting && !m_replaying) return false;
    // The copy that handOn or the redirect sends must pass, or it would be kept again.
    if (event == m_replayed) return false; // a kept key handed on
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false; // the window hands it on to a widget, where it is seen

    const bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
    const bool mouse =
        t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    if (t == QEvent::Show && w->isWindow() && waiting) {
        if (asksDuringPayment(w)) {
            m_asking = w;
            // Opened by a key handed on: what was typed after that key is its.
            if (!m_kept.isEmpty()) QTimer::singleShot(0, this, [this] { feedAsking(); });
        }
        const Qt::WindowType type = w->windowType();
        // Any other modal dialog or window counts as a message; its start time begins the grace
        // period checked in passesDuringWait.
        if (!asksDuringPayment(w) && (type == Qt::Dialog || type == Qt::Window) && w->isModal()) {
            m_messageShown = true;
            Shown s{w, {}};
            s.since.start();
            m_shown << s;
        }
        return false;
    }

    if (!key && !mouse) return false;

    if (waiting) {
        if (passesDuringWait(w)) return false;
        // Typed into the till before the dialog the payment asks took the
        // keyboard (it is on its way to the screen): the dialog's.
        if (key && m_asking && m_asking->isVisible() && !m_asking->isAncestorOf(w) &&
            w->window() == m_owner->window()) {
            auto* ke = static_cast<QKeyEvent*>(event);
            ke->accept();
            // Swallowing the override keeps the till's shortcuts from firing; the press that
            // follows is redirected below.
            if (t == QEvent::ShortcutOverride) return true;
            QWidget* to = m_asking->focusWidget() ? m_asking->focusWidget() : m_asking.data();
            QKeyEvent copy(t, ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->nativeVirtualKey(),
                           ke->nativeModifiers(), ke->text(), ke->isAutoRepeat());
            // m_replayed is saved and restored because sends can nest.
            const QEvent* before = std::exchange(m_replayed, &copy);
            QCoreApplication::sendEvent(to, &copy);
            m_replayed = before;
            return true;
        }
    } else {
        // Kept keys are being handed on: a message one of them opened takes
        // what is typed into it; everything else waits its turn.
        QWidget* modal = QApplication::activeModalWidget();
        // During replay, input for a modal window that a kept key opened goes to it.
        if (modal && modal != m_owner->window() && w->window() == modal) return false;
    }

    if (mouse) {
        // A click on a button of the till waits its turn as the keys do.
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && w->window() == m_owner->window()) { // greyed by the payment: pressed in its turn
            // Only a left release inside the button counts, so one press-release pair becomes one
            // kept click; everything else on the button is swallowed.
            if (t == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                Key k{t, 0, {}, {}, false, 0, 0, 0};
                k.button = button;
                m_kept << k;
                qCDebug(lcTypeAhead) << "click kept on" << w->objectName();
            }
            return true;
        }
        if (t == QEvent::MouseButtonPress) qCDebug(lcTypeAhead) << "click refused on" << w->objectName();
        // Other clicks are refused, with one beep per wait however many come.
        if (t == QEvent::MouseButtonPress && !m_mouseRefused) {
            m_mouseRefused = true;
            QApplication::beep();
        }
        return true;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    if (t == QEvent::ShortcutOverride) {
        // No shortcut of the window fires: the key press follows and is kept.
        ke->accept();
        return true;
    }
    m_kept << Key{t,
                  ke->key(),
                  ke->modifiers(),
                  ke->text(),
                  ke->isAutoRepeat(),
                  ke->nativeScanCode(),
                  ke->nativeVirtualKey(),
                  ke->nativeModifiers()};
    // Each key is swallowed here; its copy is sent later by handOn.
    return true;
}

void TypeAhead::deliverKept() {
    if (m_replaying) return; // the loop further out goes on with them
    m_replaying = true;
    // A handed-on key that starts a new wait stops the loop; the rest stay kept for that wait's
    // end.
    while (!m_kept.isEmpty() && m_depth == 0) {
        const Key k = m_kept.takeFirst();
        QWidget* to = QApplication::focusWidget();
        if (!to && m_owner) to = m_owner->window()->focusWidget();
        if (!to && m_target) to = m_target();
        // A click needs no receiver; a key with nowhere to go returns to the front and the loop
        // stops.
        if (!to && k.type != QEvent::MouseButtonRelease) {
            m_kept.prepend(k);
            break;
        }
        handOn(k, to);
    }
    m_replaying = false;
    // Keys left without a receiver are dropped, not carried into a later wait.
    if (m_depth == 0 && !m_kept.isEmpty()) dropKept();
}

void TypeAhead::handOn(const Key& k, QWidget* to) {
    if (k.type == QEvent::MouseButtonRelease) {
        // A button greyed or hidden by the time its turn comes is not clicked.
        if (k.button && k.button->isEnabled() && k.button->isVisible()) k.button->click();
        return;
    }
    if (k.type == QEvent::KeyPress)
        qCDebug(lcTypeAhead) << "handed on" << k.text << k.key << "to" << to->objectName();
    QKeyEvent e(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text,
                k.autoRepeat);
    const QEvent* before = std::exchange(m_replayed, &e);
    QCoreApplication::sendEvent(to, &e);
    m_replayed = before;
}

void TypeAhead::feedAsking() {
    // Stops at the first kept click, which waits for end to replay it.
    while (m_asking && m_asking->isVisible() && !m_kept.isEmpty() &&
           m_kept.first().type != QEvent::MouseButtonRelease) {
        const Key k = m_kept.takeFirst();
        handOn(k, m_asking->focusWidget() ? m_asking->focusWidget() : m_asking.data());
    }
}

void TypeAhead::dropKept() {
    // Only releases (of the key that began the wait): nothing typed is lost.
    const bool typed = std::any_of(m_kept.cbegin(), m_kept.cend(), [](const Key& k) {
        return k.type == QEvent::KeyPress || k.type == QEvent::MouseButtonRelease;
    });
    const QString text = keptText();
    m_kept.clear();
    // The dropped callback, when set, receives keptText of what was discarded.
    if (typed && dropped) dropped(text);
}

} // namespace sales
