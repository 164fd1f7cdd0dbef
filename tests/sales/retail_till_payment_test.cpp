// The payment keys, the slip, the keypad and the product finder reached
// through the retail till's own buttons and keys.
#include "tests/sales/till_env.h"

#include "tests/fiscal/sim_fixture.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/ib_watch.h"
#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "sales/till_returns.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/waitform/waitform.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CompletionTillTest : public ::testing::Test {
protected:
    CompletionTillTest() : simClock(sim) {
        simClock.set(QDateTime(env.today(), QTime(10, 0)));
        sim.setDevice(kSimSerial, kSimIp, kSimPort);
        env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
        printers = std::make_unique<TestPrinters>(env.folder(), QStringList{"POS"});
        Form3->POS_YAZICI = "POS";
        Form3->FIS_DETAY_ONAY = "HAYIR";
    }
    ~CompletionTillTest() override {
        while (Form30)
            delete Form30;
        env.closeTill();
        if (WaitForm) delete WaitForm;
        ui::setModalRunner({});
    }
    int receipts() {
        int n = 0;
        for (const auto& v : sim.paper())
            if (v.toObject()["kind"].toString() == "receipt") ++n;
        return n;
    }

    TillEnv env;
    SimLib sim;
    SimClock simClock;
    std::unique_ptr<TestPrinters> printers;
};

TEST_F(CompletionTillTest, CashKeyRegistersTheSaleClosesItAndOpensTheNext) {
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
    TForm12* till = env.openTill();
    ASSERT_TRUE(till->FInposGmpActive);
    env.scan("8690000000011");
    const qint64 id = env.saleId();
    ASSERT_EQ(env.lineCount(), 1);
    till->cxButton1->click(); // "Nakit (F12)"
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(env.db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString(), "K");
    EXPECT_FALSE(
        env.db.scalar("select SATFISNO from SBASLIK where SATID = :ID", {{"ID", id}}).toString().isEmpty());
    EXPECT_EQ(
        env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}).toInt(),
        1);
    EXPECT_NE(env.saleId(), id);
    EXPECT_TRUE(till->Panel7->isEnabled());
    EXPECT_TRUE(printers->outputFiles().isEmpty());
}

TEST_F(CompletionTillTest, F9PrintsTheSlipAndSplitWithoutCardIsACashSale) {
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 40.0}});
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    env.key(Qt::Key_F9);
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(printers->outputFiles().size(), 1);

    env.scan("8690000000011");
    const qint64 id = env.saleId();
    ui::setModalRunner([](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        EXPECT_NE(f, nullptr);
        f->Button9->click(); // "Sil": nothing on the card
        f->Button8->click();
        return d.result();
    });
    till->cxButton5->click(); // "Böl"
    EXPECT_EQ(receipts(), 2);
    EXPECT_EQ(env.db.scalar("select SATTIPI from SBASLIK where SATID = :ID", {{"ID", id}}).toString(),
              "PEŞİN");
    EXPECT_DOUBLE_EQ(
        env.db.scalar("select SATTAHNAKIT from SBASLIK where SATID = :ID", {{"ID", id}}).toDouble(), 40);
}

TEST_F(CompletionTillTest, SeveralProductsForABarcodeArePickedInTheFinder) {
    env.addProduct({{"UBARKOD", "8690001234561"}, {"UAD", "KALEM MAVİ"}, {"USONSATFIY", 10.0}, {"UOTV", 3}});
    env.addProduct({{"UBARKOD", "8690001234578"}, {"UAD", "KALEM KIRMIZI"}, {"USONSATFIY", 12.0}});
    TForm12* till = env.openTill();
    env.scan("869000123");
    ASSERT_NE(Form30, nullptr);
    EXPECT_FALSE(till->isEnabled());
    EXPECT_EQ(Form30->ib1->recordCount(), 2);
    Form30->ib1->first(); // the cheaper one first
    QTest::keyClick(Form30->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(till->isEnabled());
    const auto rows = env.lines("SFATURUNAD, SFATOTV");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "KALEM MAVİ");
    EXPECT_EQ(rows[0][1].toInt(), 3);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 10);

    // A name with several products opens the finder with the words; closing adds nothing.
    env.searchName("kalem");
    ASSERT_NE(Form30, nullptr);
    EXPECT_EQ(Form30->ib1->recordCount(), 2);
    QTest::keyClick(Form30->DBGrid1, Qt::Key_Escape);
    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(till->isEnabled());
    EXPECT_EQ(env.lineCount(), 1);
}

TEST_F(CompletionTillTest, TheKeypadTypesIntoTheBarcodeBoxAndLooksTheCodeUp) {
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
    TForm12* till = env.openTill();
    ui::setModalRunner([](QDialog& d) {
        auto* k = qobject_cast<TForm16*>(&d);
        EXPECT_NE(k, nullptr);
        for (const char c : QByteArray("8690000000011"))
            k->SpeedButtons[c == '0' ? 9 : c - '1']->click();
        k->SpeedButtons[11]->click(); // "OK"
        return d.result();
    });
    till->klavyeAc();
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_TRUE(till->isEnabled());
}

// What a completion costs the server in forced writes: every transaction end
// of the till's connection, and every hold taken on a sale (SATIS_TUT commits
// a transaction of its own inside the server). Each is named by the last
// statement before it, so a failure says which one came or went.
class DurableWrites : public ib::Watcher {
public:
    explicit DurableWrites(ib::Database* db) : m_db(db) { ib::setWatcher(this); }
    ~DurableWrites() override { ib::setWatcher(nullptr); }
    DurableWrites(const DurableWrites&) = delete;
    DurableWrites& operator=(const DurableWrites&) = delete;

    void executed(ib::Database* db, const void*, const QString& sql, const std::vector<QVariant>&) override {
        if (db != m_db) return;
        m_last = sql.simplified().left(60);
        if (sql.contains(QLatin1String("SATIS_TUT"), Qt::CaseInsensitive)) {
            ++holds;
            m_log << QStringLiteral("hold");
        }
    }
    void fetched(ib::Database*, const void*, const QVariantList&) override {}
    void ended(ib::Database* db, ib::Transaction::EndAction how) override {
        if (db != m_db) return;
        ++ends;
        const bool commit =
            how == ib::Transaction::EndAction::Commit || how == ib::Transaction::EndAction::CommitRetaining;
        m_log << (commit ? QStringLiteral("commit after: ") : QStringLiteral("rollback after: ")) + m_last;
    }
    std::string log() const { return m_log.join(QStringLiteral("\n")).toStdString(); }

    int ends = 0;
    int holds = 0;

private:
    ib::Database* m_db;
    QString m_last;
    QStringList m_log;
};

struct CommitCase {
    const char* name;
    bool device;     // the device link on
    bool offset;     // a return offset against the sale
    int ends;        // transaction ends of the till's connection
    int holds;       // holds taken
};

void PrintTo(const CommitCase& c, std::ostream* os) { *os << c.name; }

// From F12 to the next sale open. Without the device: the close's one commit
// (the key's payment and the totals with it), the next sale's header and its
// hold. With it, before the close: the mark (with the payment and the
// totals), the receipt's number and the booked data. A return offset is
// marked used in the close's commit.
const CommitCase kCommitCases[] = {
    {"cash", false, false, 2, 1},
    {"cash_on_the_device", true, false, 5, 1},
    {"cash_with_a_return_offset", false, true, 2, 1},
};

class CompletionCommits : public CompletionTillTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CompletionCommits, ACashCompletionCommitsOnlyWhatItsGuaranteesNeed) {
    const CommitCase& c = GetParam();
    if (!c.device) env.setSetting("INPOS", "DURUM", "CLOSE");
    // Sale numbers from 101: "1" is the offset prompt's proposal, which stops it.
    env.db.exec("ALTER SEQUENCE GEN_SBASLIK_ID RESTART WITH 100");
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "KALEM"}, {"USONSATFIY", 10.0}});
    env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "DEFTER"}, {"USONSATFIY", 100.0}});
    TForm12* till = env.openTill();
    ASSERT_EQ(till->FInposGmpActive, c.device);
    QString iadeNo;
    if (c.offset) {
        // A return of one KALEM (-10,00), then a sale with it offset.
        env.scan("8690000000011");
        iadeNo = QString::number(env.saleId());
        env.dialogs.expectQuestion(false, "Bilgi Fişi Yazılsınmı");
        sales::TillBinding b = sales::tillBinding(till);
        sales::iadeYap(b, QStringLiteral("PEŞİN"));
        ASSERT_NE(QString::number(env.saleId()), iadeNo);
    }
    env.scan("8690000000028");
    if (c.offset) {
        env.dialogs.expectInput(iadeNo, "İade Satış No Giriniz:").expectQuestion(true);
        till->cxButton7->click(); // "İade Düş"
        ASSERT_DOUBLE_EQ(env.headerTotal(), 90);
    }
    const qint64 id = env.saleId();

    std::unique_ptr<DurableWrites> writes = std::make_unique<DurableWrites>(dm1->ib1);
    env.key(Qt::Key_F12);
    const int ends = writes->ends;
    const int holds = writes->holds;
    const std::string log = writes->log();
    writes.reset();

    ASSERT_EQ(env.db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString(), "K")
        << env.dialogs.texts().join(" | ").toStdString();
    ASSERT_NE(env.saleId(), id);
    EXPECT_EQ(receipts(), c.device ? 1 : 0);
    EXPECT_DOUBLE_EQ(env.db.scalar("select SATGENELTOP from SBASLIK where SATID = :ID", {{"ID", id}}).toDouble(),
                     c.offset ? 90 : 100);
    if (c.offset) {
        EXPECT_EQ(env.db.scalar("select SATALAN1 from SBASLIK where SATID = :ID", {{"ID", iadeNo.toLongLong()}}).toString(),
                  "DÜŞÜLEN FATURA NO : " + QString::number(id));
    }
    EXPECT_EQ(ends, c.ends) << log;
    EXPECT_EQ(holds, c.holds) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, CompletionCommits, ::testing::ValuesIn(kCommitCases),
                         [](const ::testing::TestParamInfo<CommitCase>& i) { return std::string(i.param.name); });

} // namespace
