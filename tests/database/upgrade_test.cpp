// tools/upgradedb: a shop database made before schema versions (base
// scripts and demo rows, as tools/createdb made it until now) reaches the
// newest version with its indexes, statistics and extra-barcode table; a
// current database is left as it is; a failing script stops the tool with
// its name and isql's message; the schema is checked at the end
// (tools/checkschema). The databases of older commits: upgrade_history_test.
#include "shell/schema_version.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun tool(const QString& name, const QStringList& args, const QString& upgradeDir = QString()) {
    QProcess p;
    if (!upgradeDir.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVRUN_UPGRADE_DIR"), upgradeDir);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/") + name, args);
    p.waitForFinished(300000);
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The plans Firebird chooses for statements, one line per statement.
QStringList plans(const QString& path, const QStringList& statements) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), path});
    p.waitForStarted();
    p.write("set planonly on;\n");
    for (const QString& s : statements)
        p.write((s + QStringLiteral(";\n")).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    QStringList lines;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (l.startsWith(QStringLiteral("PLAN"))) lines << l.trimmed();
    return lines;
}

int version(TestDb& db) {
    if (db.scalar("select count(*) from rdb$relations where rdb$relation_name = 'SEMA_SURUM'").toInt() == 0)
        return 1;
    return db.scalar("select max(SURUM) from SEMA_SURUM").toInt();
}

QString oldShop(const QTemporaryDir& dir) {
    const QString path = dir.path() + QStringLiteral("/old.fdb");
    const ToolRun made =
        tool(QStringLiteral("createdb"), {path, QStringLiteral("--demo"), QStringLiteral("--base")});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    return path;
}

} // namespace

TEST(UpgradeDb, AShopMadeBeforeSchemaVersionsReachesTheNewestVersion) {
    QTemporaryDir dir;
    const QString path = oldShop(dir);
    const char* firmIndexStatistics =
        "select rdb$statistics from rdb$indices where rdb$index_name = 'IX_SBASLIK_FIRMAID'";
    {
        TestDb db = TestDb::existing(path, TestDb::Embedded);
        ASSERT_EQ(version(db), 1);
        // Made on an empty table and never recomputed.
        EXPECT_EQ(db.scalar(firmIndexStatistics).toDouble(), 0.0);
        // Two extra barcodes on one product, on lines ended by CR LF as the product card writes them.
        db.exec(
            "update URUNLER set OBRK2 = '1111111111116' || ascii_char(13) || ascii_char(10) || '22222222' "
            "where UID = 1");
        // A product whose ledger rows have no quantity: its stock is empty, not 0.
        db.exec("update STOK set STADET = null where STUID = '2'");
    }

    const ToolRun up = tool(QStringLiteral("upgradedb"), {path});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_TRUE(up.out.contains(QStringLiteral("002_indexes_and_barcodes.sql uygulandı")))
        << up.out.toStdString();

    // The statements the till and the sale lists send read by the new indexes.
    const QStringList p = plans(
        path, {"select * from SFATDETAY where SFATBASID = 5 order by SFATID",
               "select * from SBASLIK where SATTARIHI = current_date order by SATID",
               "select * from SBASLIK where SATAK = 'A' and SATTARIHI = current_date order by SATID",
               "select * from SBASLIK where SATFATNO = '12' order by SATID",
               "select * from SBASLIK where SATAK = 'A' and SATTARIHI = current_date and SATKUL = 'ADMIN' "
               "and SATGENELTOP = 0 and SATFIRMAID = '1' order by SATID desc"});
    ASSERT_EQ(p.size(), 5) << p.join('\n').toStdString();
    EXPECT_EQ(p[0], "PLAN (SFATDETAY ORDER IX_SFATDETAY_BASID_ID)");
    EXPECT_EQ(p[1], "PLAN (SBASLIK ORDER IX_SBASLIK_TARIHI_ID)");
    EXPECT_EQ(p[2], "PLAN (SBASLIK ORDER IX_SBASLIK_TARIHI_ID)");
    EXPECT_EQ(p[3], "PLAN (SBASLIK ORDER IX_SBASLIK_FATNO_ID)");
    EXPECT_FALSE(p[4].contains("PK_SBASLIK")) << p[4].toStdString();

    TestDb db = TestDb::existing(path, TestDb::Embedded);
    EXPECT_EQ(version(db), shell::kSchemaVersion);
    for (const char* index :
         {"IX_SFATDETAY_BASID_ID", "IX_SBASLIK_TARIHI_ID", "IX_SBASLIK_FATNO_ID", "IX_URUNBARKOD_BARKOD"})
        EXPECT_EQ(
            db.scalar("select count(*) from rdb$indices where rdb$index_name = :n", {{"n", index}}).toInt(),
            1)
            << index;

    // The mark of a receipt under way keeps what an invoice's end needs.
    for (const char* column : {"FATTIPI", "MUKELLEF", "VERGINO", "FATURANO"})
        EXPECT_EQ(db.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = 'SFISISARET' "
                            "and trim(rdb$field_name) = :c",
                            {{"c", column}})
                      .toInt(),
                  1)
            << column;

    // The extra barcodes of every product, filled from OBRK2.
    const QList<QVariantList> first = db.rows("select BARKOD from URUNBARKOD where UID = 1 order by BARKOD");
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0][0].toString(), "1111111111116");
    EXPECT_EQ(first[1][0].toString(), "22222222");
    const int withExtra =
        db.scalar("select count(*) from URUNLER where OBRK2 is not null and UID <> 1").toInt();
    EXPECT_GT(withExtra, 0);
    EXPECT_EQ(db.scalar("select count(*) from URUNBARKOD where UID <> 1").toInt(), withExtra);
    EXPECT_EQ(db.scalar("select count(*) from URUNBARKOD b join URUNLER u on u.UID = b.UID "
                        "where u.OBRK2 <> b.BARKOD and b.UID <> 1")
                  .toInt(),
              0);

    // Each product's stock, kept beside the ledger, filled from it: folded
    // rows only, the ledger's sums, empty where the ledger has no quantity.
    EXPECT_GT(db.scalar("select count(*) from STOKTOPLAM").toInt(), 2);
    EXPECT_EQ(db.scalar("select count(*) from STOKTOPLAM where STTBAG <> 0").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from (select STUID as U from STOK where STUID is not null group by STUID) K "
                        "where (select sum(STADET) from STOK where STUID = K.U) is distinct from "
                        "(select iif(sum(STTSAYI) > 0, sum(STTADET), null) from STOKTOPLAM where STTUID = K.U)")
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar("select count(*) from STOKTOPLAM where STTUID = '2' and STTSAYI = 0").toInt(), 1);

    // Statistics recomputed: the sale header's customer index (one value on
    // nearly every sale) no longer counts as the most selective.
    EXPECT_GT(db.scalar(firmIndexStatistics).toDouble(), 0.0);
}

TEST(UpgradeDb, ACurrentDatabaseIsLeftAsItIs) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/new.fdb");
    ASSERT_EQ(tool(QStringLiteral("createdb"), {path, QStringLiteral("--demo")}).exitCode, 0);
    auto snapshot = [&path]() {
        TestDb db = TestDb::existing(path, TestDb::Embedded);
        QStringList s;
        // the newest version first
        for (const QVariantList& r :
             db.rows("select SURUM, UYGULANDI, BETIK from SEMA_SURUM order by SURUM desc"))
            s << r[0].toString() + ' ' + r[1].toString() + ' ' + r[2].toString();
        s << db.scalar("select count(*) from URUNBARKOD").toString();
        s << db.scalar("select count(*) from ANABARKOD").toString();
        s << db.scalar("select list(STTUID || '=' || STTADET || '/' || STTSAYI) from STOKTOPLAM").toString();
        s << db.scalar("select count(*) from rdb$indices").toString();
        s << db.scalar("select list(rdb$statistics) from rdb$indices").toString();
        return s;
    };
    const QStringList before = snapshot();
    EXPECT_EQ(before.first().section(' ', 0, 0).toInt(), shell::kSchemaVersion);

    const ToolRun again = tool(QStringLiteral("upgradedb"), {path});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("güncel (sürüm %1)").arg(shell::kSchemaVersion)))
        << again.out.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The test databases come from createdb like a shop's, and the program needs
// exactly the newest script's version.
TEST(UpgradeDb, NewDatabasesAreAtTheVersionTheProgramNeeds) {
    TestDb db = TestDb::fresh();
    EXPECT_EQ(version(db), shell::kSchemaVersion);
    const QStringList scripts = QDir(QStringLiteral(KAVRUN_SOURCE_DIR "/database/upgrade"))
                                    .entryList({"[0-9][0-9][0-9]_*.sql"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(scripts.isEmpty());
    EXPECT_EQ(scripts.last().left(3).toInt(), shell::kSchemaVersion);
}

TEST(UpgradeDb, AFailingScriptStopsTheToolWithItsName) {
    QTemporaryDir dir;
    const QString path = oldShop(dir);
    const QString scripts = dir.path() + QStringLiteral("/upgrade");
    QDir().mkpath(scripts);
    // The project's scripts, then a trial one numbered after the newest.
    const QDir real(QStringLiteral(KAVRUN_SOURCE_DIR "/database/upgrade"));
    for (const QString& name : real.entryList({"[0-9][0-9][0-9]_*.sql"}, QDir::Files, QDir::Name))
        ASSERT_TRUE(QFile::copy(real.filePath(name), scripts + '/' + name));
    const int trial = shell::kSchemaVersion + 1;
    const QString trialName = QStringLiteral("%1_deneme.sql").arg(trial, 3, 10, QLatin1Char('0'));
    auto write = [&scripts](const QString& name, const QByteArray& sql) {
        QFile f(scripts + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sql);
    };
    write(trialName, "CREATE TABLE URUNLER (X INTEGER);\n");

    const ToolRun broken = tool(QStringLiteral("upgradedb"), {path}, scripts);
    EXPECT_NE(broken.exitCode, 0);
    // One line names the script, isql's own message and the version left.
    const QStringList lines = broken.err.split('\n').filter(trialName + QStringLiteral(" uygulanamadı"));
    ASSERT_EQ(lines.size(), 1) << broken.err.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Table URUNLER already exists"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("sürüm %1 olarak kaldı").arg(shell::kSchemaVersion)))
        << lines[0].toStdString();
    EXPECT_FALSE(broken.err.contains(QStringLiteral("SURUM="))) << broken.err.toStdString();
    {
        TestDb db = TestDb::existing(path, TestDb::Embedded);
        EXPECT_EQ(version(db), shell::kSchemaVersion); // the scripts before it stay applied
    }

    // Mended, the tool goes on from there.
    write(trialName, QStringLiteral("CREATE TABLE DENEME (X INTEGER);\nCOMMIT;\n"
                                    "INSERT INTO SEMA_SURUM (SURUM, BETIK) VALUES (%1, '%2');\nCOMMIT;\n")
                         .arg(trial)
                         .arg(trialName)
                         .toUtf8());
    const ToolRun mended = tool(QStringLiteral("upgradedb"), {path}, scripts);
    EXPECT_EQ(mended.exitCode, 0) << mended.err.toStdString();
    EXPECT_FALSE(mended.out.contains(QStringLiteral("002_"))) << mended.out.toStdString();
    {
        TestDb db = TestDb::existing(path, TestDb::Embedded);
        EXPECT_EQ(version(db), trial);
    }

    // A database newer than the tool's scripts is refused, not "upgraded".
    const ToolRun newer = tool(QStringLiteral("upgradedb"), {path});
    EXPECT_NE(newer.exitCode, 0);
    EXPECT_TRUE(newer.err.contains(
        QStringLiteral("sürüm %1; bu aracın bildiği en yeni sürüm %2").arg(trial).arg(shell::kSchemaVersion)))
        << newer.err.toStdString();
}

// The upgrade ends by comparing the schema with a database made today: a
// database at the newest version that lacks what its base scripts lacked is
// made whole; one that differs otherwise is refused with every difference,
// never reported upgraded.
TEST(UpgradeDb, TheSchemaIsCheckedAgainstTodaysAtTheEnd) {
    {
        // Version 8 without the branch transfers, as the upgradedb before
        // 001 left a database made by a10b794.
        TestDb db = TestDb::fresh();
        db.exec("drop table SSUBESEVK");
        db.disconnectHelper();
        const ToolRun up = tool(QStringLiteral("upgradedb"), {db.path()});
        EXPECT_EQ(up.exitCode, 0) << up.err.toStdString();
        EXPECT_TRUE(up.out.contains(QStringLiteral("SSUBESEVK eklendi"))) << up.out.toStdString();
        EXPECT_TRUE(up.out.contains(QStringLiteral("SSUBESEVK hakları (KAVRUN_ROLE) eklendi")))
            << up.out.toStdString();
        EXPECT_TRUE(up.out.contains(QStringLiteral("güncel (sürüm %1)").arg(shell::kSchemaVersion)))
            << up.out.toStdString();
    }
    {
        TestDb db = TestDb::fresh();
        db.exec("drop index IX_SBASLIK_FATNO_ID");
        db.exec("alter table SFISISARET drop FATURANO");
        db.disconnectHelper();
        const ToolRun up = tool(QStringLiteral("upgradedb"), {db.path()});
        EXPECT_EQ(up.exitCode, 1);
        EXPECT_FALSE(up.out.contains(QStringLiteral("güncel"))) << up.out.toStdString();
        EXPECT_TRUE(up.err.contains(QStringLiteral("şeması bu sürümünkiyle aynı değil (2 fark)")))
            << up.err.toStdString();
        EXPECT_TRUE(up.err.contains(QStringLiteral("eksik: INDEX SBASLIK.IX_SBASLIK_FATNO_ID")))
            << up.err.toStdString();
        EXPECT_TRUE(up.err.contains(QStringLiteral("eksik: COLUMN SFISISARET.FATURANO")))
            << up.err.toStdString();
    }
}

// tools/checkschema on its own: a database createdb makes has today's
// schema; every kind of difference is named.
TEST(CheckSchema, ADatabaseMadeTodayHasTodaysSchema) {
    TestDb db = TestDb::fresh();
    db.disconnectHelper();
    const ToolRun check = tool(QStringLiteral("checkschema"), {db.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("şema güncel"))) << check.out.toStdString();

    // What the check compares: every kind of object of the shop.
    const ToolRun described = tool(QStringLiteral("checkschema"), {QStringLiteral("--describe"), db.path()});
    ASSERT_EQ(described.exitCode, 0) << described.err.toStdString();
    for (const char* line :
         {"DATABASE = CHARACTER SET WIN1254 DIALECT 3", "TABLE SSUBESEVK = tablo",
          "COLUMN SFISISARET.FATURANO = #14 VARCHAR(20) CHARACTER SET WIN1254 COLLATE PXW_TURK",
          "COLUMN SEMA_SURUM.UYGULANDI = #1 TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP",
          "CONSTRAINT SSUBESEVK.PK_SSUBESEVK = PRIMARY KEY (SATID)",
          "INDEX SBASLIK.IX_SBASLIK_FATNO_ID = (SATFATNO,SATID)", "GENERATOR GEN_STOK_ID = artış 1",
          "EXCEPTION KV_HATA = Kavrun veritabanı hatası", "PARAMETER SATIS_TUT.TUTULDU = çıktı #0 SMALLINT",
          "GRANT S ON SSUBESEVK TO KAVRUN_ROLE = nesne türü 0 alıcı türü 13",
          "GRANT X ON SATIS_TUT TO KAVRUN_ROLE = nesne türü 5 alıcı türü 13",
          "GRANT M ON KAVRUN_ROLE TO SYSDBA = nesne türü 13 alıcı türü 8"})
        EXPECT_TRUE(described.out.split('\n').contains(QString::fromUtf8(line))) << line;
    for (const char* kind :
         {"PROCEDURE SATIS_TUT = metin ", "TRIGGER SBASLIK_DONUK = SBASLIK tür 3 sıra 5 metin ",
          "TRIGGER STOKTOPLAM_BITIR = (veritabanı) "})
        EXPECT_TRUE(described.out.contains(QString::fromUtf8(kind))) << kind;
    EXPECT_EQ(tool(QStringLiteral("checkschema"), {}).exitCode, 2);
    EXPECT_EQ(tool(QStringLiteral("checkschema"), {QStringLiteral("/nonexistent/kavrun.fdb")}).exitCode, 3);
}

TEST(CheckSchema, EveryDifferenceIsNamed) {
    TestDb today = TestDb::fresh();
    today.disconnectHelper();
    TestDb db = TestDb::fresh();
    db.exec("alter table CARI alter CNOT type varchar(200)");
    db.exec("alter table SFISISARET drop FATURANO");
    db.exec("drop index IX_SBASLIK_FATNO_ID");
    db.exec("revoke all on SSUBESEVK from role KAVRUN_ROLE");
    db.exec("create or alter procedure SATIS_BIRAK as begin end");
    db.exec("alter trigger SBASLIK_DONUK inactive");
    db.exec("create table FAZLA (X integer)");
    db.disconnectHelper();
    const ToolRun check = tool(QStringLiteral("checkschema"), {db.path(), today.path()});
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    for (const char* line :
         {"farklı: COLUMN CARI.CNOT: beklenen #15 VARCHAR(100) CHARACTER SET WIN1254 COLLATE PXW_TURK; "
          "bulunan #15 VARCHAR(200) CHARACTER SET WIN1254 COLLATE PXW_TURK",
          "eksik: COLUMN SFISISARET.FATURANO (#14 VARCHAR(20) CHARACTER SET WIN1254 COLLATE PXW_TURK)",
          "eksik: INDEX SBASLIK.IX_SBASLIK_FATNO_ID ((SATFATNO,SATID))",
          "eksik: GRANT S ON SSUBESEVK TO KAVRUN_ROLE (nesne türü 0 alıcı türü 13)",
          "fazla: TABLE FAZLA (tablo)", "fazla: COLUMN FAZLA.X (#0 INTEGER)"})
        EXPECT_TRUE(check.out.split('\n').contains(QString::fromUtf8(line))) << line << "\n"
                                                                             << check.out.toStdString();
    for (const char* start :
         {"farklı: PROCEDURE SATIS_BIRAK: beklenen metin ", "farklı: TRIGGER SBASLIK_DONUK: "})
        EXPECT_TRUE(check.out.contains(QString::fromUtf8(start))) << start << "\n" << check.out.toStdString();
}

TEST(UpgradeDb, BadUseAndMissingFiles) {
    EXPECT_EQ(tool(QStringLiteral("upgradedb"), {}).exitCode, 2);
    EXPECT_EQ(tool(QStringLiteral("upgradedb"), {"a.fdb", "b.fdb"}).exitCode, 2);
    const ToolRun missing = tool(QStringLiteral("upgradedb"), {"/nonexistent/kavrun.fdb"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("bulunamadı"))) << missing.err.toStdString();

    TestDb empty = TestDb::empty();
    const ToolRun foreign = tool(QStringLiteral("upgradedb"), {empty.path()});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.err.contains(QStringLiteral("bir Kavrun veritabanı değil")))
        << foreign.err.toStdString();
}

// tools/dbcache writes the page cache into the database header: as given, or
// sized for the file (never below the server's default of 2048 pages).
TEST(DbCache, PageBuffersAreWrittenIntoTheDatabase) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/cache.fdb");
    ASSERT_EQ(tool(QStringLiteral("createdb"), {path}).exitCode, 0);
    auto buffers = [&path]() {
        TestDb db = TestDb::existing(path, TestDb::Embedded);
        return db.scalar("select MON$PAGE_BUFFERS from MON$DATABASE").toInt();
    };
    const ToolRun given = tool(QStringLiteral("dbcache"), {path, QStringLiteral("3000")});
    ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_EQ(buffers(), 3000);
    const ToolRun sized = tool(QStringLiteral("dbcache"), {path});
    ASSERT_EQ(sized.exitCode, 0) << sized.err.toStdString();
    EXPECT_TRUE(sized.out.contains(QStringLiteral("2048 sayfa"))) << sized.out.toStdString();
    EXPECT_EQ(buffers(), 2048);
    EXPECT_EQ(tool(QStringLiteral("dbcache"), {path, QStringLiteral("çok")}).exitCode, 2);
    EXPECT_EQ(tool(QStringLiteral("dbcache"), {dir.path() + QStringLiteral("/yok.fdb")}).exitCode, 1);
}
