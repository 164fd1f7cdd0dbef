// The layer against the shop database itself, as the data module uses it.
#include "platform/ib/ib.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

using namespace ib;

namespace {

// Each test runs once per TestDb mode; GetParam picks an embedded database or one reached through
// the server.
class IbShopDb : public ::testing::TestWithParam<TestDb::Mode> {};

} // namespace

TEST_P(IbShopDb, AuditRowThroughTheProcedure) {
    TestDb shop = TestDb::fresh(GetParam());
    Database ib1;
    Transaction ibt1(&ib1);
    // With CommitRetaining as the default end action, ibt1 stays open after the procedure runs.
    // Its insert becomes visible to other connections only at the explicit commitRetaining below.
    ibt1.setDefaultAction(Transaction::EndAction::CommitRetaining);
    shop.connect(ib1, ibt1);

    Statement ibs(&ib1, &ibt1);
    ibs.setSQL("execute procedure ISLEM_LOG_SP(:KULLANICI, :ISLEM, :ISLEM_DETAY,:URUNNO,:BARKOD,:TABLO);");
    ibs.paramByName("KULLANICI").setAsString("ADMIN");
    ibs.paramByName("ISLEM").setAsString(QString::fromUtf8("EKRAN GİRİŞ"));
    ibs.paramByName("ISLEM_DETAY").setAsString(QString::fromUtf8("ÜRÜN GRUP TANIMI"));
    ibs.paramByName("URUNNO").setAsString("");
    ibs.paramByName("BARKOD").setAsString("");
    ibs.paramByName("TABLO").setAsString("KUL");
    ibs.execQuery();
    EXPECT_EQ(shop.scalar("select count(*) from islem_log where islem_detay = :d",
                          {{"d", QString::fromUtf8("ÜRÜN GRUP TANIMI")}})
                  .toInt(),
              0); // not yet committed
    ibt1.commitRetaining();
    const auto rows = shop.rows("select kullanici, islem, urunno, barkod, tarih from islem_log "
                                "where islem_detay = :d",
                                {{"d", QString::fromUtf8("ÜRÜN GRUP TANIMI")}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), QString::fromUtf8("EKRAN GİRİŞ"));
    // URUNNO and BARKOD were passed as empty strings and come back as empty text, not as NULL.
    EXPECT_EQ(rows[0][2], QVariant(QString("")));
    EXPECT_EQ(rows[0][3], QVariant(QString("")));
    // tarih is never passed in, so the procedure fills it in itself, and it must be the day the
    // test runs.
    EXPECT_EQ(rows[0][4].toDate(), QDate::currentDate());
    ib1.close();
}

TEST_P(IbShopDb, ReceiptQueryJoinsHeaderAndLines) {
    TestDb shop = TestDb::fresh(GetParam());
    Database ib1;
    Transaction ibt1(&ib1);
    shop.connect(ib1, ibt1);
    Query q(&ib1, &ibt1);
    q.setSQL("Select * from sbaslik FB left join sfatdetay FH on FB.SATID=FH.SFATBASID WHERE FB.SATID=:fid;");
    // No sale has the key -1, so the query opens empty. It still describes the columns of both
    // joined tables, and findField finds one from each side.
    q.paramByName("fid").setAsInteger(-1);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_NE(q.findField("SATFATNO"), nullptr);
    EXPECT_NE(q.findField("SFATURUNAD"), nullptr);
    ib1.close();
}

// The lambda names the instances Embedded and Server, so a failing run shows its mode instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Modes, IbShopDb, ::testing::Values(TestDb::Embedded, TestDb::Server),
                         [](const auto& info) {
                             return info.param == TestDb::Embedded ? "Embedded" : "Server";
                         });
