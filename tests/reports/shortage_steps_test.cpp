// The shortage list's steps on a shop database without the screen: a scan's
// decisions and its entry, the edits, each committed by its step, and a step
// the database refuses that leaves nothing of itself.
#include "reports/shortage_steps.h"
#include "common/session.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

namespace sh = reports::shortage;

namespace {

// Products 62 and 63 share the extra barcode 5550001. The session runs the steps as user AYŞE on
// ib1 and ibt1.
class ShortageSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // 869061 is 61's main barcode and one of 62's extra ones.
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UFIRMA) values (61, 'ÇİĞ KÖFTE', '869061', null, 'ÖZ GIDA')");
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2) values (62, 'KÖFTE HARCI', '869062', '5550001')");
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2) values (63, 'IŞIK', '869063', '5550001')");
        s = sessionOn(ib1, ibt1, "AYŞE");
    }
    // Counts one product's entries through the fixture's connection, which does not see rows ibt1
    // has not committed.
    int entries(qint64 uid) { return count("select count(*) from URUNLISTESI where UID = :U", {{"U", uid}}); }
    kv::Session s;
};

} // namespace

TEST_F(ShortageSteps, AScanAddsItsOneProductOnceCommitted) {
    struct Case {
        const char* code;
        sh::BarcodeAdd outcome;
        qint64 uid;
    };
    // The cases run in order against the same table. The first scan adds 61 and the second finds
    // it listed; 5550001 matches two products and yields Several with uid 0; an unknown code
    // yields NotFound.
    const Case cases[] = {
        {"869061", sh::BarcodeAdd::Added, 61},
        {"869061", sh::BarcodeAdd::Listed, 61},
        {"5550001", sh::BarcodeAdd::Several, 0},
        {"1234567", sh::BarcodeAdd::NotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const sh::BarcodeAdded a = sh::addByBarcode(s, c.code, "Ömer");
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(a.uid, c.uid);
    }
    // This is read through another connection, so the Added case was committed by its step. ULKUL
    // comes from the session's user and ULKULAD from the staff argument.
    EXPECT_EQ(db().rows("select UID, ULKUL, ULKULAD from URUNLISTESI"),
              (QList<QVariantList>{{61LL, "AYŞE", "Ömer"}}));
    EXPECT_EQ(entries(62) + entries(63), 0);
}

TEST_F(ShortageSteps, EachEditIsCommittedByItsStep) {
    sh::addProduct(s, 61, "Ömer");
    sh::addProduct(s, 63, "");
    const qint64 first = db().scalar("select ULID from URUNLISTESI where UID = 61").toLongLong();
    sh::markDone(s, first, true);
    sh::changeSupplier(s, first, 61, "İNCİ GIDA");
    sh::changeDescription(s, first, "2 koli");
    sh::changeStaff(s, first, "Şükrü");
    // The test commits nothing itself before reading every edit back, so each step committed its
    // own change.
    EXPECT_EQ(db().rows("select ULTAMAMLANDI, ULFIRMA, ULACIKLAMA, ULKULAD from URUNLISTESI where ULID = :L",
                        {{"L", first}}),
              (QList<QVariantList>{{"E", "İNCİ GIDA", "2 koli", "Şükrü"}}));
    EXPECT_EQ(db().scalar("select UFIRMA from URUNLER where UID = 61").toString(), "İNCİ GIDA");
    sh::removeProduct(s, 61);
    EXPECT_EQ(entries(61), 0);
    EXPECT_EQ(entries(63), 1);
    // emptyTable also restarts the keys: count returns the new entry's ULID, which is 1.
    sh::emptyTable(s);
    EXPECT_EQ(count("select count(*) from URUNLISTESI"), 0);
    sh::addProduct(s, 62, "");
    EXPECT_EQ(count("select ULID from URUNLISTESI"), 1) << "the keys start again";
}

TEST_F(ShortageSteps, ASupplierTheProductRefusesLeavesTheEntryAsItWas) {
    sh::addProduct(s, 61, "Ömer");
    const qint64 ulid = db().scalar("select ULID from URUNLISTESI").toLongLong();
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    // A trigger that refuses every update of URUNLER. ib1 is closed and connected again so that
    // the step runs against it.
    db().exec("create trigger URUNLER_RED for URUNLER before update as begin exception KV_TEST_RED; end");
    ib1.close();
    db().connect(ib1, ibt1);
    EXPECT_THROW(sh::changeSupplier(s, ulid, 61, "İNCİ GIDA"), ib::Error);
    ibt1.commitRetaining(); // the next commit of any screen
    // The entry keeps its supplier even after ibt1 commits, so the refused step also undid its own
    // update of URUNLISTESI.
    EXPECT_EQ(db().scalar("select ULFIRMA from URUNLISTESI where ULID = :L", {{"L", ulid}}).toString(), "ÖZ GIDA");
}
