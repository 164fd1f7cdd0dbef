#include "shell/window_fit.h"

#include "platform/data/data_grid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace shell {

namespace {

// Lays the screen out at its present size, as it will be painted.
void settleLayouts(QWidget* screen) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* l = screen->layout()) l->activate();
}

// The grid the screen exists for: the largest one it shows.
data::DataGrid* largestGrid(const QList<data::DataGrid*>& grids) {
    data::DataGrid* best = nullptr;
    qint64 bestArea = -1;
    for (data::DataGrid* g : grids) {
        const qint64 area = qint64(g->width()) * g->height();
        if (area > bestArea) {
            best = g;
            bestArea = area;
        }
    }
    return best;
}

// Keeps the scrolled content at least as large as its layout needs when what
// it shows changes (a list's totals filled in after the screen opened): the
// scroll area sizes its content anew and its scroll bars follow.
class ContentFollower : public QObject {
public:
    ContentFollower(QScrollArea* area) : QObject(area), area_(area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && watched == area_->widget())
            QCoreApplication::postEvent(area_, new QEvent(QEvent::LayoutRequest));
        return false;
    }

private:
    QScrollArea* area_;
};

// The screen's content moved into a scroll area of its own, when even the
// whole work area is smaller than what its layout needs: the window keeps
// to the work area and its scroll bars reach the rest. The screen's widgets
// keep their objects, names and order; only their parent is the scrolled
// content now.
bool scrollContent(QWidget* screen) {
    QLayout* layout = screen->layout();
    if (!layout ||
        screen->findChild<QScrollArea*>(QString::fromLatin1(kScrolledContent), Qt::FindDirectChildrenOnly))
        return false;
    const QList<QWidget*> children = screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto* content = new QWidget;
    content->setObjectName(screen->objectName() + QStringLiteral("Content"));
    content->setLayout(layout); // taken off the screen
    for (QWidget* w : children) {
        if (w->isWindow()) continue;
        const bool hidden = w->isHidden();
        w->setParent(content);
        w->setVisible(!hidden);
    }
    auto* area = new QScrollArea(screen);
    area->setObjectName(QString::fromLatin1(kScrolledContent));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    content->installEventFilter(new ContentFollower(area));
    auto* whole = new QVBoxLayout(screen);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(area);
    area->show();
    return true;
}

// Whether the screen's layout needs more than `room` however it is shrunk.
bool layoutExceeds(QWidget* screen, const QSize& room) {
    QLayout* l = screen->layout();
    if (!l) return false;
    const QSize min = l->totalMinimumSize();
    return min.width() > room.width() || min.height() > room.height();
}

} // namespace

QWidget* scrolledContentOf(QWidget* screen) {
    auto* area = screen ? screen->findChild<QScrollArea*>(QString::fromLatin1(kScrolledContent),
                                                          Qt::FindDirectChildrenOnly)
                        : nullptr;
    return area ? area->widget() : nullptr;
}

QSize missingRoom(QWidget* screen) {
    int dx = 0;
    int dy = 0;
    if (!screen) return {};
    if (screen->layout()) {
        const QSize min = screen->layout()->totalMinimumSize();
        dx = std::max(dx, min.width() - screen->width());
        dy = std::max(dy, min.height() - screen->height());
    }
    QList<data::DataGrid*> grids;
    for (data::DataGrid* g : screen->findChildren<data::DataGrid*>())
        if (g->isVisibleTo(screen)) grids << g;
    data::DataGrid* main = largestGrid(grids);
    for (data::DataGrid* g : grids) {
        // Every column side by side, with the frame, row header and scroll bar.
        dx = std::max(dx, g->widthForAllColumns() - g->width());
        // A page of rows above the footer (header, footer and a horizontal
        // scroll bar are what the grid takes besides its rows).
        const int rows = g == main ? kRowsOfMainGrid : kRowsOfOtherGrids;
        const int besidesRows = g->height() - g->viewport()->height();
        const int wanted = besidesRows + rows * g->verticalHeader()->defaultSectionSize();
        dy = std::max(dy, wanted - g->height());
    }
    for (QScrollArea* a : screen->findChildren<QScrollArea*>()) {
        if (!a->isVisibleTo(screen) || !a->widget()) continue;
        const QSize content = a->widgetResizable() ? a->widget()->minimumSizeHint() : a->widget()->size();
        dx = std::max(dx, content.width() - a->viewport()->width());
        dy = std::max(dy, content.height() - a->viewport()->height());
    }
    // Children placed without a layout stay inside the screen.
    for (QWidget* w : screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(screen) || w->isWindow()) continue;
        dx = std::max(dx, w->geometry().right() + 1 - screen->width());
        dy = std::max(dy, w->geometry().bottom() + 1 - screen->height());
    }
    return {dx, dy};
}

void fitInFrame(QMdiSubWindow* sub) {
    QWidget* screen = sub ? sub->widget() : nullptr;
    QMdiArea* mdi = sub ? sub->mdiArea() : nullptr;
    if (!screen || !mdi) return;
    const QSize area = mdi->viewport()->size();
    if (area.isEmpty()) return;
    if (sub->isMaximized()) return;
    settleLayouts(screen);
    const QSize frame = sub->size() - screen->size();
    QSize wanted = screen->size();
    bool growWidth = true;
    bool growHeight = true;
    for (int round = 0; round < 4 && (growWidth || growHeight); ++round) {
        const QSize missing = missingRoom(screen);
        const int dx = growWidth ? std::max(0, missing.width()) : 0;
        const int dy = growHeight ? std::max(0, missing.height()) : 0;
        if (dx == 0 && dy == 0) break;
        const QSize next = wanted + QSize(dx, dy);
        if (next.width() + frame.width() > area.width() || next.height() + frame.height() > area.height()) {
            // More than the work area holds: the whole area, and what of the
            // layout cannot shrink to it scrolls.
            if (layoutExceeds(screen, area - frame)) scrollContent(screen);
            sub->showMaximized();
            settleLayouts(screen);
            return;
        }
        sub->resize(next + frame);
        settleLayouts(screen);
        // Growing that did not help (a part of fixed size) is taken back.
        const QSize after = missingRoom(screen);
        if (dx > 0 && after.width() >= missing.width()) {
            growWidth = false;
            sub->resize(QSize(wanted.width(), next.height()) + frame);
        } else {
            wanted.setWidth(next.width());
        }
        if (dy > 0 && after.height() >= missing.height()) {
            growHeight = false;
            sub->resize(QSize(wanted.width(), wanted.height()) + frame);
        } else {
            wanted.setHeight(next.height());
        }
        settleLayouts(screen);
    }
    sub->resize((wanted + frame).boundedTo(area));
    settleLayouts(screen);
    // Wholly inside the work area, moved as little as needed.
    QPoint at = sub->pos();
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - sub->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - sub->height())));
    sub->move(at);
}

} // namespace shell
