// The query kit: rows of a select, a dataset opened on a selection, typed
// fields, the nestable action and the table bindings, on a database of the
// test's own.
#include "platform/ib/action.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "tests/fixtures/failure_of.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Shop : TempDb {
    Shop() {
        exec("create table URUN (UID integer not null primary key, UAD varchar(40), UFIYAT numeric(15,2), "
             "UGRUP char(6), UTARIH date, UDEGISTI integer default 0)");
        exec("create generator GEN_URUN");
        exec("alter sequence GEN_URUN restart with 100");
        exec("create trigger URUN_BU for URUN before update as begin new.UDEGISTI = old.UDEGISTI + 1; end");
        exec("insert into URUN (UID, UAD, UFIYAT, UGRUP, UTARIH) values (1, 'ELMA', 10.5, 'MEYVE', "
             "'2026-01-02')");
        exec("insert into URUN (UID, UAD, UFIYAT, UGRUP) values (2, 'ARMUT', 20, 'MEYVE')");
        exec("insert into URUN (UID, UAD) values (3, 'KİRAZ')");
    }
    // What another connection sees: only what is committed.
    int committedCount() { return file.scalar("select count(*) from URUN").toInt(); }
    QString committedName(int uid) {
        return file.scalar("select UAD from URUN where UID = :U", {{"U", uid}}).toString();
    }
    static const ib::Table& products() {
        static const ib::Table t{"URUN", "UID", "GEN_URUN", {"UAD", "UFIYAT", "UGRUP"}, {}};
        return t;
    }
};

} // namespace

TEST(IbKit, RowsAndFirstRowReadValuesByNameWithoutRegardToCase) {
    Shop t;
    const QList<ib::Row> rows =
        ib::rows(t.db, t.tr, "select UID, UAD, UFIYAT, UGRUP, UTARIH from URUN where UGRUP = :G order by UID",
                 {{"G", "MEYVE"}});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer("uid"), 1);
    EXPECT_EQ(rows[0].text("Uad"), "ELMA");
    EXPECT_DOUBLE_EQ(rows[0].number("UFIYAT"), 10.5);
    EXPECT_EQ(rows[0].text("UGRUP"), "MEYVE"); // CHAR without its pad blanks
    EXPECT_EQ(rows[0].date("UTARIH"), QDate(2026, 1, 2));
    EXPECT_EQ(rows[1]["UAD"].toString(), "ARMUT");
    EXPECT_TRUE(rows[1].isNull("UTARIH"));
    EXPECT_TRUE(rows[1].has("UTARIH"));
    EXPECT_FALSE(rows[1].has("YOK"));
    EXPECT_FALSE(rows[1].value("YOK").isValid());
    // The values bind again as the parameters of another statement.
    EXPECT_EQ(rows[1].values().value("UID").toInt(), 2);

    const std::optional<ib::Row> third =
        ib::firstRow(t.db, t.tr, "select * from URUN where UID = :U", {{"U", 3}});
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text("UAD"), "KİRAZ");
    EXPECT_EQ(third->text("UFIYAT"), ""); // NULL reads as empty text and 0
    EXPECT_EQ(third->number("UFIYAT"), 0);
    EXPECT_FALSE(ib::firstRow(t.db, t.tr, "select * from URUN where UID = :U", {{"U", 99}}));
    EXPECT_TRUE(ib::rows(t.db, t.tr, "select * from URUN where UID < 0").isEmpty());
}

TEST(IbKit, ASelectionOpensTheDatasetWithExactlyItsParameters) {
    Shop t;
    ib::Query q(&t.db, &t.tr);
    const ib::Selection byGroup{"select UID from URUN where UGRUP = :G or UAD = :AD order by UID",
                                {{"G", "MEYVE"}, {"AD", "KİRAZ"}}};
    ib::open(q, byGroup);
    EXPECT_EQ(q.recordCount(), 3);
    // The same text again with one parameter fewer: the one left out is
    // NULL, not the value of the last opening.
    ib::open(q, byGroup.sql, {{"G", "MEYVE"}});
    EXPECT_EQ(q.recordCount(), 2);
    ib::open(q, "select UAD from URUN where UID = :U", {{"U", 3}});
    EXPECT_EQ(ib::text(q, "UAD"), "KİRAZ");
    // A parameter the text lacks is the caller's mistake.
    EXPECT_THROW(ib::open(q, "select UAD from URUN", {{"U", 3}}), ib::Error);
}

TEST(IbKit, TypedFieldsReadEmptyForAFieldTheDatasetLacksAndSetOnlyRealOnes) {
    Shop t;
    ib::Query q(&t.db, &t.tr);
    ib::open(q, "select UID, UAD, UFIYAT, UTARIH from URUN where UID = 1");
    EXPECT_EQ(ib::integer(q, "uid"), 1);
    EXPECT_EQ(ib::text(q, "UAD"), "ELMA");
    EXPECT_DOUBLE_EQ(ib::number(q, "UFIYAT"), 10.5);
    EXPECT_EQ(ib::date(q, "UTARIH"), QDate(2026, 1, 2));
    EXPECT_EQ(ib::value(q, "UAD").toString(), "ELMA");
    EXPECT_EQ(ib::text(q, "YOK"), QString());
    EXPECT_EQ(ib::number(q, "YOK"), 0);
    EXPECT_EQ(ib::integer(q, "YOK"), 0);
    EXPECT_FALSE(ib::date(q, "YOK").isValid());
    EXPECT_FALSE(ib::value(q, "YOK").isValid());

    ib::Query w(&t.db, &t.tr);
    w.setSQL("select * from URUN where UID = 1");
    ib::bindTable(w, Shop::products());
    w.open();
    w.edit();
    ib::set(w, "UAD", "YEŞİL ELMA");
    EXPECT_THROW(ib::set(w, "YOK", 1), ib::Error);
    w.post();
    t.tr.commitRetaining();
    EXPECT_EQ(t.committedName(1), "YEŞİL ELMA");
}

TEST(IbKit, ATableMakesTheDatasetsStatements) {
    const ib::Table& p = Shop::products();
    EXPECT_EQ(p.insertSql(),
              "insert into URUN (UID, UAD, UFIYAT, UGRUP) values (:UID, :UAD, :UFIYAT, :UGRUP)");
    EXPECT_EQ(
        p.insertSql({"UDEGISTI"}),
        "insert into URUN (UID, UAD, UFIYAT, UGRUP) values (:UID, :UAD, :UFIYAT, :UGRUP) returning UDEGISTI");
    EXPECT_EQ(p.updateSql(),
              "update URUN set UAD = :UAD, UFIYAT = :UFIYAT, UGRUP = :UGRUP where UID = :OLD_UID");
    EXPECT_EQ(p.deleteSql(), "delete from URUN where UID = :OLD_UID");
    EXPECT_EQ(p.refreshSql({"UDEGISTI"}), "select UDEGISTI from URUN where UID = :UID");
    // The key where the columns name it; an update of some columns only.
    const ib::Table keyed{"URUN", "UID", "", {"UAD", "UID"}, {"UAD"}};
    EXPECT_EQ(keyed.insertSql(), "insert into URUN (UAD, UID) values (:UAD, :UID)");
    EXPECT_EQ(keyed.updateSql(), "update URUN set UAD = :UAD where UID = :OLD_UID");
}

TEST(IbKit, ABoundDatasetInsertsUpdatesDeletesAndReadsBack) {
    Shop t;
    ib::Query q(&t.db, &t.tr);
    q.setSQL("select * from URUN order by UID");
    ib::bindTable(q, Shop::products(), {{}, {"UDEGISTI"}});
    q.open();

    q.append();
    ib::set(q, "UAD", "ÇİLEK");
    ib::set(q, "UFIYAT", 7.25);
    q.post();
    const qint64 uid = ib::integer(q, "UID");
    EXPECT_EQ(uid, 101); // the generator's next value
    q.edit();
    ib::set(q, "UFIYAT", 8);
    q.post();
    EXPECT_EQ(ib::integer(q, "UDEGISTI"), 1); // the trigger's count, read back after the post
    t.tr.commitRetaining();
    EXPECT_EQ(t.file.scalar("select UFIYAT from URUN where UID = :U", {{"U", uid}}).toDouble(), 8);

    ASSERT_TRUE(q.locate("UID", {2}));
    q.deleteRecord();
    t.tr.commitRetaining();
    EXPECT_EQ(t.committedCount(), 3);
    EXPECT_EQ(t.committedName(2), "");

    // The insert that reads the row back through its own statement.
    ib::Query r(&t.db, &t.tr);
    r.setSQL("select * from URUN order by UID");
    ib::bindTable(r, Shop::products(), {{"UDEGISTI"}, {}});
    r.open();
    r.append();
    ib::set(r, "UAD", "İNCİR");
    r.post();
    EXPECT_EQ(ib::integer(r, "UDEGISTI"), 0);
    EXPECT_EQ(ib::text(r, "UAD"), "İNCİR");
}

// Two screens hold the same row, each on its own connection: what one wrote
// stays when the other saves a change of other columns; a change of the same
// column is refused with the row as stored.
TEST(IbKit, AnEditWritesOnlyTheColumnsItChangedOnTheRowItRead) {
    Shop t;
    ib::Database db2;
    ib::Transaction tr2;
    t.file.connect(db2, tr2);
    auto openOn = [](ib::Query& q) {
        q.setSQL("select * from URUN order by UID");
        ib::bindTable(q, Shop::products(), {{}, {"UDEGISTI"}});
        q.open();
    };
    ib::Query first(&t.db, &t.tr), second(&db2, &tr2);
    openOn(first);
    openOn(second); // both read ELMA at 10,50 in MEYVE

    // The first changes the price, the second (still showing 10,50) the name.
    ib::writeRecord(first, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UFIYAT", 12); });
    t.tr.commitRetaining();
    ib::writeRecord(second, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UAD", "ELMA KG"); });
    tr2.commitRetaining();
    const QList<QVariantList> stored =
        t.file.rows("select UAD, UFIYAT, UGRUP, UDEGISTI from URUN where UID = 1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toString(), "ELMA KG");
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 12); // the first one's price survives
    EXPECT_EQ(stored[0][2].toString(), "MEYVE");
    EXPECT_EQ(stored[0][3].toInt(), 2);
    // The second screen shows the row as stored after its save, price included.
    EXPECT_DOUBLE_EQ(ib::number(second, "UFIYAT"), 12);
    EXPECT_EQ(ib::integer(second, "UDEGISTI"), 2);

    // Both change the group: the first's stays, the second is refused and
    // shows what the first wrote, its own typing gone.
    ib::writeRecord(first, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UGRUP", "SEBZE"); });
    t.tr.commitRetaining();
    const ib::Error refused = failureOf([&] {
        ib::writeRecord(second, ib::RecordWrite::Edit, [](ib::Query& q) {
            ib::set(q, "UGRUP", "KURU");
            ib::set(q, "UFIYAT", 99);
        });
    });
    EXPECT_EQ(refused.message(), ib::kRowChangedText);
    EXPECT_EQ(refused.origin(), ib::Error::Origin::Layer);
    EXPECT_EQ(second.state(), ib::DataSetState::Browse);
    EXPECT_EQ(ib::text(second, "UGRUP"), "SEBZE");
    EXPECT_DOUBLE_EQ(ib::number(second, "UFIYAT"), 12);
    tr2.commitRetaining();
    EXPECT_EQ(t.file.scalar("select UGRUP from URUN where UID = 1").toString(), "SEBZE");
    EXPECT_DOUBLE_EQ(t.file.scalar("select UFIYAT from URUN where UID = 1").toDouble(), 12);
    // The same value written by both: nothing is lost, nothing refused.
    ib::writeRecord(first, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UAD", "ELMA KÜÇÜK"); });
    t.tr.commitRetaining();
    ib::writeRecord(second, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UAD", "ELMA KÜÇÜK"); });
    tr2.commitRetaining();
    EXPECT_EQ(t.file.scalar("select UAD from URUN where UID = 1").toString(), "ELMA KÜÇÜK");
    // Edited again from the row it now shows, the second one's change goes in.
    ib::writeRecord(second, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UGRUP", "KURU"); });
    tr2.commitRetaining();
    EXPECT_EQ(t.file.scalar("select UGRUP from URUN where UID = 1").toString(), "KURU");

    // A value that was empty when read is looked for as empty; an edit that
    // changes nothing writes no column (the row's trigger still runs).
    ASSERT_TRUE(first.locate("UID", {3}));
    ASSERT_TRUE(second.locate("UID", {3}));
    ib::writeRecord(first, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UFIYAT", 5); });
    t.tr.commitRetaining();
    EXPECT_EQ(failureOf([&] {
                  ib::writeRecord(second, ib::RecordWrite::Edit,
                                  [](ib::Query& q) { ib::set(q, "UFIYAT", 6); });
              }).message(),
              ib::kRowChangedText);
    EXPECT_DOUBLE_EQ(ib::number(second, "UFIYAT"), 5);
    ib::writeRecord(second, ib::RecordWrite::Edit, [](ib::Query& q) { ib::set(q, "UAD", "KİRAZ"); });
    tr2.commitRetaining();
    EXPECT_EQ(t.file.scalar("select UFIYAT from URUN where UID = 3").toDouble(), 5);
    EXPECT_EQ(t.file.scalar("select UDEGISTI from URUN where UID = 3").toInt(), 2);

    // A row deleted under the edit: refused, said so.
    ASSERT_TRUE(second.locate("UID", {2}));
    ASSERT_TRUE(first.locate("UID", {2}));
    first.deleteRecord();
    t.tr.commitRetaining();
    EXPECT_EQ(failureOf([&] {
                  ib::writeRecord(second, ib::RecordWrite::Edit,
                                  [](ib::Query& q) { ib::set(q, "UAD", "X"); });
              }).message(),
              ib::kRowGoneText);
    EXPECT_EQ(second.state(), ib::DataSetState::Browse);
    tr2.commitRetaining();
    EXPECT_EQ(t.file.scalar("select count(*) from URUN where UID = 2").toInt(), 0);
}

// A column the select computes under a table column's name is written when
// changed but not looked for (its value is not the stored one).
TEST(IbKit, AComputedColumnIsWrittenButNotCheckedAgainstTheTable) {
    Shop t;
    ib::Query q(&t.db, &t.tr);
    q.setSQL("select UID, UAD, coalesce(UFIYAT, 0) as UFIYAT from URUN order by UID");
    ib::bindTable(q, Shop::products());
    q.open();
    ASSERT_TRUE(q.locate("UID", {3}));
    EXPECT_DOUBLE_EQ(ib::number(q, "UFIYAT"), 0);
    ib::writeRecord(q, ib::RecordWrite::Edit, [](ib::Query& r) { ib::set(r, "UFIYAT", 4); });
    t.tr.commitRetaining();
    EXPECT_DOUBLE_EQ(t.file.scalar("select UFIYAT from URUN where UID = 3").toDouble(), 4);
}

TEST(IbKit, AnActionKeepsAllOrNothingAndCommitsOnce) {
    Shop t;
    auto rename = [&](int uid, const QString& name) {
        ib::exec(t.db, t.tr, "update URUN set UAD = :AD where UID = :U", {{"AD", name}, {"U", uid}});
    };

    // Done: committed once at its end.
    {
        ib::Action a(t.db, t.tr);
        EXPECT_TRUE(ib::inAction(t.tr));
        EXPECT_FALSE(a.nested());
        rename(1, "A1");
        ib::commitUnlessInAction(t.tr); // a post's commit waits for the action
        EXPECT_EQ(t.committedName(1), "ELMA");
        a.commit();
    }
    EXPECT_FALSE(ib::inAction(t.tr));
    EXPECT_EQ(t.committedName(1), "A1");

    // A failure: nothing of the action stays, the error goes on, and what was
    // there before the action (not committed yet) is neither lost nor committed.
    rename(3, "BEKLEYEN");
    EXPECT_THROW(ib::inAction(t.db, t.tr,
                              [&] {
                                  rename(1, "A2");
                                  ib::exec(t.db, t.tr, "insert into URUN (UID) values (1)"); // duplicate key
                              }),
                 ib::Error);
    EXPECT_FALSE(ib::inAction(t.tr));
    EXPECT_EQ(ib::scalar(t.db, t.tr, "select UAD from URUN where UID = 1").toString(), "A1");
    EXPECT_EQ(ib::scalar(t.db, t.tr, "select UAD from URUN where UID = 3").toString(), "BEKLEYEN");
    EXPECT_EQ(t.committedName(3), "KİRAZ");
    // Any exception, not only the database's.
    EXPECT_THROW(ib::inAction(t.db, t.tr,
                              [&] {
                                  rename(2, "A3");
                                  throw std::runtime_error("vazgeçildi");
                              }),
                 std::runtime_error);
    EXPECT_EQ(ib::scalar(t.db, t.tr, "select UAD from URUN where UID = 2").toString(), "ARMUT");
    t.tr.commitRetaining();
}

TEST(IbKit, ANestedActionHasItsOwnSavepointAndLeavesTheCommitToTheOuter) {
    Shop t;
    auto rename = [&](int uid, const QString& name) {
        ib::exec(t.db, t.tr, "update URUN set UAD = :AD where UID = :U", {{"AD", name}, {"U", uid}});
    };
    ib::inAction(t.db, t.tr, [&] {
        rename(1, "DIŞ");
        ib::inAction(t.db, t.tr, [&] { rename(2, "İÇ"); }); // done: kept, not committed yet
        EXPECT_EQ(t.committedName(2), "ARMUT");
        // A nested one that fails undoes only itself; the outer one goes on.
        try {
            ib::Action inner(t.db, t.tr);
            EXPECT_TRUE(inner.nested());
            rename(3, "GERİ");
            throw std::runtime_error("iç adım durdu");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ib::scalar(t.db, t.tr, "select UAD from URUN where UID = 3").toString(), "KİRAZ");
        EXPECT_TRUE(ib::inAction(t.tr));
    });
    EXPECT_EQ(t.committedName(1), "DIŞ");
    EXPECT_EQ(t.committedName(2), "İÇ");
    EXPECT_EQ(t.committedName(3), "KİRAZ");

    // The outer one failing after a nested one was done takes that back too.
    EXPECT_THROW(ib::inAction(t.db, t.tr,
                              [&] {
                                  ib::inAction(t.db, t.tr, [&] { rename(2, "İÇ2"); });
                                  throw std::runtime_error("dış adım durdu");
                              }),
                 std::runtime_error);
    EXPECT_EQ(ib::scalar(t.db, t.tr, "select UAD from URUN where UID = 2").toString(), "İÇ");
    EXPECT_FALSE(ib::inAction(t.tr));
}

TEST(IbKit, AnActionOnOneTransactionLeavesAnotherTransactionsCommitsAlone) {
    Shop t;
    ib::Transaction other(&t.db);
    other.params() = t.tr.params();
    ib::Action a(t.db, t.tr);
    EXPECT_TRUE(ib::inAction(t.tr));
    EXPECT_FALSE(ib::inAction(other));
    ib::exec(t.db, other, "update URUN set UAD = 'BAŞKA' where UID = 2");
    ib::commitUnlessInAction(other);
    EXPECT_EQ(t.committedName(2), "BAŞKA");
    a.commit();
}

namespace {

bool atLine(const ib::Error& e, int line) {
    return QString::fromUtf8(e.where().file).endsWith("ib_kit_test.cpp") &&
           e.where().line == line;
}

} // namespace

TEST(IbKit, AnErrorOfTheLayerTellsTheLineOfTheProgramThatCalledIt) {
    Shop t;
    ib::Query q(&t.db, &t.tr);
    int line = 0;
    ib::Error e = failureOf([&] {
        q.setSQL("select * from YOK");
        line = __LINE__ + 1;
        q.open();
    });
    EXPECT_TRUE(atLine(e, line)) << e.where().file << ":" << e.where().line;

    q.setSQL("select * from URUN");
    q.open();
    e = failureOf([&] {
        line = __LINE__ + 1;
        q.fieldByName("YOK");
    });
    EXPECT_TRUE(atLine(e, line)) << e.where().file << ":" << e.where().line;

    e = failureOf([&] {
        line = __LINE__ + 1;
        ib::rows(t.db, t.tr, "select * from URUN where UID = :U", {{"X", 1}});
    });
    EXPECT_TRUE(atLine(e, line)) << e.where().file << ":" << e.where().line;

    // Inside a post, the statement of the program's own handler that failed.
    ib::Query w(&t.db, &t.tr);
    w.setSQL("select * from URUN where UID = 1");
    ib::bindTable(w, Shop::products());
    w.open();
    int handlerLine = 0;
    w.BeforePost = [&](ib::Query&) {
        handlerLine = __LINE__ + 1;
        ib::exec(t.db, t.tr, "insert into URUN (UID) values (2)");
    };
    w.edit();
    e = failureOf([&] { w.post(); });
    EXPECT_TRUE(atLine(e, handlerLine)) << e.where().file << ":" << e.where().line;
    w.cancel();

    // One the program raises itself keeps its own line.
    e = failureOf([&] {
        line = __LINE__ + 1;
        throw ib::Error(QStringLiteral("Ürün bulunamadı."));
    });
    EXPECT_TRUE(atLine(e, line)) << e.where().file << ":" << e.where().line;
}
