// The Excel import's steps on the shop database without the card, a
// workbook or a window: a sheet table made here, the link's progress and
// cancel answered by the test, and what the batches committed read through
// the second connection.
#include "backoffice/product_import_steps.h"

#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

namespace imp = backoffice::import;

namespace {

const QDateTime kNow(QDate(2024, 3, 1), QTime(10, 30, 15));

QString code(int i) {
    return QString::number(8690000100000LL + i);
}

class ImportSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session = sessionOn(ib1, ibt1, QStringLiteral("ADMIN"));
        link.now = [] { return kNow; };
        link.progress = [this](int sheetRow, int found) { progress << qMakePair(sheetRow, found); };
    }

    // A sheet of `count` new products (row i + 2 holds code(i)), each with a
    // stock of 1.
    static sheet::SheetTable newProducts(int count) {
        sheet::SheetTable t;
        t.rows << QStringList{"Barkod",  "2.Barkod", "Ürün Adı", "Firma",      "Al.Fiy.", "Sat.Fiy.",
                              "Ü.Grup1", "Ü.Grup2",  "Ü.Grup3",  "Stok Adeti", "KDV"};
        for (int i = 0; i < count; ++i)
            t.rows << QStringList{code(i), "", QStringLiteral("ürün %1").arg(i), "", "1", "2", "", "", "",
                                  "1",     ""};
        return t;
    }
    static imp::ImportOptions all(const sheet::SheetTable& t) {
        imp::ImportOptions o;
        o.rows = t.rowCount() - 1;
        return o;
    }
    qint64 product(const QString& barcode, double salePrice) {
        const qint64 uid = ib::genId(ib1, ibt1, "GEN_URUNLER_ID");
        run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONALFIYAT, USONSATFIY, UAKPAS, UPARTINO, "
            "UBIRIM, "
            "UKDVMATRAH) values (:U, :U, :B, 'ESKİ', 1, :S, 'P', 'TL', 'ADET', 20)",
            {{"U", uid}, {"B", barcode}, {"S", salePrice}});
        return uid;
    }
    // Rows committed, as another user sees them.
    int products() { return count("select count(*) from URUNLER"); }
    int stockRows() { return count("select count(*) from STOK"); }
    int historyRows() { return count("select count(*) from UFIYDEG"); }

    kv::Session session;
    imp::ImportLink link;
    QList<QPair<int, int>> progress;
};

// A row the database refuses in the second batch, on the last of its writes
// (an existing product's price-history row, after its update): the first
// batch stays, the rows of the second before it stay, nothing of that row
// (its update undone too) and nothing after it is written.
TEST_F(ImportSteps, ARowRefusedInALaterBatchKeepsEveryRowBeforeItAndNothingOfItsOwn) {
    sheet::SheetTable t = newProducts(600);
    const qint64 old = product(code(398), 15); // sheet row 400
    run("create exception IMPORT_REFUSED 'refused'");
    run("create trigger UFIYDEG_REFUSE for UFIYDEG before insert as begin "
        "if (new.UID = " +
        QString::number(old) + ") then exception IMPORT_REFUSED; end");
    imp::ImportOptions o = all(t);
    o.update.on = true;
    o.update.salePrice = true;

    const imp::ImportSummary s = imp::runImport(session, t, o, link);

    EXPECT_EQ(s.stoppedAt, "Satır 400: ürün yazılamadı.");
    ASSERT_TRUE(s.dbError.has_value());
    EXPECT_TRUE(s.dbError->message().contains("refused")) << s.dbError->message().toStdString();
    EXPECT_EQ(s.created, 398); // sheet rows 2 .. 399
    EXPECT_EQ(s.updated, 0);
    EXPECT_FALSE(s.cancelled);
    EXPECT_EQ(products(), 398 + 1);
    EXPECT_EQ(stockRows(), 398);
    EXPECT_EQ(historyRows(), 398);
    EXPECT_EQ(num("select USONSATFIY from URUNLER where UID = :U", {{"U", old}}), 15.0);
    EXPECT_EQ(count("select count(*) from STOK where STUID = :U", {{"U", QString::number(old)}}), 0);
    EXPECT_EQ(count("select count(*) from URUNLER where UBARKOD = :B", {{"B", code(399)}}), 0);
    // The progress went up to the refused row and no further.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().first, 400);
    // What stays is what a later commit of the transaction keeps: nothing of
    // the refused batch waits in it.
    ibt1.commitRetaining();
    EXPECT_EQ(products(), 398 + 1);
    EXPECT_EQ(num("select USONSATFIY from URUNLER where UID = :U", {{"U", old}}), 15.0);
}

// The database refusing the second batch's commit (a commit trigger stands
// for whatever refuses it): the first batch stays, nothing of the second is
// written, also by a later commit of the transaction, and the import stops
// there naming the batch's rows.
TEST_F(ImportSteps, ABatchWhoseCommitIsRefusedLeavesNothingOfItsRows) {
    const sheet::SheetTable t = newProducts(600);
    run("create exception IMPORT_REFUSED 'refused'");
    run("create generator G_REFUSED");
    run("create trigger REFUSE_COMMIT active on transaction commit as begin "
        "if (exists(select 1 from URUNLER where UBARKOD = '" +
        code(300) + "')) then if (gen_id(G_REFUSED, 1) = 1) then exception IMPORT_REFUSED; end");

    const imp::ImportSummary s = imp::runImport(session, t, all(t), link);

    EXPECT_EQ(s.stoppedAt, "Satır 252-501: ürünler yazılamadı.");
    ASSERT_TRUE(s.dbError.has_value());
    EXPECT_EQ(s.created, 250);
    EXPECT_EQ(products(), 250);
    ibt1.commitRetaining(); // the next commit anything makes on the transaction
    EXPECT_EQ(products(), 250);
    EXPECT_EQ(stockRows(), 250);
    EXPECT_EQ(historyRows(), 250);
    EXPECT_EQ(db().scalar("select max(UBARKOD) from URUNLER").toString(), code(249));
}

// A cancel asked before a row of the second batch: every row before it is
// committed, whole, that row and those after are not written; the progress
// stops there.
TEST_F(ImportSteps, ACancelKeepsTheRowsDoneAndWritesNoneAfter) {
    const sheet::SheetTable t = newProducts(600);
    int asked = 0;
    link.cancelled = [&] { return ++asked == 299; }; // asked before sheet row 300

    const imp::ImportSummary s = imp::runImport(session, t, all(t), link);

    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(s.cancelledAt, 300);
    EXPECT_TRUE(s.stoppedAt.isEmpty());
    EXPECT_FALSE(s.dbError.has_value());
    EXPECT_EQ(s.created, 298);
    EXPECT_EQ(products(), 298);
    EXPECT_EQ(stockRows(), 298);
    EXPECT_EQ(historyRows(), 298);
    EXPECT_EQ(db().scalar("select max(UBARKOD) from URUNLER").toString(), code(297));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().first, 299);
}

// A whole run: the progress before every row and once at the end with the
// last row, the found count as it grows; the history rows in the session
// user's name at the link's time.
TEST_F(ImportSteps, TheProgressFollowsEveryRowAndTheHistoryNamesTheUserAndTheTime) {
    sheet::SheetTable t = newProducts(3);
    product(code(1), 9);
    const imp::ImportSummary s = imp::runImport(session, t, all(t), link);
    EXPECT_EQ(s.created, 2);
    EXPECT_EQ(s.found, 1);
    const QList<QPair<int, int>> expected{{2, 0}, {3, 0}, {4, 1}, {4, 1}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(
        count("select count(*) from UFIYDEG where UFIRMA = 'ADMIN - 10:30:15' and UTARIH = '2024-03-01' "
              "and UFATID = 'Excelden'"),
        2);
}

} // namespace
