// tools/createdb: refuses to overwrite without --force, reports bad use.
#include "platform/ib/ib.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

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
    const QString path = dir.path() + "/sub/kavrun.fdb";
    ASSERT_EQ(createdb({path}), 0);
    ASSERT_TRUE(QFileInfo::exists(path));

    QString err;
    EXPECT_NE(createdb({path}, &err), 0);
    EXPECT_TRUE(err.contains("--force")) << err.toStdString();

    QFile::resize(path, 10);  // no longer a database
    EXPECT_EQ(createdb({path, "--force"}), 0);
    EXPECT_GT(QFileInfo(path).size(), 100000);
}

TEST(CreateDb, BadUseExitsWithUsage) {
    EXPECT_EQ(createdb({}), 2);
    EXPECT_EQ(createdb({"--nope", "/tmp/x.fdb"}), 2);
    EXPECT_EQ(createdb({"a.fdb", "b.fdb"}), 2);
}

namespace {

bool validEan13(const QString& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!code[i].isDigit()) return false;
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    }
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
    db.setParam("lc_ctype", "WIN1254");
    db.setDefaultTransaction(&tr);
    db.open();
    auto query = [&](const QString& sql) {
        auto q = std::make_unique<ib::Query>(&db, &tr);
        q->setSQL(sql);
        q->open();
        return q;
    };

    auto products = query("select ubarkod, uad from urunler");
    EXPECT_GE(products->recordCount(), 200);
    bool turkish = false;
    for (products->first(); !products->eof(); products->next()) {
        const QString bc = products->fieldByName("UBARKOD").asString();
        EXPECT_TRUE(validEan13(bc)) << bc.toStdString();
        turkish = turkish || products->fieldByName("UAD").asString().contains(QRegularExpression("[ÇĞİÖŞÜ]"));
    }
    EXPECT_TRUE(turkish);

    auto sales = query("select h.satid, h.satgeneltop, (select sum(sfattoplam) from sfatdetay where sfatbasid = h.satid) "
                       "from sbaslik h where h.satfirmaid = '1' and h.satak = 'K'");
    EXPECT_GT(sales->recordCount(), 50);
    for (sales->first(); !sales->eof(); sales->next())
        EXPECT_NEAR(sales->field(1).asFloat(), sales->field(2).asFloat(), 1e-6) << sales->field(0).asString().toStdString();

    auto booked = query("select count(*) from sfatdetay d join sbaslik h on h.satid = d.sfatbasid where not exists "
                        "(select 1 from stok s where s.stasid = h.satid and s.stuid = d.sfatuid and s.stgtur in ('s', 'i'))");
    EXPECT_EQ(booked->field(0).asInteger(), 0);
    auto twice = query("select count(*) from (select stasid, stuid, stgtur from stok where stgtur in ('s', 'i') "
                       "group by stasid, stuid, stgtur having count(*) > 1)");
    auto lines = query("select count(*) from (select sfatbasid, sfatuid from sfatdetay group by sfatbasid, sfatuid "
                       "having count(*) > 1)");
    EXPECT_EQ(twice->field(0).asInteger(), lines->field(0).asInteger());
    tr.rollback();
    db.close();
}
