// The model and its dataset stay in step both ways: dataset actions reach
// the model's rows, cell edits reach the dataset's fields.
#include "data_fixture.h"
#include "platform/data/dataset_model.h"

#include <QSignalSpy>

using data::Column;
using data::DataSetModel;

namespace {

QList<Column> productColumns() {
    Column price = Column::of("FIYAT", "Fiyat", 0, "#,##0.00");
    return {Column::rowNumber(), Column::of("UBARKOD", "Barkod"), Column::of("UAD", "Ürün Adı"),
            Column::of("ADET", "Adet"), price, Column::of("TARIH", "Tarih")};
}

QStringList column(const DataSetModel& m, int c) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, c).data().toString();
    return out;
}

TEST(DataSetModelTest, FollowsInsertEditPostCancelDeleteAndReopen) {
    datatest::Db db;
    auto q = db.products();
    DataSetModel m(q.get());
    m.setColumns(productColumns());
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(column(m, 2), (QStringList{"ÇAY", "şeker", "İNCİR"}));
    EXPECT_EQ(column(m, 4), (QStringList{"10,50", "-3,25", "7,00"}));
    EXPECT_EQ(m.index(1, 5).data().toString(), "29.02.2024");
    EXPECT_EQ(m.index(2, 5).data().toString(), "");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Ürün Adı");
    EXPECT_EQ(m.index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));

    // Insert before the current record, fill it, post it.
    q->setRecNo(2);
    QSignalSpy current(&m, &DataSetModel::currentRowChanged);
    q->insert();
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.currentRow(), 1);
    EXPECT_FALSE(current.isEmpty());
    q->fieldByName("UAD").setAsString("YENİ");
    q->fieldByName("FIYAT").setAsFloat(1.5);
    EXPECT_EQ(m.index(1, 2).data().toString(), "YENİ");
    q->post();
    EXPECT_EQ(db.scalar("select UAD from URUN where UID = 4").toString(), "YENİ");
    EXPECT_EQ(column(m, 0), (QStringList{"1", "2", "3", "4"}));

    // A cancelled insert leaves no row behind.
    q->append();
    EXPECT_EQ(m.rowCount(), 5);
    q->cancel();
    EXPECT_EQ(m.rowCount(), 4);

    // A cell edit puts the dataset into Edit; cancel restores the value.
    QSignalSpy edited(&m, &DataSetModel::cellEdited);
    ASSERT_TRUE(m.setData(m.index(0, 4), QStringLiteral("1.234,5")));
    EXPECT_EQ(q->state(), ib::DataSetState::Edit);
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(m.index(0, 4).data().toString(), "1.234,50");
    EXPECT_EQ(edited.size(), 1);
    q->cancel();
    EXPECT_EQ(m.index(0, 4).data().toString(), "10,50");

    // Edit and post through the model; moving to another row posts as well.
    ASSERT_TRUE(m.setData(m.index(2, 2), QStringLiteral("ŞEKER")));
    EXPECT_EQ(q->recNo(), 3);
    m.setCurrentRow(0);
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);
    EXPECT_EQ(db.scalar("select UAD from URUN where UID = 2").toString(), "ŞEKER");

    // Delete the current record.
    q->setRecNo(2);
    q->deleteRecord();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(column(m, 2), (QStringList{"ÇAY", "ŞEKER", "İNCİR"}));

    // Re-open with another order: the model shows the new order.
    q->close();
    EXPECT_EQ(m.rowCount(), 0);
    q->setSQL("select * from URUN order by FIYAT desc");
    q->open();
    EXPECT_EQ(column(m, 2), (QStringList{"ÇAY", "İNCİR", "ŞEKER"}));
}

// A refresh of the same rows repaints only the cells that show a changed
// value; a field no column shows changes nothing on screen.
TEST(DataSetModelTest, ARefreshRepaintsOnlyTheChangedCells) {
    datatest::Db db;
    auto q = db.products();
    DataSetModel m(q.get());
    m.setColumns({Column::rowNumber(), Column::of("UAD", "Ürün Adı"), Column::of("FIYAT", "Fiyat", 0, "#,##0.00")});
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy content(&m, &DataSetModel::contentChanged);
    QSignalSpy refreshed(&m, &DataSetModel::rowRefreshed);

    db.exec("update URUN set ADET = 9 where UID = 1"); // not shown
    q->refresh();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(content.count(), 0);
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_EQ(refreshed.last().at(0).toInt(), 0);

    db.exec("update URUN set FIYAT = 12 where UID = 2");
    q->refresh();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex(), m.index(1, 2));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), m.index(1, 2));
    EXPECT_EQ(content.count(), 1);
    EXPECT_EQ(m.index(1, 2).data().toString(), "12,00");

    db.exec("delete from URUN where UID = 3");
    q->refresh();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m.rowCount(), 2);
}

TEST(DataSetModelTest, RefusedEditsLeaveTheRecordAlone) {
    datatest::Db db;
    auto q = db.products();
    DataSetModel m(q.get());
    Column ro = Column::of("UBARKOD");
    ro.readOnly = true;
    m.setColumns({ro, Column::of("ADET"), Column::of("TARIH"), Column::rowNumber()});
    QSignalSpy failed(&m, &DataSetModel::editFailed);

    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 0), "X"));
    EXPECT_FALSE(m.flags(m.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 1), QStringLiteral("iki")));
    EXPECT_FALSE(m.setData(m.index(0, 2), QStringLiteral("31.02.2024")));
    EXPECT_EQ(failed.size(), 2);
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);

    // A read-only dataset offers no editable cell.
    ib::Query plain(&db.db, &db.tr);
    plain.setSQL("select * from URUN");
    plain.open();
    DataSetModel view(&plain);
    EXPECT_EQ(view.columnCount(), 7); // every field when no columns are given
    EXPECT_FALSE(view.flags(view.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(DataSetModelTest, ComputedColumnsAndALostDataSet) {
    datatest::Db db;
    auto q = db.products();
    DataSetModel m(q.get());
    m.setColumns({Column::of("UAD"), Column::computed("Tutar", [](const DataSetModel& mm, int row) {
                      return mm.fieldValue(row, "ADET").toDouble() * mm.fieldValue(row, "FIYAT").toDouble();
                  }, "0.00")});
    EXPECT_EQ(m.index(0, 1).data().toString(), "21,00");
    EXPECT_EQ(m.index(1, 1).data().toString(), "-3,25");
    q.reset();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.dataSet(), nullptr);
    EXPECT_EQ(m.currentRow(), -1);
}

} // namespace

// A dataset read on demand: the model shows the rows read and hands a view's
// request for more to the dataset, which appends them.
TEST(DataSetModelTest, FetchOnDemandGrowsWithTheDataSet) {
    datatest::Db db;
    db.exec("execute block as declare i integer = 4; begin while (i <= 40) do begin "
            "insert into URUN (UID, UAD) values (:i, 'U' || :i); i = i + 1; end end");
    auto q = db.products();
    q->close();
    q->setFetchPacket(8);
    q->open();
    DataSetModel m(q.get());
    m.setColumns(productColumns());
    EXPECT_EQ(m.rowCount(), 8);
    EXPECT_TRUE(m.canFetchMore({}));
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 16);
    EXPECT_EQ(inserted.count(), 1);
    q->last();
    EXPECT_EQ(m.rowCount(), 40);
    EXPECT_FALSE(m.canFetchMore({}));
    EXPECT_EQ(m.currentRow(), 39);
    EXPECT_EQ(m.index(39, 2).data().toString(), "U40");
}
