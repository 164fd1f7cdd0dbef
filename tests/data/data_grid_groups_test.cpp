// The grouped grid on screen: a header row and a footer row with the sums
// around each group, group rows that take no clicks, edits or Enter stops,
// stripes by record number, sums that follow edits and new or deleted
// records, and the plain rows back when the grouping ends.
#include "data_fixture.h"
#include "platform/data/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using data::Column;
using data::DataGrid;
using Kind = data::DataGrid::RowKind;

namespace {

// Columns of the grouped list.
enum { cNo, cAktif, cAd, cFiyat };

class GridGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        q = db.products();
        window = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(window.get());
        grid = new DataGrid(window.get());
        lay->addWidget(grid);
        grid->setDataSet(q.get());
        grid->setColumns({Column::rowNumber("No", 40), Column::of("AKTIF", "D", 40), Column::of("UAD", "Ürün Adı", 120),
                          Column::of("FIYAT", "Fiyat", 80, "#,##0.00")});
        grid->setFooterSum(cFiyat, "#,##0.00", "Toplam");
        window->resize(600, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QString text(int viewRow, int column) { return grid->model()->index(viewRow, column).data().toString(); }
    QList<Kind> kinds() {
        QList<Kind> out;
        for (int r = 0; r < grid->visibleRowCount(); ++r) out << grid->rowKind(r);
        return out;
    }
    // Header texts and footer sums, group by group.
    QStringList headers() {
        QStringList out;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            if (grid->rowKind(r) == Kind::GroupHeader) out << text(r, 0);
        return out;
    }
    QStringList sums() {
        QStringList out;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            if (grid->rowKind(r) == Kind::GroupFooter) out << text(r, cFiyat);
        return out;
    }
    QStringList names() {
        QStringList out;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            if (grid->rowKind(r) == Kind::Data) out << text(r, cAd);
        return out;
    }
    QColor cellColor(int viewRow, int column) {
        const QImage img = grid->viewport()->grab().toImage();
        const int x = grid->columnViewportPosition(column) + grid->columnWidth(column) - 4;
        const int y = grid->rowViewportPosition(viewRow) + 2;
        return img.pixelColor(x * img.devicePixelRatio(), y * img.devicePixelRatio());
    }
    QPoint cellCenter(int viewRow, int column) {
        return {grid->columnViewportPosition(column) + grid->columnWidth(column) / 2,
                grid->rowViewportPosition(viewRow) + grid->rowHeight(viewRow) / 2};
    }
    void click(int viewRow, int column) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(viewRow, column)); }

    datatest::Db db;
    std::unique_ptr<ib::Query> q;
    std::unique_ptr<QWidget> window;
    DataGrid* grid = nullptr;
};

TEST_F(GridGroupsTest, HeaderAndFooterRowsAroundEachGroup) {
    grid->setGroupColumn(cAktif);
    struct Row {
        Kind kind;
        int dataSetRow;
        QString no, aktif, ad, fiyat;
    };
    const QList<Row> expected{
        {Kind::GroupHeader, -1, "E", "", "", ""},
        {Kind::Data, 0, "1", "E", "ÇAY", "10,50"},
        {Kind::Data, 2, "2", "E", "İNCİR", "7,00"},
        {Kind::GroupFooter, -1, "", "Toplam", "", "17,50"},
        {Kind::GroupHeader, -1, "H", "", "", ""},
        {Kind::Data, 1, "3", "H", "şeker", "-3,25"},
        {Kind::GroupFooter, -1, "", "Toplam", "", "-3,25"},
    };
    ASSERT_EQ(grid->visibleRowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        const Row& e = expected[r];
        EXPECT_EQ(grid->rowKind(r), e.kind);
        EXPECT_EQ(grid->dataSetRow(r), e.dataSetRow);
        if (e.dataSetRow >= 0) {
            EXPECT_EQ(grid->viewRow(e.dataSetRow), r);
        }
        EXPECT_EQ(text(r, cNo), e.no);
        EXPECT_EQ(text(r, cAktif), e.aktif);
        EXPECT_EQ(text(r, cAd), e.ad);
        EXPECT_EQ(text(r, cFiyat), e.fiyat);

        const Qt::ItemFlags flags = grid->model()->flags(grid->model()->index(r, cFiyat));
        EXPECT_EQ(bool(flags & Qt::ItemIsEditable), e.kind == Kind::Data);
        EXPECT_EQ(bool(flags & Qt::ItemIsSelectable), e.kind == Kind::Data);
        // The header's text runs over the whole row.
        EXPECT_EQ(grid->columnSpan(r, 0), e.kind == Kind::GroupHeader ? 4 : 1);

        const DataGrid::RowStyle s = grid->rowStyle(r, false);
        EXPECT_EQ(s.bold, e.kind == Kind::GroupHeader);
        if (e.kind != Kind::Data) {
            EXPECT_EQ(s.background, DataGrid::groupRowColor());
        }
    }
    // The sums are the ones the export gives.
    const QList<QVariantList> exported = grid->visibleRows();
    ASSERT_EQ(exported.size(), 5);
    EXPECT_DOUBLE_EQ(exported[2][cFiyat].toDouble(), 17.5);
    EXPECT_DOUBLE_EQ(grid->model()->index(3, cFiyat).data(Qt::UserRole).toDouble(), 17.5);
    // The grid's own footer still sums every row.
    EXPECT_EQ(grid->footerText(cFiyat), "Toplam: 14,25");
}

TEST_F(GridGroupsTest, StripesCountTheDataRowsOnly) {
    grid->setGroupColumn(cAktif);
    q->setRecNo(2); // şeker, view row 5
    ASSERT_EQ(grid->currentIndex().row(), 5);
    const QColor blue = DataGrid::stripeColor(), white(Qt::white), grey = DataGrid::groupRowColor(), navy(0, 0, 128);
    const QList<QColor> expected{grey, blue, white, grey, grey, navy, grey};
    for (int r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cellColor(r, cAd), expected[r]);
    }
    // Record 3 is an odd one: blue when not selected.
    q->setRecNo(1);
    EXPECT_EQ(cellColor(5, cAd), blue);
    EXPECT_EQ(cellColor(1, cAd), navy);
}

TEST_F(GridGroupsTest, OnlyDataRowClicksMoveTheDataSet) {
    grid->setGroupColumn(cAktif);
    QSignalSpy clicked(grid, &DataGrid::cellClicked);
    QSignalSpy doubleClicked(grid, &DataGrid::cellDoubleClicked);
    q->first();
    struct Case {
        int viewRow;
        int recNo;      // the dataset's record after the click
        int currentRow; // the grid's current row after it
        bool signalled;
    };
    const QList<Case> cases{
        {4, 1, 1, false}, // header of "H"
        {5, 2, 5, true},  // şeker
        {3, 2, 5, false}, // footer of "E"
        {0, 2, 5, false}, // header of "E"
        {2, 3, 2, true},  // İNCİR
        {6, 3, 2, false}, // footer of "H"
        {1, 1, 1, true},  // ÇAY
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewRow);
        clicked.clear();
        click(c.viewRow, cAd);
        EXPECT_EQ(q->recNo(), c.recNo);
        EXPECT_EQ(grid->currentIndex().row(), c.currentRow);
        EXPECT_EQ(clicked.size(), c.signalled ? 1 : 0);
        EXPECT_EQ(grid->currentDataSetRow(), c.recNo - 1);
    }
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(4, cAd));
    EXPECT_TRUE(doubleClicked.isEmpty());
    EXPECT_EQ(q->recNo(), 1);

    // Put onto a group row from code, the grid goes back to the record.
    grid->setCurrentIndex(grid->model()->index(3, cAd));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(q->recNo(), 1);
    // The dataset moves the grid onto its data row.
    q->setRecNo(2);
    EXPECT_EQ(grid->currentIndex().row(), 5);
}

TEST_F(GridGroupsTest, KeysAndTheWheelPassOverGroupRows) {
    grid->setGroupColumn(cAktif);
    QSignalSpy lastCell(grid, &DataGrid::enterOnLastCell);
    grid->setFocus();
    q->setRecNo(3); // İNCİR, view row 2
    ASSERT_EQ(grid->currentIndex().row(), 2);

    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(q->recNo(), 2);
    QTest::keyClick(grid, Qt::Key_Down); // nothing after the last record but its footer
    EXPECT_EQ(grid->currentIndex().row(), 5);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Up); // the header above the first record
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(q->recNo(), 1);

    // Enter on the last cell of a group's last record goes on to the next
    // group's first record.
    grid->setCurrentIndex(grid->model()->index(2, cFiyat));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(grid->currentIndex().column(), cNo);
    EXPECT_EQ(q->recNo(), 2);
    EXPECT_TRUE(lastCell.isEmpty());
    grid->setCurrentIndex(grid->model()->index(5, cFiyat));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(lastCell.size(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 5);

    // The first data row for focusFirstRow, wheel moves by records.
    grid->focusFirstRow();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QApplication::setWheelScrollLines(1);
    QWheelEvent down(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(q->recNo(), 2);
    QApplication::setWheelScrollLines(3);
}

TEST_F(GridGroupsTest, ClearingTheGroupRestoresThePlainRows) {
    QAbstractItemModel* plain = grid->model();
    grid->setColumnWidth(cAd, 150);
    grid->setColumnHidden(cNo, true);
    grid->setGroupColumn(cAktif);
    ASSERT_EQ(grid->visibleRowCount(), 7);
    EXPECT_NE(grid->model(), plain);
    // The columns keep their layout while grouped ...
    EXPECT_EQ(grid->columnWidth(cAd), 150);
    EXPECT_TRUE(grid->isColumnHidden(cNo));

    grid->setGroupColumn(-1);
    EXPECT_EQ(grid->model(), plain);
    EXPECT_EQ(grid->visibleRowCount(), 3);
    EXPECT_EQ(kinds(), QList<Kind>(3, Kind::Data));
    EXPECT_EQ(names(), (QStringList{"ÇAY", "şeker", "İNCİR"})); // the dataset's order again
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid->dataSetRow(r), r);
        EXPECT_EQ(grid->columnSpan(r, 0), 1);
        EXPECT_FALSE(grid->rowStyle(r, false).bold);
    }
    // ... and after.
    EXPECT_EQ(grid->columnWidth(cAd), 150);
    EXPECT_TRUE(grid->isColumnHidden(cNo));
    // Stripes and the cursor by row again.
    q->setRecNo(3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(cellColor(0, cAd), DataGrid::stripeColor());
    EXPECT_EQ(cellColor(1, cAd), QColor(Qt::white));
    click(1, cAd);
    EXPECT_EQ(q->recNo(), 2);
    QList<QVariantList> rows = grid->visibleRows();
    EXPECT_EQ(rows.size(), 3);
}

TEST_F(GridGroupsTest, GroupsComeTogetherUnderAnEarlierSort) {
    db.exec("insert into URUN (UID, UAD, FIYAT, AKTIF) values (4, 'SU', 8, 'H')");
    q->close();
    q->open();
    // By price alone the flags alternate: H E H E.
    grid->sortByColumn(cFiyat, Qt::AscendingOrder);
    ASSERT_EQ(names(), (QStringList{"şeker", "İNCİR", "SU", "ÇAY"}));
    grid->setGroupColumn(cAktif);
    EXPECT_EQ(headers(), (QStringList{"E", "H"}));
    EXPECT_EQ(names(), (QStringList{"İNCİR", "ÇAY", "şeker", "SU"}));
    EXPECT_EQ(sums(), (QStringList{"17,50", "4,75"}));
    // Descending keeps the groups' order and sorts inside them.
    grid->sortByColumn(cFiyat, Qt::DescendingOrder);
    EXPECT_EQ(headers(), (QStringList{"E", "H"}));
    EXPECT_EQ(names(), (QStringList{"ÇAY", "İNCİR", "SU", "şeker"}));
    EXPECT_EQ(grid->currentIndex().row(), 1); // the first record
}

TEST_F(GridGroupsTest, FooterRowsComeAndGoWithTheFooter) {
    grid->clearFooter();
    grid->setGroupColumn(cAktif);
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::GroupHeader, Kind::Data, Kind::Data, Kind::GroupHeader, Kind::Data}));
    grid->setFooterSum(cFiyat);
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::GroupHeader, Kind::Data, Kind::Data, Kind::GroupFooter, Kind::GroupHeader,
                                    Kind::Data, Kind::GroupFooter}));
    // Without a format of its own, the footer row uses the column's.
    EXPECT_EQ(sums(), (QStringList{"17,50", "-3,25"}));
    EXPECT_EQ(text(3, cAktif), "Toplam");
    // With the group column hidden, "Toplam" goes to the first shown column.
    grid->setColumnHidden(cAktif, true);
    EXPECT_EQ(text(3, cNo), "Toplam");
    EXPECT_EQ(text(3, cAktif), "");
}

TEST_F(GridGroupsTest, EditsUpdateTheirGroupsSums) {
    grid->setGroupColumn(cAktif);
    struct Case {
        const char* what;
        int viewRow, column;
        QString text;
        QStringList names, sums;
        double total;
    };
    const QList<Case> cases{
        {"a price in the first group", 2, cFiyat, "20", {"ÇAY", "İNCİR", "şeker"}, {"30,50", "-3,25"}, 27.25},
        {"a price in the second group", 5, cFiyat, "1", {"ÇAY", "İNCİR", "şeker"}, {"17,50", "1,00"}, 18.5},
        {"an emptied price", 1, cFiyat, "", {"ÇAY", "İNCİR", "şeker"}, {"7,00", "-3,25"}, 3.75},
        {"a record into the other group", 1, cAktif, "H", {"İNCİR", "ÇAY", "şeker"}, {"7,00", "7,25"}, 14.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(c.viewRow, c.column), c.text));
        EXPECT_EQ(headers(), (QStringList{"E", "H"}));
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(sums(), c.sums);
        EXPECT_DOUBLE_EQ(grid->footerValue(cFiyat).toDouble(), c.total);
        q->cancel();
        EXPECT_EQ(names(), (QStringList{"ÇAY", "İNCİR", "şeker"}));
        EXPECT_EQ(sums(), (QStringList{"17,50", "-3,25"}));
    }
    // Group rows take no value.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(3, cFiyat), "5"));
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 0), "X"));
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);

    // Typed into the cell and Enter: the value is posted on the move to the
    // next record, and the sum follows.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, cFiyat));
    QTest::keyClicks(grid, "1");
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(1, cFiyat), "12,00");
    EXPECT_EQ(sums(), (QStringList{"19,00", "-3,25"}));
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(db.scalar("select FIYAT from URUN where UID = 1").toDouble(), 12.0);
}

TEST_F(GridGroupsTest, NewAndDeletedRecordsRegroup) {
    grid->setGroupColumn(cAktif);
    q->append();
    q->fieldByName("UAD").setAsString("SU");
    q->fieldByName("AKTIF").setAsString("E");
    q->fieldByName("FIYAT").setValue(1.0);
    q->post();
    EXPECT_EQ(headers(), (QStringList{"E", "H"}));
    EXPECT_EQ(names(), (QStringList{"ÇAY", "İNCİR", "SU", "şeker"}));
    EXPECT_EQ(sums(), (QStringList{"18,50", "-3,25"}));
    EXPECT_EQ(grid->dataSetRow(grid->currentIndex().row()), q->recNo() - 1);
    EXPECT_EQ(text(grid->currentIndex().row(), cAd), "SU");

    // The last record of a group goes, and so does its group.
    q->setRecNo(2);
    ASSERT_EQ(text(grid->currentIndex().row(), cAd), "şeker");
    q->deleteRecord();
    EXPECT_EQ(headers(), QStringList{"E"});
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::GroupHeader, Kind::Data, Kind::Data, Kind::Data, Kind::GroupFooter}));
    EXPECT_EQ(sums(), QStringList{"18,50"});
    EXPECT_EQ(grid->dataSetRow(grid->currentIndex().row()), q->recNo() - 1);

    // Closed and opened again, the groups are there again.
    q->close();
    EXPECT_EQ(grid->visibleRowCount(), 0);
    q->open();
    EXPECT_EQ(headers(), QStringList{"E"});
    EXPECT_EQ(grid->visibleRowCount(), 5);
}

} // namespace
