/*
 * Puts the keyboard back on a screen after a step took it away. FocusReturn notes the window's
 * focused widget at construction, if it lies inside the screen; its destructor hands that widget,
 * or the fallback, to focusOnScreen, which first activates the screen's MDI child and top window
 * and then sets the focus.
 */
#include "platform/ui/focus_return.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ui {

namespace {

bool canTakeFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

QMdiSubWindow* subWindowOf(QWidget* screen) {
    for (QWidget* p = screen ? screen->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

// The first widget of the screen, in tab order, that can take the focus.
QWidget* firstFocusable(QWidget* screen) {
    QWidget* w = screen;
    // The guard bounds the walk if the focus chain never comes back to the screen; a null link
    // also ends it, and nullptr is returned.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == screen) break;
        if (screen->isAncestorOf(w) && canTakeFocus(w)) return w;
    }
    return nullptr;
}

} // namespace

void focusOnScreen(QWidget* screen, QWidget* to) {
    if (!screen) return;
    if (QMdiSubWindow* sub = subWindowOf(screen); sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
        sub->mdiArea()->setActiveSubWindow(sub);
    QWidget* top = screen->window();
    if (top && top->isVisible() && !top->isActiveWindow()) {
        top->raise();
        top->activateWindow();
    }
    QWidget* target = canTakeFocus(to) ? to : firstFocusable(screen);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        screen->setFocus(Qt::OtherFocusReason);
}

FocusReturn::FocusReturn(QWidget* screen, QWidget* fallback) : screen_(screen), fallback_(fallback) {
    if (!screen) return;
    QWidget* had = screen->window() ? screen->window()->focusWidget() : nullptr;
    // A focus outside the screen, such as on another screen in the same window, is not noted, so
    // the destructor then uses the fallback.
    if (had && (had == screen || screen->isAncestorOf(had))) had_ = had;
}

FocusReturn::~FocusReturn() {
    // A screen that was deleted (the QPointer is null) or hidden in the meantime gets no focus at
    // all.
    if (!screen_ || !screen_->isVisible()) return;
    focusOnScreen(screen_, canTakeFocus(had_) ? had_.data() : fallback_.data());
}

} // namespace ui
