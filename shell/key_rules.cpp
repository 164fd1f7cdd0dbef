#include "shell/key_rules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace shell {

namespace {

const char* const kClosesOnEscape = "kvClosesOnEscape";

bool isEnter(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEscape(const QKeyEvent* k) {
    return k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The caption as the user reads it.
QString captionOf(const QAbstractButton* b) {
    QString text = b->text();
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// The button that closes or cancels the window, if it has one: a closing
// caption before a cancelling one.
QAbstractButton* closingButtonOf(QWidget* window) {
    static const QStringList closing = {QStringLiteral("Kapat"), QStringLiteral("KAPAT")};
    static const QStringList cancelling = {QStringLiteral("İptal"), QStringLiteral("İPTAL"),
                                           QStringLiteral("Vazgeç"), QStringLiteral("VAZGEÇ")};
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (const QStringList* captions : {&closing, &cancelling})
        for (QAbstractButton* b : buttons)
            if (b->isVisible() && b->isEnabled() && b->window() == window->window() &&
                captions->contains(captionOf(b)))
                return b;
    return nullptr;
}

class KeyRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || m_redispatching) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        if (isEnter(k)) return enter(w, k);
        if (isEscape(k)) return escape(w, k);
        return false;
    }

private:
    // The key reaches the focused button first; when the button leaves it,
    // the key goes on to the button's parent, and there it presses the button.
    bool enter(QWidget* w, QKeyEvent* k) {
        if (m_pendingEvent == k && m_pendingButton && w == m_pendingButton->parentWidget()) {
            QPointer<QAbstractButton> button = m_pendingButton;
            m_pendingEvent = nullptr;
            m_pendingButton = nullptr;
            if (!k->isAutoRepeat() && button->isEnabled() && button->isVisible()) button->click();
            k->accept();
            return true;
        }
        m_pendingEvent = nullptr;
        m_pendingButton = nullptr;
        if ((qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) && w->hasFocus()) {
            m_pendingEvent = k;
            m_pendingButton = static_cast<QAbstractButton*>(w);
        }
        return false;
    }

    bool escape(QWidget* w, QKeyEvent* k) {
        if (k->isAutoRepeat()) return false;
        // A child window of the frame: the key comes out of its screen unused.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            QWidget* screen = sub->widget();
            if (!screen || qobject_cast<QDialog*>(screen) || !closeWindow(screen, sub)) return false;
            k->accept();
            return true;
        }
        // A window of its own but the frame: what its controls and the
        // window itself do with the key comes first.
        if (!w->isWindow() || qobject_cast<QDialog*>(w) || w->findChild<QMdiArea*>()) return false;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
        QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        m_redispatching = true;
        QPointer<QWidget> guard(w);
        QCoreApplication::sendEvent(w, &copy);
        m_redispatching = false;
        k->accept();
        if (copy.isAccepted() || !guard) return true;
        closeWindow(w, nullptr);
        return true;
    }

    // Presses the window's close or cancel button, or closes a panel marked
    // so; false when the window has neither.
    static bool closeWindow(QWidget* window, QMdiSubWindow* sub) {
        if (QAbstractButton* b = closingButtonOf(window)) {
            b->click();
            return true;
        }
        if (!window->property(kClosesOnEscape).toBool()) return false;
        if (sub)
            sub->close();
        else
            window->close();
        return true;
    }

    const QKeyEvent* m_pendingEvent = nullptr;
    QPointer<QAbstractButton> m_pendingButton;
    bool m_redispatching = false;
};

QPointer<KeyRules>& rules() {
    static QPointer<KeyRules> r;
    return r;
}

} // namespace

void installKeyRules() {
    if (rules() || !QCoreApplication::instance()) return;
    rules() = new KeyRules(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(rules());
}

void removeKeyRules() {
    delete rules().data();
}

bool keyRulesInstalled() {
    return !rules().isNull();
}

void closeOnEscape(QWidget* window, bool on) {
    if (window) window->setProperty(kClosesOnEscape, on);
}

} // namespace shell
