/*
 * Tests the ib layer against a throwaway database from TempDb, whose own connection (t.db) and
 * transaction (t.tr) carry the work under test. SecondConnection is a separate attachment to the
 * same file that shows what that transaction has committed, so visibility after commit, rollback
 * and closing is seen from outside. Other tests check the errors the layer throws (engine message,
 * SQL code, GDS codes, and whether the engine, the layer or the caller caused them), DDL and
 * generators inside the shared transaction, procedure outputs, closing and reopening, and backup
 * and restore through a server on localhost.
 */
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <functional>
#include <memory>

using namespace ib;

namespace {

// The transaction is read_committed with rec_version, so a count sees only committed rows and does
// not wait for rows another transaction has changed but not committed. With nowait, an update that
// meets such a row fails at once instead of blocking. tr is declared after db because its
// initializer takes db's address; it is also destroyed first.
struct SecondConnection {
    explicit SecondConnection(const QString& path) {
        db.setDatabaseName(path);
        db.params() << "user_name=SYSDBA"
                    << "lc_ctype=WIN1254";
        tr.params() << "read_committed"
                    << "rec_version"
                    << "nowait";
        db.setDefaultTransaction(&tr);
        db.open();
    }
    // Runs on the default transaction set in the constructor. The table name is pasted into the
    // SQL text, so only the tests' own constant names are passed in.
    int count(const QString& table) {
        Query q(&db);
        q.setSQL("select count(*) from " + table);
        q.open();
        return q.field(0).asInteger();
    }
    Database db;
    Transaction tr{&db};
};

} // namespace

TEST(IbConnection, CommitRetainingMakesChangesVisibleToOthers) {
    TempDb t;
    t.exec("create table x (a integer)");
    SecondConnection other(t.path);
    Query ins(&t.db);
    ins.setSQL("insert into x values (1)");
    ins.execSQL();
    EXPECT_TRUE(t.tr.inTransaction());
    // The insert is not committed yet, so the other attachment still counts 0.
    EXPECT_EQ(other.count("x"), 0);
    t.tr.commitRetaining();
    EXPECT_TRUE(t.tr.inTransaction());
    EXPECT_EQ(other.count("x"), 1);
    ins.execSQL();
    // The second insert is undone and the transaction stays open, so the other attachment still
    // counts 1.
    t.tr.rollbackRetaining();
    EXPECT_EQ(other.count("x"), 1);
    // A plain commit ends the transaction; the next use starts a new one.
    ins.execSQL();
    t.tr.commit();
    EXPECT_FALSE(t.tr.inTransaction());
    EXPECT_EQ(other.count("x"), 2);
    // Four inserts so far, one rolled back and two committed; this fourth one opens a new
    // transaction, and the commitRetaining below commits it, which gives 3 rows.
    ins.execSQL();
    EXPECT_TRUE(t.tr.inTransaction());
    // No wait: a row locked by the other connection fails at once.
    t.tr.commitRetaining();
    Query upd(&other.db);
    upd.setSQL("update x set a = 5");
    upd.execSQL();
    // The other attachment now holds uncommitted new versions of all 3 rows. Its transaction is
    // never committed, so the update on t.db meets them and, with nowait, fails at once with -913.
    EXPECT_EQ(upd.rowsAffected(), 3);
    Query mine(&t.db);
    mine.setSQL("update x set a = 6");
    try {
        mine.execSQL();
        FAIL() << "no lock conflict";
    } catch (const ib::Error& e) {
        EXPECT_EQ(e.sqlCode(), -913);
        EXPECT_TRUE(e.message().contains("deadlock") || e.message().contains("conflict"))
            << e.message().toStdString();
    }
}

// A duplicate primary key, a syntax error, a missing table and a statement without a result set
// each throw, and after each of them the same query and transaction go on working.
TEST(IbConnection, ErrorsCarryMessageAndCodes) {
    TempDb t;
    t.exec("create table x (a integer not null primary key)");
    t.exec("insert into x values (1)");
    Query q(&t.db);
    q.setSQL("insert into x values (:a)");
    q.paramByName("a").setAsInteger(1);
    try {
        q.execSQL();
        FAIL();
    } catch (const ib::Error& e) {
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_EQ(e.gdsCode(), 335544665); // unique key violation
        EXPECT_EQ(e.origin(), Error::Origin::Engine);
        EXPECT_EQ(e.gdsCodes().value(0), 335544665);
        EXPECT_TRUE(e.message().contains("violation of PRIMARY or UNIQUE KEY")) << e.message().toStdString();
        // The engine's message spans several lines, and what() gives the same text as message().
        EXPECT_TRUE(e.message().contains('\n'));
        EXPECT_EQ(QString::fromStdString(e.what()), e.message());
    }
    q.setSQL("selec * from x");
    try {
        q.open();
        FAIL();
    } catch (const ib::Error& e) {
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_TRUE(e.message().contains("Token unknown")) << e.message().toStdString();
    }
    // A statement that failed to prepare leaves the query closed.
    EXPECT_FALSE(q.active());
    q.setSQL("select * from yok_tablo");
    EXPECT_THROW(q.open(), ib::Error);
    q.setSQL("delete from x");
    EXPECT_THROW(q.open(), ib::Error); // no result set
    // The connection and its transaction stay usable after errors.
    q.setSQL("select count(*) from x");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);

    Database bad;
    // The file does not exist, so open throws and the Database stays unconnected.
    bad.setDatabaseName(t.file.folder() + "/none.fdb");
    bad.params() << "user_name=SYSDBA";
    EXPECT_THROW(bad.open(), ib::Error);
    EXPECT_FALSE(bad.connected());
    bad.params() << "nonsense=1";
    EXPECT_THROW(bad.open(), ib::Error);

    // Parameters are found without regard to case; setParam replaces.
    EXPECT_EQ(t.db.param("LC_CTYPE"), "WIN1254");
    t.db.setParam("Lc_Ctype", "UTF8");
    // setParam replaced the existing lc_ctype entry instead of adding a second one, so only one
    // entry matches "ctype".
    EXPECT_EQ(t.db.params().filter("ctype", Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(t.db.param("lc_ctype"), "UTF8");

    // An unknown transaction option makes the start throw and leaves no transaction open.
    Transaction odd(&t.db);
    odd.params() << "read_committed"
                 << "no_such_option";
    EXPECT_THROW(odd.startTransaction(), ib::Error);
    EXPECT_FALSE(odd.inTransaction());
}

// What the layer itself refuses, in the steps a user can bring about (a key
// on an empty list, a letter in a number, the SQL console's query button on
// an UPDATE), is a Turkish sentence of its own; a mistake of the calling
// code is marked as such and keeps its English for the log.
TEST(IbConnection, TheLayersRefusalsAreTurkishAndTheCallersMistakesAreMarked) {
    // Each case has a step that must throw ib::Error with the exact origin and message given, and
    // with a GDS code of 0, because the layer refuses these steps itself and no engine status is
    // involved.
    TempDb t;
    t.exec("create table x (a integer not null primary key, b varchar(10))");
    // A Database with no name set, used by the case that opens a connection without a database
    // name.
    Database closed;
    struct Case {
        const char* name;
        std::function<void()> step;
        Error::Origin origin;
        QString message;
    };
    // Returns a shared_ptr so the Query stays alive for the call chained on it. Table x has no
    // rows, so the list that opens is empty.
    auto emptyList = [&] {
        auto q = std::make_shared<Query>(&t.db, &t.tr);
        q->setSQL("select a, b from x");
        q->open();
        return q;
    };
    const std::vector<Case> cases = {
        {"a query button on an update",
         [&] {
             Query q(&t.db, &t.tr);
             q.setSQL("update x set b = 'A'");
             q.open();
         },
         Error::Origin::Layer,
         QStringLiteral(
             "Bu SQL komutu kayıt döndürmüyor; sorgu olarak açılamaz, komut olarak çalıştırılmalı.")},
        {"an empty SQL text",
         [&] {
             Statement st(&t.db, &t.tr);
             // Text made only of spaces counts as empty.
             st.setSQL("   ");
             st.execQuery();
         },
         Error::Origin::Layer, QStringLiteral("Çalıştırılacak SQL metni boş.")},
        {"deleting on an empty list", [&] { emptyList()->deleteRecord(); }, Error::Origin::Layer,
         QStringLiteral("Liste boş; bu işlem yapılamaz.")},
        {"a field set outside edit", [&] { emptyList()->fieldByName("B").setValue(QStringLiteral("A")); },
         Error::Origin::Layer, QStringLiteral("Kayıt düzenlemeye açık değil; değişiklik yazılamaz.")},
        {"a step on a closed list",
         [&] {
             Query q(&t.db, &t.tr);
             q.setSQL("select a from x");
             // edit() on a query that was never opened.
             q.edit();
         },
         Error::Origin::Layer, QStringLiteral("Liste açık değil; bu işlem yapılamaz.")},
        {"a letter read as a whole number",
         [&] {
             Query q(&t.db, &t.tr);
             q.setSQL("select 'ABC' as c from rdb$database");
             q.open();
             (void)q.field(0).asInteger();
         },
         Error::Origin::Layer, QStringLiteral("'ABC' geçerli bir tam sayı değil")},
        {"a long paste read as a number, quoted by its start",
         [&] {
             Query q(&t.db, &t.tr);
             q.setSQL("select cast(:P as varchar(200)) as c from rdb$database");
             // A 100-character text read as a float. The message quotes only its first 40
             // characters and adds an ellipsis, so it stays short.
             q.paramByName("P").setAsString(QString(100, QLatin1Char('X')));
             q.open();
             (void)q.field(0).asFloat();
         },
         Error::Origin::Layer,
         QStringLiteral("'%1…' geçerli bir sayı değil").arg(QString(40, QLatin1Char('X')))},
        {"a connection without a database name", [&] { closed.open(); }, Error::Origin::Layer,
         QStringLiteral("Veritabanı adı (sunucu ve dosya yolu) girilmemiş.")},
        {"a field the dataset lacks", [&] { emptyList()->fieldByName("YOK"); }, Error::Origin::Programming,
         QStringLiteral("Field 'YOK' not found")},
        {"a parameter the statement lacks",
         [&] {
             Query q(&t.db, &t.tr);
             q.setSQL("select a from x where a = :A");
             q.paramByName("B");
         },
         Error::Origin::Programming, QStringLiteral("Parameter 'B' not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.step();
            ADD_FAILURE() << "the step did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(e.origin(), c.origin);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.gdsCode(), 0);
        }
    }
}

// The table and the generator are created through a Query on the default transaction and committed
// with commitRetaining before the insert uses them. The same transaction then stays open for the
// ALTER.
TEST(IbConnection, DdlInsideTheSharedTransaction) {
    TempDb t;
    Query q(&t.db);
    q.setSQL("create table yeni (id integer, ad varchar(20))");
    q.execSQL();
    q.setSQL("create generator gen_yeni");
    q.execSQL();
    t.tr.commitRetaining();
    q.setSQL("insert into yeni values (gen_id(gen_yeni, 1), :ad)");
    q.paramByName("ad").setAsString(QString::fromUtf8("Şeker"));
    q.execSQL();
    t.db.executeImmediate("alter table yeni add fiyat numeric(15,2) default 0");
    t.tr.commitRetaining();
    q.setSQL("select id, ad, fiyat from yeni");
    q.open();
    EXPECT_EQ(q.fieldByName("id").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("ad").asString(), QString::fromUtf8("Şeker"));
    // The row was inserted before the column existed and reads null; the default is not filled
    // into it.
    EXPECT_TRUE(q.fieldByName("fiyat").isNull());
    // The insert moved the generator to 1, so the default step gives 2, a step of 10 gives 12, and
    // a step of 0 only reads 12. The lower-case and upper-case names reach the same generator.
    EXPECT_EQ(genId(t.db, t.tr, "gen_yeni"), 2);
    EXPECT_EQ(genId(t.db, t.tr, "GEN_YENI", 10), 12);
    EXPECT_EQ(genId(t.db, t.tr, "GEN_YENI", 0), 12);
}

TEST(IbConnection, StatementAndProcedureOutputs) {
    TempDb t;
    t.exec("create procedure topla (a integer, b varchar(10)) returns (toplam integer, metin varchar(20)) as "
           "begin toplam = a + 1; metin = b || '!'; end");
    t.exec("create table log (k varchar(10), i varchar(20), u varchar(10))");
    t.exec("create procedure log_sp (k varchar(10), i varchar(20), u varchar(10)) as "
           "begin insert into log values (:k, :i, :u); end");
    Statement s(&t.db, &t.tr);
    s.setSQL("execute procedure topla(:a, :b)");
    // Parameter names match without regard to case, so "A" finds :a.
    s.paramByName("A").setAsInteger(41);
    s.paramByName("b").setAsString(QString::fromUtf8("ğü"));
    s.execQuery();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.fieldCount(), 2);
    EXPECT_EQ(s.field(0).toInt(), 42);
    EXPECT_EQ(s.fieldByName("METIN").toString(), QString::fromUtf8("ğü!"));
    EXPECT_THROW(s.fieldByName("yok"), ib::Error);
    // A procedure's outputs form a single row, so one next() reaches the end.
    s.next();
    EXPECT_TRUE(s.eof());

    // A procedure without outputs, as the audit log writes its rows.
    s.setSQL("execute procedure log_sp(:K, :I, :U);");
    s.paramByName("K").setAsString("ADMIN");
    s.paramByName("I").setAsString(QString::fromUtf8("GİRİŞ"));
    s.paramByName("U").setAsString("");
    s.execQuery();
    EXPECT_TRUE(s.eof());
    s.setSQL("select k, i, u, u is null from log");
    s.execQuery();
    EXPECT_EQ(s.field(1).toString(), QString::fromUtf8("GİRİŞ"));
    EXPECT_EQ(s.field(2), QVariant(QString("")));
    // An empty string parameter is stored as an empty string, not as null.
    EXPECT_FALSE(s.field(3).toBool());
    s.setSQL("update log set u = 'x'");
    s.execQuery();
    EXPECT_EQ(s.rowsAffected(), 1);

    // Through a dataset the outputs read as the fields of one row.
    Query q(&t.db);
    q.setSQL("execute procedure topla(1, 'a')");
    q.execSQL();
    EXPECT_EQ(q.fieldByName("toplam").asInteger(), 2);
    q.close();
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("metin").asString(), "a!");
}

TEST(IbConnection, CloseReleasesDatasetsAndReopenWorks) {
    TempDb t;
    t.exec("create table x (a integer)");
    t.exec("insert into x values (7)");
    Query q(&t.db);
    q.setSQL("select a from x");
    q.open();
    Statement s(&t.db, &t.tr);
    s.setSQL("select a from x");
    s.execQuery();
    bool closedSeen = false;
    q.AfterClose = [&](Query&) { closedSeen = true; };
    // Closing the connection closes its datasets (AfterClose runs) and ends the transaction.
    // Opening a dataset then fails until the connection is opened again, and after that both the
    // Query and the Statement work.
    t.db.close();
    EXPECT_TRUE(closedSeen);
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(t.tr.inTransaction());
    EXPECT_THROW(q.open(), ib::Error);
    t.db.open();
    q.open();
    EXPECT_EQ(q.fieldByName("a").asInteger(), 7);
    s.execQuery();
    EXPECT_EQ(s.field(0).toInt(), 7);
    // Uncommitted work is committed when the connection closes (default action).
    Query ins(&t.db);
    ins.setSQL("insert into x values (8)");
    ins.execSQL();
    // The default end action commits the pending insert, so the reopened list has 2 rows.
    t.db.close();
    t.db.open();
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

// The SQL console may run transaction statements typed by the user.
TEST(IbConnection, TypedCommitAndRollback) {
    // A "commit" or "rollback" run as a statement ends the layer's own transaction, as the
    // inTransaction checks show, and the next statement starts a new one.
    TempDb t;
    t.exec("create table x (a integer)");
    SecondConnection other(t.path);
    Query q(&t.db);
    q.setSQL("insert into x values (1)");
    q.execSQL();
    q.setSQL("commit");
    q.execSQL();
    EXPECT_FALSE(t.tr.inTransaction());
    EXPECT_EQ(other.count("x"), 1);
    q.setSQL("insert into x values (2)");
    q.execSQL();
    EXPECT_TRUE(t.tr.inTransaction());
    q.setSQL("rollback");
    q.execSQL();
    EXPECT_EQ(other.count("x"), 1);
    q.setSQL("select count(*) from x");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST(IbConnection, TransactionEndingOnDisconnect) {
    TempDb t;
    t.exec("create table x (a integer)");
    // With RollbackRetaining as the end action, closing the connection discards the insert, so the
    // other attachment counts 0.
    t.tr.setAutoStopAction(Transaction::EndAction::RollbackRetaining);
    Query ins(&t.db);
    ins.setSQL("insert into x values (1)");
    ins.execSQL();
    t.db.close();
    t.db.open();
    SecondConnection other(t.path);
    EXPECT_EQ(other.count("x"), 0);
}

// The shop PCs reach the database through the server; the backup goes
// through its services manager.
TEST(IbConnection, ThroughTheServerWithBackupAndRestore) {
    // A fresh folder with a unique name. The permissions open it to every class of user, so the
    // server process can create and read files in it as well as the test.
    const QString dir = QDir::tempPath() + "/kv-ib-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    const QString path = dir + "/srv.fdb";
    // The "localhost:" prefix makes the connection go through the server rather than open the file
    // directly.
    const QString name = "localhost:" + path;
    try {
        // If the database cannot be created, the test takes that to mean there is no server: it
        // removes the folder and skips.
        Database::createDatabase(name, "SYSDBA", "masterkey");
    } catch (const ib::Error& e) {
        QDir(dir).removeRecursively();
        GTEST_SKIP() << "no server on localhost: " << e.message().toStdString();
    }
    {
        Database db;
        Transaction tr(&db);
        db.setDatabaseName(name);
        db.params() << "user_name=sysdba"
                    << "password=masterkey"
                    << "lc_ctype=WIN1254"
                    << "sql_role_name=KAVRUN";
        tr.params() << "read_committed"
                    << "rec_version"
                    << "nowait";
        db.setDefaultTransaction(&tr);
        db.open();
        db.executeImmediate("create table x (ad varchar(20))");
        tr.commitRetaining();
        Query q(&db);
        q.setSQL("insert into x values (:ad)");
        q.paramByName("ad").setAsString(QString::fromUtf8("ÇAĞRI"));
        q.execSQL();
        tr.commitRetaining();
        db.close();

        QStringList lines;
        const QString fbk = dir + "/srv.fbk";
        // The callback collects the backup's progress lines, and one of them reports the closing
        // of the file.
        backupDatabase("localhost", path, fbk, "SYSDBA", "masterkey", [&](const QString& l) { lines << l; });
        EXPECT_TRUE(QFile::exists(fbk));
        EXPECT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.join('\n').contains("closing file")) << lines.join('\n').toStdString();
        // A missing source database and a wrong password each throw.
        EXPECT_THROW(backupDatabase("localhost", dir + "/none.fdb", dir + "/none.fbk", "SYSDBA", "masterkey"),
                     ib::Error);
        EXPECT_THROW(backupDatabase("localhost", path, fbk + "2", "SYSDBA", "wrong"), ib::Error);

        const QString restored = dir + "/restored.fdb";
        restoreDatabase("localhost", fbk, restored, "SYSDBA", "masterkey");
        Database r;
        Transaction rt(&r);
        r.setDatabaseName("localhost:" + restored);
        r.params() << "user_name=SYSDBA"
                   << "password=masterkey"
                   << "lc_ctype=WIN1254";
        r.setDefaultTransaction(&rt);
        r.open();
        Query rq(&r);
        rq.setSQL("select ad from x");
        rq.open();
        EXPECT_EQ(rq.fieldByName("ad").asString(), QString::fromUtf8("ÇAĞRI"));
        r.close();
        // Both databases are dropped before the folder is removed.
        Database::dropDatabase("localhost:" + restored, "SYSDBA", "masterkey");
        Database::dropDatabase(name, "SYSDBA", "masterkey");
    }
    QDir(dir).removeRecursively();
}

// A procedure's own exception text reaches the user in Turkish, whichever
// form the client library hands it over in.
TEST(IbConnection, ExceptionTextKeepsTurkishLetters) {
    // The same exception is raised with each of the two character sets passed to TempDb as its
    // second argument, and the message must keep the Turkish letters in both.
    for (const char* lc : {"WIN1254", "UTF8"}) {
        SCOPED_TRACE(lc);
        TempDb t("WIN1254", lc);
        t.exec("create exception kv_hata 'Stok yetersiz: ŞEKER, ÇAY, İĞNE'");
        t.exec("create procedure hata_ver as begin exception kv_hata; end");
        ib::Query q(&t.db);
        q.setSQL("execute procedure hata_ver");
        try {
            q.execSQL();
            FAIL() << "no error";
        } catch (const ib::Error& e) {
            EXPECT_TRUE(e.message().contains("Stok yetersiz: ŞEKER, ÇAY, İĞNE")) << e.message().toStdString();
        }
    }
}
