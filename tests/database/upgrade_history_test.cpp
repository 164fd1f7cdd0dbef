// tools/upgradedb on the databases every older commit of this repository
// made: the base scripts as they were (tests/database/history/base-<commit>:
// before a10b794 without the fiscal marks and the sale holds, before efa5f04
// without the branch transfers), taken by the upgrade scripts of their time
// to every schema version there was (007 also as 53bce86 wrote it), and two
// databases the older upgradedb left short (version 2 on the oldest base
// scripts, version 8 without SSUBESEVK). Each gets a few rows of a shop, is
// upgraded, and must then have the schema of a database made today (compared
// by tools/checkschema with a copy of the test template) and still the rows
// that were written. One case per database, so ctest runs them side by side.
#include "shell/schema_version.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <ostream>

namespace {

const QString kSource = QStringLiteral(KAVRUN_SOURCE_DIR);
const QString kHistory = kSource + QStringLiteral("/tests/database/history");
const QString kUpgrade = kSource + QStringLiteral("/database/upgrade");

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun tool(const QString& name, const QStringList& args, const QMap<QString, QString>& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(kSource + QStringLiteral("/tools/") + name, args);
    p.waitForFinished(300000);
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A database as a commit of the past left it.
// The upgradedb of its time had no 001: what its base scripts lacked stayed
// missing at every version it reached.
struct Past {
    std::string name; // the test's name
    std::string base; // base scripts: tests/database/history/base-<base>
    int version;      // the version the upgrade scripts of its time took it to (1: none)
    bool old007;      // 007 as 53bce86 wrote it
};

void PrintTo(const Past& p, std::ostream* os) {
    *os << p.name;
}

// The numbers of the upgrade scripts, 002 to the newest.
QList<int> versions() {
    QList<int> v;
    for (const QString& f : QDir(kUpgrade).entryList({"[0-9][0-9][0-9]_*.sql"}, QDir::Files, QDir::Name))
        if (f.left(3).toInt() >= 2) v << f.left(3).toInt();
    return v;
}

std::vector<Past> pasts() {
    std::vector<Past> p = {
        // 218fed6, 1732a6c and every commit before a10b794.
        {"BeforeFiscalMarks_e824f3e", "e824f3e", 1, false},
        // a10b794 until efa5f04: the fiscal marks, no branch transfers.
        {"BeforeBranchTransfers_a10b794", "a10b794", 1, false},
        // efa5f04 until schema versions came (a5469f8).
        {"LastBeforeVersions_efa5f04", "efa5f04", 1, false},
        // The oldest base scripts taken to version 2 by a5469f8's upgradedb.
        {"BeforeFiscalMarksAtVersion2", "e824f3e", 2, false},
        // a10b794's database taken to version 8 by the upgradedb before 001.
        {"BeforeBranchTransfersAtVersion8", "a10b794", 8, false},
        // Version 7 as 53bce86 made it, before 8b360c7 rewrote STOK_SAY.
        {"Version7Of53bce86", "efa5f04", 7, true},
    };
    // Every version there has been, as its upgrade script made it.
    for (int v : versions())
        p.push_back({"Version" + std::to_string(v), "efa5f04", v, false});
    return p;
}

// The shop's own rows: a product with two extra barcodes, a customer, a
// wholesale sale of two lines on the customer's account, the stock ledger,
// and where the tables exist a receipt mark, a branch transfer and a day's
// sale number.
void fill(TestDb& db) {
    auto has = [&db](const char* table) {
        return db.scalar("select count(*) from rdb$relations where rdb$relation_name = :t", {{"t", table}})
                   .toInt() == 1;
    };
    db.exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, UBIRIM, USONALFIYAT, USONSATFIY, UGRUP1, OBRK2) "
            "values (1001, 'K1001', '8690000000011', 'ÇAY İÇİN ŞEKER 1 KG', 'ADET', 10.25, 15.5, 'GIDA', "
            "'2700000000011' || ascii_char(13) || ascii_char(10) || '2800000000012')");
    db.exec("insert into URUNLER (UID, UBARKOD, UAD, USONALFIYAT, USONSATFIY) "
            "values (1002, '8690000000028', 'ığüşöç İĞÜŞÖÇ', 3, 4.75)");
    db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CVERGINO, CRISKLIMIT) "
            "values (100, 'MÜŞTERİ', 'ŞÜKRÜ BAKKAL', '1234567890', 5000)");
    db.exec(
        "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATTIPI, SATFIRMAID, SATFIRMAADI, SATTOPLAM, "
        "SATGENELTOP, SATAK, SATKUL, SATTIP, SATFATNOGUN) "
        "values (500, '500', date '2026-12-01', 'VADELİ', '100', 'ŞÜKRÜ BAKKAL', 40.5, 40.5, 'K', 'ADMIN', "
        "'TOPTAN', 1)");
    db.exec("insert into SFATDETAY (SFATID, SFATBASID, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, SFATKDV, "
            "SFATTUTAR, SFATTOPLAM, SFATUID, SFATTAR, SFATKUL) "
            "values (900, 500, '8690000000011', 'ÇAY İÇİN ŞEKER 1 KG', 2, 10, 15.5, 31, '1001', "
            "date '2026-12-01', 'ADMIN')");
    db.exec("insert into SFATDETAY (SFATID, SFATBASID, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, SFATKDV, "
            "SFATTUTAR, SFATTOPLAM, SFATUID, SFATTAR, SFATKUL) "
            "values (901, 500, '8690000000028', 'ığüşöç İĞÜŞÖÇ', 2, 20, 4.75, 9.5, '1002', "
            "date '2026-12-01', 'ADMIN')");
    db.exec("insert into STOK (STID, STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STBARKOD, STGTUR) "
            "values (700, '1', '1001', 'ÇAY İÇİN ŞEKER 1 KG', date '2026-11-30', 'alış', 20, "
            "'8690000000011', 'a')");
    db.exec(
        "insert into STOK (STID, STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STBARKOD, STGTUR) "
        "values (701, '500', '1001', 'ÇAY İÇİN ŞEKER 1 KG', date '2026-12-01', 'satış', -2, '8690000000011', "
        "'s')");
    db.exec(
        "insert into STOK (STID, STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STBARKOD, STGTUR) "
        "values (702, '500', '1002', 'ığüşöç İĞÜŞÖÇ', date '2026-12-01', 'satış', -2, '8690000000028', 's')");
    db.exec("insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKTIP, CKTIPDETAY, CKASFID) "
            "values (300, 100, 'ŞÜKRÜ BAKKAL', date '2026-12-01', 40.5, 'Satış', 'Toptan satış 500', '500')");
    if (has("SFISISARET"))
        db.exec("insert into SFISISARET (SATID, CIHAZ, TIPI, TOPLAM, NAKIT, KART, ZAMAN) "
                "values (501, 'AB12345678', 'PEŞİN', 1550, 1550, 0, timestamp '2026-12-01 10:00:00')");
    if (has("SSUBESEVK"))
        db.exec("insert into SSUBESEVK (SATID, SUBE, ALID, ZAMAN) "
                "values (500, 'ŞUBE 2:/srv/kavrun/sube2.fdb', 7, timestamp '2026-12-01 11:00:00')");
    if (has("SATGUNNO"))
        db.exec("insert into SATGUNNO (TARIH, GUNNO, SATID) values (date '2026-12-01', 1, 500)");
}

// Every row of the shop's own tables, in every column they had before the
// upgrade, as text: what must come through it unchanged.
const char* const kShopTables[] = {"URUNLER",    "CARI", "SBASLIK",    "SFATDETAY", "STOK",    "CARIKART",
                                   "FIRMABILGI", "KUL",  "SFISISARET", "SSUBESEVK", "SATGUNNO"};

QMap<QString, QStringList> columnsOf(TestDb& db) {
    QMap<QString, QStringList> c;
    for (const char* t : kShopTables)
        for (const QVariantList& r :
             db.rows("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = :t "
                     "order by rdb$field_position",
                     {{"t", t}}))
            c[t] << r[0].toString();
    return c;
}

QStringList rowsOf(TestDb& db, const QMap<QString, QStringList>& columns) {
    QStringList out;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        for (const QVariantList& r :
             db.rows(QStringLiteral("select %1 from %2 order by 1").arg(it.value().join(','), it.key()))) {
            QStringList v;
            for (const QVariant& x : r)
                v << (x.isNull() ? QStringLiteral("<null>") : x.toString());
            out << it.key() + ": " + v.join('|');
        }
    }
    return out;
}

int version(TestDb& db) {
    if (db.scalar("select count(*) from rdb$relations where rdb$relation_name = 'SEMA_SURUM'").toInt() == 0)
        return 1;
    return db.scalar("select max(SURUM) from SEMA_SURUM").toInt();
}

class UpgradeFromThePast : public ::testing::TestWithParam<Past> {};

} // namespace

TEST_P(UpgradeFromThePast, ReachesTodaysSchemaWithItsRows) {
    const Past& past = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/shop.fdb");

    // The base scripts of its commit...
    const ToolRun made = tool(QStringLiteral("createdb"), {path, QStringLiteral("--base")},
                              {{"KAVRUN_BASE_DIR", kHistory + "/base-" + QString::fromStdString(past.base)}});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // ...and the upgrade scripts of their time, as the upgradedb of that time
    // ran them (no check, no 001 where it had none).
    if (past.version > 1) {
        const QString old = dir.path() + QStringLiteral("/upgrade");
        QDir().mkpath(old);
        for (const QString& f :
             QDir(kUpgrade).entryList({"[0-9][0-9][0-9]_*.sql"}, QDir::Files, QDir::Name)) {
            const int n = f.left(3).toInt();
            if (n <= 1 || n > past.version) continue;
            const QString from =
                n == 7 && past.old007
                    ? kHistory + QStringLiteral("/upgrade-53bce86/007_stock_status_merge.sql")
                    : QDir(kUpgrade).filePath(f);
            ASSERT_TRUE(QFile::copy(from, old + '/' + f)) << from.toStdString();
        }
        const ToolRun then = tool(QStringLiteral("upgradedb"), {path},
                                  {{"KAVRUN_UPGRADE_DIR", old}, {"KAVRUN_UPGRADE_NO_CHECK", "1"}});
        ASSERT_EQ(then.exitCode, 0) << then.err.toStdString();
    }

    QMap<QString, QStringList> columns;
    QStringList before;
    {
        TestDb db = TestDb::existing(path, TestDb::Embedded);
        ASSERT_EQ(version(db), past.version);
        fill(db);
        columns = columnsOf(db);
        before = rowsOf(db, columns);
    }
    ASSERT_GT(before.size(), 10);

    const ToolRun up = tool(QStringLiteral("upgradedb"), {path});
    ASSERT_EQ(up.exitCode, 0) << up.out.toStdString() << up.err.toStdString();
    EXPECT_TRUE(up.err.isEmpty()) << up.err.toStdString();

    // Today's schema: compared with a database made today (the template).
    const QString today = dir.path() + QStringLiteral("/today.fdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAVRUN_TEST_TEMPLATE), today));
    const ToolRun check = tool(QStringLiteral("checkschema"), {path, today});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("şema güncel"))) << check.out.toStdString();

    TestDb db = TestDb::existing(path, TestDb::Embedded);
    EXPECT_EQ(version(db), shell::kSchemaVersion);
    // The rows as they were written, in every column they had.
    EXPECT_EQ(rowsOf(db, columns), before);

    // What the upgrade derives from them: the extra barcodes, the main
    // barcodes and the stock with its exits.
    const QList<QVariantList> extra =
        db.rows("select BARKOD from URUNBARKOD where UID = 1001 order by BARKOD");
    ASSERT_EQ(extra.size(), 2);
    EXPECT_EQ(extra[0][0].toString(), "2700000000011");
    EXPECT_EQ(extra[1][0].toString(), "2800000000012");
    EXPECT_EQ(db.scalar("select BARKOD from ANABARKOD where UID = 1002").toString(), "8690000000028");
    EXPECT_EQ(db.scalar("select sum(STTADET) from STOKTOPLAM where STTUID = '1001'").toInt(), 18);
    EXPECT_EQ(db.scalar("select sum(STTCIKAN) from STOKTOPLAM where STTUID = '1001'").toInt(), -2);

    // The objects the issue of old databases was about, and the program's
    // rights on them, with rows written through the program's role.
    ib::Database ib1;
    ib::Transaction ibt1(&ib1);
    db.connect(ib1, ibt1);
    ib::Query q;
    q.setDatabase(&ib1);
    q.setTransaction(&ibt1);
    for (const char* sql : {"insert into SSUBESEVK (SATID, SUBE, ALID) values (502, 'ŞUBE 3', 8)",
                            "insert into SFISISARET (SATID, TIPI, FATTIPI, FATURANO) "
                            "values (503, 'FATURA', 'E-ARŞİV', 'A1')",
                            "execute procedure SATIS_TUT(500)", "execute procedure SATIS_BIRAK"}) {
        q.setSQL(QString::fromUtf8(sql));
        EXPECT_NO_THROW(q.execSQL()) << sql;
    }
    ibt1.rollback();
}

INSTANTIATE_TEST_SUITE_P(Commits, UpgradeFromThePast, ::testing::ValuesIn(pasts()),
                         [](const ::testing::TestParamInfo<Past>& i) { return i.param.name; });
