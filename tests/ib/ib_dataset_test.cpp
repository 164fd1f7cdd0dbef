#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace ib;

namespace {

// A product-like table with a generator key and an editable dataset over it.
struct Products : TempDb {
    Products() {
        exec("create table urun (uid integer not null primary key, ad varchar(40), fiyat numeric(15,2), "
             "degisti integer default 0)");
        exec("create generator gen_urun");
        exec("insert into urun (uid, ad, fiyat) values (1, 'ELMA', 10)");
        exec("insert into urun (uid, ad, fiyat) values (2, 'ARMUT', 20)");
        exec("insert into urun (uid, ad, fiyat) values (3, 'KİRAZ', 30)");
        exec("alter sequence gen_urun restart with 100");
        q.setSQL("select uid, ad, fiyat, degisti from urun order by uid");
        q.setInsertSQL("insert into urun (uid, ad, fiyat) values (:uid, :ad, :fiyat)");
        q.setModifySQL("update urun set uid = :uid, ad = :ad, fiyat = :fiyat, degisti = degisti + 1 "
                       "where uid = :old_uid");
        q.setDeleteSQL("delete from urun where uid = :OLD_UID");
        q.setGeneratorField("UID", "GEN_URUN");
    }
    // Rows as the database holds them now (through another dataset).
    QStringList dbRows() {
        Query r(&db);
        r.setSQL("select uid, ad, fiyat, degisti from urun order by uid");
        r.open();
        QStringList out;
        for (; !r.eof(); r.next())
            out << QString("%1 %2 %3 %4")
                       .arg(r.field(0).asInteger())
                       .arg(r.field(1).asString())
                       .arg(r.field(2).asString())
                       .arg(r.field(3).asInteger());
        return out;
    }
    Query q{&db};
};

} // namespace

TEST(IbDataset, NavigationAndLocate) {
    Products t;
    Query& q = t.q;
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(q.eof());
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    int seen = 0;
    for (q.first(); !q.eof(); q.next())
        ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(q.recNo(), 3);
    q.prior();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.eof());
    q.moveBy(-5);
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    q.last();
    EXPECT_TRUE(q.eof());
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName("ad").asString(), "ARMUT");
    EXPECT_EQ(q.rowValue(2, 1).toString(), QString::fromUtf8("KİRAZ"));
    EXPECT_FALSE(q.rowValue(9, 1).isValid());

    EXPECT_TRUE(q.locate("AD", {QString::fromUtf8("KİRAZ")}));
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_FALSE(q.locate("ad", {QString("elma")}));
    EXPECT_TRUE(q.locate("ad", {QString("elma")}, {.caseInsensitive = true}));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_TRUE(q.locate("ad", {QString::fromUtf8("kir")}, {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_TRUE(q.locate("UID;fiyat", {2, 20.0}));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_TRUE(q.locate("uid", {QString("1")}));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_THROW(q.locate("yok", {1}), ib::Error);
    try {
        q.fieldByName("YOKALAN");
        FAIL();
    } catch (const ib::Error& e) {
        EXPECT_EQ(e.message(), "Field 'YOKALAN' not found");
    }
}

TEST(IbDataset, InsertEditDeleteReachTheDatabase) {
    Products t;
    Query& q = t.q;
    q.open();
    q.append();
    // The key comes from the generator at once, before post.
    EXPECT_EQ(q.fieldByName("uid").asInteger(), 101);
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(q.recNo(), 4);
    q.fieldByName("ad").setAsString(QString::fromUtf8("ÇİLEK"));
    q.fieldByName("fiyat").setAsString("12,5");
    q.post();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.recordCount(), 4);

    q.setRecNo(2);
    q.edit();
    q.fieldByName("uid").setAsInteger(22); // key change: :OLD_UID finds the row
    q.fieldByName("fiyat").setAsFloat(21.456);
    EXPECT_EQ(q.fieldByName("uid").oldValue().toInt(), 2);
    q.post();
    EXPECT_DOUBLE_EQ(q.fieldByName("fiyat").asFloat(), 21.46);

    q.first();
    q.deleteRecord();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("ad").asString(), "ARMUT");
    t.tr.commitRetaining();
    EXPECT_EQ(t.dbRows(), QStringList({"3 KİRAZ 30 0", "22 ARMUT 21.46 1", "101 ÇİLEK 12.5 0"}));
}

TEST(IbDataset, CancelAndImplicitPost) {
    Products t;
    Query& q = t.q;
    q.open();
    q.setRecNo(2);
    q.insert(); // before the current record
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.recordCount(), 4);
    q.cancel();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("ad").asString(), "ARMUT");

    q.edit();
    q.fieldByName("ad").setAsString("X");
    q.cancel();
    EXPECT_EQ(q.fieldByName("ad").asString(), "ARMUT");

    // Moving the cursor posts a changed record; an unchanged new one goes.
    q.edit();
    q.fieldByName("ad").setAsString("ARMUT2");
    q.next();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    q.append();
    q.first();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(t.dbRows(), QStringList({"1 ELMA 10 0", "2 ARMUT2 20 1", "3 KİRAZ 30 0"}));

    // Setting a field outside Edit/Insert is refused.
    EXPECT_THROW(q.fieldByName("ad").setAsString("Y"), ib::Error);
    // A failing post keeps the record in Insert with its values.
    q.append();
    q.fieldByName("uid").setAsInteger(1); // duplicate key
    EXPECT_THROW(q.post(), ib::Error);
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName("uid").setAsInteger(50);
    q.post();
    EXPECT_EQ(t.dbRows().size(), 4);
}

TEST(IbDataset, EditOnEmptyInsertsAndRefreshSqlRereads) {
    Products t;
    Query& q = t.q;
    q.setSQL("select uid, ad, fiyat, degisti from urun where uid < 0");
    q.setRefreshSQL("select degisti, ad from urun where uid = :uid");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_THROW(q.deleteRecord(), ib::Error);
    q.edit();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName("ad").setAsString("YENİ");
    q.post();
    EXPECT_EQ(q.fieldByName("degisti").asInteger(), 0); // default filled by the database
    EXPECT_FALSE(q.fieldByName("degisti").isNull());
    q.edit();
    q.fieldByName("ad").setAsString("YENİ2");
    q.post();
    EXPECT_EQ(q.fieldByName("degisti").asInteger(), 1);

    Query ro(&t.db);
    ro.setSQL("select * from urun");
    ro.open();
    EXPECT_FALSE(ro.canModify());
    EXPECT_THROW(ro.edit(), ib::Error);
    EXPECT_THROW(ro.append(), ib::Error);
    EXPECT_EQ(ro.state(), DataSetState::Browse);
}

// An insert that returns the row (RETURNING) is read back from its own
// answer; a write without one is read back by the refresh statement.
TEST(IbDataset, InsertReturningTheRowNeedsNoRefresh) {
    Products t;
    Query& q = t.q;
    q.setInsertSQL("insert into urun (uid, ad, fiyat) values (:uid, :ad, :fiyat) returning uid, ad, fiyat, degisti");
    q.setRefreshSQL("select 99 as degisti from rdb$database");
    q.open();
    writeRecord(q, RecordWrite::Append, [](Query& r) { r.fieldByName("AD").setAsString("ERİK"); });
    EXPECT_EQ(q.fieldByName("UID").asInteger(), 101);
    EXPECT_EQ(q.fieldByName("DEGISTI").asInteger(), 0); // the column's default, as stored
    EXPECT_EQ(q.rowValue(3, 3).toInt(), 0);
    writeRecord(q, RecordWrite::Edit, [](Query& r) { r.fieldByName("AD").setAsString("ERİK2"); });
    EXPECT_EQ(q.fieldByName("DEGISTI").asInteger(), 99);
    EXPECT_EQ(t.dbRows().last(), "101 ERİK2  1");
}

TEST(IbDataset, EventsFireInOrder) {
    Products t;
    Query& q = t.q;
    QStringList log;
    auto rec = [&](const char* n) { return [&log, n](Query&) { log << n; }; };
    q.BeforeOpen = rec("BeforeOpen");
    q.AfterOpen = rec("AfterOpen");
    q.BeforeClose = rec("BeforeClose");
    q.AfterClose = rec("AfterClose");
    q.BeforeInsert = rec("BeforeInsert");
    q.AfterInsert = rec("AfterInsert");
    q.OnNewRecord = [&](Query& ds) { log << "OnNewRecord:" + ds.fieldByName("uid").asString(); };
    q.BeforeEdit = rec("BeforeEdit");
    q.AfterEdit = rec("AfterEdit");
    q.BeforePost = rec("BeforePost");
    q.AfterPost = rec("AfterPost");
    q.BeforeCancel = rec("BeforeCancel");
    q.AfterCancel = rec("AfterCancel");
    q.BeforeDelete = rec("BeforeDelete");
    q.AfterDelete = rec("AfterDelete");
    q.BeforeScroll = rec("BeforeScroll");
    q.AfterScroll = rec("AfterScroll");
    q.AfterRefresh = rec("AfterRefresh");
    q.OnFieldChange = [&](Field& f) { log << "Change:" + f.name(); };

    auto step = [&](const std::function<void()>& f) {
        log.clear();
        f();
        return log;
    };
    EXPECT_EQ(step([&] { q.open(); }), QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_EQ(step([&] { q.next(); }), QStringList({"BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(step([&] { q.append(); }),
              QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord:101", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(step([&] { q.fieldByName("ad").setAsString("A"); }), QStringList({"Change:AD"}));
    EXPECT_EQ(step([&] { q.first(); }),
              QStringList({"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(step([&] { q.edit(); }), QStringList({"BeforeEdit", "AfterEdit"}));
    EXPECT_EQ(step([&] { q.cancel(); }), QStringList({"BeforeCancel", "AfterCancel"}));
    EXPECT_EQ(step([&] { q.deleteRecord(); }),
              QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(step([&] {
                  q.last();
                  q.next();
              }),
              QStringList({"BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(step([&] { q.refresh(); }), QStringList({"AfterRefresh"}));
    EXPECT_EQ(step([&] { q.close(); }), QStringList({"BeforeClose", "AfterClose"}));

    // A Before* handler that throws abandons the action and changes nothing.
    q.open();
    const int n = q.recordCount();
    q.BeforeInsert = [](Query&) { throw ib::Error("no"); };
    EXPECT_THROW(q.append(), ib::Error);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.recordCount(), n);
    q.BeforeDelete = [](Query&) { throw ib::Error("no"); };
    EXPECT_THROW(q.deleteRecord(), ib::Error);
    EXPECT_EQ(q.recordCount(), n);
    q.BeforePost = [](Query&) { throw ib::Error("no"); };
    q.edit();
    q.fieldByName("ad").setAsString("B");
    EXPECT_THROW(q.post(), ib::Error);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    q.BeforeScroll = [](Query&) { throw ib::Error("no"); };
    const int at = q.recNo();
    EXPECT_THROW(q.moveBy(1), ib::Error);
    EXPECT_EQ(q.recNo(), at);
    q.BeforePost = {};
    q.cancel();
    q.BeforeOpen = [](Query&) { throw ib::Error("no"); };
    q.close();
    EXPECT_THROW(q.open(), ib::Error);
    EXPECT_FALSE(q.active());
    // A failing OnNewRecord takes the new record away again.
    q.BeforeOpen = {};
    q.BeforeScroll = {};
    q.BeforeInsert = {};
    q.open();
    q.OnNewRecord = [](Query&) { throw ib::Error("no"); };
    EXPECT_THROW(q.append(), ib::Error);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.recordCount(), n);
}

TEST(IbDataset, SignalsForViews) {
    Products t;
    Query& q = t.q;
    QSignalSpy reset(&q, &Query::reset);
    QSignalSpy current(&q, &Query::currentChanged);
    QSignalSpy inserted(&q, &Query::rowInserted);
    QSignalSpy removed(&q, &Query::rowRemoved);
    QSignalSpy changed(&q, &Query::rowChanged);
    QSignalSpy state(&q, &Query::stateChanged);
    q.open();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(state.count(), 1);
    q.next();
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 1);
    q.append();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.last().at(0).toInt(), 3);
    EXPECT_EQ(q.rowValue(3, 0).toInt(), 101);
    q.fieldByName("ad").setAsString("Z");
    EXPECT_EQ(q.rowValue(3, 1).toString(), "Z"); // views see the edit buffer
    q.cancel();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.last().at(0).toInt(), 3);

    q.disableControls();
    const int resets = reset.count(), currents = current.count();
    changed.clear();
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        q.fieldByName("degisti").setAsInteger(5);
        q.post();
    }
    EXPECT_EQ(current.count(), currents);
    EXPECT_TRUE(changed.isEmpty());
    q.enableControls();
    EXPECT_EQ(reset.count(), resets + 1);
    EXPECT_FALSE(q.controlsDisabled());

    // The values writeRecord sets reach the views at once, then the post.
    q.first();
    changed.clear();
    writeRecord(q, RecordWrite::Edit, [](Query& r) {
        r.fieldByName("AD").setAsString("A");
        r.fieldByName("FIYAT").setAsFloat(1);
        r.fieldByName("DEGISTI").setAsInteger(2);
    });
    EXPECT_EQ(changed.count(), 2);
    // A fill that fails lets go of the hold: an edit after it is heard field by field.
    EXPECT_THROW(writeRecord(q, RecordWrite::Edit, [](Query& r) { r.fieldByName("YOK").setAsString("x"); }),
                 ib::Error);
    changed.clear();
    q.edit();
    q.fieldByName("AD").setAsString("B");
    q.fieldByName("fiyat").setAsFloat(2);
    EXPECT_EQ(changed.count(), 2);
    q.cancel();
}

// A refresh that finds the same rows tells the views which values changed;
// other rows, other columns or another cursor row are a reset.
TEST(IbDataset, RefreshTellsWhichFieldsChanged) {
    Products t;
    Query& q = t.q;
    q.open();
    q.setRecNo(2);
    QSignalSpy reset(&q, &Query::reset);
    QSignalSpy current(&q, &Query::currentChanged);
    QSignalSpy refreshed(&q, &Query::rowRefreshed);

    q.refresh(); // nothing changed
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(refreshed.count(), 0);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 1);

    t.exec("update urun set fiyat = 25 where uid = 2");
    t.exec("update urun set ad = null where uid = 3"); // a value becoming null counts too
    q.refresh();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(refreshed.count(), 2);
    EXPECT_EQ(refreshed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(refreshed.at(0).at(1).value<QList<int>>(), QList<int>{q.fieldByName("FIYAT").index()});
    EXPECT_EQ(refreshed.at(1).at(0).toInt(), 2);
    EXPECT_EQ(refreshed.at(1).at(1).value<QList<int>>(), QList<int>{q.fieldByName("AD").index()});
    EXPECT_DOUBLE_EQ(q.fieldByName("FIYAT").asFloat(), 25);
    EXPECT_EQ(q.recNo(), 2);

    refreshed.clear();
    t.exec("insert into urun (uid, ad, fiyat) values (4, 'ERİK', 40)");
    q.refresh(); // another number of rows
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.fieldByName("UID").asInteger(), 2);

    t.exec("delete from urun where uid = 1");
    t.exec("insert into urun (uid, ad, fiyat) values (5, 'DUT', 50)");
    q.refresh(); // as many rows, the cursor's key on another row
    EXPECT_EQ(reset.count(), 2);
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(q.fieldByName("UID").asInteger(), 2);
}

// A view that hears of the cancelled new row must find the dataset already
// back in Browse, with the row gone: posting from that handler would write a
// record that no longer exists.
TEST(IbDataset, CancelledInsertIsGoneBeforeViewsHearOfIt) {
    Products t;
    Query& q = t.q;
    q.open();
    q.last();
    q.append();
    q.fieldByName("AD").setAsString("ERİK");
    DataSetState stateSeen = DataSetState::Insert;
    int rowsSeen = -1;
    QObject::connect(&q, &Query::rowRemoved, [&](int) {
        stateSeen = q.state();
        rowsSeen = q.recordCount();
        q.post(); // a careless view; must do nothing harmful
    });
    q.cancel();
    EXPECT_EQ(stateSeen, DataSetState::Browse);
    EXPECT_EQ(rowsSeen, 3);
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(t.dbRows().size(), 3);
}

// writeRecord: the one edit/post step of the screens. A failure anywhere
// (a field refused while filling, the database refusing the post) leaves the
// record as it was fetched, in browse state, and passes the error on; the
// error names the statement that failed.
TEST(IbDataset, WriteRecordPostsOrCancels) {
    Products t;
    Query& q = t.q;
    q.open();

    writeRecord(q, RecordWrite::Edit, [](Query& r) { r.fieldByName("FIYAT").setAsFloat(12.5); });
    writeRecord(q, RecordWrite::Append, [](Query& r) { r.fieldByName("AD").setAsString("ERİK"); });
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(t.dbRows(), QStringList({"1 ELMA 12.5 1", "2 ARMUT 20 0", "3 KİRAZ 30 0", "101 ERİK  0"}));

    struct Case {
        const char* name;
        RecordWrite how;
        std::function<void(Query&)> fill;
        const char* statementStart; // "" when the error is not a statement's
    };
    const std::vector<Case> cases = {
        {"fill throws", RecordWrite::Edit,
         [](Query& r) {
             r.fieldByName("AD").setAsString("YARIM");
             r.fieldByName("YOK").setAsString("x");
         },
         ""},
        {"post refused (duplicate key)", RecordWrite::Edit,
         [](Query& r) {
             r.fieldByName("AD").setAsString("YARIM");
             r.fieldByName("UID").setAsInteger(2);
         },
         "update urun set"},
        {"insert refused (text too long)", RecordWrite::Append,
         [](Query& r) { r.fieldByName("AD").setAsString(QString(60, QChar('X'))); }, "insert into urun"},
        {"current record refused", RecordWrite::Current, {}, "update urun set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.first();
        if (c.how == RecordWrite::Current) {
            q.edit();
            q.fieldByName("UID").setAsInteger(3);
        }
        try {
            writeRecord(q, c.how, c.fill);
            ADD_FAILURE() << "no error";
        } catch (const ib::Error& e) {
            if (*c.statementStart) {
                EXPECT_TRUE(e.sql().startsWith(QLatin1String(c.statementStart))) << e.sql().toStdString();
            } else {
                EXPECT_TRUE(e.sql().isEmpty()) << e.sql().toStdString();
            }
        }
        EXPECT_EQ(q.state(), DataSetState::Browse);
        EXPECT_EQ(q.recordCount(), 4);
        q.first();
        EXPECT_EQ(q.fieldByName("AD").asString(), "ELMA");
        EXPECT_EQ(q.fieldByName("UID").asInteger(), 1);
        EXPECT_EQ(t.dbRows(), QStringList({"1 ELMA 12.5 1", "2 ARMUT 20 0", "3 KİRAZ 30 0", "101 ERİK  0"}));
    }
}

// A list read on demand: the first packet at open, the rest as the cursor,
// a view or an append needs it; commit-retaining between fetches keeps the
// cursor.
TEST(IbDataset, FetchOnDemandReadsRowsAsNeeded) {
    TempDb t;
    t.exec("create table n (id integer not null primary key, ad varchar(10))");
    t.exec("execute block as declare i integer = 1; begin while (i <= 25) do begin "
           "insert into n values (:i, 'R' || :i); i = i + 1; end end");
    Query q(&t.db);
    q.setSQL("select id, ad from n order by id");
    q.setInsertSQL("insert into n (id, ad) values (:id, :ad)");
    q.setFetchPacket(10);
    QSignalSpy fetched(&q, &Query::rowsFetched);
    q.open();
    EXPECT_EQ(q.recordCount(), 10);
    EXPECT_FALSE(q.allFetched());

    q.setRecNo(10);
    t.tr.commitRetaining();
    q.next(); // past the rows read: the next packet arrives
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 11);
    EXPECT_EQ(q.recordCount(), 20);
    ASSERT_EQ(fetched.count(), 1);
    EXPECT_EQ(fetched.at(0).at(0).toInt(), 10);
    EXPECT_EQ(fetched.at(0).at(1).toInt(), 10);

    EXPECT_EQ(q.fetchMore(3), 3);
    EXPECT_EQ(q.recordCount(), 23);

    int seen = 0;
    for (q.first(); !q.eof(); q.next()) ++seen;
    EXPECT_EQ(seen, 25);
    EXPECT_TRUE(q.allFetched());

    q.close();
    q.open();
    q.last();
    EXPECT_EQ(q.recNo(), 25);
    EXPECT_EQ(q.fieldByName("AD").asString(), "R25");

    // A short result is read whole at open; locate and append read the rest first.
    q.close();
    q.setSQL("select id, ad from n where id > 20 order by id");
    q.open();
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.recordCount(), 5);
    q.close();
    q.setSQL("select id, ad from n order by id");
    q.open();
    EXPECT_TRUE(q.locate("ID", {22}));
    EXPECT_EQ(q.recordCount(), 25);
    q.close();
    q.open();
    q.append();
    q.fieldByName("ID").setAsInteger(26);
    q.post();
    EXPECT_EQ(q.recNo(), 26);
    EXPECT_EQ(q.recordCount(), 26);
}

// A dataset opened on another's rows shows them without asking the database
// again; its own refresh runs the statement with the same parameters.
TEST(IbDataset, OpenFromTakesAnotherDatasetsRowsAsTheyWereRead) {
    Products t;
    Query found(&t.db);
    found.setSQL("select uid, ad from urun where fiyat >= :EN_AZ order by fiyat desc");
    found.paramByName("EN_AZ").setAsFloat(20);
    found.open();
    t.exec("delete from urun where uid = 3"); // after the read: the copy does not ask again

    Query list(&t.db);
    int opened = 0;
    list.AfterOpen = [&opened](Query&) { ++opened; };
    QSignalSpy resets(&list, &Query::reset);
    list.openFrom(found);
    EXPECT_EQ(opened, 1);
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(list.sql(), found.sql());
    EXPECT_DOUBLE_EQ(list.paramByName("EN_AZ").value().toDouble(), 20);
    QStringList rows;
    for (list.first(); !list.eof(); list.next())
        rows << list.fieldByName("AD").asString();
    EXPECT_EQ(rows, (QStringList{"KİRAZ", "ARMUT"}));
    EXPECT_EQ(found.recordCount(), 2) << "the source keeps its rows";

    list.refresh();
    EXPECT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.fieldByName("AD").asString(), "ARMUT");

    // A source read in packets hands over all its rows.
    Query paged(&t.db);
    paged.setSQL("select uid, ad from urun order by uid");
    paged.setFetchPacket(1);
    paged.open();
    list.openFrom(paged);
    EXPECT_EQ(list.recordCount(), 2);

    Query closed(&t.db);
    closed.setSQL("select uid from urun");
    EXPECT_THROW(list.openFrom(closed), Error);
}
