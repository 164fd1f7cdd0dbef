#include "platform/ui/select_on_entry.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QLineEdit* box) : QObject(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box) return false;
        // At once for keys typed straight after the focus moved; once more
        // after a click, whose press places the cursor after the focus came.
        box->selectAll();
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            QPointer<QLineEdit> later(box);
            QTimer::singleShot(0, box, [later] {
                if (later && later->hasFocus()) later->selectAll();
            });
        }
        return false;
    }
};

} // namespace

void selectTextOnEntry(QLineEdit* box) {
    if (!box) return;
    box->installEventFilter(new SelectOnEntry(box));
}

} // namespace ui
