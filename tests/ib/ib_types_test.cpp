/*
 * These tests check how the ib layer turns Firebird columns into QVariants and parameters back
 * into column values. Each test builds a private database with TempDb, fills it through Query
 * parameters or SQL literals, and reads it back field by field. The tests cover the value type of
 * each column type, NULL against empty text, Turkish text over WIN1254 and UTF8 attachments, and
 * how collations treat Turkish letters in CONTAINING. One Query is often reused by calling setSQL
 * and open again, and the tests check what its fields read after such a change.
 */
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

using namespace ib;

namespace {
// The string has 20 characters, including dotted and dotless i in both cases and the euro sign. A
// lossy conversion anywhere shows up as a changed string or a changed length.
const QString kTurkish = QString::fromUtf8("çğıİöşü ÇĞÖŞÜ Iİıi €");
}

TEST(IbTypes, ColumnsMapToQtTypes) {
    TempDb t;
    t.exec("create table x (s smallint, i integer, b bigint, f float, d double precision, n numeric(15,2), "
           "n4 numeric(4,1), c char(5), v varchar(5), dt date, tm time, ts timestamp, bo boolean, "
           "tx blob sub_type text, bn blob sub_type binary)");
    Query ins(&t.db);
    ins.setSQL(
        "insert into x values (-3, 2000000000, -9000000000000, 1.5, 2.25, 1234567.89, 123.4, 'ab', '', "
        "'2026-02-28', '23:59:58.1234', '2026-02-28 10:11:12.345', true, :tx, :bn)");
    QString longText;
    // 5000 copies of the 20-character kTurkish give a text blob of 100000 characters.
    for (int i = 0; i < 5000; ++i)
        longText += kTurkish;
    ins.paramByName("tx").setAsString(longText);
    QByteArray bin;
    // The blob is 70000 bytes cycling through 0..255. Every byte value appears, zero included, and
    // the length is over 65535.
    for (int i = 0; i < 70000; ++i)
        bin += char(i % 256);
    ins.paramByName("bn").setValue(bin);
    ins.execSQL();

    Query q(&t.db);
    q.setSQL("select * from x");
    q.open();
    // There are 15 columns, one per column type created above; the loop below depends on this
    // order and count.
    ASSERT_EQ(q.fieldCount(), 15);
    struct Expect {
        const char* name;
        DataType type;
        QVariant value;
    };
    // Each entry fixes both the DataType and the QVariant type. For example, numeric(15,2) reads
    // as the double 1234567.89, and the time '23:59:58.1234' reads back with 123 milliseconds.
    const Expect expected[] = {
        {"S", DataType::SmallInt, QVariant(int(-3))},
        {"I", DataType::Integer, QVariant(int(2000000000))},
        {"B", DataType::BigInt, QVariant(qlonglong(-9000000000000LL))},
        {"F", DataType::Float, QVariant(1.5)},
        {"D", DataType::Double, QVariant(2.25)},
        {"N", DataType::Numeric, QVariant(1234567.89)},
        {"N4", DataType::Numeric, QVariant(123.4)},
        {"C", DataType::String, QVariant(QString("ab"))}, // CHAR padding is dropped
        {"V", DataType::String, QVariant(QString(""))},
        {"DT", DataType::Date, QVariant(QDate(2026, 2, 28))},
        {"TM", DataType::Time, QVariant(QTime(23, 59, 58, 123))},
        {"TS", DataType::Timestamp, QVariant(QDateTime(QDate(2026, 2, 28), QTime(10, 11, 12, 345)))},
        {"BO", DataType::Boolean, QVariant(true)},
        {"TX", DataType::Blob, QVariant(longText)},
        {"BN", DataType::Blob, QVariant(bin)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        Field& f = q.fieldByName(e.name);
        EXPECT_EQ(f.type(), e.type);
        // Type ids are compared on their own because QVariant equality compares numbers across
        // types, so an int read where a qlonglong is expected would pass the next check.
        EXPECT_EQ(f.value().typeId(), e.value.typeId());
        EXPECT_EQ(f.value(), e.value);
    }
    // size is the declared length of 5, even though the value read has its padding dropped.
    EXPECT_EQ(q.fieldByName("c").size(), 5);
    // Scale is negative, as a power of ten: numeric(15,2) reports -2.
    EXPECT_EQ(q.fieldByName("n").scale(), -2);
    EXPECT_EQ(q.fieldByName("n").asString(), "1234567.89");
    // Dates format as day.month.year with dots.
    EXPECT_EQ(q.fieldByName("dt").asString(), "28.02.2026");

    // Whole numbers held as doubles read as plain digits.
    q.setSQL("select cast(100000000 as double precision) as big, cast(0.5 as double precision) as half, "
             "cast(:v as varchar(20)) as txt from rdb$database");
    // The double 250000000.0 bound to a varchar cast must reach the server as plain digits, with
    // no exponent, since the text comes back as "250000000".
    q.paramByName("v").setAsFloat(250000000.0);
    q.open();
    EXPECT_EQ(q.fieldByName("big").asString(), "100000000");
    EXPECT_EQ(q.fieldByName("half").asString(), "0.5");
    EXPECT_EQ(q.fieldByName("txt").asString(), "250000000");

    // A field held across a change of shape no longer reads a column.
    Field& old = q.fieldByName("big");
    q.setSQL("select null as nothing, 1 as big2 from rdb$database");
    q.open();
    EXPECT_TRUE(q.fieldByName("nothing").isNull());
    EXPECT_TRUE(old.isNull());
    q.setSQL("select 1 as a, 2 as a from rdb$database");
    q.open();
    // A repeated column name gets a _1 suffix, and fieldByName matches it in any case, as "a_1"
    // shows.
    EXPECT_EQ(q.fieldNames(), QStringList({"A", "A_1"}));
    EXPECT_EQ(q.fieldByName("a_1").asInteger(), 2);
}

TEST(IbTypes, NullIsNotEmptyText) {
    TempDb t;
    t.exec("create table x (id integer, a varchar(10))");
    Query ins(&t.db);
    ins.setSQL("insert into x values (:id, :a)");
    ins.paramByName("id").setAsInteger(1);
    ins.paramByName("a").setAsString("");
    ins.execSQL();
    ins.paramByName("id").setAsInteger(2);
    // clear() binds NULL, unlike row 1, where setAsString("") stored an empty string; char_length
    // then gives 0 for row 1 and NULL for row 2.
    ins.paramByName("a").clear();
    ins.execSQL();
    Query q(&t.db);
    q.setSQL("select a, a is null as isnul, char_length(a) as len from x order by id");
    q.open();
    EXPECT_FALSE(q.fieldByName("a").isNull());
    EXPECT_EQ(q.fieldByName("a").value(), QVariant(QString("")));
    EXPECT_FALSE(q.fieldByName("isnul").asBoolean());
    EXPECT_EQ(q.fieldByName("len").asInteger(), 0);
    q.next();
    EXPECT_TRUE(q.fieldByName("a").isNull());
    EXPECT_TRUE(q.fieldByName("isnul").asBoolean());
    // The as-accessors give "" and 0.0 for NULL, so only isNull tells NULL apart from empty text.
    EXPECT_EQ(q.fieldByName("a").asString(), "");
    EXPECT_EQ(q.fieldByName("a").asFloat(), 0.0);
}

// Turkish letters survive parameters, literals in the SQL text and fetching,
// both on the shop's WIN1254 connection and on a UTF8 one to the same data.
TEST(IbTypes, TurkishTextRoundTrip) {
    TempDb t;
    t.exec("create table x (id integer, a varchar(40), c char(20), tx blob sub_type text)");
    Query ins(&t.db);
    // kTurkish goes into the SQL text as a literal for column c, while a and tx get it through the
    // parameter :a, which is used twice. Both conversion paths are tested.
    ins.setSQL(QString("insert into x values (1, :a, '%1', :a)").arg(kTurkish));
    ins.paramByName("a").setAsString(kTurkish);
    ins.execSQL();
    // The commit lets the second attachment, opened further down, see the row.
    t.tr.commitRetaining();

    Query q(&t.db);
    q.setSQL("select a, c, tx, char_length(a) as len, upper(a) as up from x where a = :a");
    q.paramByName("a").setAsString(kTurkish);
    q.open();
    // The WHERE clause finds the row only if the parameter converts to the same bytes as the
    // stored value.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("a").asString(), kTurkish);
    // kTurkish is exactly 20 characters, so it fills char(20) and no padding has to be dropped.
    EXPECT_EQ(q.fieldByName("c").asString(), kTurkish);
    EXPECT_EQ(q.fieldByName("tx").asString(), kTurkish);
    // char_length counts characters, 20 here, which equals QString::size because none of them
    // needs a surrogate pair.
    EXPECT_EQ(q.fieldByName("len").asInteger(), kTurkish.size());
    // size is the declared length in characters (40), not bytes, on either attachment.
    EXPECT_EQ(q.fieldByName("a").size(), 40);

    // A character WIN1254 lacks (the lira sign among them) arrives as '?'.
    q.setSQL("select cast(:s as varchar(10)) from rdb$database");
    q.paramByName("s").setAsString(QString::fromUtf8("5 ₺ 中"));
    q.open();
    // Each character without a WIN1254 form becomes a single '?', so "5 ₺ 中" reads "5 ? ?".
    EXPECT_EQ(q.field(0).asString(), "5 ? ?");

    // A second attachment to the same file asks for UTF8. The server converts the stored text, so
    // both the parameter lookup and the values must still match kTurkish.
    Database u;
    Transaction ut(&u);
    u.setDatabaseName(t.path);
    u.params() << "user_name=SYSDBA"
               << "lc_ctype=UTF8";
    u.setDefaultTransaction(&ut);
    u.open();
    Query uq(&u);
    uq.setSQL("select a, c from x where a = :a");
    uq.paramByName("a").setAsString(kTurkish);
    uq.open();
    ASSERT_EQ(uq.recordCount(), 1);
    EXPECT_EQ(uq.fieldByName("a").asString(), kTurkish);
    EXPECT_EQ(uq.fieldByName("c").asString(), kTurkish);
    EXPECT_EQ(uq.fieldByName("a").size(), 40);
}

// What the shop database's default collation does with Turkish letters in
// CONTAINING, which the search screens use for typed words.
TEST(IbTypes, ContainingWithTurkishLetters) {
    TempDb t;
    t.exec("create table x (ad varchar(40))");
    Query ins(&t.db);
    ins.setSQL("insert into x values (:a)");
    ins.paramByName("a").setAsString(QString::fromUtf8("ŞEKER"));
    ins.execSQL();
    ins.paramByName("a").setAsString(QString::fromUtf8("şeker"));
    ins.execSQL();
    ins.paramByName("a").setAsString(QString::fromUtf8("SIRA"));
    ins.execSQL();
    ins.paramByName("a").setAsString(QString::fromUtf8("İNCİR"));
    ins.execSQL();
    Query q(&t.db);
    q.setSQL("select count(*) from x where ad containing :w");
    // close() runs before each new binding, so the next open runs the query again with the new
    // word instead of reusing the open result.
    auto count = [&](const char* w) {
        q.close();
        q.paramByName("w").setAsString(QString::fromUtf8(w));
        q.open();
        return q.field(0).asInteger();
    };
    // CONTAINING ignores case here, so both ŞEKER and şeker match both spellings of the word.
    EXPECT_EQ(count("şek"), 2);
    EXPECT_EQ(count("ŞEK"), 2);
    EXPECT_EQ(count("eke"), 2);
    // The default WIN1254 collation folds i to I (not to İ) and ı to I, so
    // "incir" misses "İNCİR"; the PXW_TURK collation gets it right.
    EXPECT_EQ(count("incir"), 0);
    EXPECT_EQ(count("İncİr"), 1);
    EXPECT_EQ(count("sıra"), 1);
    // The lambda holds q by reference, so after setSQL it runs the collated statement, which uses
    // the same parameter name w.
    q.setSQL("select count(*) from x where ad collate pxw_turk containing :w");
    EXPECT_EQ(count("incir"), 1);
    EXPECT_EQ(count("şek"), 2);
    EXPECT_EQ(count("sıra"), 1);
    // The _win1254 introducer gives the literal a character set. upper then uses that set's
    // default collation in the first column and pxw_turk in the second, where i becomes İ.
    q.setSQL("select upper(_win1254 'iı'), upper(_win1254 'iı' collate pxw_turk) from rdb$database");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "II");
    EXPECT_EQ(q.field(1).asString(), QString::fromUtf8("İI"));
}
