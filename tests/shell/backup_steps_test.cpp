// The backup screen's database step without the screen.
#include "shell/backup_steps.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace {

using ShellBackupSteps = DbTest;

// Before a backup the stock work table is emptied and its keys start from 1
// again, in one commit.
TEST_F(ShellBackupSteps, StockWorkTableEmptiedWithItsKeysFromOne) {
    for (int i = 0; i < 2; ++i)
        run("insert into STOKDRM (STDRID, STDRUAD) values (gen_id(GEN_STOKDRM_ID, 1), 'ESKİ')");
    backup::emptyStockWorkTable(ib1, ibt1);
    EXPECT_EQ(count("select count(*) from STOKDRM"), 0);
    EXPECT_EQ(count("select gen_id(GEN_STOKDRM_ID, 1) from RDB$DATABASE"), 1);
}

} // namespace
