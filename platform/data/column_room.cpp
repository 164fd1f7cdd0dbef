#include "platform/data/column_room.h"
#include "platform/data/data_grid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace data {

ColumnRoom::ColumnRoom(DataGrid* grid) : QObject(grid), grid_(grid) {
    grid->viewport()->installEventFilter(this);
    // Rows scrolled into view further down than the first ones measured.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewMoved(); });
}

void ColumnRoom::viewMoved() {
    if (!measured_ || pending_) return;
    if (measureRows(shownRows())) schedule();
}

std::pair<int, int> ColumnRoom::shownRows() const {
    const QAbstractItemModel* m = grid_->model();
    if (!m || m->rowCount() == 0) return {0, 0};
    int first = grid_->rowAt(0), last = grid_->rowAt(grid_->viewport()->height() - 1);
    if (first < 0) first = 0;
    if (last < 0) last = m->rowCount() - 1;
    return {first, last + 1};
}

void ColumnRoom::valuesChanged() {
    measured_ = false;
    schedule();
}

void ColumnRoom::schedule() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection);
}

bool ColumnRoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) schedule();
    return false;
}

void ColumnRoom::measure() {
    QAbstractItemModel* m = grid_->model();
    const int cols = m ? m->columnCount() : 0;
    need_.fill(0, cols);
    measured_ = true;
    if (!m) return;
    measureRows({0, std::min(m->rowCount(), kRowsMeasured)});
    measureRows(shownRows());
    // The footer's sums and texts, drawn 3 pixels in from each side.
    const QFontMetricsF plain(grid_->font());
    for (int c = 0; c < cols; ++c) {
        const QString text = grid_->footerText(c);
        if (text.isEmpty() || grid_->isColumnHidden(c)) continue;
        need_[c] = std::max(need_[c], int(std::ceil(plain.horizontalAdvance(text))) + 6);
    }
}

bool ColumnRoom::measureRows(std::pair<int, int> range) {
    QAbstractItemModel* m = grid_->model();
    const int cols = std::min<int>(m ? m->columnCount() : 0, int(need_.size()));
    bool grew = false;
    if (!m) return false;
    // The delegate draws a value inside the cell less its text margins; the
    // cell is the column less the grid line. Text is laid out in fractions
    // of a pixel: a value a fraction wider than its room is broken at a
    // space and elided there.
    const int margin = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1) +
                       (grid_->showGrid() ? 1 : 0);
    const QFontMetricsF plain(grid_->font());
    QFont boldFont = grid_->font();
    boldFont.setBold(true);
    const QFontMetricsF bold(boldFont);
    const int rows = std::min(m->rowCount(), range.second);
    for (int r = std::max(0, range.first); r < rows; ++r) {
        const QFontMetricsF& fm = grid_->rowStyle(r, false).bold ? bold : plain;
        for (int c = 0; c < cols; ++c) {
            if (grid_->isColumnHidden(c) || grid_->columnSpan(r, c) > 1) continue;
            const QString text = m->index(r, c).data().toString();
            if (text.isEmpty()) continue;
            const int need = int(std::ceil(fm.horizontalAdvance(text))) + margin;
            if (need > need_[c]) {
                need_[c] = need;
                grew = true;
            }
        }
    }
    return grew;
}

void ColumnRoom::apply() {
    pending_ = false;
    DataSetModel* model = grid_->dataSetModel();
    if (!model) return;
    if (!measured_) measure();
    QHeaderView* header = grid_->horizontalHeader();
    const int cols = std::min<int>({int(need_.size()), int(model->columns().size()), header->count()});
    // Every column at its set width first; columns of no set width, or sized
    // by the header itself, keep theirs.
    QList<int> widths(cols, 0);
    QList<int> floor(cols, 0);
    QList<bool> moves(cols, false);
    int used = 0;
    for (int c = 0; c < cols; ++c) {
        if (grid_->isColumnHidden(c)) continue;
        const int set = model->column(c).width;
        moves[c] = set > 0 && header->sectionResizeMode(c) == QHeaderView::Interactive;
        widths[c] = moves[c] ? set : grid_->columnWidth(c);
        floor[c] = std::max(need_[c], header->sectionSizeHint(c));
        used += widths[c];
    }
    for (int c = cols; c < header->count(); ++c)
        if (!grid_->isColumnHidden(c)) used += grid_->columnWidth(c);
    int free = grid_->viewport()->width() - used;
    int missing = 0;
    bool anyValue = false;
    for (int c = 0; c < cols; ++c) {
        anyValue = anyValue || need_[c] > 0;
        if (moves[c] && need_[c] > widths[c]) missing += need_[c] - widths[c];
    }
    // Not room enough beside the columns for the cut values, or columns past
    // the viewport: a list that is only read, once it has values, narrows the
    // columns wider than their values and caption need (from the right) and
    // gives what it gains to the cut ones.
    int deficit = missing - free;
    if (deficit > 0 && anyValue && grid_->isReadOnly()) {
        for (int c = cols - 1; c >= 0 && deficit > 0; --c) {
            if (!moves[c] || widths[c] <= floor[c]) continue;
            const int take = std::min(widths[c] - floor[c], deficit);
            widths[c] -= take;
            free += take;
            deficit -= take;
        }
    }
    // Columns that run past the viewport anyway (a window too small for
    // them: the list scrolls sideways) give a cut column what its values need.
    if (used > grid_->viewport()->width()) free = std::max(free, missing);
    for (int c = 0; c < cols && free > 0; ++c) {
        if (!moves[c] || need_[c] <= widths[c]) continue;
        const int more = std::min(need_[c] - widths[c], free);
        widths[c] += more;
        free -= more;
    }
    for (int c = 0; c < cols; ++c)
        if (moves[c] && grid_->columnWidth(c) != widths[c]) grid_->setColumnWidth(c, widths[c]);
}

} // namespace data
