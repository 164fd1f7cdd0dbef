#include "common/capitals.h"

#include "common/upper_tr.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace caps {

namespace {

const char* const kKeepCase = "kvKeepCase";

class CapitalsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // The window passes the key on to its focus widget; the decision is
        // made when that widget receives it.
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = k->text();
        if (text.isEmpty()) return false;
        const QString upper = UpperCaseTr(text);
        if (upper == text || keepsCase(target)) return false;
        QKeyEvent replaced(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                           k->nativeModifiers(), upper, k->isAutoRepeat(), k->count(), k->device());
        QCoreApplication::sendEvent(target, &replaced);
        k->setAccepted(replaced.isAccepted());
        return true;
    }
};

QPointer<CapitalsFilter>& filter() {
    static QPointer<CapitalsFilter> f;
    return f;
}

} // namespace

void force() {
    if (filter() || !QCoreApplication::instance()) return;
    filter() = new CapitalsFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter());
}

bool forced() {
    return !filter().isNull();
}

void release() {
    delete filter().data();
}

void keepCase(QWidget* w, bool on) {
    if (w) w->setProperty(kKeepCase, on);
}

// Qt's own windows where a path or a printer is typed: the file dialog's
// name box (also its folder list), the print and page setup dialogs. Their
// every field keeps what is typed.
static bool isPathOrPrinterWindow(const QWidget* window) {
    return window->inherits("QFileDialog") || window->inherits("QAbstractPrintDialog") ||
           window->inherits("QPageSetupDialog") || window->inherits("QPrintPreviewDialog");
}

bool keepsCase(const QWidget* w) {
    for (const QWidget* p = w; p;) {
        if (p->property(kKeepCase).toBool()) return true;
        if (!p->isWindow()) {
            p = p->parentWidget();
            continue;
        }
        if (isPathOrPrinterWindow(p)) return true;
        // A popup (a completer's list, a combo's list) types for the field
        // that opened it: the keys it passes on count as that field's. A
        // completer's list has no parent; the field is its focus proxy.
        if (p->windowType() != Qt::Popup) break;
        const QWidget* proxy = p->focusProxy();
        p = p->parentWidget() ? p->parentWidget() : (proxy && !p->isAncestorOf(proxy) ? proxy : nullptr);
    }
    return false;
}

QString upperTyped(QLineEdit* e, const QString& typed) {
    const QString upper = UpperCaseTr(typed);
    if (upper != typed) {
        const int pos = e->cursorPosition();
        e->setText(upper);
        e->setCursorPosition(pos);
    }
    return upper;
}

void typeInCapitals(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) { upperTyped(e, t); });
}

} // namespace caps
