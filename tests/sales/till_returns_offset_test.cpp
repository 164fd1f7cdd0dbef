// A return offset seen from another till: the return's note is committed with
// the offset, so a second connection sees the return used at once and refuses
// to offset it again, and two tills offsetting it at the same moment cannot
// both get it.
#include "tests/sales/till_env.h"

#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/till_returns.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kKalem = QStringLiteral("8690000000011");  // 10,00
const QString kDefter = QStringLiteral("8690000000028"); // 100,00

struct OffsetShop {
    TillEnv env;
    TForm12* till = nullptr;
    qint64 iade = 0;
    QString iadeNo;

    OffsetShop() {
        // Sale numbers from 101: "1" is the offset prompt's proposal, which stops it.
        env.db.exec("ALTER SEQUENCE GEN_SBASLIK_ID RESTART WITH 100");
        env.addProduct({{"UBARKOD", kKalem}, {"UAD", "KALEM"}, {"USONSATFIY", 10.0}});
        env.addProduct({{"UBARKOD", kDefter}, {"UAD", "DEFTER"}, {"USONSATFIY", 100.0}});
        till = env.openTill();
        // A return of two KALEM: -20,00.
        env.scan(kKalem);
        env.scan(kKalem);
        iade = env.saleId();
        iadeNo = QString::number(iade);
        Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
        env.dialogs.expectQuestion(false, "Bilgi Fişi Yazılsınmı");
        sales::TillBinding b = sales::tillBinding(till);
        sales::iadeYap(b, QStringLiteral("PEŞİN"));
    }

    QVariant returnNote() {
        return env.db.scalar("select SATALAN1 from SBASLIK where SATID = :ID", {{"ID", iade}});
    }
};

// A second till: its own connection to the shop database with a sale of one
// DEFTER of its own, the steps of the till run on it.
struct SecondTill {
    Tdm1* first = dm1;
    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<ib::Query> header, lines;
    qint64 satId = 0;

    explicit SecondTill(TillEnv& env) {
        dm = std::make_unique<Tdm1>();
        env.db.connect(*dm->ib1, *dm->ibt1);
        satId = env.db.scalar("select gen_id(GEN_SBASLIK_ID, 1) from RDB$DATABASE").toLongLong();
        env.db.exec(
            "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATTIPI, SATAK, SATKUL, SATFIRMAID, "
            "SATFIRMAADI, SATGENELTOP) values (:ID, :NO, :T, 'PEŞİN', 'A', 'KASA2', '1', 'PAREKENDE', 100)",
            {{"ID", satId}, {"NO", QString::number(satId)}, {"T", env.today()}});
        env.db.exec(
            "insert into SFATDETAY (SFATBASID, SFATURUNAD, SFATMIKTAR, SFATTUTAR, SFATARATOPLAM, SFATTOPLAM) "
            "values (:ID, 'DEFTER', 1, 100, 100, 100)",
            {{"ID", satId}});
        header = std::make_unique<ib::Query>(dm->ib1, dm->ibt1);
        header->setSQL("select * from SBASLIK where SATID = :ID");
        header->paramByName("ID").setAsInteger(satId);
        header->setModifySQL("update SBASLIK set SATALAN1 = :SATALAN1 where SATID = :OLD_SATID");
        header->open();
        lines = std::make_unique<ib::Query>(dm->ib1, dm->ibt1);
        lines->setSQL("select * from SFATDETAY where SFATBASID = :ID");
        lines->paramByName("ID").setAsInteger(satId);
        lines->setModifySQL(
            "update SFATDETAY set SFATTUTAR = :SFATTUTAR, SFATARATOPLAM = :SFATARATOPLAM, "
            "SFATTOPLAM = :SFATTOPLAM, SFATANATUTAR = :SFATANATUTAR where SFATID = :OLD_SFATID");
        lines->open();
    }
    ~SecondTill() {
        lines.reset();
        header.reset();
        dm1 = first;
    }
    // The second till's "İade Düş" (its steps use the data module of its own PC).
    void iadeDus() {
        sales::TillBinding b;
        b.header = header.get();
        b.lines = lines.get();
        b.user = [] { return QStringLiteral("KASA2"); };
        dm1 = dm.get();
        sales::iadeDus(b);
        dm1 = first;
    }
};

} // namespace

TEST(ReturnOffsetTwoTills, TheOffsetReturnIsUsedForTheOtherTillAtOnce) {
    OffsetShop shop;
    TillEnv& env = shop.env;
    env.scan(kDefter);
    const qint64 sale = env.saleId();
    sales::TillBinding b = sales::tillBinding(shop.till);
    env.dialogs.expectInput(shop.iadeNo, "İade Satış No Giriniz:").expectQuestion(true);
    sales::iadeDus(b);
    ASSERT_DOUBLE_EQ(env.headerTotal(), 80);

    // The sale is still open; the other connection sees the return used already.
    EXPECT_EQ(env.header("SATAK").toString(), "A");
    const QString used = "DÜŞÜLEN FATURA NO : " + QString::number(sale);
    EXPECT_EQ(shop.returnNote().toString(), used);

    SecondTill second(env);
    env.dialogs.clearLog();
    env.dialogs.expectInput(shop.iadeNo);
    second.iadeDus();
    EXPECT_TRUE(
        env.dialogs.contains("Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: " + used));
    EXPECT_DOUBLE_EQ(
        env.db.scalar("select SFATTUTAR from SFATDETAY where SFATBASID = :ID", {{"ID", second.satId}})
            .toDouble(),
        100);
    EXPECT_TRUE(
        env.db.scalar("select SATALAN1 from SBASLIK where SATID = :ID", {{"ID", second.satId}}).isNull());

    // Completing the sale keeps the note as it is.
    env.dialogs.clearLog();
    shop.till->cxButton1->click(); // "Nakit (F12)"
    EXPECT_EQ(env.db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", sale}}).toString(), "K");
    EXPECT_EQ(shop.returnNote().toString(), used);
}

TEST(ReturnOffsetTwoTills, OfTwoTillsOffsettingAtTheSameMomentOneGetsTheReturn) {
    OffsetShop shop;
    TillEnv& env = shop.env;
    SecondTill second(env);
    // The second till has written its reservation and not yet committed it.
    {
        ib::Statement st(second.dm->ib1, second.dm->ibt1);
        st.setSQL("update SBASLIK set SATALAN1 = 'DÜŞÜLEN FATURA NO : X' where SATID = :ID");
        st.paramByName("ID").setAsInteger(shop.iade);
        st.execQuery();
        st.close();
    }
    env.scan(kDefter);
    sales::TillBinding b = sales::tillBinding(shop.till);
    env.dialogs.expectInput(shop.iadeNo).expectQuestion(true);
    sales::iadeDus(b);
    // This till does not get it: its sale keeps its prices and no note.
    EXPECT_DOUBLE_EQ(env.headerTotal(), 100);
    EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR").first()[0].toDouble(), 100);
    EXPECT_TRUE(env.header("SATALAN1").toString().isEmpty());
    EXPECT_FALSE(env.dialogs.log().isEmpty());
    second.dm->ibt1->rollback();
}

// The ways a cashier empties a sale, each through the till's own keys.
struct Emptying {
    const char* name;
    std::function<void(OffsetShop&)> empty;
};
void PrintTo(const Emptying& e, std::ostream* os) { *os << e.name; }

const Emptying kEmptyings[] = {
    {"delete_F5", [](OffsetShop& shop) { shop.env.key(Qt::Key_F5); }},
    {"clear",
     [](OffsetShop& shop) {
         shop.env.dialogs.expectQuestion(true, "Okutulan Tüm Ürünler Silinsin mi??");
         shop.till->cxButton13->click(); // "Temizle"
     }},
    {"remove_by_code",
     [](OffsetShop& shop) {
         QTest::keyClicks(shop.till->Edit5, kDefter); // "Ürün Çıkar"
         QTest::keyClick(shop.till->Edit5, Qt::Key_Return);
     }},
};

class EmptiedSale : public ::testing::TestWithParam<Emptying> {};

// The sale's amounts go to 0 with its note, and the return it was offset
// against is free for another till, in the commit of the delete.
TEST_P(EmptiedSale, FreesTheReturnForTheOtherTill) {
    OffsetShop shop;
    TillEnv& env = shop.env;
    env.scan(kDefter);
    sales::TillBinding b = sales::tillBinding(shop.till);
    env.dialogs.expectInput(shop.iadeNo).expectQuestion(true);
    sales::iadeDus(b);
    ASSERT_FALSE(shop.returnNote().toString().isEmpty());
    ASSERT_DOUBLE_EQ(env.headerTotal(), 80);

    GetParam().empty(shop);
    EXPECT_EQ(env.lineCount(), 0);
    EXPECT_TRUE(shop.returnNote().isNull());
    EXPECT_TRUE(env.header("SATALAN1").isNull());
    for (const char* col : {"SATTOPLAM", "SATEKISKONTO", "SATISKTOPLAM", "SATGENELTOP", "SATVERILEN"})
        EXPECT_EQ(env.header(col).toDouble(), 0.0) << col;
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);

    SecondTill second(env);
    env.dialogs.expectInput(shop.iadeNo).expectQuestion(true);
    second.iadeDus();
    EXPECT_EQ(shop.returnNote().toString(), "DÜŞÜLEN FATURA NO : " + QString::number(second.satId));
}

INSTANTIATE_TEST_SUITE_P(Ways, EmptiedSale, ::testing::ValuesIn(kEmptyings),
                         [](const ::testing::TestParamInfo<Emptying>& i) { return std::string(i.param.name); });
