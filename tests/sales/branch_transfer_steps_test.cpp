// The branch transfer's steps without the wholesale screen, the main window
// or the data module: a closed sale written here by the test, a second shop
// database as the branch on a connection of the test's own, the link's
// questions answered by the test, and both databases read through their
// checking connections (what was committed).
#include "sales/branch_transfer_steps.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2024, 3, 1);
const QDateTime kNow(kToday, QTime(14, 5));
const QString kShop = QStringLiteral("KAVRUN MAĞAZA");

class TransferSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        branch.connect(branchDb, branchTr);
        branchDb.close(); // the transfer connects it to the note
        supplier = branch.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
        branch.exec(
            "insert into CARI (CID, CTIP, CFIRMAADI) values (:ID, 'TEDARİKÇİ', 'KAVRUN MAĞAZA MERKEZ')",
            {{"ID", supplier}});
        productsBefore = branchRows("URUNLER");
        accountRowsBefore = branchRows("CARIKART");
        // A closed account sale of 2 teas and 1 coffee, 250 in all.
        satid = db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        db().exec(
            "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATVADETARIHI, SATTIPI, SATFIRMAADI, SATAK, "
            "SATKUL, SATTOPLAM, SATARATOPLAM, SATGENELTOP) values (:ID, 'T-1', :D, :D, 'VADELİ', "
            "'ŞUBE KADIKÖY', 'K', 'ADMIN', 250, 250, 250)",
            {{"ID", satid}, {"D", kToday}});
        line("8690000000011", "ÇAY 1 KG", 2, 100);
        line("8690000000028", "KAHVE 250 G", 1, 50);
        link.now = [] { return kNow; };
        link.input = [this](const QString& caption, const QString&,
                            const QString&) -> std::optional<QString> {
            asked << caption;
            return QStringLiteral("E"); // stock active, products updated, amounts here zeroed
        };
        link.branchFailed = [this](const ib::Error& e) { branchErrors << e.message(); };
        link.localFailed = [this](const ib::Error& e) { localErrors << e.message(); };
        link.askWithDetails = [this](const QString& text, const QString& details) {
            retries << text;
            retryDetails << details;
            return retryAnswer ? retryAnswer() : false;
        };
        link.ask = [this](const QString& text) {
            retries << text;
            return retryAnswer ? retryAnswer() : false;
        };
    }
    void TearDown() override {
        branchDb.close();
        DbTest::TearDown();
    }

    void line(const QString& barcode, const QString& name, int quantity, double price) {
        db().exec(
            "insert into SFATDETAY (SFATID, SFATBASID, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, SFATBIRIM, "
            "SFATKDV, SFATTUTAR, SFATARATOPLAM, SFATTOPLAM) values (gen_id(GEN_SFATDETAY_ID, 1), :S, :B, :A, "
            ":N, 'ADET', 20, :P, :T, :T)",
            {{"S", satid},
             {"B", barcode},
             {"A", name},
             {"N", quantity},
             {"P", price},
             {"T", price * quantity}});
    }
    sales::TransferOutcome send(const QString& note) {
        kv::Session s = sessionOn(ib1, ibt1, QStringLiteral("ADMIN"));
        s.firmName = kShop;
        return sales::sendToBranch(s, {branchDb, branchTr}, {satid, note, kToday}, link);
    }
    int branchRows(const QString& table) { return branch.scalar("select count(*) from " + table).toInt(); }
    // The sale here as the close left it: its total, its lines' total, no transfer mark.
    void expectSaleAsClosed() {
        EXPECT_EQ(num("select SATGENELTOP from SBASLIK where SATID = :ID", {{"ID", satid}}), 250.0);
        EXPECT_EQ(num("select sum(SFATTOPLAM) from SFATDETAY where SFATBASID = :ID", {{"ID", satid}}), 250.0);
        EXPECT_EQ(count("select count(*) from SSUBESEVK"), 0);
    }
    void expectBranchDisconnected() {
        EXPECT_FALSE(branchDb.connected());
        EXPECT_EQ(branchDb.databaseName(), ib1.databaseName());
    }

    TestDb branch = TestDb::fresh();
    ib::Database branchDb;
    ib::Transaction branchTr;
    qint64 supplier = 0;
    qint64 satid = 0;
    int productsBefore = 0, accountRowsBefore = 0;
    sales::TransferLink link;
    QStringList asked, retries, retryDetails, branchErrors, localErrors;
    std::function<bool()> retryAnswer;
};

// A branch that cannot be reached, and one that refuses the second line's
// stock entry: the sale here stays as the close left it (not zeroed though
// the third answer said so, not marked as sent), the branch keeps nothing
// of it, the user is asked whether to send it again with the branch's own
// words, and the branch connection is closed and named back.
TEST_F(TransferSteps, ABranchThatFailsLeavesTheSaleHereAsTheCloseLeftItAndTheBranchAsItWas) {
    branch.exec("create exception KV_TEST 'şube stok yazamadı'");
    branch.exec("create trigger STOK_TEST for STOK active before insert as begin "
                "if (new.STADET = 1) then exception KV_TEST; end");
    branch.disconnectHelper();
    struct Case {
        const char* name;
        QString note;
        sales::TransferResult result;
        const char* told; // the start of the retry question
    };
    const Case cases[] = {
        {"unreachable", branch.folder() + QStringLiteral("/yok.fdb"), sales::TransferResult::ConnectFailed,
         "Uzak lokasyona Bağlanılamıyor.. Bağlantı kontrolü yapın"},
        {"refusing", branch.path(), sales::TransferResult::Failed, "Şubeye aktarım yarıda kaldı: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        retries.clear();
        branchErrors.clear();
        const sales::TransferOutcome out = send(c.note);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.branchInvoice, 0);
        EXPECT_EQ(asked, (QStringList{"ONAY-1 EKRANI", "ONAY-2 EKRANI", "ONAY-3 EKRANI"}));
        ASSERT_EQ(retries.size(), 1);
        EXPECT_TRUE(retries[0].startsWith(QString::fromUtf8(c.told))) << retries[0].toStdString();
        EXPECT_TRUE(retries[0].contains("Satış T-1 kapatıldı ve kaydedildi; şubeye aktarılmadı"));
        EXPECT_EQ(branchErrors.size(), 1);
        EXPECT_TRUE(localErrors.isEmpty());
        expectSaleAsClosed();
        expectBranchDisconnected();
        EXPECT_EQ(branchRows("ALFATBASLIK"), 0);
        EXPECT_EQ(branchRows("ALFATDETAY"), 0);
        EXPECT_EQ(branchRows("URUNLER"), productsBefore)
            << "the products made for the lines are gone with the rest";
        EXPECT_EQ(branchRows("STOK"), 0);
        EXPECT_EQ(branchRows("UFIYDEG"), 0);
        EXPECT_EQ(branchRows("CARIKART"), accountRowsBefore);
    }
    EXPECT_TRUE(branchErrors.first().contains("şube stok yazamadı"));
    EXPECT_TRUE(retryDetails.last().contains("şube stok yazamadı"));

    // Sent again now, once the branch takes it: one invoice there, the sale
    // here marked and zeroed.
    retries.clear();
    retryAnswer = [this] {
        branch.exec("drop trigger STOK_TEST");
        branch.disconnectHelper();
        return true;
    };
    const sales::TransferOutcome out = send(branch.path());
    EXPECT_EQ(out.result, sales::TransferResult::Sent);
    EXPECT_EQ(retries.size(), 1);
    EXPECT_EQ(branchRows("ALFATBASLIK"), 1);
    EXPECT_EQ(branchRows("ALFATDETAY"), 2);
    EXPECT_EQ(branch.scalar("select ALID from ALFATBASLIK").toLongLong(), out.branchInvoice);
    EXPECT_EQ(num("select SATGENELTOP from SBASLIK where SATID = :ID", {{"ID", satid}}), 0.0);
    EXPECT_EQ(count("select count(*) from SSUBESEVK where ALID = :A and ZAMAN = :T",
                    {{"A", out.branchInvoice}, {"T", kNow}}),
              1);
    expectBranchDisconnected();
}

// This shop's database refusing the transfer mark once the branch has the
// sale: the branch keeps its invoice, the refusal is told as this shop's,
// and neither the mark nor the zeroed amounts are written here (one action).
TEST_F(TransferSteps, AMarkRefusedHereIsToldAndLeavesTheSaleUnzeroed) {
    run("create exception KV_TEST 'işaret yazılamadı'");
    run("create trigger SSUBESEVK_TEST for SSUBESEVK active before insert as begin exception KV_TEST; end");
    const sales::TransferOutcome out = send(branch.path());
    EXPECT_EQ(out.result, sales::TransferResult::Sent);
    EXPECT_GT(out.branchInvoice, 0);
    ASSERT_EQ(localErrors.size(), 1);
    EXPECT_TRUE(localErrors[0].contains("işaret yazılamadı"));
    EXPECT_TRUE(branchErrors.isEmpty());
    EXPECT_TRUE(retries.isEmpty());
    EXPECT_EQ(branchRows("ALFATBASLIK"), 1);
    expectSaleAsClosed();
    expectBranchDisconnected();
}

} // namespace
