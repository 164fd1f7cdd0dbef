/*
 * Upper-cases typed letters across the whole application: a filter on the application object
 * catches each key press and release, and when UpperCaseTr changes its text, sends the same key
 * with the upper-cased text to the same receiver and swallows the original. At most one filter
 * exists, held through a guarded pointer that empties itself when the filter is deleted.
 */
#include "shell/capsfilter.h"

#include "common/upper_tr.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace shell {

namespace {
class CapitalsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (watched->property("kvKeepCase").toBool()) return false;
        const QString text = k->text();
        if (text.isEmpty()) return false;
        const QString upper = UpperCaseTr(text);
        // The resent event passes through this filter again; its text is already upper-case, so it
        // is let through here.
        if (upper == text) return false;
        QKeyEvent replaced(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                           k->nativeModifiers(), upper, k->isAutoRepeat(), k->count());
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }
};

QPointer<CapitalsFilter>& filter() {
    static QPointer<CapitalsFilter> f;
    return f;
}
} // namespace

void forceCapitals() {
    if (filter() || !QCoreApplication::instance()) return;
    filter() = new CapitalsFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter());
}

bool capitalsForced() {
    return !filter().isNull();
}

void releaseCapitals() {
    delete filter().data();
}

} // namespace shell
