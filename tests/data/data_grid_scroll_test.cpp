// A long list in a grid with a footer: after Ctrl+End (and after the moves
// a report makes) the current row lies whole inside the viewport, above the
// footer, and the scroll bar stands at its end, whether the footer came
// before the rows or after them, grouped or not, with a horizontal scroll bar
// or without; and what the screen shows after each jump is the list drawn
// whole (no row twice, none missing until the next repaint).
#include "data_fixture.h"
#include "platform/data/data_grid.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using data::Column;
using data::DataGrid;

namespace {

struct LongDb : datatest::Db {
    explicit LongDb(int rows) {
        // 3 rows from the fixture, the rest here; every 10 rows share a date
        // (groups when grouped by date).
        exec(QStringLiteral("execute block as declare i integer = 4; begin while (i <= %1) do begin "
                            "insert into URUN values (:i, '86900' || :i, 'ÜRÜN ' || :i, 1, :i, "
                            "dateadd(:i / 10 day to date '2024-01-01'), 'E'); i = i + 1; end end")
                 .arg(rows));
    }
};

struct ScrollCase {
    const char* name;
    int rows;
    bool footerAfterRows; // the footer set once the rows are there (a report that runs, then sums)
    bool grouped;
    int windowWidth; // narrow: a horizontal scroll bar below the footer
    int fetchPacket = 0; // rows read at a time (0: all at once), as the stock status reads its list
    bool filtered = false; // some rows hidden by the grid (the cash report hides offset returns)
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class GridScroll : public ::testing::TestWithParam<ScrollCase> {};

// The current row's rectangle inside the part of the viewport the footer
// leaves free.
void expectCurrentRowVisible(DataGrid& grid, const char* when, bool atEnd = true) {
    const QModelIndex cur = grid.currentIndex();
    ASSERT_TRUE(cur.isValid()) << when;
    const QRect row = grid.visualRect(cur);
    const QRect free = grid.viewport()->rect();
    EXPECT_TRUE(free.contains(row)) << when << ": row " << row.top() << ".." << row.bottom() << " viewport "
                                    << free.top() << ".." << free.bottom();
    // The footer lies below the viewport, never over it.
    const auto* footer = grid.findChild<QWidget*>(QStringLiteral("footer"));
    ASSERT_TRUE(footer && footer->isVisible()) << when;
    const QRect rowOnGrid(grid.viewport()->mapTo(&grid, row.topLeft()), row.size());
    EXPECT_LT(rowOnGrid.bottom(), footer->geometry().top()) << when;
    // The scroll bar says the end is shown (grouped, the group's footer row
    // may follow the last record).
    const QScrollBar* bar = grid.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << when;
    if (atEnd) {
        EXPECT_EQ(bar->value(), bar->maximum()) << when;
    }
}

// What the window shows of the viewport (its backing store, with whatever
// pixels a scroll moved there) is what the viewport paints afresh: no row
// twice, none left out.
void expectDrawnWhole(DataGrid& grid, const char* when) {
    QApplication::processEvents();
    QWidget* window = grid.window();
    const QPoint at = grid.viewport()->mapTo(window, QPoint(0, 0));
    const QImage shown =
        window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), grid.viewport()->width(), grid.viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size()) << when;
    // Lines of pixels that differ. A row shown twice or left out differs in
    // a row's height of lines; a grid line between two cells that a selection
    // change paints over may differ in one.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                ++differing;
                break;
            }
    EXPECT_LE(differing, 1) << when << ": lines of pixels on the screen that a fresh paint does not draw";
}

TEST_P(GridScroll, LastRowStaysAboveTheFooter) {
    const ScrollCase c = GetParam();
    LongDb db(c.rows);
    auto q = db.products();
    if (c.fetchPacket > 0) {
        q->close();
        q->setFetchPacket(c.fetchPacket);
        q->open();
    }
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* grid = new DataGrid(&window);
    lay->addWidget(grid);
    grid->setColumns({Column::of("UBARKOD", "Barkod", 160), Column::of("UAD", "Ürün Adı", 160),
                      Column::of("FIYAT", "Fiyat", 90, "#,##0.00"), Column::of("TARIH", "Tarih", 90)});
    if (!c.footerAfterRows) grid->setFooterSum(2, "#,##0.00", "Toplam");
    grid->setDataSet(q.get());
    if (c.filtered)
        grid->setRowFilter(
            [](const DataGrid& g, int r) { return g.value(r, QStringLiteral("FIYAT")).toInt() % 7 != 0; });
    if (c.grouped) grid->setGroupColumn(3);
    window.resize(c.windowWidth, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (c.footerAfterRows) grid->setFooterSum(2, "#,##0.00", "Toplam");
    QApplication::processEvents();

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    // The dataset follows the grid: to its last record, or grouped to the
    // last record of the last group.
    EXPECT_EQ(q->recNo() - 1, grid->currentDataSetRow());
    if (!c.grouped) {
        EXPECT_EQ(q->recNo(), c.rows);
    }
    expectCurrentRowVisible(*grid, "Ctrl+End", !c.grouped);
    expectDrawnWhole(*grid, "Ctrl+End");
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    expectDrawnWhole(*grid, "Ctrl+Home");
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    expectDrawnWhole(*grid, "Ctrl+End again");
    QTest::keyClick(grid, Qt::Key_PageUp);
    expectDrawnWhole(*grid, "Page Up from the end");
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);

    // A taller footer font, then the window made smaller: the row stays in view.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    q->last();
    QApplication::processEvents();
    expectCurrentRowVisible(*grid, "dataset moved to its last record", !c.grouped);
    window.resize(c.windowWidth, 240);
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    expectCurrentRowVisible(*grid, "after a resize", !c.grouped);

    // The scroll bar's last step shows the last row.
    grid->verticalScrollBar()->setValue(0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const int lastRow = grid->visibleRowCount() - 1;
    const QRect last = grid->visualRect(grid->model()->index(lastRow, 0)); // its height, whatever the column
    EXPECT_TRUE(last.top() >= 0 && last.bottom() < grid->viewport()->height())
        << "scroll bar at its end: last row " << last.top() << ".." << last.bottom() << " viewport "
        << grid->viewport()->height();
}

INSTANTIATE_TEST_SUITE_P(Cases, GridScroll,
                         ::testing::Values(ScrollCase{"FooterFirst", 281, false, false, 700},
                                           ScrollCase{"FooterAfterRows", 50, true, false, 700},
                                           ScrollCase{"Grouped", 43, false, true, 700},
                                           ScrollCase{"NarrowWithHorizontalBar", 120, true, false, 300},
                                           ScrollCase{"ReadInPackets", 281, false, false, 700, 100},
                                           ScrollCase{"SomeRowsHidden", 281, false, false, 700, 0, true},
                                           ScrollCase{"AFewRowsMoreThanShown", 17, false, false, 700},
                                           ScrollCase{"AFewRowsMoreThanShownGrouped", 16, true, true, 700},
                                           ScrollCase{"SomeRowsHiddenGrouped", 281, false, true, 700, 0,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A value far down a long list, longer than its column, in a grid with room
// to spare: once scrolled into view its column takes the free width it needs.
TEST(GridRoom, AValueCutFarDownTheListTakesTheFreeWidthWhenItComesIntoView) {
    LongDb db(1500);
    const QString longCode = QStringLiteral("UZUN BARKOD DEĞERİ X");
    db.exec(QStringLiteral("update URUN set UBARKOD = '%1' where UID = 1400").arg(longCode));
    auto q = db.products();
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* grid = new DataGrid(&window);
    lay->addWidget(grid);
    grid->setColumns({Column::of("UBARKOD", "Barkod", 70), Column::of("UAD", "Ürün Adı", 90),
                      Column::of("FIYAT", "Fiyat", 70, "#,##0.00")});
    grid->setReadOnly(true);
    grid->setDataSet(q.get());
    window.resize(700, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const int need = QFontMetrics(grid->font()).horizontalAdvance(longCode);
    EXPECT_LT(grid->columnWidth(0), need) << "not in view, not measured yet";

    q->setRecNo(1400);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(grid->columnWidth(0), need) << "in view: the column takes the room its value needs";
}

} // namespace
