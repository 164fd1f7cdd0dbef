/*
 * Tests the named-parameter layer, from parsing the text up to running it against a test database.
 * parseSqlParams turns each bindable `:name` into a `?`, collects the distinct names, and records
 * for each `?` which name it uses. Query and Statement bind values to those names, convert each
 * value to the column's declared type, and refuse values that do not fit before anything reaches
 * the server. Values set on a Query stay with their name when the text is replaced. TempDb
 * supplies the database, its transaction, and helpers for direct statements.
 */
#include "platform/ib/sqlparams.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

using namespace ib;

namespace {
// One parse case: the input text, the text expected with `?` markers, the distinct names in order
// of first appearance, and one index into those names for each marker.
struct ParseCase {
    const char* sql;
    const char* expected;
    QStringList names;
    std::vector<int> markers;
};
} // namespace

TEST(IbParams, ParsesNamesOutsideLiteralsAndComments) {
    // Example: ":x, :Y, :X" gives names {x, Y} and markers {0, 1, 0}, because X matches x without
    // regard to case and the first spelling is kept. A colon inside quotes, a comment, a `::`
    // cast, a lone `:` or an unterminated literal is left as written. In procedure and trigger
    // bodies `:a` names a local variable, so that text is returned unchanged. In an execute block
    // only the header is bound; the body's `:x` stays.
    const ParseCase cases[] = {
        {"select * from t where a = :A", "select * from t where a = ?", {"A"}, {0}},
        {"insert into t values (:x, :Y, :X)", "insert into t values (?, ?, ?)", {"x", "Y"}, {0, 1, 0}},
        {"where a=:a_1 and b=:$b", "where a=? and b=?", {"a_1", "$b"}, {0, 1}},
        {"select ':no' from t where a=:yes", "select ':no' from t where a=?", {"yes"}, {0}},
        {"select 'it''s :no' from t where a=:p", "select 'it''s :no' from t where a=?", {"p"}, {0}},
        {"select \"A:B\" from t where a=:p", "select \"A:B\" from t where a=?", {"p"}, {0}},
        {"select a -- :no here\n from t where b=:p", "select a -- :no here\n from t where b=?", {"p"}, {0}},
        {"select /* :no\n :nope */ a from t where b=:p",
         "select /* :no\n :nope */ a from t where b=?",
         {"p"},
         {0}},
        {"select a::int, :p from t", "select a::int, ? from t", {"p"}, {0}},
        {"select a from t where b = :", "select a from t where b = :", {}, {}},
        {"select ':unterminated", "select ':unterminated", {}, {}},
        {"where ad=:ÜRÜN", "where ad=?", {"ÜRÜN"}, {0}},
        {"select a as b from t where c=:p", "select a as b from t where c=?", {"p"}, {0}},
        {"create procedure p (a int) as begin insert into t values (:a); end",
         "create procedure p (a int) as begin insert into t values (:a); end",
         {},
         {}},
        {"-- x\n CREATE OR ALTER TRIGGER t for u before insert as begin new.a = :b; end",
         "-- x\n CREATE OR ALTER TRIGGER t for u before insert as begin new.a = :b; end",
         {},
         {}},
        {"execute block (x int = :X) returns (y int) as begin y = :x + 1; suspend; end",
         "execute block (x int = ?) returns (y int) as begin y = :x + 1; suspend; end",
         {"X"},
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const ParsedSql p = parseSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.expected));
        EXPECT_EQ(p.names, c.names);
        EXPECT_EQ(p.markers, c.markers);
    }
}

TEST(IbParams, QueryParamsByNameKeepValuesAcrossSqlChange) {
    Query q;
    q.setSQL("select * from t where a=:Kod and b=:kod or c=:AD");
    ASSERT_EQ(q.paramCount(), 2);
    // Kod and kod are one parameter, so it is reached as KOD too and the count above is 2.
    q.paramByName("KOD").setAsInteger(5);
    q.paramByName("ad").setAsString("x");
    EXPECT_THROW(q.paramByName("yok"), ib::Error);
    EXPECT_EQ(q.findParam("yok"), nullptr);
    // The new text keeps kod's value by name, while yeni has no value yet and is NULL.
    q.setSQL("select * from t where a=:kod and d=:yeni");
    EXPECT_EQ(q.paramByName("kod").value().toLongLong(), 5);
    EXPECT_TRUE(q.paramByName("yeni").isNull());
}

// Values reach the statement converted to the parameter's declared type, as
// the screens bind text into number columns and numbers into text columns.
TEST(IbParams, BindsValuesConvertedToTheParameterType) {
    TempDb t;
    t.exec("create table p (i integer, b bigint, n numeric(15,2), v varchar(40), d date, ts timestamp, "
           "tm time, bl boolean, tx blob sub_type text)");
    Query ins(&t.db);
    ins.setSQL("insert into p values (:i, :b, :n, :v, :d, :ts, :tm, :bl, :tx)");
    // Each value is converted to the column's type: trimmed text to integer and bigint,
    // day.month.year text to a date, a date to a midnight timestamp, and a number to varchar or
    // text-blob digits.
    ins.paramByName("i").setAsString("12");
    ins.paramByName("b").setValue(QString(" 9000000000 "));
    ins.paramByName("n").setAsFloat(12.345);
    ins.paramByName("v").setAsFloat(2.5);
    ins.paramByName("d").setAsString("16.12.2026");
    ins.paramByName("ts").setAsDate(QDate(2026, 12, 16));
    ins.paramByName("tm").setAsString("14:35");
    ins.paramByName("bl").setValue(true);
    ins.paramByName("tx").setValue(42);
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // A parameter never bound is NULL; ints go into varchar and numeric too.
    ins.setSQL("insert into p (i, v, n) values (:unbound, :v, :n)");
    // v and n keep their earlier values across the setSQL, so they are set again here; unbound has
    // never been set and stays NULL.
    ins.paramByName("v").setAsInteger(7);
    ins.paramByName("n").setAsInteger(3);
    ins.execSQL();

    Query q(&t.db);
    // Ordered by the text in v, "2.5" sorts before "7", so the first insert's row comes first.
    q.setSQL("select * from p order by v");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("i").asInteger(), 12);
    EXPECT_EQ(q.fieldByName("b").asLargeInt(), 9000000000LL);
    // The 12.345 bound to numeric(15,2) is stored rounded to two places and reads back as 12.35.
    EXPECT_DOUBLE_EQ(q.fieldByName("n").asFloat(), 12.35);
    EXPECT_EQ(q.fieldByName("v").asString(), "2.5");
    EXPECT_EQ(q.fieldByName("d").asDate(), QDate(2026, 12, 16));
    EXPECT_EQ(q.fieldByName("ts").asDateTime(), QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("tm").asTime(), QTime(14, 35));
    EXPECT_TRUE(q.fieldByName("bl").asBoolean());
    EXPECT_EQ(q.fieldByName("tx").asString(), "42");
    q.next();
    EXPECT_TRUE(q.fieldByName("i").isNull());
    EXPECT_EQ(q.fieldByName("v").asString(), "7");
    EXPECT_DOUBLE_EQ(q.fieldByName("n").asFloat(), 3.0);
}

// A value its parameter cannot hold is refused before anything is sent, in
// words the user reads (never the server's "conversion error from string",
// "string right truncation" or "numeric overflow"); a value that fits goes.
TEST(IbParams, AValueItsParameterCannotHoldIsRefusedInTurkish) {
    TempDb t;
    t.exec("create table p (i integer, s smallint, ad varchar(5), d double precision)");
    struct Case {
        const char* name;
        const char* sql;
        QVariant value;
        const char* message; // "" when it fits
    };
    // An empty message means the value must go through. "ŞEKERLİ" is counted as 7 characters
    // against varchar(5), and "ELMA     " fits once its trailing blanks are dropped.
    const Case cases[] = {
        {"letters for a number", "insert into p (i) values (:v)", QString("abc"), "sayı olmayan bir değer"},
        {"empty text for a number", "insert into p (d) values (:v)", QString(""), "sayı olmayan bir değer"},
        {"a number as text", "insert into p (i) values (:v)", QString(" 12 "), ""},
        {"text longer than its column", "insert into p (ad) values (:v)", QString("ŞEKERLİ"),
         "en fazla 5 karakter yazılabilir (7 karakter yazıldı)"},
        {"trailing blanks the server drops", "insert into p (ad) values (:v)", QString("ELMA     "), ""},
        {"a compared text longer than its column", "select i from p where ad = :v", QString("ARMUTLU"),
         "en fazla 5 karakter"},
        {"a number too large for an integer", "insert into p (i) values (:v)", QVariant(1e12), "çok büyük"},
        {"a whole number too large for a smallint", "insert into p (s) values (:v)", QVariant(qint64(70000)),
         "çok büyük"},
        {"a large number for a double", "insert into p (d) values (:v)", QVariant(1e12), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query q(&t.db);
        q.setSQL(c.sql);
        q.paramByName("v").setValue(c.value);
        try {
            // A select has to be opened; any other statement is executed.
            if (QString(c.sql).startsWith("select"))
                q.open();
            else
                q.execSQL();
            EXPECT_STREQ(c.message, "") << "no error";
        } catch (const ib::Error& e) {
            // The `*c.message` test makes a case that was expected to fit fail when it throws.
            EXPECT_TRUE(*c.message && e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
            EXPECT_NE(e.gdsCode(), 0);
            // The refusal carries a nonzero code and the text as sent, with `?` in place of `:v`.
            EXPECT_EQ(e.sql(), QString(c.sql).replace(":v", "?"));
        }
    }
    // The three inserts that fit leave rows; the select inserts nothing and the refused inserts
    // leave nothing.
    EXPECT_EQ(t.scalar("select count(*) from p").toInt(), 3);
}

TEST(IbParams, StoredCodeAndExecuteBlock) {
    TempDb t;
    Query q(&t.db);
    q.setSQL("create procedure ikiye (a integer) returns (b integer) as begin b = :a * 2; suspend; end");
    q.execSQL();
    // The procedure has to be committed before the execute block below can call it.
    t.tr.commitRetaining();
    // Only the header's `:x` is bound. In the body `:x` and `:z` are the block's variables, so 20
    // * 2 + 1 gives 41.
    q.setSQL("execute block (x integer = :x) returns (y integer) as declare z integer; "
             "begin select b from ikiye(:x) into :z; y = z + 1; suspend; end");
    q.paramByName("x").setAsInteger(20);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("y").asInteger(), 41);
}

TEST(IbParams, NullTestOnAParameter) {
    TempDb t;
    t.exec("create table p (a varchar(10))");
    t.exec("insert into p values ('x')");
    t.exec("insert into p values ('y')");
    Query q(&t.db);
    // Both uses of f are one parameter. While f has no value it is NULL, so the test passes every
    // row.
    q.setSQL("select a from p where (:f is null or a = :f) order by a");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // The dataset is closed before it is reopened with the new value of f.
    q.close();
    q.paramByName("f").setAsString("y");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("a").asString(), "y");
}

// Statements with their parameters from a map: the rows an update changed,
// the first value of a select (invalid without a row), a name the text lacks,
// and a value its parameter cannot hold refused in the user's words.
TEST(IbParams, StatementsWithParametersFromAMap) {
    TempDb t;
    t.exec("create table p (i integer, ad varchar(5))");
    // The map's "ad" matches `:AD` without regard to case; exec returns the count of rows changed.
    EXPECT_EQ(ib::exec(t.db, t.tr, "insert into p (i, ad) values (:I, :AD)", {{"I", 1}, {"ad", "ELMA"}}), 1);
    ib::exec(t.db, t.tr, "insert into p (i, ad) values (:I, :AD)", {{"I", 2}, {"AD", QVariant()}});
    // Both rows have i > 0, so two rows change; the delete below matches no row and returns 0.
    EXPECT_EQ(ib::exec(t.db, t.tr, "update p set ad = 'KİRAZ' where i > :I", {{"I", 0}}), 2);
    EXPECT_EQ(ib::exec(t.db, t.tr, "delete from p where i = :I", {{"I", 9}}), 0);

    EXPECT_EQ(ib::scalar(t.db, t.tr, "select ad from p where i = :I", {{"I", 1}}), QVariant("KİRAZ"));
    EXPECT_EQ(ib::scalar(t.db, t.tr, "select count(*) from p").toInt(), 2);
    // An invalid result stands both for no row and for a NULL value, so the two cannot be told
    // apart here.
    EXPECT_FALSE(ib::scalar(t.db, t.tr, "select ad from p where i = :I", {{"I", 9}}).isValid()) << "no row";
    EXPECT_FALSE(ib::scalar(t.db, t.tr, "select null from p where i = 1").isValid()) << "a null value";

    ib::Statement s(&t.db, &t.tr);
    s.setSQL("select i from p where ad = :AD and i = :I");
    // bindAll fills a Statement from the same kind of map before it is run.
    ib::bindAll(s, {{"AD", "KİRAZ"}, {"I", 2}});
    s.execQuery();
    EXPECT_EQ(s.field(0).toInt(), 2);
    s.close();

    // J is not in the text, so the call throws instead of leaving `:I` NULL.
    EXPECT_THROW(ib::exec(t.db, t.tr, "delete from p where i = :I", {{"J", 1}}), ib::Error);
    try {
        ib::exec(t.db, t.tr, "update p set ad = :AD", {{"AD", "ŞEKERLİ"}});
        ADD_FAILURE() << "a text longer than its column went";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.message().contains("en fazla 5 karakter")) << e.message().toStdString();
    }
    try {
        ib::scalar(t.db, t.tr, "select i from p where ad = :AD", {{"AD", "ARMUTLU"}});
        ADD_FAILURE() << "a compared text longer than its column went";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.message().contains("en fazla 5 karakter")) << e.message().toStdString();
    }
    // Both refused statements sent nothing, so the two rows still hold KİRAZ.
    EXPECT_EQ(t.scalar("select count(*) from p where ad = 'KİRAZ'").toInt(), 2);
}
