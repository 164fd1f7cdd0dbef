// The statements of the data module and the administration screens, on a
// shop database without a form: none of them commits.
#include "shell/admin_queries.h"
#include "shell/schema_version.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace {

using ShellAdminQueries = DbTest;

// The six texts fill the columns in the order user, action, detail, product number, barcode,
// table; here the product number and barcode are null QStrings.
TEST_F(ShellAdminQueries, AuditRowBindsNullTextsAsEmpty) {
    ib::Statement st(&ib1, &ibt1);
    shell::appendAuditRow(st, {"ADMIN", "EKRAN GİRİŞ", "AYARLAR", QString(), QString(), "KUL"});
    // appendAuditRow leaves committing to its caller, so the row is not yet visible to the
    // checking query.
    EXPECT_EQ(count("select count(*) from ISLEM_LOG where ISLEM_DETAY = 'AYARLAR'"), 0) << "not committed";
    // commitRetaining commits the row and keeps ibt1 open for the statements that follow.
    ibt1.commitRetaining();
    const QList<QVariantList> r = db().rows(
        "select KULLANICI, ISLEM, URUNNO, BARKOD, TABLO from ISLEM_LOG where ISLEM_DETAY = 'AYARLAR'");
    ASSERT_EQ(r.size(), 1);
    // Both null texts come back as empty strings rather than SQL nulls.
    EXPECT_EQ(r[0], (QVariantList{"ADMIN", "EKRAN GİRİŞ", "", "", "KUL"}));
}

// Two rows are appended, the log is listed, then it is cleared and one more row is appended to
// check where the keys restart.
TEST_F(ShellAdminQueries, AuditLogListsNewestFirstAndClearsFromKeyOne) {
    ib::Statement st(&ib1, &ibt1);
    for (const char* d : {"BİR", "İKİ"})
        shell::appendAuditRow(st, {"ADMIN", "EKRAN GİRİŞ", d, {}, {}, "KUL"});
    ib::Query list(&ib1, &ibt1);
    shell::openAuditLog(list);
    ASSERT_GE(list.recordCount(), 2);
    // The first record is the row appended last, so the list is ordered newest first.
    EXPECT_EQ(list.fieldByName("ISLEM_DETAY").asString(), "İKİ");
    list.close();
    shell::clearAuditLog(ib1, ibt1);
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from ISLEM_LOG"), 0);
    shell::appendAuditRow(st, {"ADMIN", "LOGIN", {}, {}, {}, "KUL"});
    ibt1.commitRetaining();
    // count reads the first column of the only row, so a result of 1 means the key of the row
    // written after clearing starts from one again.
    EXPECT_EQ(count("select ISLEM_ID from ISLEM_LOG"), 1);
}

TEST_F(ShellAdminQueries, ReceiptAndTheLatestSaleWithLines) {
    // With no sale in the table the result is an empty optional.
    EXPECT_FALSE(shell::latestSaleWithLines(ib1, ibt1).has_value());
    run("insert into SBASLIK (SATID, SATKUL) values (41, 'ADMIN')");
    run("insert into SBASLIK (SATID, SATKUL) values (42, 'ADMIN')");
    run("insert into SFATDETAY (SFATBASID, SFATURUNAD, SFATMIKTAR) values (41, 'ÇAY', 2)");
    // Sale 42 is higher than 41 but has no line, so 41 is returned.
    EXPECT_EQ(shell::latestSaleWithLines(ib1, ibt1), 41) << "a sale without lines is passed over";
    ib::Query receipt(&ib1, &ibt1);
    // The receipt holds one row per line of sale 41; that sale has a single line.
    shell::openReceipt(receipt, 41);
    ASSERT_EQ(receipt.recordCount(), 1);
    EXPECT_EQ(receipt.fieldByName("SFATURUNAD").asString(), "ÇAY");
}

TEST_F(ShellAdminQueries, StockWorkTableEmptiedWithoutACommit) {
    run("insert into STOKDRM (STDRID, STDRUAD) values (gen_id(GEN_STOKDRM_ID, 1), 'ESKİ')");
    shell::rebuildStockWorkTable(ib1, ibt1);
    // The table is emptied inside ibt1, so the checking query still sees the old row until the
    // commit.
    EXPECT_EQ(count("select count(*) from STOKDRM"), 1) << "the query does not commit";
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from STOKDRM"), 0);
}

// On the fixture database the stored version equals the version the code is built with, and the
// index statistics statement runs without throwing.
TEST_F(ShellAdminQueries, SchemaVersionAndIndexStatistics) {
    EXPECT_EQ(shell::storedSchemaVersion(ib1, ibt1), shell::kSchemaVersion);
    EXPECT_NO_THROW(shell::runIndexStatistics(ib1, ibt1));
}

} // namespace
