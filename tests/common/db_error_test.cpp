// The one error path of the program: a database error is shown to the user
// as a Turkish sentence under the program's title, the engine's own text
// kept under the box's details, and written to the program log with its
// codes, its original text and the statement that failed.
#include "common/db_error.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "tests/fixtures/failure_of.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/testdb.h"

#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Reads the whole program log anew on each call, so every check sees all lines written so far in
// the run; if the file cannot be opened it returns an empty string, and the contains check on it
// then fails.
QString programLogText() {
    QFile f(programLog().GetLogFilenameWithPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The sentences shared by the live-database test and the code-only table below; a change of
// wording has to hold for both.
const QString kDuplicate =
    QStringLiteral("Bu bilgilerle kayıtlı bir kayıt zaten var; aynı kayıt ikinci kez kaydedilemez.");
const QString kInUse =
    QStringLiteral("Bu kayıt başka kayıtlarda kullanılıyor; silinemez ya da değiştirilemez.");
const QString kParentGone =
    QStringLiteral("Kaydın bağlı olduğu kayıt bulunamadı (silinmiş olabilir); kaydedilemedi.");
const QString kRule = QStringLiteral("Girilen değer bu kaydın kurallarına uymuyor; kaydedilemedi.");
const QString kTooLongText = QStringLiteral("Yazılan metin bu alana sığmıyor; kaydedilemedi.");
const QString kTooLargeNumber =
    QStringLiteral("Yazılan ya da hesaplanan sayı bu alan için çok büyük; işlem yapılamadı.");

} // namespace

// Each condition a screen can meet, provoked on a real database: the user
// reads its sentence, the details keep the engine's words, the log has the
// codes, the engine's text and the statement.
TEST(DbError, EachEngineConditionIsToldInTurkishWithTheEnginesTextInTheDetails) {
    // A fresh database with a schema that can provoke each condition: a domain check, a not-null
    // column, a foreign key, a table check, a unique column, and procedures that raise a named
    // exception or overflow a variable.
    TempDb t;
    t.exec("create domain D_FIYAT as double precision check (value >= 0)");
    t.exec("create table GRUP (GID integer not null primary key, GAD varchar(10))");
    t.exec("create table URUN (UID integer not null primary key, UAD varchar(10) not null, "
           "UGRUP integer references GRUP (GID), UADET integer check (UADET < 1000), UFIYAT D_FIYAT, "
           "UKOD varchar(5) unique)");
    t.exec("create exception E_DUR 'Bu işlem yapılamaz.'");
    // The procedure raises E_DUR with a replacement message, and that replacement is what the user
    // is expected to read, not the exception's declared text.
    t.exec("create procedure P_DUR as begin exception E_DUR 'Mali fiş bilgisi değiştirilemez..'; end");
    // A 20-character parameter is assigned to a 3-character variable, so the 8-character
    // 'ABCDEFGH' overflows it inside the procedure.
    t.exec("create procedure P_UZUN (A varchar(20)) as declare variable K varchar(3); begin K = A; end");
    // numeric(4,2) holds at most 99.99 in magnitude, so assigning 123456.0 overflows.
    t.exec("create procedure P_BUYUK as declare variable K numeric(4,2); begin K = 123456.0; end");
    // The single seeded group and product are what the duplicate-key, duplicate-code and
    // still-in-use cases collide with; the count of 1 at the end of the test relies on this being
    // the only product row.
    t.exec("insert into GRUP values (1, 'ÇAY')");
    t.exec("insert into URUN (UID, UAD, UGRUP, UKOD) values (1, 'ÇAY', 1, 'A1')");
    ScriptedDialogs dialogs;

    // Each run builds a new query on the shared connection and transaction; a failing statement
    // throws, and failureOf catches that.
    auto run = [&](const QString& sql) {
        ib::Query q(&t.db, &t.tr);
        q.setSQL(sql);
        q.execSQL();
    };
    // The statement appears twice in each case, once as run and once as it must appear after " |
    // SQL: " in the log.
    struct Case {
        const char* name;
        const char* sql;
        QString text;          // what the user reads
        const char* statement; // as logged
    };
    // Every statement here fails inside the engine, which the origin check in the loop confirms
    // before the text is compared.
    const std::vector<Case> cases = {
        {"a duplicate primary key", "insert into URUN (UID, UAD) values (1, 'ŞEKER')", kDuplicate,
         "insert into URUN (UID, UAD) values (1, 'ŞEKER')"},
        {"a duplicate unique column", "insert into URUN (UID, UAD, UKOD) values (2, 'ŞEKER', 'A1')",
         kDuplicate, "insert into URUN (UID, UAD, UKOD) values (2, 'ŞEKER', 'A1')"},
        {"deleting a record still in use", "delete from GRUP where GID = 1", kInUse,
         "delete from GRUP where GID = 1"},
        {"a record whose parent is gone", "insert into URUN (UID, UAD, UGRUP) values (3, 'UN', 9)",
         kParentGone, "insert into URUN (UID, UAD, UGRUP) values (3, 'UN', 9)"},
        {"an empty required field", "insert into URUN (UID, UAD) values (4, null)",
         QStringLiteral("Boş bırakılamayan bir bilgi girilmedi (URUN.UAD); kaydedilemedi."),
         "insert into URUN (UID, UAD) values (4, null)"},
        {"a check constraint", "update URUN set UADET = 5000 where UID = 1", kRule,
         "update URUN set UADET = 5000 where UID = 1"},
        {"a domain's check", "update URUN set UFIYAT = -1 where UID = 1",
         QStringLiteral("Girilen değer bu alana uygun değil (URUN.UFIYAT); kaydedilemedi."),
         "update URUN set UFIYAT = -1 where UID = 1"},
        {"a text too long inside a procedure", "execute procedure P_UZUN('ABCDEFGH')", kTooLongText,
         "execute procedure P_UZUN('ABCDEFGH')"},
        {"a number too large inside a procedure", "execute procedure P_BUYUK", kTooLargeNumber,
         "execute procedure P_BUYUK"},
        {"the shop database's own exception", "execute procedure P_DUR",
         QStringLiteral("Mali fiş bilgisi değiştirilemez.."), "execute procedure P_DUR"},
        {"any other engine error", "update NOWHERE set A = 1", ui::kDbErrorText, "update NOWHERE set A = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record before each case lets the size check count only this case's box.
        dialogs.clearLog();
        const ib::Error e = failureOf([&] { run(QString::fromUtf8(c.sql)); });
        EXPECT_EQ(e.origin(), ib::Error::Origin::Engine);
        // The sentence chosen depends on the code, so a zero code would mean the mapping was never
        // exercised.
        EXPECT_NE(e.gdsCode(), 0);
        ui::showDbError(e);

        // A failed ASSERT here returns from the whole test, so the remaining cases are not run.
        ASSERT_EQ(dialogs.log().size(), 1);
        const ScriptedDialogs::Entry& shown = dialogs.log().first();
        EXPECT_EQ(shown.kind, ScriptedDialogs::Kind::Error);
        EXPECT_EQ(shown.title, "Kavrun");
        // The code and the engine text are streamed only on failure, to show which condition
        // received the wrong sentence.
        EXPECT_EQ(shown.text, c.text) << e.gdsCode() << " " << e.message().toStdString();
        EXPECT_EQ(shown.details, e.message());

        // The expected log line is built from the level padded to "ERROR    ", both codes, the
        // message passed through simplified() so that line breaks and runs of spaces become single
        // spaces (for example "a\nb" is logged as "a b"), then " | SQL: " and the statement.
        const QString line =
            QStringLiteral("ERROR    ") +
            QStringLiteral("Veritabanı hatası (SQLCODE %1, GDS %2): ").arg(e.sqlCode()).arg(e.gdsCode()) +
            e.message().simplified() + QStringLiteral(" | SQL: ") + QString::fromUtf8(c.statement);
        // The log grows across the cases, so contains only has to find this case's line somewhere
        // in it.
        EXPECT_TRUE(programLogText().contains(line)) << programLogText().toStdString();
    }
    // Nothing of it was written.
    t.tr.commitRetaining();
    EXPECT_EQ(t.scalar("select count(*) from URUN").toInt(), 1);

    // A failure that is no statement's is logged without one.
    dialogs.clearLog();
    // Opening a database file that does not exist fails before any statement exists.
    const ib::Error e = failureOf([&] {
        ib::Database none;
        none.setDatabaseName(t.file.folder() + "/yok.fdb");
        none.params() << "user_name=SYSDBA";
        none.open();
    });
    EXPECT_EQ(e.sqlCode(), -902);
    ui::showDbError(e);
    // A code with no sentence of its own falls back to the general database-error text.
    EXPECT_EQ(dialogs.lastText(), ui::kDbErrorText);
    EXPECT_EQ(dialogs.log().last().details, e.message());
    // No "| SQL:" part: the place follows the text at once.
    const QString logged = programLogText();
    // Without a statement the message is followed directly by " | Yer: " and the source place; the
    // check stops at the file name, because what follows it is not fixed by this test.
    const QString line = QStringLiteral("(SQLCODE -902, GDS %1): %2 | Yer: common/db_error_test.cpp:")
                             .arg(e.gdsCode())
                             .arg(e.message().simplified());
    EXPECT_TRUE(logged.contains(line)) << logged.toStdString();
}

// The codes alone, as the engine's first code of the status vector with the
// ones that tell why, including those a test cannot bring about at will
// (a deadlock between two waiting transactions).
TEST(DbError, EachGdsCodeHasItsText) {
    // The codes list starts with the engine's first code, followed by the codes that tell why.
    struct Case {
        QList<int> codes;
        const char* message;
        QString text;
    };
    // The same first code can lead to different sentences. With 335544466, adding 335544839 gives
    // kInUse, adding 335544838 gives kParentGone, and alone it gives a general sentence. For
    // 335544347 the message decides: a value of "*** null ***" reads as a missing entry and
    // anything else as an unsuitable value, with "T"."A" shown as T.A. For a named exception, the
    // message's third line is shown.
    const std::vector<Case> cases = {
        {{335544665, 335545072},
         "violation of PRIMARY or UNIQUE KEY constraint \"PK\" on table \"T\"",
         kDuplicate},
        {{335544349},
         "attempt to store duplicate value (visible to active transactions) in unique index \"I\"",
         kDuplicate},
        {{335544466, 335544839}, "violation of FOREIGN KEY constraint \"FK\" on table \"P\"", kInUse},
        {{335544466, 335544838}, "violation of FOREIGN KEY constraint \"FK\" on table \"C\"", kParentGone},
        {{335544466},
         "violation of FOREIGN KEY constraint \"FK\" on table \"C\"",
         QStringLiteral("Kayıt, bağlı olduğu kayıtlarla uyuşmuyor; işlem yapılamadı.")},
        {{335544347},
         "validation error for column \"T\".\"A\", value \"*** null ***\"",
         QStringLiteral("Boş bırakılamayan bir bilgi girilmedi (T.A); kaydedilemedi.")},
        {{335544347},
         "validation error for column \"T\".\"A\", value \"-1\"",
         QStringLiteral("Girilen değer bu alana uygun değil (T.A); kaydedilemedi.")},
        {{335544879},
         "validation error for variable \"K\", value \"*** null ***\"",
         QStringLiteral("Boş bırakılamayan bir bilgi girilmedi; kaydedilemedi.")},
        {{335544558}, "Operation violates CHECK constraint INTEG_1 on view or table T", kRule},
        {{335544345, 335544451}, "lock conflict on no wait transaction", ui::kConflictText},
        {{335544336, 335544451}, "deadlock\nupdate conflicts with concurrent update", ui::kConflictText},
        {{335544451}, "update conflicts with concurrent update", ui::kConflictText},
        {{335544878}, "concurrent transaction number is 12", ui::kConflictText},
        {{335544321, 335544914},
         "arithmetic exception, numeric overflow, or string truncation\nstring right truncation",
         kTooLongText},
        {{335544321, 335544779},
         "arithmetic exception, numeric overflow, or string truncation\nInteger overflow.",
         kTooLargeNumber},
        {{335544321, 335544916},
         "arithmetic exception, numeric overflow, or string truncation\nnumeric value is out",
         kTooLargeNumber},
        {{335544321},
         "arithmetic exception, numeric overflow, or string truncation",
         QStringLiteral("Yazılan ya da hesaplanan değer bu alana sığmıyor; işlem yapılamadı.")},
        {{335544334},
         "conversion error from string \"ABC\"",
         QStringLiteral("Yazılan değer bu alanın türüne çevrilemedi (sayı ya da tarih bekleniyor); "
                        "işlem yapılamadı.")},
        {{335544517, 335544382},
         "exception 1\nKV_HATA\nST_EKLE: satış bulunamadı: 7\nAt procedure 'ST_EKLE'",
         QStringLiteral("ST_EKLE: satış bulunamadı: 7")},
        {{335544569, 335544634}, "Dynamic SQL Error\nSQL error code = -104\nToken unknown", ui::kDbErrorText},
        {{335544352}, "no permission for SELECT access to TABLE T", ui::kDbErrorText},
        // The server gone: whatever the statement was, the user reads the
        // lost connection, never the engine's network English.
        {{335544726}, "Error reading data from the connection.", ui::kConnectionLostText},
        {{335544727}, "Error writing data to the connection.", ui::kConnectionLostText},
        {{335544721, 335544727},
         "Unable to complete network request to host \"localhost\".\nError writing data to the connection.",
         ui::kConnectionLostText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // engine() builds an error of engine origin from the message, SQLCODE -1 and the codes, so
        // no database is needed for these cases.
        const ib::Error e = ib::Error::engine(QString::fromUtf8(c.message), -1, c.codes);
        EXPECT_EQ(ui::dbErrorText(e), c.text);
        // Whatever sentence is chosen, the details are always the engine's message unchanged.
        EXPECT_EQ(ui::dbErrorDetails(e), e.message());
    }
}

// The data layer's own sentences are Turkish already and are shown alone;
// a mistake of the program's code reads "İşlem yapılamadı." with the
// layer's English under the details and in the log.
TEST(DbError, LayerSentencesAsTheyAreAndProgrammingMistakesAsNotDone) {
    ScriptedDialogs dialogs;
    // An error built from a message alone has layer origin; its sentence is shown as it is and its
    // details stay empty.
    const ib::Error empty(QStringLiteral("Liste boş; bu işlem yapılamaz."));
    EXPECT_EQ(empty.origin(), ib::Error::Origin::Layer);
    ui::showDbError(empty);
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.log().first().text, "Liste boş; bu işlem yapılamaz.");
    EXPECT_EQ(dialogs.log().first().details, "");

    // A layer's refusal that carries an engine code keeps its own sentence.
    dialogs.clearLog();
    // This error carries the same code that, coming from the engine, reads as kTooLongText; the
    // layer origin keeps the error's own sentence instead.
    const ib::Error tooLong(
        QStringLiteral("Yazılan metin bu alana sığmıyor: en fazla 3 karakter yazılabilir."), -802, 335544914,
        ib::Error::Origin::Layer);
    ui::showDbError(tooLong);
    EXPECT_EQ(dialogs.lastText(), tooLong.message());

    dialogs.clearLog();
    const ib::Error mistake = ib::Error::programming(QStringLiteral("Field 'YOKALAN' not found"));
    // The lead text ends in "\n" and is placed in front of the sentence; a programming mistake
    // always reads as the general not-done sentence.
    ui::showDbError(mistake, QStringLiteral("Satış kaydedilemedi.\n"));
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.log().first().text, "Satış kaydedilemedi.\nİşlem yapılamadı.");
    EXPECT_EQ(dialogs.log().first().details, "Field 'YOKALAN' not found");
    // A programming mistake has no engine codes, so both are logged as 0.
    EXPECT_TRUE(programLogText().contains("Veritabanı hatası (SQLCODE 0, GDS 0): Field 'YOKALAN' not found"));
}

// A lead text goes in front of the chosen sentence, showDbErrorIn adds a title and a closing text,
// and logDbError writes to the log without showing any box.
TEST(DbError, LeadSentenceAndLogOnly) {
    ScriptedDialogs dialogs;
    // This code alone, with no second code, picks the general arithmetic sentence from the table
    // above.
    const ib::Error e(QStringLiteral("arithmetic exception, numeric overflow"), -802, 335544321);

    ui::showDbError(e, QStringLiteral("Firma bilgileri okunamadı, Program kapatılacak.\n"));
    EXPECT_EQ(dialogs.lastText(), "Firma bilgileri okunamadı, Program kapatılacak.\nYazılan ya da hesaplanan "
                                  "değer bu alana sığmıyor; işlem yapılamadı.");
    EXPECT_EQ(dialogs.log().last().details, "arithmetic exception, numeric overflow");

    dialogs.clearLog();
    // The prefix and suffix are joined to the sentence exactly as given; no separator is added.
    ui::showDbErrorIn(QStringLiteral("Satış"), e, QStringLiteral("Önce: "), QStringLiteral("\nSonra."));
    EXPECT_EQ(dialogs.log().last().title, "Satış");
    EXPECT_EQ(dialogs.lastText(),
              "Önce: Yazılan ya da hesaplanan değer bu alana sığmıyor; işlem yapılamadı.\nSonra.");

    dialogs.clearLog();
    ui::logDbError(ib::Error(QStringLiteral("connection lost"), -902, 335544726));
    // logDbError records nothing in the dialog log; only the program log changes.
    EXPECT_TRUE(dialogs.log().isEmpty());
    EXPECT_TRUE(
        programLogText().contains("Veritabanı hatası (SQLCODE -902, GDS 335544726): connection lost"));
}

// Two users change one row: the second one's statement fails on the first
// one's uncommitted change. The user reads a Turkish sentence, not the
// engine's words; the log keeps those with the codes; the row is as the
// first user left it.
TEST(DbError, ALockConflictIsToldInTurkishAndLoggedAsTheEngineSaidIt) {
    TempDb t;
    t.exec("create table URUN (UID integer not null primary key, FIYAT double precision)");
    t.exec("insert into URUN values (1, 10)");
    ib::Database other;
    ib::Transaction otherTr(&other);
    // A second connection to the same file stands in for a second user with their own transaction.
    t.file.connect(other, otherTr);
    ScriptedDialogs dialogs;

    auto update = [](ib::Database& db, ib::Transaction& tr, double price) {
        ib::Query q(&db, &tr);
        q.setSQL("update URUN set FIYAT = :F where UID = 1");
        q.paramByName("F").setAsFloat(price);
        q.execSQL();
    };
    // The first user's change stays uncommitted and holds the row.
    update(t.db, t.tr, 11); // not committed yet
    // The second user's update of the same row fails on that held change.
    const ib::Error e = failureOf([&] { update(other, otherTr, 12); });
    EXPECT_TRUE(ui::isLockConflict(e)) << e.gdsCode() << " " << e.message().toStdString();
    ui::showDbError(e);
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.lastText(), ui::kConflictText);
    // Guards against the engine's English wording reaching the user's sentence.
    EXPECT_FALSE(dialogs.lastText().contains("conflict"));
    EXPECT_TRUE(programLogText().contains(
        QStringLiteral("GDS %1): %2").arg(e.gdsCode()).arg(e.message().simplified())));

    // After both commits the row holds 11, the first user's value, because the second update never
    // took effect.
    t.tr.commitRetaining();
    otherTr.commitRetaining();
    EXPECT_EQ(t.file.scalar("select FIYAT from URUN where UID = 1").toDouble(), 11);
    other.close();

    // A key-violation code is not counted as a lock conflict.
    EXPECT_FALSE(
        ui::isLockConflict(ib::Error(QStringLiteral("violation of PRIMARY or UNIQUE KEY"), -803, 335544665)));
}
