// The main window's and the login's statements on a shop database, without a form.
#include "shell/main_queries.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace {

using ShellMainQueries = DbTest;

// prepareFirmRow fills the query and the row is edited in place; post() alone keeps the change
// inside ibt1, so the fixture's separate reads still see the seeded 1234 until commitRetaining,
// after which both edited fields appear.
TEST_F(ShellMainQueries, FirmRowIsReadAndWrittenWhole) {
    ib::Query q(&ib1, &ibt1);
    shell::prepareFirmRow(q);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName("FIRMAADI").asString(), "KAVRUN MAĞAZA");
    q.edit();
    q.fieldByName("RAPORSIFRE").setAsInteger(4711);
    q.fieldByName("BOLGE").setAsString("EGE");
    q.post();
    EXPECT_EQ(count("select RAPORSIFRE from FIRMABILGI"), 1234) << "no commit in the query";
    ibt1.commitRetaining();
    EXPECT_EQ(count("select RAPORSIFRE from FIRMABILGI"), 4711);
    EXPECT_EQ(db().scalar("select BOLGE from FIRMABILGI").toString(), "EGE");
}

// openUserRow must reopen on each call: the second call on the same query sees the 'E' that run()
// wrote after the first opening.
TEST_F(ShellMainQueries, UserRowIsTheNamedUsersAndReadAgain) {
    run("insert into KUL (KULAD, KULSIFRE, KULEKRAN) values ('KASA1', 'x', 'H')");
    ib::Query q(&ib1, &ibt1);
    shell::openUserRow(q, "KASA1");
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("KULEKRAN").asString(), "H");
    run("update KUL set KULEKRAN = 'E' where KULAD = 'KASA1'");
    shell::openUserRow(q, "KASA1");
    EXPECT_EQ(q.fieldByName("KULEKRAN").asString(), "E");
    // A quote in the name leaves the statement intact and simply matches no user.
    shell::openUserRow(q, "KASA'");
    EXPECT_TRUE(q.isEmpty()) << "the name is a parameter";
}

TEST_F(ShellMainQueries, StoredPasswordOfAUserOrNone) {
    const std::optional<QString> admin = shell::storedPassword(ib1, ibt1, "ADMIN");
    ASSERT_TRUE(admin.has_value());
    EXPECT_TRUE(admin->startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(shell::storedPassword(ib1, ibt1, "YOK").has_value());
}

// Both barcodes contain 8690001 and the longer one is inserted first, yet the exact code wins;
// 1869 has no exact match and falls to the barcode containing it, while % is matched literally and
// so finds nothing.
TEST_F(ShellMainQueries, PriceCheckProductExactFirstThenContaining) {
    run("insert into URUNLER (UBARKOD, UAD, USONSATFIY, OBRK2) values ('18690001', 'ÇAY UZUN', 30, '')");
    run("insert into URUNLER (UBARKOD, UAD, USONSATFIY, OBRK2) values ('8690001', 'ÇAY 1KG', 26.5, '')");
    struct Case {
        const char* code;
        const char* name; // nullptr: none
    } const cases[] = {{"8690001", "ÇAY 1KG"}, {"1869", "ÇAY UZUN"}, {"%", nullptr}, {"777", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto p = shell::priceCheckProduct(ib1, ibt1, c.code);
        ASSERT_EQ(p.has_value(), c.name != nullptr);
        if (p) {
            EXPECT_EQ(p->name, QString::fromUtf8(c.name));
        }
    }
    EXPECT_DOUBLE_EQ(shell::priceCheckProduct(ib1, ibt1, "8690001")->price, 26.5);
}

} // namespace
