/*
 * A table view over a DataSetModel that the proxy (GridProxy) filters and sorts, and that
 * GridGroupModel can wrap with group header and footer rows; the view shows either the proxy or
 * the group model. Rows live in three spaces: view rows (group rows included), proxy rows (records
 * as filtered and sorted) and dataset rows, and every conversion goes through viewToProxy,
 * proxyToDataSet and their inverses. The view's current row and the dataset's current row follow
 * each other through followDataSet and currentChanged, with syncing_ stopping the echo. A footer
 * strip in the viewport's bottom margin shows counts, sums and texts, and its presence reshapes
 * the scroll ranges in updateGeometries. Changes to rows, columns and the footer are passed to the
 * grid's ColumnRoom, and visibleRows feeds the spreadsheet export.
 */
#include "platform/data/data_grid.h"
#include "platform/data/column_room.h"
#include "platform/data/grid_groups.h"
#include "platform/data/value_kinds.h"

#include "common/capitals.h"
#include "common/prompts.h"
#include "common/trformat.h"
#include "common/upper_tr.h"
#include "platform/sheet/xls_writer.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace data {

// ---- delegate -------------------------------------------------------------

namespace {

// Paints every cell with the colours rowStyle gives for its row, so group rows, stripes, styler
// colours and the selection all come from the grid rather than from the style.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // The selection flag is read before it is cleared below, because rowStyle needs it to
        // choose the selection colours.
        const bool selected = opt.state & QStyle::State_Selected;
        const DataGrid::RowStyle s = grid_->rowStyle(index.row(), selected);
        // Paint the row's own colours; selection is painted the same way so
        // that every style (Fusion's gradient, focus frame ...) keeps them.
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        // The cell is filled before the base paint as well as given as backgroundBrush, so the row
        // colour shows whatever the style draws for the background.
        painter->fillRect(opt.rect, s.background);
        opt.backgroundBrush = QBrush(s.background);
        opt.palette.setColor(QPalette::Text, s.foreground);
        opt.palette.setColor(QPalette::WindowText, s.foreground);
        if (s.bold) opt.font.setBold(true);
        QStyledItemDelegate::paint(painter, opt, index);
    }

    // The base sizeHint goes through initStyleOption, so bold group headers and styled rows are
    // measured with the bold font; selection is passed as false so that a measure does not depend
    // on which row is selected.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const DataGrid::RowStyle s = grid_->rowStyle(index.row(), false);
        if (s.bold) option->font.setBold(true);
    }

    // Only line edits are adjusted: their length is capped at the string field's size, capitals
    // are enforced for upper-case columns and the text keeps the cell's alignment.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const int col = index.column();
            DataSetModel* m = grid_->dataSetModel();
            if (m && col >= 0 && col < m->columns().size()) {
                const Column& c = m->column(col);
                if (ib::Query* ds = m->dataSet()) {
                    // The limit applies only to string fields with a positive size; a size of 0 or
                    // any other type leaves the edit unlimited.
                    if (ib::Field* f = ds->findField(c.field))
                        if (f->type() == ib::DataType::String && f->size() > 0) edit->setMaxLength(f->size());
                }
                if (c.upperCase) caps::typeInCapitals(edit);
            }
            edit->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
        }
        return w;
    }

private:
    DataGrid* grid_;
};

// The captions' row. Qt measures its height from the captions' text (text
// shaping) on every layout of the rows, that is after every row that comes
// or goes; the measure is kept while the captions, the hidden columns, the
// sort mark, the font and the style stay the same.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // The key joins every caption, the sort column (or -1 when no mark is shown) and the sort
    // order; Qt's measure runs only when the key differs from the last one or the cache was
    // dropped. Sorting column 2 descending, for example, ends the key in "2", a separator and "1",
    // so clicking another column or reversing the order measures again.
    QSize sizeHint() const override {
        QString key;
        if (QAbstractItemModel* m = model()) {
            for (int c = 0; c < count(); ++c) {
                // A hidden column adds a marker in place of its caption, so hiding or showing a
                // column changes the key; each entry is closed by a zero character so that
                // captions "ab"+"c" and "a"+"bc" give different keys.
                key +=
                    isSectionHidden(c) ? QStringLiteral("\x01") : m->headerData(c, orientation()).toString();
                key += QChar(0);
            }
        }
        key += QString::number(isSortIndicatorShown() ? sortIndicatorSection() : -1) + QChar(0) +
               QString::number(int(sortIndicatorOrder()));
        // An invalid size, which is the state at start and after a font or style change, forces a
        // fresh measure.
        if (!measured_.isValid() || key != key_) {
            key_ = key;
            measured_ = QHeaderView::sizeHint();
        }
        return measured_;
    }

protected:
    // A font or style change alters the captions' height without changing the key, so both event
    // paths drop the cached size.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) measured_ = QSize();
        return QHeaderView::event(e);
    }
    bool viewportEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) measured_ = QSize();
        return QHeaderView::viewportEvent(e);
    }

private:
    // Mutable because the cache is filled inside the const sizeHint.
    mutable QString key_;
    mutable QSize measured_;
};

// A display pattern Excel understands as it is ("#,##0.00", "#####0.00").
QString excelNumberFormat(const QString& displayFormat) {
    // Accepts only patterns made of '#', '0', '.' and ',' with up to two more ';'-separated
    // sections that may start with '-'; anything else, such as a pattern with text or a percent
    // sign, gives an empty string and the column gets no number format.
    static const QRegularExpression plain(QStringLiteral("^[#0.,]+(;[-#0.,]+){0,2}$"));
    return plain.match(displayFormat).hasMatch() ? displayFormat : QString();
}

// Finds the grid's ColumnRoom among its children, returning nullptr when there is none, so every
// caller checks the result before using it.
ColumnRoom* roomOf(const DataGrid* grid) {
    for (QObject* o : grid->children())
        if (auto* room = dynamic_cast<ColumnRoom*>(o)) return room;
    return nullptr;
}

} // namespace

// ---- footer ---------------------------------------------------------------

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
        setObjectName(QStringLiteral("footer"));
    }

protected:
    // Draws a button-coloured strip with a line on top, then each shown column's footer text
    // inside that column's cell, inset 3 pixels on each side; numeric columns are right-aligned
    // and the rest left-aligned.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < grid_->model()->columnCount(); ++c) {
            if (grid_->isColumnHidden(c)) continue;
            const QString text = grid_->footerText(c);
            if (text.isEmpty()) continue;
            // columnViewportPosition follows horizontal scrolling and moved sections, which is why
            // the grid repaints the footer on scrolling, resizing and moving sections.
            QRect r(grid_->columnViewportPosition(c), 1, grid_->columnWidth(c), height() - 1);
            r.adjust(3, 0, -3, 0);
            const Qt::Alignment align =
                grid_->dataSetModel() && grid_->dataSetModel()->isNumeric(c) ? Qt::AlignRight : Qt::AlignLeft;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, int(align | Qt::AlignVCenter), text);
        }
    }

private:
    DataGrid* grid_;
};

// ---- proxy ----------------------------------------------------------------

GridProxy::GridProxy(DataGrid* grid) : QSortFilterProxyModel(grid), grid_(grid) {
    // The proxy sorts and filters again by itself when the source data changes.
    setDynamicSortFilter(true);
}

QVariant GridProxy::data(const QModelIndex& index, int role) const {
    // For a row-number column the source value is ignored: the third row shown reads "3" for
    // display and 3 for the user role, whatever dataset row it holds.
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::UserRole) && grid_->model_ &&
        index.column() < grid_->model_->columns().size() &&
        grid_->model_->column(index.column()).kind == Column::Kind::RowNumber) {
        // Row numbers count the rows as the grid shows them.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1))
                                       : QVariant(index.row() + 1);
    }
    return QSortFilterProxyModel::data(index, role);
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // The filter lives in the grid (rowPassesFilter), so the proxy needs invalidateRows whenever
    // the grid's filter changes.
    return grid_->rowPassesFilter(sourceRow);
}

bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    DataSetModel* m = grid_->model_.data();
    if (!m) return false;
    // Returns -1, 0 or 1. Nulls and invalid values come before everything else, two numbers
    // compare as numbers, a pair in which either side is a string compares as text with a
    // case-insensitive Turkish collator, and anything else goes to QVariant::compare, where an
    // unordered result counts as equal.
    auto compare = [&](int column) -> int {
        const QVariant a = m->value(left.row(), column), b = m->value(right.row(), column);
        const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
        if (an || bn) return an == bn ? 0 : (an ? -1 : 1); // nulls first
        if (os::isNumberValue(a) && os::isNumberValue(b)) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
            // Built once and shared by every grid; numeric mode off means "10" sorts before "9" as
            // text.
            static const QCollator coll = [] {
                QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
                c.setCaseSensitivity(Qt::CaseInsensitive);
                c.setNumericMode(false);
                return c;
            }();
            return coll.compare(a.toString(), b.toString());
        }
        const auto ord = QVariant::compare(a, b);
        return ord == QPartialOrdering::Less ? -1 : (ord == QPartialOrdering::Greater ? 1 : 0);
    };
    // With grouping on, the group column decides first. For a descending sort the result is turned
    // around, so the groups keep their ascending order while the rows inside each group follow the
    // chosen direction.
    if (grid_->groupColumn_ >= 0) {
        // Groups keep their ascending order whatever the direction of the sort.
        int g = compare(grid_->groupColumn_);
        if (g != 0) return sortOrder() == Qt::AscendingOrder ? g < 0 : g > 0;
        // When the sorted column is the group column itself, rows of one group are ordered by
        // their source row.
        if (left.column() == grid_->groupColumn_) return left.row() < right.row();
    }
    const int r = compare(left.column());
    if (r != 0) return r < 0;
    // Equal keys keep the dataset's order (for either direction).
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

// ---- grid -----------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), proxy_(new GridProxy(this)), groups_(new GridGroupModel(this, proxy_)),
      footer_(new GridFooter(this)) {
    // The caching header is installed before the model so that the proxy's columns create its
    // sections.
    setHorizontalHeader(new GridHeader(this));
    // The base setModel is called because DataGrid::setModel binds a DataSetModel as the proxy's
    // source; the view itself shows the proxy, or the group model when grouping is on.
    QTableView::setModel(proxy_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Qt's own header sorting stays off; header clicks sort through the sectionClicked handler
    // below, which also moves the sort mark and emits sortOrderChanged.
    setSortingEnabled(false);
    verticalHeader()->setVisible(false);
    // Rows are the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Hidden until a footer item exists; updateGeometries shows it once footerHeight is above
    // zero.
    footer_->hide();

    // headerClicked is emitted for every click; a sort follows only with sortOnClick_. A second
    // click on a column sorted ascending sorts it descending, and any other click sorts ascending.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        emit headerClicked(c, fieldOfColumn(c));
        if (!sortOnClick_) return;
        const Qt::SortOrder order =
            (sortColumn_ == c && sortOrder_ == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
        sortByColumn(c, order);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Clicks on group rows are not passed on, and the view row is turned into a dataset row
        // for the signal.
        if (i.isValid() && !isGroupRow(i.row()))
            emit cellClicked(dataSetRow(i.row()), i.column(), fieldOfColumn(i.column()));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && !isGroupRow(i.row()))
            emit cellDoubleClicked(dataSetRow(i.row()), i.column(), fieldOfColumn(i.column()));
    });
    // A rebuild of the groups loses the spans and the current row.
    connect(groups_, &QAbstractItemModel::modelReset, this, [this] {
        // Rebuilds matter only while the group rows are shown: header rows span all columns again
        // and the cursor goes back to the dataset's current row.
        if (!groupRowsShown()) return;
        updateGroupSpans();
        if (model_) followDataSet(model_->currentRow());
    });
    // Footer texts follow the columns' viewport positions, so a horizontal scroll has to repaint
    // them.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    // After the table's own handling of a scroll bar's move (connected first).
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // With a footer, a scroll bar at its maximum puts the last row or column against the end
        // of the viewport, above the footer.
        if (footerVisible()) alignLastSections();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (footerVisible()) alignLastSections();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    // Cut values take the room the columns leave (platform/data/column_room.h).
    auto* room = new ColumnRoom(this);
    // Copied into the lambdas below; a change that starts at or after this row causes no new
    // measure, since such rows are measured as they scroll into view. Rows appended at 1500, for
    // example, measure nothing.
    constexpr int measured = ColumnRoom::kRowsMeasured;
    // Both models are watched because the view shows one or the other depending on grouping.
    for (QAbstractItemModel* shown :
         {static_cast<QAbstractItemModel*>(proxy_), static_cast<QAbstractItemModel*>(groups_)}) {
        connect(shown, &QAbstractItemModel::modelReset, room, &ColumnRoom::valuesChanged);
        connect(shown, &QAbstractItemModel::layoutChanged, room, &ColumnRoom::valuesChanged);
        connect(shown, &QAbstractItemModel::rowsInserted, room, [room](const QModelIndex&, int first) {
            if (first < measured) room->valuesChanged();
        });
        connect(shown, &QAbstractItemModel::rowsRemoved, room, [room](const QModelIndex&, int first) {
            if (first < measured) room->valuesChanged();
        });
        // Only the top-left row of the change is checked against the measured range.
        connect(shown, &QAbstractItemModel::dataChanged, room, [room](const QModelIndex& topLeft) {
            if (topLeft.row() < measured) room->valuesChanged();
        });
    }
    // The footer's texts are measured too, so a new footer means a new measure.
    connect(this, &DataGrid::footerChanged, room, &ColumnRoom::valuesChanged);
    // Counts and sums run over the proxy's rows, so rows that come or go through the proxy
    // recompute them.
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, [this] { recomputeFooter(); });
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, [this] { recomputeFooter(); });
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset reapplies each Column's width and hidden flag, recomputes the footer and puts
        // the cursor back on the dataset's current row.
        applyColumnLayout();
        recomputeFooter();
        if (model_) followDataSet(model_->currentRow());
    });
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, [this] {
        recomputeFooter();
        if (model_) followDataSet(model_->currentRow());
    });
    // Writes the initial selection colours into the palette as well.
    setSelectionColors(selBg_, selFg_);
}

DataGrid::~DataGrid() {
    // Drops the connections to the bound model so that a model outliving the grid calls no handler
    // of it.
    for (const auto& c : modelLinks_)
        disconnect(c);
}

void DataGrid::setDataSet(ib::Query* dataSet) {
    // The grid's own model is created on first need and kept for the grid's lifetime.
    if (!ownModel_) ownModel_ = new DataSetModel(this);
    // Columns to carry over: those of a foreign model that is bound now, or else the own model's.
    // They are put back only when the own model ends up with no columns after taking the dataset,
    // and only when switching over from another model.
    QList<Column> keep = model_ && model_ != ownModel_ ? model_->columns() : ownModel_->columns();
    ownModel_->setDataSet(dataSet);
    if (model_ != ownModel_) {
        if (!keep.isEmpty() && ownModel_->columns().isEmpty()) ownModel_->setColumns(keep);
        bindModel(ownModel_);
    }
}

void DataGrid::setModel(DataSetModel* model) {
    bindModel(model);
}

void DataGrid::bindModel(DataSetModel* model) {
    // Each model's signals are connected anew, so the links to the previous model are cut first.
    for (const auto& c : modelLinks_)
        disconnect(c);
    modelLinks_.clear();
    model_ = model;
    proxy_->setSourceModel(model);
    if (model) {
        modelLinks_ << connect(model, &DataSetModel::currentRowChanged, this, &DataGrid::followDataSet);
        modelLinks_ << connect(model, &DataSetModel::contentChanged, this, [this] {
            // Changed content can move rows into or out of an active filter, so the proxy filters
            // again only when a filter is set.
            if (filter_ || !textFilter_.isEmpty()) proxy_->invalidateRows();
            recomputeFooter();
        });
        modelLinks_ << connect(model, &DataSetModel::rowRefreshed, this, &DataGrid::rowRefreshed);
        modelLinks_ << connect(model, &DataSetModel::cellEdited, this, [this](int row, int col) {
            emit editValueChanged(row, col, fieldOfColumn(col));
        });
        // A destroyed model is detached from the proxy.
        modelLinks_ << connect(model, &QObject::destroyed, this, [this] { proxy_->setSourceModel(nullptr); });
    }
    // Layout, footer and cursor are refreshed for the new source in that order; the footer uses
    // the proxy's rows, which exist only once the source is set.
    applyColumnLayout();
    recomputeFooter();
    if (model) followDataSet(model->currentRow());
}

ib::Query* DataGrid::dataSet() const {
    return model_ ? model_->dataSet() : nullptr;
}

void DataGrid::setColumns(const QList<Column>& columns) {
    // Columns need a model; the own model is bound when none is.
    if (!model_) {
        if (!ownModel_) ownModel_ = new DataSetModel(this);
        bindModel(ownModel_);
    }
    model_->setColumns(columns);
    applyColumnLayout();
}

int DataGrid::addColumn(const Column& column) {
    if (!model_) {
        if (!ownModel_) ownModel_ = new DataSetModel(this);
        bindModel(ownModel_);
    }
    const int c = model_->addColumn(column);
    applyColumnLayout();
    return c;
}

// Only positive widths are applied, so a Column with width 0 keeps the width the header has; the
// ColumnRoom is then told the values changed, since shown columns and set widths feed its measure.
void DataGrid::applyColumnLayout() {
    if (!model_) return;
    for (int c = 0; c < model_->columns().size(); ++c) {
        const Column& col = model_->column(c);
        setColumnHidden(c, !col.visible);
        if (col.width > 0) setColumnWidth(c, col.width);
    }
    if (ColumnRoom* room = roomOf(this)) room->valuesChanged();
    footer_->update();
}

int DataGrid::columnForField(const QString& field) const {
    return model_ ? model_->columnForField(field) : -1;
}

QString DataGrid::fieldOfColumn(int column) const {
    if (!model_ || column < 0 || column >= model_->columns().size()) return {};
    return model_->column(column).field;
}

int DataGrid::proxyToDataSet(int proxyRow) const {
    // Returns -1 for a proxy row that is out of range, because the mapped index is then invalid.
    const QModelIndex src = proxy_->mapToSource(proxy_->index(proxyRow, 0));
    return src.isValid() ? src.row() : -1;
}

bool DataGrid::groupRowsShown() const {
    // Grouping is on exactly when the view shows the group model.
    return model() == groups_;
}

int DataGrid::viewToProxy(int viewRow) const {
    // For a group row the group model's answer is treated as negative by dataSetRow, meaning no
    // record.
    return groupRowsShown() ? groups_->sourceRow(viewRow) : viewRow;
}

int DataGrid::proxyToView(int proxyRow) const {
    return groupRowsShown() ? groups_->rowOfSource(proxyRow) : proxyRow;
}

int DataGrid::dataSetRow(int viewRow) const {
    const int p = viewToProxy(viewRow);
    return p < 0 ? -1 : proxyToDataSet(p);
}

int DataGrid::viewRow(int dataSetRow) const {
    // Returns -1 for a dataset row out of range or one the filter hides.
    if (!model_ || dataSetRow < 0 || dataSetRow >= model_->rowCount()) return -1;
    const QModelIndex v = proxy_->mapFromSource(model_->index(dataSetRow, 0));
    return v.isValid() ? proxyToView(v.row()) : -1;
}

int DataGrid::visibleRowCount() const {
    // Counts view rows, group rows included.
    return model()->rowCount();
}

DataGrid::RowKind DataGrid::rowKind(int viewRow) const {
    if (!groupRowsShown()) return RowKind::Data;
    switch (groups_->kind(viewRow)) {
    case GridGroupModel::Kind::Header:
        return RowKind::GroupHeader;
    case GridGroupModel::Kind::Footer:
        return RowKind::GroupFooter;
    case GridGroupModel::Kind::Data:
        break;
    }
    return RowKind::Data;
}

int DataGrid::dataRowFrom(int viewRow, int step) const {
    // Walks from viewRow by step (+1 down, -1 up) to the first row that is not a group row,
    // returning -1 past either end; from a header at 4 going up with a data row at 3, for example,
    // it returns 3.
    for (int r = viewRow; r >= 0 && r < model()->rowCount(); r += step)
        if (!isGroupRow(r)) return r;
    return -1;
}

int DataGrid::currentDataSetRow() const {
    // -1 when there is no current index or the current row is a group row.
    return currentIndex().isValid() ? dataSetRow(currentIndex().row()) : -1;
}

QVariant DataGrid::value(int dataSetRow, const QString& field) const {
    return model_ ? model_->fieldValue(dataSetRow, field) : QVariant();
}

// ---- appearance

void DataGrid::setStriped(bool on) {
    striped_ = on;
    viewport()->update();
}

void DataGrid::setSelectionColors(const QColor& background, const QColor& foreground, bool bold) {
    selBg_ = background;
    selFg_ = foreground;
    selBold_ = bold;
    QPalette p = palette();
    // Both active and inactive groups get the colours, so the selection looks the same when the
    // grid loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, background);
        p.setColor(group, QPalette::HighlightedText, foreground);
    }
    setPalette(p);
    viewport()->update();
}

// readsFields lists the fields the styler reads; an empty list means unknown, so every refresh
// repaints the row.
void DataGrid::setRowStyler(RowStyler styler, const QStringList& readsFields) {
    styler_ = std::move(styler);
    stylerFields_ = readsFields;
    viewport()->update();
}

// A refresh read other values into a dataset row: the model repainted the
// cells that show them; what the styler or the filter reads may be elsewhere.
void DataGrid::rowRefreshed(int row, const QList<int>& fields) {
    if (filter_) proxy_->invalidateRows();
    if (!styler_) return;
    bool restyle = stylerFields_.isEmpty();
    if (ib::Query* ds = dataSet(); ds && !restyle)
        for (const QString& name : stylerFields_)
            if (const ib::Field* f = ds->findField(name); !f || fields.contains(f->index())) {
                restyle = true;
                break;
            }
    if (!restyle) return;
    const int v = viewRow(row);
    // Only the refreshed row's strip is repainted, and nothing when the row is filtered out.
    if (v >= 0) viewport()->update(QRect(0, rowViewportPosition(v), viewport()->width(), rowHeight(v)));
}

// Group rows get the group colour, black text, and bold for headers. Data rows start white or
// striped, then a selected row takes the selection colours unless the styler asks to keep its own,
// and otherwise the styler's valid colours and its bold flag replace the defaults.
DataGrid::RowStyle DataGrid::rowStyle(int viewRow, bool selected) const {
    RowStyle s;
    const RowKind kind = rowKind(viewRow);
    if (kind != RowKind::Data) {
        s.background = groupRowColor();
        s.foreground = QColor(Qt::black);
        s.bold = kind == RowKind::GroupHeader;
        return s;
    }
    // Stripes go by the record number: the data rows count, group rows not.
    const bool odd = (viewToProxy(viewRow) + 1) % 2 == 1;
    s.background = striped_ && odd ? stripeColor() : QColor(Qt::white);
    s.foreground = QColor(Qt::black);
    std::optional<RowStyle> own;
    if (styler_) {
        const int row = dataSetRow(viewRow);
        if (row >= 0) own = styler_(*this, row);
    }
    if (selected && !(own && own->evenWhenSelected)) {
        s.background = selBg_;
        s.foreground = selFg_;
        s.bold = selBold_;
        return s;
    }
    if (own) {
        if (own->background.isValid()) s.background = own->background;
        if (own->foreground.isValid()) s.foreground = own->foreground;
        s.bold = own->bold;
    }
    return s;
}

void DataGrid::setEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

// ---- behaviour

void DataGrid::setReadOnly(bool on) {
    readOnly_ = on;
    // The ColumnRoom treats read-only grids differently, so it shares the room again.
    if (ColumnRoom* room = roomOf(this)) room->schedule();
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setSortOnHeaderClick(bool on) {
    sortOnClick_ = on;
}

int DataGrid::widthForAllColumns() const {
    // Frame on both sides, the columns' total length, the row header when shown and the scroll
    // bar's width unless it is always off; the bar's width is counted even when an as-needed bar
    // is not shown.
    int w = 2 * frameWidth() + horizontalHeader()->length();
    if (verticalHeader()->isVisible()) w += verticalHeader()->sizeHint().width();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return w;
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    // A column of -1 hides the sort mark, and the proxy then goes back to the source order.
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, order);
    proxy_->sort(column, order);
    emit sortOrderChanged(column, order);
    // After any sort the cursor moves to the first data row.
    focusFirstRow();
}

void DataGrid::clearSort() {
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    // Sorting by the group column keeps groups together; without grouping, -1 restores the
    // dataset's order. sortOrder_ is left as it was.
    proxy_->sort(groupColumn_, Qt::AscendingOrder);
    if (model_) followDataSet(model_->currentRow());
}

int DataGrid::firstVisibleColumn() const {
    // Walks the columns in visual order, so a moved column counts where it is shown; -1 when every
    // column is hidden.
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int c = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(c)) return c;
    }
    return -1;
}

void DataGrid::focusFirstRow() {
    const int row = dataRowFrom(0, 1);
    if (row < 0) return;
    const int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    // Keeps the current column when there is one; -1 from firstVisibleColumn becomes column 0.
    setCurrentIndex(model()->index(row, qMax(col, 0)));
}

void DataGrid::focusColumn(int column) {
    if (column < 0 || column >= model()->columnCount()) return;
    // Stays on the current data row, or else goes to the first data row.
    const int row = currentIndex().isValid() && !isGroupRow(currentIndex().row()) ? currentIndex().row()
                                                                                  : dataRowFrom(0, 1);
    if (row < 0) return;
    setCurrentIndex(model()->index(row, column));
}

// Moves to the next shown column in visual order on the same row, else to the first shown column
// of the next data row; returns false on the last cell, which callers turn into enterOnLastCell.
bool DataGrid::moveToNextCell() {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return false;
    QHeaderView* h = horizontalHeader();
    for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c)) {
            setCurrentIndex(model()->index(cur.row(), c));
            return true;
        }
    }
    const int next = dataRowFrom(cur.row() + 1, 1);
    if (next < 0) return false;
    setCurrentIndex(model()->index(next, qMax(firstVisibleColumn(), 0)));
    return true;
}

// ---- filter

void DataGrid::setRowFilter(RowFilter filter) {
    filter_ = std::move(filter);
    // Each filter change refilters, recomputes the footer over the rows left and puts the cursor
    // back on the dataset's current row, which viewRow maps to -1 if that row is now hidden.
    proxy_->invalidateRows();
    recomputeFooter();
    if (model_) followDataSet(model_->currentRow());
}

void DataGrid::setTextFilter(const QString& text, int column) {
    // The search text and the cell texts both go through UpperCaseTr, so they are compared in the
    // same form; a column of -1 searches every visible column.
    textFilter_ = UpperCaseTr(text.trimmed());
    textFilterColumn_ = column;
    proxy_->invalidateRows();
    recomputeFooter();
    if (model_) followDataSet(model_->currentRow());
}

void DataGrid::clearFilter() {
    filter_ = nullptr;
    textFilter_.clear();
    proxy_->invalidateRows();
    recomputeFooter();
    if (model_) followDataSet(model_->currentRow());
}

// A row must pass the callback filter and, when there is search text, contain it in the display
// text of the chosen column or of any visible column. A chosen column outside the column list
// matches no row.
bool DataGrid::rowPassesFilter(int dataSetRow) const {
    if (!model_) return true;
    if (filter_ && !filter_(*this, dataSetRow)) return false;
    if (textFilter_.isEmpty()) return true;
    for (int c = 0; c < model_->columns().size(); ++c) {
        if (textFilterColumn_ >= 0 ? c != textFilterColumn_ : !model_->column(c).visible) continue;
        if (UpperCaseTr(model_->displayText(dataSetRow, c)).contains(textFilter_)) return true;
    }
    return false;
}

// ---- footer

void DataGrid::setFooterSum(int column, const QString& displayFormat, const QString& label,
                            RowWeight weight) {
    // A new sum item drops a sum given earlier, so the column is summed from the rows again.
    footerItems_[column] = FooterItem{FooterItem::Kind::Sum, displayFormat, label, {}, std::move(weight)};
    givenSums_.remove(column);
    recomputeFooter();
}

// Skips null values and rows whose weight is 0, returning false for them; otherwise adds value
// times weight, so a weight of 2 on a value of 3.5 adds 7.
bool DataGrid::addToSum(const FooterItem& item, int column, int dataSetRow, double* sum) const {
    const QVariant v = model_->value(dataSetRow, column);
    if (!v.isValid() || v.isNull()) return false;
    const double w = item.weight ? item.weight(*this, dataSetRow) : 1.0;
    if (w == 0) return false;
    *sum += w * v.toDouble();
    return true;
}

void DataGrid::setFooterSumValue(int column, const QVariant& value) {
    FooterItem& it = footerItems_[column];
    // An existing sum item keeps its format and label; any other item is replaced by a bare sum
    // item.
    if (it.kind != FooterItem::Kind::Sum) it = FooterItem{FooterItem::Kind::Sum, {}, {}, {}, {}};
    // A given value replaces summing the rows; a null value leaves the column with no footer
    // value.
    givenSums_.insert(column, value);
    recomputeFooter();
}

void DataGrid::setFooterCount(int column, const QString& label) {
    footerItems_[column] = FooterItem{FooterItem::Kind::Count, {}, label, {}, {}};
    recomputeFooter();
}

void DataGrid::setFooterText(int column, const QString& text) {
    FooterItem& it = footerItems_[column];
    if (it.kind != FooterItem::Kind::Text) it = FooterItem{FooterItem::Kind::Text, {}, {}, {}, {}};
    it.text = text;
    // Text items need no recompute; the geometry is laid out again because this may be the first
    // footer item, which makes the footer appear.
    updateGeometries();
    footer_->update();
}

void DataGrid::clearFooter(int column) {
    // A negative column clears every footer item and every given sum.
    if (column < 0) {
        footerItems_.clear();
        givenSums_.clear();
    } else {
        footerItems_.remove(column);
        givenSums_.remove(column);
    }
    recomputeFooter();
}

bool DataGrid::footerVisible() const {
    // The footer shows as soon as any item exists, even when all its texts are empty.
    return !footerItems_.isEmpty();
}

QVariant DataGrid::footerValue(int column) const {
    return footerValues_.value(column);
}

QString DataGrid::footerText(int column) const {
    const auto it = footerItems_.constFind(column);
    if (it == footerItems_.cend()) return {};
    if (it->kind == FooterItem::Kind::Text) return it->text;
    const QVariant v = footerValues_.value(column);
    const QString value = TrFormat::display(it->format, v);
    if (it->label.isEmpty()) return value;
    // A label already ending in ':' gets a single space before the value, any other label gets ":
    // ", so "Sum:" and "Sum" both read "Sum: " followed by the value.
    const QString sep = it->label.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(": ");
    return it->label + sep + value;
}

// Counts are the proxy's row count, so they follow the filter; sums run over the proxy's rows
// unless a value was given. The footer's geometry, its repaint, the group model's refresh and
// footerChanged follow.
void DataGrid::recomputeFooter() {
    footerValues_.clear();
    if (model_) {
        const int rows = proxy_->rowCount();
        for (auto it = footerItems_.cbegin(); it != footerItems_.cend(); ++it) {
            if (it->kind == FooterItem::Kind::Count) {
                footerValues_.insert(it.key(), rows);
            } else if (it->kind == FooterItem::Kind::Sum && givenSums_.contains(it.key())) {
                const QVariant given = givenSums_.value(it.key());
                if (given.isValid() && !given.isNull()) footerValues_.insert(it.key(), given.toDouble());
            } else if (it->kind == FooterItem::Kind::Sum) {
                double sum = 0;
                bool any = false;
                for (int r = 0; r < rows; ++r)
                    any = addToSum(*it, it.key(), proxyToDataSet(r), &sum) || any;
                if (any) footerValues_.insert(it.key(), sum);
            }
        }
    }
    placeFooter();
    if (!footer_->isHidden()) footer_->update();
    groups_->refresh();
    emit footerChanged();
}

int DataGrid::footerHeight() const {
    // Zero when there are no items, which removes the footer's margin and hides it.
    return footerVisible() ? fontMetrics().height() + 8 : 0;
}

void DataGrid::fitScrollRanges() {
    // As the table sizes them, for the viewport as it is now.
    auto fit = [](QHeaderView* header, QScrollBar* bar, int room, bool perItem) {
        int inView = 0;
        // Counts how many sections fit fully when scrolled to the end, from the last one
        // backwards: with room 100 and rows of 30, three fit and the fourth would need 120.
        for (int used = 0, v = header->count() - 1; v >= 0; --v) {
            const int logical = header->logicalIndex(v);
            if (header->isSectionHidden(logical)) continue;
            used += header->sectionSize(logical);
            if (used > room) break;
            ++inView;
        }
        // At least one section is in view, so the page step is never 0 even when a single section
        // is larger than the room.
        inView = qMax(inView, 1);
        if (perItem) {
            const int shown = header->count() - header->hiddenSectionCount();
            // In per-item mode the range counts shown sections, so five shown rows with three in
            // view give a range of 0 to 2.
            bar->setRange(0, qMax(0, shown - inView));
            bar->setPageStep(inView);
            bar->setSingleStep(1);
        } else {
            bar->setPageStep(room);
            bar->setRange(0, qMax(0, header->length() - room));
        }
        // At the end of a per-item range the offset is left to alignLastSections, which puts the
        // last section at the viewport's end rather than at a section's start.
        if (!perItem)
            header->setOffset(bar->value());
        else if (!(bar->maximum() > 0 && bar->value() == bar->maximum()))
            header->setOffsetToSectionPosition(bar->value());
    };
    const QSize room = viewport()->size();
    const int rowsAt = verticalHeader()->offset(), columnsAt = horizontalHeader()->offset();
    fit(verticalHeader(), verticalScrollBar(), room.height(), verticalScrollMode() == ScrollPerItem);
    fit(horizontalHeader(), horizontalScrollBar(), room.width(), horizontalScrollMode() == ScrollPerItem);
    alignLastSections();
    repaintIfMoved(rowsAt, columnsAt);
}

void DataGrid::alignLastSections() {
    // At a scroll bar's end the table puts the last row (column) at the end
    // of its header's own length, which is the viewport's without the footer:
    // the end of the viewport is meant.
    auto align = [](QHeaderView* header, const QScrollBar* bar, int room, bool perItem) {
        // With a 1000-pixel header and 270 pixels of room, for example, the offset becomes 730, so
        // the last row ends at the viewport's bottom.
        if (perItem && bar->maximum() > 0 && bar->value() == bar->maximum())
            header->setOffset(qMax(0, header->length() - room));
    };
    const QSize room = viewport()->size();
    const int rowsAt = verticalHeader()->offset(), columnsAt = horizontalHeader()->offset();
    align(verticalHeader(), verticalScrollBar(), room.height(), verticalScrollMode() == ScrollPerItem);
    align(horizontalHeader(), horizontalScrollBar(), room.width(), horizontalScrollMode() == ScrollPerItem);
    repaintIfMoved(rowsAt, columnsAt);
}

void DataGrid::repaintIfMoved(int rowsAt, int columnsAt) {
    // The table scrolls what the viewport shows by moving its pixels and
    // paints only the strip that comes into view, for the offset it scrolled
    // to. An offset set here after that moves the rows once more without
    // moving the pixels: the whole viewport is painted again, or rows already
    // on the screen show twice and others not at all until the next repaint.
    if (verticalHeader()->offset() != rowsAt || horizontalHeader()->offset() != columnsAt)
        viewport()->update();
}

void DataGrid::placeFooter() {
    // The table's own geometry (header, scroll bars) follows rows and
    // columns by itself; laying it out again on every value that changes
    // measures the header's captions each time.
    const int h = footerHeight();
    // Lays out again only when the bottom margin differs from the footer's height, or when the
    // footer's visibility differs from what that height asks for.
    if (viewportMargins().bottom() != h || footer_->isHidden() == (h > 0)) updateGeometries();
}

// ---- grouping

void DataGrid::setGroupColumn(int column) {
    groupColumn_ = column;
    // The user's sort wins; without one the group column is sorted ascending.
    const int sortColumn = sortColumn_ >= 0 ? sortColumn_ : column;
    const Qt::SortOrder order = sortColumn_ >= 0 ? sortOrder_ : Qt::AscendingOrder;
    // The same sort again is no re-sort in the proxy; the groups still have to
    // come together.
    if (proxy_->sortColumn() == sortColumn && proxy_->sortOrder() == order && sortColumn >= 0)
        proxy_->invalidate();
    else
        proxy_->sort(sortColumn, order);
    // The group model is shown only for a real column; -1 switches back to the proxy.
    showGroupRows(column >= 0);
    if (model_) followDataSet(model_->currentRow());
}

void DataGrid::showGroupRows(bool on) {
    QAbstractItemModel* want = on ? static_cast<QAbstractItemModel*>(groups_) : proxy_;
    // The group model is activated before the view switches to it, and deactivated only after the
    // view has left it.
    if (on) groups_->setActive(true);
    if (model() != want) {
        // The header keeps its sections (same columns), so widths and hidden
        // columns stay as they are.
        QItemSelectionModel* old = selectionModel();
        QTableView::setModel(want);
        // The view creates a new selection model for the new model and leaves the old one, so it
        // is deleted here.
        delete old;
    }
    if (on) {
        updateGroupSpans();
    } else {
        clearSpans();
        groups_->setActive(false);
    }
    viewport()->update();
}

void DataGrid::updateGroupSpans() {
    clearSpans();
    const int cols = model()->columnCount();
    // With fewer than two columns a span has nothing to join.
    if (cols < 2) return;
    for (int r : groups_->headerRows())
        setSpan(r, 0, 1, cols);
}

QString DataGrid::groupKey(int dataSetRow) const {
    // Groups go by the shown text, so values that display alike fall into one group; empty without
    // a model or group column.
    return model_ && groupColumn_ >= 0 ? model_->displayText(dataSetRow, groupColumn_) : QString();
}

// ---- export

QStringList DataGrid::visibleCaptions() const {
    // Captions in visual order, leaving hidden columns out, as the export's header row.
    QStringList out;
    QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c)) out << proxy_->headerData(c, Qt::Horizontal).toString();
    }
    return out;
}

// One line per proxy row in the shown order, with shown columns in visual order and row numbers
// counted as shown. With grouping and a footer, a line follows each group, holding the group's
// sums in sum columns, a fixed label in the group column and empty cells elsewhere. A group ends
// where the key changes from one row to the next, so this relies on the sort keeping each group's
// rows together.
QList<QVariantList> DataGrid::visibleRows() const {
    QList<QVariantList> out;
    if (!model_) return out;
    QHeaderView* h = horizontalHeader();
    QList<int> cols;
    for (int v = 0; v < h->count(); ++v)
        if (!isColumnHidden(h->logicalIndex(v))) cols << h->logicalIndex(v);
    const int rows = proxy_->rowCount();
    // Group footers: the sums of the footer's sum columns per group.
    QString currentGroup;
    QHash<int, double> groupSums;
    auto flushGroup = [&] {
        if (groupColumn_ < 0 || !footerVisible()) return;
        QVariantList line;
        bool labelled = false;
        for (int c : cols) {
            const auto it = footerItems_.constFind(c);
            if (it != footerItems_.cend() && it->kind == FooterItem::Kind::Sum) {
                line << groupSums.value(c);
            } else if (!labelled && c == groupColumn_) {
                line << QStringLiteral("Toplam");
                labelled = true;
            } else {
                line << QVariant();
            }
        }
        out << line;
        groupSums.clear();
    };
    for (int r = 0; r < rows; ++r) {
        const int src = proxyToDataSet(r);
        if (groupColumn_ >= 0) {
            const QString key = groupKey(src);
            if (r > 0 && key != currentGroup) flushGroup();
            currentGroup = key;
        }
        QVariantList line;
        for (int c : cols) {
            const Column& col = model_->column(c);
            const QVariant v = col.kind == Column::Kind::RowNumber ? QVariant(r + 1) : model_->value(src, c);
            line << v;
            if (groupColumn_ >= 0 && footerItems_.value(c).kind == FooterItem::Kind::Sum && v.isValid() &&
                !v.isNull())
                groupSums[c] += v.toDouble();
        }
        out << line;
    }
    // The last group is closed after the loop; an empty list gives no group line.
    if (rows > 0) flushGroup();
    return out;
}

bool DataGrid::exportXls(const QString& path, QString* error) const {
    sheet::XlsWriter w;
    w.addHeader(visibleCaptions());
    QHeaderView* h = horizontalHeader();
    int x = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (isColumnHidden(c)) continue;
        // Pixel widths are divided by 7 with at least 8 kept, so a 140-pixel column becomes 20 and
        // a 40-pixel one becomes 8.
        w.setColumnWidth(x, qMax(8.0, columnWidth(c) / 7.0));
        if (model_ && c < model_->columns().size())
            w.setNumberFormat(x, excelNumberFormat(model_->column(c).displayFormat));
        ++x;
    }
    for (const QVariantList& r : visibleRows())
        w.addRow(r);
    return w.save(path, error);
}

// ---- cursor

void DataGrid::followDataSet(int row) {
    // syncing_ stops the re-entry in which selecting the row calls currentChanged, which would
    // write the row back to the dataset.
    if (syncing_) return;
    ++syncing_;
    const int v = viewRow(row);
    if (v < 0) {
        // A row that is not shown clears the selection but keeps the current index.
        if (selectionModel()) selectionModel()->clearSelection();
    } else {
        // Column choice: the current one, else the last focused one, else the first shown;
        // anything out of range falls back to the first shown column or 0.
        int col = currentIndex().isValid() ? currentIndex().column()
                                           : (lastColumn_ >= 0 ? lastColumn_ : firstVisibleColumn());
        if (col < 0 || col >= model()->columnCount()) col = qMax(firstVisibleColumn(), 0);
        const QModelIndex idx = model()->index(v, col);
        // Selects only when something differs, so a call for the row already shown causes no
        // currentChanged.
        if (currentIndex() != idx || !selectionModel()->isRowSelected(v, {}))
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    --syncing_;
}

// Repaints the footer, sends a group row back to the dataset's row, reports a new column, and for
// a new row asks the dataset to move there; a change of column alone never moves the dataset.
void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    footer_->update();
    if (current.isValid() && isGroupRow(current.row())) {
        // Group rows are no records: back to the dataset's row.
        if (!syncing_ && model_) followDataSet(model_->currentRow());
        return;
    }
    if (current.isValid() && current.column() != lastColumn_) {
        lastColumn_ = current.column();
        emit focusedColumnChanged(current.column(), fieldOfColumn(current.column()));
    }
    if (syncing_ || !current.isValid() || !model_) return;
    if (previous.isValid() && previous.row() == current.row()) return;
    ++syncing_;
    model_->setCurrentRow(dataSetRow(current.row()));
    --syncing_;
    // A refused move (a post that failed) leaves the grid on the dataset's record.
    if (model_->currentRow() != dataSetRow(current.row())) followDataSet(model_->currentRow());
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Ctrl+End goes to the list's last record, not to the last one read so
    // far: a list read in packets reads the rest first, and the scroll range
    // is laid out for them before the move scrolls to the last.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier) && proxy_->canFetchMore(QModelIndex())) {
        // Fetches every remaining packet, then lays the rows out at once so the scroll range
        // covers them before the base move runs.
        while (proxy_->canFetchMore(QModelIndex()))
            proxy_->fetchMore(QModelIndex());
        executeDelayedItemsLayout();
        updateGeometries();
    }
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || !isGroupRow(next.row())) return next;
    // Pass over group rows in the direction of the move; at the end of the
    // list stay on the nearest data row before them.
    const QModelIndex cur = currentIndex();
    // The step follows the move: a target above the current row searches upward. Moving up from
    // row 5 onto a header at 4, for example, lands on row 3; with no data row that way, the search
    // turns around, and with none at all the cursor stays where it is.
    const int step = cur.isValid() && next.row() < cur.row() ? -1 : 1;
    int row = dataRowFrom(next.row(), step);
    if (row < 0) row = dataRowFrom(next.row(), -step);
    if (row < 0) return cur;
    return model()->index(row, cur.isValid() ? cur.column() : next.column());
}

void DataGrid::mousePressEvent(QMouseEvent* event) {
    // A click on a group row leaves the current row and the dataset alone.
    const QModelIndex at = indexAt(event->position().toPoint());
    // Group rows swallow presses, releases and double clicks, so they are never selected and start
    // no editing.
    if (at.isValid() && isGroupRow(at.row())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && isGroupRow(at.row())) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && isGroupRow(at.row())) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // With enterMoves_, Enter outside an editor goes to the next cell, and on the last cell emits
    // enterOnLastCell instead.
    if (enterMoves_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState) {
        if (!moveToNextCell()) emit enterOnLastCell();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // SubmitModelCache is the hint an editor closes with on Enter, so Enter inside an editor moves
    // on the same way.
    if (enterMoves_ && hint == QAbstractItemDelegate::SubmitModelCache) {
        if (!moveToNextCell()) emit enterOnLastCell();
    }
}

void DataGrid::wheelEvent(QWheelEvent* event) {
    // The wheel moves records only with wheelMoves_, a dataset and at least one row; otherwise it
    // scrolls as usual.
    if (!wheelMoves_ || !dataSet() || proxy_->rowCount() == 0) return QTableView::wheelEvent(event);
    const int delta = event->angleDelta().y();
    if (delta == 0) return QTableView::wheelEvent(event);
    wheelAccum_ += delta;
    // Deltas add up to whole notches of 120, and positive ones move towards the first record. Two
    // notches of 240 with three lines per notch take record 10 to 7 and then to 4, held within 0
    // and the last record.
    while (qAbs(wheelAccum_) >= 120) {
        const bool back = wheelAccum_ > 0;
        wheelAccum_ += back ? -120 : 120;
        const int lines = qMax(1, WheelScrollLines());
        // Moves go by records; group rows are not counted.
        const int from = currentIndex().isValid() ? qMax(viewToProxy(currentIndex().row()), 0) : 0;
        const int to = qBound(0, from + (back ? -lines : lines), proxy_->rowCount() - 1);
        const int col = currentIndex().isValid() ? currentIndex().column() : qMax(firstVisibleColumn(), 0);
        setCurrentIndex(model()->index(proxyToView(to), col));
    }
    viewport()->update();
    event->accept();
}

void DataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The empty text is drawn on the viewport after the table's own paint, only while the proxy
    // has no rows.
    if (proxy_->rowCount() == 0 && !emptyText_.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(4, 8, -4, -4), int(Qt::AlignHCenter | Qt::AlignTop),
                   emptyText_);
    }
}

void DataGrid::updateGeometries() {
    // Shared by every grid on the thread; setViewportMargins and fitScrollRanges can call back
    // into this method, and the flag makes those inner calls return at once.
    static thread_local bool busy = false;
    if (busy) return;
    busy = true;
    // The table lays its margins out anew (header and row numbers, bottom 0)
    // and sizes its scroll bars for that viewport; the footer then takes its
    // strip at the bottom, so the scroll bars are sized again for the
    // viewport that is left: the last row scrolls into view above the footer.
    // The table's own range is the viewport's before the footer is taken
    // out, a row short: a list scrolled to its end would be pulled back a
    // row, so its position is given back once the range is right.
    const int scrolledTo = verticalScrollBar()->value();
    QTableView::updateGeometries();
    const int h = footerHeight();
    QMargins m = viewportMargins();
    if (m.bottom() != h) {
        m.setBottom(h);
        setViewportMargins(m);
    }
    if (h > 0) {
        // A scroll bar that comes or goes narrows or widens the viewport.
        for (int pass = 0; pass < 3; ++pass) {
            const QSize before = viewport()->size();
            fitScrollRanges();
            if (viewport()->size() == before) break;
        }
    }
    // Only a position that was pulled back is restored, and never beyond the new maximum.
    if (h > 0 && verticalScrollBar()->value() < scrolledTo)
        verticalScrollBar()->setValue(std::min(scrolledTo, verticalScrollBar()->maximum()));
    footer_->setVisible(h > 0);
    if (h > 0) {
        const QRect vp = viewport()->geometry();
        // The footer sits directly under the viewport, since QRect::bottom is one pixel above the
        // rect's end, and is raised so it stays above the table's other children.
        footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
        footer_->raise();
    }
    busy = false;
}

} // namespace data
