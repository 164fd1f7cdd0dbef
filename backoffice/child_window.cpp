/*
 * Shows, raises and places screens opened by other screens, whether they sit in a QMdiSubWindow of
 * the main frame or stand as top-level windows. subWindowOf finds the subwindow around a screen.
 * bringToFront and centreOn act on that frame instead of the screen when there is one.
 */
#include "backoffice/child_window.h"

#include "shell/mainform.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace backoffice {

namespace {

// The walk starts at the parent and goes up to the nearest QMdiSubWindow. It gives null for a null
// screen or when no ancestor is a subwindow.
QMdiSubWindow* subWindowOf(QWidget* screen) {
    for (QWidget* p = screen ? screen->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

} // namespace

void showChildWindow(QWidget* screen) {
    if (!screen) return;
    // Set before either way of showing, so the screen is deleted on close in both cases.
    screen->setAttribute(Qt::WA_DeleteOnClose, true);
    if (Form3 && Form3->mdiArea()) {
        Form3->showChild(screen);
        return;
    }
    screen->show();
}

void bringToFront(QWidget* screen) {
    if (!screen) return;
    if (QMdiSubWindow* sub = subWindowOf(screen)) {
        if (sub->isMinimized()) sub->showNormal();
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    if (screen->isMinimized()) screen->showNormal();
    screen->show();
    screen->raise();
    screen->activateWindow();
}

void centreOn(QWidget* screen, QWidget* owner) {
    if (!screen) return;
    QWidget* frame = subWindowOf(screen);
    if (!frame) frame = screen;
    QWidget* ownerFrame = subWindowOf(owner);
    if (!ownerFrame) ownerFrame = owner;
    QRect area;
    // The area is the owner's frame when both frames share a parent. Otherwise it is the frame's
    // parent, and failing that the primary screen's available geometry. An invalid area leaves the
    // window where it is.
    if (ownerFrame && frame->parentWidget() == ownerFrame->parentWidget())
        area = ownerFrame->geometry();
    else if (frame->parentWidget())
        area = frame->parentWidget()->rect();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (!area.isValid()) return;
    if (frame->isMaximized()) return;
    QPoint at = area.center() - QPoint(frame->width() / 2, frame->height() / 2);
    // Wholly inside the frame's work area where it fits, never above or
    // left of it: the title bar stays reachable.
    if (frame->parentWidget()) {
        const QRect work = frame->parentWidget()->rect();
        // Example: work area 800×600 and frame 300×200 centred at (700,500) gives min → (500,400).
        // The max steps then keep left and top at least 0, and they win when the frame is larger
        // than the work area.
        at.setX(qMin(at.x(), work.right() + 1 - frame->width()));
        at.setY(qMin(at.y(), work.bottom() + 1 - frame->height()));
        at.setX(qMax(work.left(), at.x()));
        at.setY(qMax(work.top(), at.y()));
    } else {
        at.setX(qMax(area.left(), at.x()));
        at.setY(qMax(area.top(), at.y()));
    }
    frame->move(at);
}

} // namespace backoffice
