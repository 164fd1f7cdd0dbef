// tools/createdb: refuses to overwrite without --force, reports bad use.
#include "platform/ib/ib.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs the tool from the source tree and waits up to 120 seconds, copying its stderr into err when
// one is given. Returns the exit code, or -1 when Qt reports an abnormal exit.
int createdb(const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/createdb"), args);
    p.waitForFinished(120000);
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(CreateDb, RefusesExistingFileUnlessForced) {
    QTemporaryDir dir;
    // The file goes into a sub folder that doesn't exist yet, so the first run has to create it.
    const QString path = dir.path() + "/sub/kavrun.fdb";
    ASSERT_EQ(createdb({path}), 0);
    ASSERT_TRUE(QFileInfo::exists(path));

    QString err;
    // A second run on an existing file fails without --force and names that option on stderr.
    EXPECT_NE(createdb({path}, &err), 0);
    EXPECT_TRUE(err.contains("--force")) << err.toStdString();

    // The file is cut to 10 bytes, and --force must still replace it with a full database of over
    // 100000 bytes.
    QFile::resize(path, 10);  // no longer a database
    EXPECT_EQ(createdb({path, "--force"}), 0);
    EXPECT_GT(QFileInfo(path).size(), 100000);
}

TEST(CreateDb, BadUseExitsWithUsage) {
    // Exit code 2 for no arguments, an unknown option, or two paths.
    EXPECT_EQ(createdb({}), 2);
    EXPECT_EQ(createdb({"--nope", "/tmp/x.fdb"}), 2);
    EXPECT_EQ(createdb({"a.fdb", "b.fdb"}), 2);
}

namespace {

// Weights the first 12 digits 1, 3, 1, 3 from the left; the 13th must be (10 - sum % 10) % 10. For
// "1111111111116" the sum is 6·1 + 6·3 = 24, so the check digit is 6.
bool validEan13(const QString& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!code[i].isDigit()) return false;
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    }
    // The outer % 10 maps a sum ending in 0 to check digit 0 instead of 10. A non-digit in the
    // last place yields -1 and never matches.
    return code[12].digitValue() == (10 - sum % 10) % 10;
}

} // namespace

// The demo shop is consistent: valid barcodes, sale totals matching their
// lines, every sold line booked in the stock ledger once.
TEST(CreateDb, DemoShopIsConsistent) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/demo.fdb";
    QString err;
    ASSERT_EQ(createdb({path, "--demo"}, &err), 0) << err.toStdString();

    ib::Database db;
    ib::Transaction tr(&db);
    db.setDatabaseName(path);
    db.setParam("user_name", "sysdba");
    // The Turkish-letter check below needs names decoded with the WIN1254 connection charset.
    db.setParam("lc_ctype", "WIN1254");
    db.setDefaultTransaction(&tr);
    db.open();
    // Returns an open query on the shared transaction; the caller owns it.
    auto query = [&](const QString& sql) {
        auto q = std::make_unique<ib::Query>(&db, &tr);
        q->setSQL(sql);
        q->open();
        return q;
    };

    auto products = query("select ubarkod, uad from urunler");
    EXPECT_GE(products->recordCount(), 200);
    bool turkish = false;
    // Every barcode must pass the check, and at least one name must contain a Turkish capital
    // letter.
    for (products->first(); !products->eof(); products->next()) {
        const QString bc = products->fieldByName("UBARKOD").asString();
        EXPECT_TRUE(validEan13(bc)) << bc.toStdString();
        turkish = turkish || products->fieldByName("UAD").asString().contains(QRegularExpression("[ÇĞİÖŞÜ]"));
    }
    EXPECT_TRUE(turkish);

    // For each selected header, satgeneltop must equal the sum of its lines' sfattoplam within
    // 1e-6.
    auto sales = query("select h.satid, h.satgeneltop, (select sum(sfattoplam) from sfatdetay where sfatbasid = h.satid) "
                       "from sbaslik h where h.satfirmaid = '1' and h.satak = 'K'");
    EXPECT_GT(sales->recordCount(), 50);
    for (sales->first(); !sales->eof(); sales->next())
        EXPECT_NEAR(sales->field(1).asFloat(), sales->field(2).asFloat(), 1e-6) << sales->field(0).asString().toStdString();

    // Counts sale lines that have no stock row of type 's' or 'i' for the same sale and product;
    // there must be none.
    auto booked = query("select count(*) from sfatdetay d join sbaslik h on h.satid = d.sfatbasid where not exists "
                        "(select 1 from stok s where s.stasid = h.satid and s.stuid = d.sfatuid and s.stgtur in ('s', 'i'))");
    EXPECT_EQ(booked->field(0).asInteger(), 0);
    // Repeated (sale, product, type) stock rows must be as many as the (sale, product) pairs that
    // appear on more than one line.
    auto twice = query("select count(*) from (select stasid, stuid, stgtur from stok where stgtur in ('s', 'i') "
                       "group by stasid, stuid, stgtur having count(*) > 1)");
    auto lines = query("select count(*) from (select sfatbasid, sfatuid from sfatdetay group by sfatbasid, sfatuid "
                       "having count(*) > 1)");
    EXPECT_EQ(twice->field(0).asInteger(), lines->field(0).asInteger());
    // Rollback leaves nothing written by the checks.
    tr.rollback();
    db.close();
}

// The large shop (sizes divided by 100 here): its sizes, consistent sales
// and ledger, extra barcodes as the card stores them, generators past every
// key, a year of dates ending today.
TEST(CreateDb, LargeShopIsConsistent) {
    // --large must be a positive number: 0 and a non-number both exit with usage.
    EXPECT_EQ(createdb({"/tmp/x.fdb", "--large=0"}), 2);
    EXPECT_EQ(createdb({"/tmp/x.fdb", "--large=x"}), 2);

    QTemporaryDir dir;
    const QString path = dir.path() + "/large.fdb";
    QString err;
    ASSERT_EQ(createdb({path, "--large=100"}, &err), 0) << err.toStdString();

    ib::Database db;
    ib::Transaction tr(&db);
    db.setDatabaseName(path);
    db.setParam("user_name", "sysdba");
    db.setParam("lc_ctype", "WIN1254");
    db.setDefaultTransaction(&tr);
    db.open();
    // Returns the first field of the query's first row.
    auto value = [&](const QString& sql) {
        ib::Query q(&db, &tr);
        q.setSQL(sql);
        q.open();
        return q.field(0).value();
    };

    EXPECT_EQ(value("select count(*) from urunler").toInt(), 1000);
    EXPECT_EQ(value("select count(*) from sbaslik").toInt(), 2000);
    EXPECT_NEAR(value("select count(*) from sfatdetay").toInt(), 10000, 50);
    // One stock row per product, plus one per alfatdetay line and one per sfatdetay line.
    EXPECT_EQ(value("select count(*) from stok").toInt(),
              value("select count(*) from urunler").toInt() + value("select count(*) from alfatdetay").toInt() +
                  value("select count(*) from sfatdetay").toInt());
    EXPECT_EQ(value("select count(*) from stokdrm").toInt(), 1000);
    EXPECT_GT(value("select count(*) from carikart").toInt(), 0);
    EXPECT_GT(value("select count(*) from gider").toInt(), 300);

    ib::Query extra(&db, &tr);
    extra.setSQL("select obrk2 from urunler where obrk2 is not null");
    extra.open();
    // 30 products carry obrk2, and each holds barcodes separated by CRLF, every one of them valid.
    EXPECT_EQ(extra.recordCount(), 30);
    for (extra.first(); !extra.eof(); extra.next()) {
        const QStringList lines = extra.field(0).asString().split("\r\n");
        for (const QString& code : lines)
            EXPECT_TRUE(validEan13(code)) << code.toStdString();
    }

    // Header and line totals may differ by at most 0.005.
    EXPECT_EQ(value("select count(*) from sbaslik h where abs(h.satgeneltop - (select sum(sfattoplam) from sfatdetay "
                    "where sfatbasid = h.satid)) > 0.005")
                  .toInt(),
              0);
    EXPECT_EQ(value("select count(*) from sfatdetay d where not exists (select 1 from stok s where s.stasid = "
                    "d.sfatbasid and s.stuid = d.sfatuid and s.stgtur in ('s', 'i'))")
                  .toInt(),
              0);
    EXPECT_EQ(value("select max(sattarihi) from sbaslik").toDate(), value("select current_date from rdb$database").toDate());
    // The earliest and latest sale dates are 400 days apart, the latest being the server's current
    // date.
    EXPECT_EQ(value("select datediff(day from min(sattarihi) to max(sattarihi)) from sbaslik").toInt(), 400);
    // gen_id with increment 0 reads a generator without advancing it; each must equal its table's
    // largest key.
    for (const auto& [gen, key] : {std::pair{"GEN_URUNLER_ID", "select max(uid) from urunler"},
                                   {"GEN_SBASLIK_ID", "select max(satid) from sbaslik"},
                                   {"GEN_SFATDETAY_ID", "select max(sfatid) from sfatdetay"},
                                   {"GEN_ALFATBASLIK_ID", "select max(alid) from alfatbaslik"},
                                   {"GEN_CARI_ID", "select max(cid) from cari"}})
        EXPECT_EQ(value(QString("select gen_id(%1, 0) from rdb$database").arg(gen)).toLongLong(),
                  value(key).toLongLong())
            << gen;
    tr.rollback();
    db.close();
}
