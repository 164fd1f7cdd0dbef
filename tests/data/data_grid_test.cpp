// The grid on the offscreen platform: colours by record number, following
// the dataset both ways (also from a second window), footer sums, sorting,
// filtering, Enter navigation, clicks, the mouse wheel and the Excel export.
#include "data_fixture.h"
#include "platform/data/data_grid.h"
#include "platform/sheet/sheet_reader.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using data::Column;
using data::DataGrid;

namespace {

// Each test gets its own datatest::Db, the products query and a shown window holding one grid with
// six columns. Column 0 is the row number, 2 the name (read by names()), 4 the price (footer sums)
// and 5 the date.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        q = db.products();
        window = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(window.get());
        grid = new DataGrid(window.get());
        grid->setObjectName("cxGrid1");
        lay->addWidget(grid);
        grid->setDataSet(q.get());
        grid->setColumns({Column::rowNumber("No", 40), Column::of("UBARKOD", "Barkod", 120), Column::of("UAD", "Ürün Adı", 120),
                          Column::of("ADET", "Adet", 60), Column::of("FIYAT", "Fiyat", 80, "#,##0.00"),
                          Column::of("TARIH", "Tarih", 90)});
        window->resize(700, 300);
        window->show();
        // Pixel grabs and mouse events need a mapped viewport, so the test stops here if the
        // window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Colour of a cell's background, away from its text.
    QColor cellColor(int viewRow, int column) {
        // Cell positions are logical pixels. Multiplying by devicePixelRatio maps them onto the
        // grabbed image, so at ratio 2 the point (100, 30) is read at (200, 60).
        const QImage img = grid->viewport()->grab().toImage();
        const int x = grid->columnViewportPosition(column) + grid->columnWidth(column) - 4;
        const int y = grid->rowViewportPosition(viewRow) + 2;
        return img.pixelColor(x * img.devicePixelRatio(), y * img.devicePixelRatio());
    }
    // A logical viewport point in the middle of a cell, used as a mouse target.
    QPoint cellCenter(int viewRow, int column) {
        return {grid->columnViewportPosition(column) + grid->columnWidth(column) / 2,
                grid->rowViewportPosition(viewRow) + grid->rowHeight(viewRow) / 2};
    }
    QStringList names() {
        QStringList out;
        // Reads column 2 of each visible row in view order, so the list reflects sorting and
        // filtering rather than dataset order.
        for (int r = 0; r < grid->visibleRowCount(); ++r) out << grid->model()->index(r, 2).data().toString();
        return out;
    }

    datatest::Db db;
    std::unique_ptr<ib::Query> q;
    std::unique_ptr<QWidget> window;
    DataGrid* grid = nullptr;
};

TEST_F(GridTest, StripesAndSelectionByRecordNumber) {
    // Navy is the selected row's background; white is the background of unstriped rows and the
    // selected row's text.
    const QColor blue = DataGrid::stripeColor(), white(Qt::white), navy(0, 0, 128);
    EXPECT_EQ(blue, QColor::fromRgb(0xB6, 0xE6, 0xF8)); // 16311990 read as BGR
    // recNo is 1-based and view rows are 0-based, so record 2 is row 1. That row is navy while
    // rows 0 and 2 keep the stripe.
    q->setRecNo(2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(cellColor(0, 2), blue);
    EXPECT_EQ(cellColor(1, 2), navy);
    EXPECT_EQ(cellColor(2, 2), blue);
    EXPECT_EQ(grid->rowStyle(1, true).foreground, white);
    // With record 3 current, row 2 turns navy and row 1 falls back to white, because only view
    // rows 0 and 2 carry the stripe.
    q->setRecNo(3);
    EXPECT_EQ(cellColor(1, 2), white);
    EXPECT_EQ(cellColor(2, 2), navy);

    // A screen's own colours: negative prices white on red, except when selected.
    grid->setRowStyler([](const DataGrid& g, int row) -> std::optional<DataGrid::RowStyle> {
        // Rows with a non-negative price return nullopt and keep the default colours, so only the
        // second record (price -3,25) turns red.
        if (g.value(row, "FIYAT").toDouble() >= 0) return std::nullopt;
        return DataGrid::RowStyle{Qt::red, Qt::white};
    });
    // Row 1 is unselected while record 3 is current, so the styler's red shows.
    EXPECT_EQ(cellColor(1, 2), QColor(Qt::red));
    q->setRecNo(2);
    // Once record 2 is current again, the selection colour wins over the styler's red.
    EXPECT_EQ(cellColor(1, 2), navy);
}

TEST_F(GridTest, FollowsTheDataSetBothWaysAlsoFromASecondWindow) {
    QWidget other;
    auto* second = new DataGrid(&other);
    second->setObjectName("cxGrid1");
    second->setDataSet(q.get());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    // Setting the first grid's current index moves the dataset (row 2 is record 3), and the second
    // grid follows through the dataset.
    grid->setCurrentIndex(grid->model()->index(2, 2));
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(second->currentIndex().row(), 2);

    q->first();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(second->currentIndex().row(), 0);

    // The appended record shows as a fourth row in both grids before it is posted, and becomes row
    // 3 in the second grid.
    q->append();
    q->fieldByName("UAD").setAsString("SU");
    EXPECT_EQ(grid->visibleRowCount(), 4);
    EXPECT_EQ(second->visibleRowCount(), 4);
    EXPECT_EQ(second->currentIndex().row(), 3);
    q->post();

    // The first window goes away; the dataset and the other view carry on.
    window.reset();
    q->prior();
    EXPECT_EQ(second->currentIndex().row(), 2);
    // With the query destroyed, the second grid shows no rows.
    q.reset();
    EXPECT_EQ(second->visibleRowCount(), 0);
}

TEST_F(GridTest, FooterSumsFollowEditsAndFilters) {
    // Footer texts are the caption, a space and the formatted value. The sum 14.25 is 10.50 +
    // (-3.25) + 7.00.
    grid->setFooterSum(4, "#,##0.00", "Toplam");
    grid->setFooterCount(2, "Adet");
    grid->setFooterText(1, "Toplam:");
    EXPECT_TRUE(grid->footerVisible());
    EXPECT_DOUBLE_EQ(grid->footerValue(4).toDouble(), 14.25);
    EXPECT_EQ(grid->footerText(4), "Toplam: 14,25");
    EXPECT_EQ(grid->footerText(2), "Adet: 3");
    EXPECT_EQ(grid->footerText(1), "Toplam:");

    QSignalSpy changed(grid, &DataGrid::footerChanged);
    // The unposted edit already counts: 100 - 3.25 + 7 = 103.75, and footerChanged fires.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 4), "100"));
    EXPECT_DOUBLE_EQ(grid->footerValue(4).toDouble(), 103.75);
    EXPECT_FALSE(changed.isEmpty());
    // Cancel restores 10.50, so the sum returns to 14.25.
    q->cancel();
    EXPECT_DOUBLE_EQ(grid->footerValue(4).toDouble(), 14.25);

    // The lower-case filter "çay" matches "ÇAY". The footer covers only the visible rows, giving
    // 10,50.
    grid->setTextFilter(QStringLiteral("çay"));
    EXPECT_EQ(names(), QStringList{"ÇAY"});
    EXPECT_EQ(grid->footerText(4), "Toplam: 10,50");
    // The text and row filters are separate: clearing the text filter keeps this one, leaving only
    // the positive prices ÇAY and İNCİR.
    grid->setRowFilter([](const DataGrid& g, int row) { return g.value(row, "FIYAT").toDouble() > 0; });
    grid->setTextFilter({});
    EXPECT_EQ(names(), (QStringList{"ÇAY", "İNCİR"}));
    EXPECT_EQ(grid->footerText(2), "Adet: 2");
    // The dataset keeps every record.
    EXPECT_EQ(q->recordCount(), 3);
    // clearFilter drops the row filter as well, so all three rows return.
    grid->clearFilter();
    EXPECT_EQ(grid->visibleRowCount(), 3);

    // On a closed dataset the sum is null, and the text keeps its caption with an empty value.
    q->close();
    EXPECT_TRUE(grid->footerValue(4).isNull());
    EXPECT_EQ(grid->footerText(4), "Toplam: ");
}

TEST_F(GridTest, HeaderClickSortsAndFocusesTheFirstRow) {
    grid->setSortOnHeaderClick(true);
    QSignalSpy sorted(grid, &DataGrid::sortOrderChanged);
    q->setRecNo(2);
    QHeaderView* h = grid->horizontalHeader();
    // The click point is 10 pixels into section 2 (the name), at mid-height of the header.
    const QPoint at(h->sectionViewportPosition(2) + 10, h->height() / 2);
    // The first click sorts ascending and focuses row 0. recNo becomes 1 even though record 2 was
    // current, because ÇAY is record 1.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(names(), (QStringList{"ÇAY", "İNCİR", "şeker"}));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(q->recNo(), 1);
    // The row numbers count the rows as shown.
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "2");
    // The second click reverses the order. recNo follows the record under the focused row: şeker,
    // shown first, is record 2.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(names(), (QStringList{"şeker", "İNCİR", "ÇAY"}));
    EXPECT_EQ(q->recNo(), 2);
    // Each header click emits sortOrderChanged once.
    EXPECT_EQ(sorted.size(), 2);
    // Stripes follow the rows as shown.
    grid->setCurrentIndex(grid->model()->index(2, 2));
    EXPECT_EQ(cellColor(0, 2), DataGrid::stripeColor());
    EXPECT_EQ(cellColor(1, 2), QColor(Qt::white));
}

TEST_F(GridTest, EnterMovesToTheNextCellAndCommitsEdits) {
    Column ro = Column::of("UBARKOD", "Barkod");
    ro.readOnly = true;
    // A width of 0 and the format "0.00" apply to the price column, which is the last of three
    // columns.
    grid->setColumns({ro, Column::of("UAD", "Ürün Adı"), Column::of("FIYAT", "Fiyat", 0, "0.00")});
    QSignalSpy focused(grid, &DataGrid::focusedColumnChanged);
    QSignalSpy lastCell(grid, &DataGrid::enterOnLastCell);
    QSignalSpy edited(grid, &DataGrid::editValueChanged);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));

    // Enter on column 0 moves one cell right. focusedColumnChanged carries the field name as its
    // second argument.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    ASSERT_FALSE(focused.isEmpty());
    EXPECT_EQ(focused.last().at(1).toString(), "UAD");

    // Typing into the price cell and Enter: the value goes into the field, the
    // cursor goes on to the next row's first cell.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    QTest::keyClicks(grid, "1"); // the first key opens the cell's editor
    // The first QLineEdit found under the grid is the editor opened by the "1" key.
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Together with the opening "1", the typed text is "12,5" with a comma as decimal separator.
    // The column's "0.00" format shows it as "12,50".
    QTest::keyClicks(editor, "2,5");
    // Enter on the last column commits the edit and wraps to the next row's first cell.
    // processEvents lets the deferred commit and move run.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "12,50");
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.first().at(2).toString(), "FIYAT");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // Moving to the next record posted the edit.
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);
    // The stored price for UID 1 is 12.5, which shows the record was posted to the database.
    EXPECT_DOUBLE_EQ(db.scalar("select FIYAT from URUN where UID = 1").toDouble(), 12.5);

    // The read-only barcode takes no typing.
    QTest::keyClicks(grid, "9");
    // Column 0 is read-only, so the "9" opens no edit and the dataset stays in Browse.
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);

    // On the last row's last cell, Enter emits enterOnLastCell instead of moving past the end.
    grid->setCurrentIndex(grid->model()->index(2, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(lastCell.size(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(GridTest, ClicksDoubleClicksAndTheWheel) {
    // Twelve extra products (UID 10 to 21) give 15 records, enough for the wheel steps below.
    for (int i = 0; i < 12; ++i)
        db.exec(QString("insert into URUN (UID, UAD, FIYAT) values (%1, 'Ü%1', 1)").arg(10 + i));
    // The query is reopened so that it sees the rows just inserted.
    q->close();
    q->open();
    grid->setReadOnly(true);
    QSignalSpy dbl(grid, &DataGrid::cellDoubleClicked);
    const QPoint at = cellCenter(1, 1);
    // Guards that the computed point really lands on view row 1.
    ASSERT_EQ(grid->indexAt(at).row(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(dbl.size(), 1);
    // The signal carries the view row first and the field name third. recNo 2 is row 1 + 1.
    EXPECT_EQ(dbl.first().at(0).toInt(), 1);
    EXPECT_EQ(dbl.first().at(2).toString(), "UBARKOD");
    EXPECT_EQ(q->recNo(), 2);

    // Each 120-unit notch moves the current record by wheelScrollLines records. From record 2,
    // -120 gives 6 and -240 gives 14; another -120 would give 18 but clamps to 15; +120 gives 11.
    QApplication::setWheelScrollLines(4);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(q->recNo(), 6);
    wheel(-240);
    EXPECT_EQ(q->recNo(), 14);
    wheel(-120);
    EXPECT_EQ(q->recNo(), 15); // stops at the last record
    wheel(120);
    EXPECT_EQ(q->recNo(), 11);
    // Restores the application-wide setting to Qt's default so that later tests start from it.
    QApplication::setWheelScrollLines(3);
}

// The captions' row is measured again when what it shows changes: a larger
// font, a caption of two lines.
TEST_F(GridTest, CaptionsRowFollowsFontAndCaptions) {
    QHeaderView* h = grid->horizontalHeader();
    const int before = h->sizeHint().height();
    // An appended row doesn't change the header height; cancel removes the row again.
    q->append(); // rows coming keep the measure
    EXPECT_EQ(h->sizeHint().height(), before);
    q->cancel();
    QFont big = grid->font();
    big.setPointSize(big.pointSize() * 2);
    grid->setFont(big);
    const int bigger = h->sizeHint().height();
    EXPECT_GT(bigger, before);
    // updateColumn edits column 2 in place through the callback. The two-line caption must grow
    // the header beyond the big-font height.
    grid->dataSetModel()->updateColumn(2, [](Column& c) { c.caption = "Ürün\nAdı"; });
    EXPECT_GT(h->sizeHint().height(), bigger);
}

TEST_F(GridTest, EmptyListShowsItsText) {
    grid->setEmptyText("Data Yok");
    q->close();
    // The query is changed while closed and reopened, and the test expects it to return no rows.
    q->setSQL("select * from URUN where UID < 0");
    q->open();
    EXPECT_EQ(grid->visibleRowCount(), 0);
    const QImage img = grid->viewport()->grab().toImage();
    // Scans the top 40 pixel rows of the image for any pixel with lightness below 200, taken as
    // the empty text painted on a light background.
    bool dark = false;
    for (int y = 0; y < 40 && !dark; ++y)
        for (int x = 0; x < img.width() && !dark; ++x) dark = img.pixelColor(x, y).lightness() < 200;
    EXPECT_TRUE(dark) << "no text painted";
}

TEST_F(GridTest, ExportWritesCaptionsAndTheRowsShown) {
    // Column 0 is shown and the row filter drops UID 3, so the sheet holds the captions plus
    // records 1 and 2 only.
    grid->setColumnHidden(0, false);
    grid->setRowFilter([](const DataGrid& g, int row) { return g.value(row, "UID").toInt() != 3; });
    const QString file = QDir(db.file.folder()).filePath("liste.xls");
    QString error;
    ASSERT_TRUE(grid->exportXls(file, &error)) << error.toStdString();
    sheet::SheetTable t;
    // The sheet's text shows the price as "10,5" rather than the grid's "10,50", and the date as
    // day.month.year.
    ASSERT_TRUE(sheet::readFirstSheet(file, &t, &error)) << error.toStdString();
    const QList<QStringList> expected{
        {"No", "Barkod", "Ürün Adı", "Adet", "Fiyat", "Tarih"},
        {"1", "8690000000001", "ÇAY", "2", "10,5", "05.01.2024"},
        {"2", "8690000000002", "şeker", "1", "-3,25", "29.02.2024"},
    };
    EXPECT_EQ(t.rows, expected);
}

TEST_F(GridTest, GroupedExportHasGroupSums) {
    // Record 2 is already 'H', so grouping by column 0 gives E: ÇAY and H: şeker, İNCİR.
    db.exec("update URUN set AKTIF = 'H' where UID = 3");
    q->close();
    q->open();
    grid->setColumns({Column::of("AKTIF", "D"), Column::of("UAD", "Ürün Adı"), Column::of("FIYAT", "Fiyat")});
    grid->setFooterSum(2);
    grid->setGroupColumn(0);
    // Each group is followed by a "Toplam" row from the footer sum on column 2: 10.5 for E, and
    // -3.25 + 7 = 3.75 for H, five rows in all.
    QList<QVariantList> rows = grid->visibleRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0][1].toString(), "ÇAY");
    EXPECT_EQ(rows[1][0].toString(), "Toplam");
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 10.5);
    EXPECT_EQ(rows[4][0].toString(), "Toplam");
    EXPECT_DOUBLE_EQ(rows[4][2].toDouble(), 3.75);
}

} // namespace
