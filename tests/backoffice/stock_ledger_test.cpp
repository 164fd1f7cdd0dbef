// The initial stock ledger TForm32 on the product card's bench: its lists,
// the corrections with their audit rows (each committed), deletions, and the
// product card's opening and refresh.
#include "backoffice/product_card.h"
#include "backoffice/stock_ledger.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "tests/backoffice/product_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Seeds two products: tea with ILK STOK 10 (five days ago) and X1 3 (yesterday), and soap with ILK
// STOK 7 and an STKDZN row of -1 from thirty days ago.
struct LedgerEnv : ProductEnv {
    LedgerEnv() {
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
        soap = addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "SABUN"}});
        row(tea, "ILK STOK", 10, today().addDays(-5));
        row(tea, "X1", 3, today().addDays(-1));
        row(soap, "ILK STOK", 7, today().addDays(-2));
        row(soap, "STKDZN", -1, today().addDays(-30));
    }
    // Copies the product number as text, the name and the barcode from the product's URUNLER row
    // into a new ledger row of type 'alış', with STASID 0.
    void row(qint64 uid, const char* mark, int qty, const QDate& day) {
        db.exec("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) "
                "select :M, cast(UID as varchar(10)), UAD, UBARKOD, :T, 'alış', :N, 0 from URUNLER where UID = :U",
                {{"M", mark}, {"T", day}, {"N", qty}, {"U", uid}});
    }
    qint64 tea = 0, soap = 0;
};

// A closed list counts as 0 rows, since the list is closed again when nothing is found.
int rows(TForm32& f) {
    return f.ibs->active() ? f.ibs->recordCount() : 0;
}

} // namespace

TEST(StockLedger, TheListsAndTheRowCount) {
    LedgerEnv env;
    TForm32 f;
    f.show();
    struct Case {
        const char *name, *barcode;
        bool initial;
        int expected;
    } cases[] = {{"ÇAY", "", false, 2}, {"ÇAY", "", true, 1}, {"", "0000028", false, 2},
                 {"", "0000028", true, 1}, {"", "", false, 4},  {"", "", true, 2}};
    for (const Case& c : cases) {
        f.Edit1->setText(QString::fromUtf8(c.name));
        f.Edit2->setText(QString::fromUtf8(c.barcode));
        f.cb1->setChecked(c.initial);
        // A typed name lists by name; otherwise listAll is used, which takes the barcode or, when
        // that is empty too, everything.
        if (*c.name) ASSERT_TRUE(f.listByName());
        else ASSERT_TRUE(f.listAll());
        EXPECT_EQ(rows(f), c.expected) << c.name << c.barcode << c.initial;
        EXPECT_EQ(f.Label5->text(), QStringLiteral("Kayıt Sayısı:%1").arg(c.expected));
    }
    // "Tüm" with only a name typed does nothing.
    f.Edit1->setText("SABUN");
    f.Edit2->clear();
    EXPECT_FALSE(f.listAll());

    // Only soap's STKDZN row is an adjustment.
    ASSERT_TRUE(f.listAdjustments());
    EXPECT_EQ(rows(f), 1);
    f.me5->setText("29.02.2024");
    f.me6->setText("01.03.2024");
    ASSERT_TRUE(f.listMovements());
    EXPECT_EQ(rows(f), 1);
    f.me5->setText("31.02.2024");
    // 31.02.2024 is not a date, so listMovements refuses and reports it in a dialog.
    EXPECT_FALSE(f.listMovements());
    EXPECT_TRUE(env.dialogs.contains("geçerli bir tarih değil"));

    // Nothing found: the count says 0 and the list is closed again.
    f.cb1->setChecked(false);
    f.Edit2->setText("5555555");
    // No barcode contains 5555555.
    f.listByBarcode();
    EXPECT_EQ(f.Label5->text(), "Kayıt Sayısı:0");
    EXPECT_FALSE(f.ibs->active());

    // A title click re-lists the base (the name list) by that column.
    f.Edit1->setText("ÇAY");
    ASSERT_TRUE(f.listByName());
    // Tea's rows hold 10 and 3; after the re-list by STADET the first row is 3.
    f.resort("STADET");
    ASSERT_EQ(rows(f), 2);
    EXPECT_EQ(f.ibs->fieldByName("STADET").asInteger(), 3);
}

TEST(StockLedger, AQuantityChangeIsAuditedWithTheRowsOwnOldQuantity) {
    LedgerEnv env;
    TForm32 f;
    f.show();
    f.Edit1->setText("ÇAY");
    // Initial only leaves tea's ILK STOK row, with quantity 10.
    f.cb1->setChecked(true);
    ASSERT_TRUE(f.listByName());
    ASSERT_EQ(rows(f), 1);
    f.ibs->edit();
    f.ibs->fieldByName("STADET").setAsInteger(12);
    f.ibs->post();
    // env.audit's strings carry no user, only detail, product, barcode and table.
    EXPECT_EQ(env.audit("STOK DÜZELTME"),
              QStringList{"STOK ADETİ DEĞİŞTİRİLDİ ESKİ ADET/YENİ ADET: 10 / 12|" + QString::number(env.tea) +
                          "|8690000000011|STOK"});
    EXPECT_EQ(env.db.scalar("select STADET from STOK where STASFNO = 'ILK STOK' and STUID = :U",
                            {{"U", QString::number(env.tea)}}).toInt(),
              12);

    // Only the date: no audit row, the change is committed all the same.
    f.ibs->edit();
    f.ibs->fieldByName("STISTARIH").setAsDate(env.today());
    f.ibs->post();
    EXPECT_EQ(env.audit("STOK DÜZELTME").size(), 1);
    EXPECT_EQ(env.db.scalar("select STISTARIH from STOK where STASFNO = 'ILK STOK' and STUID = :U",
                            {{"U", QString::number(env.tea)}}).toDate(),
              env.today());
}

TEST(StockLedger, DeletingTheLastRowLogsThatRow) {
    LedgerEnv env;
    TForm32 f;
    f.show();
    ASSERT_TRUE(f.listAll());
    // The last row's id, barcode and quantity are kept before Sil, because the delete removes the
    // row they come from.
    f.ibs->last();
    const int stid = f.ibs->fieldByName("STID").asInteger();
    const QString barcode = f.ibs->fieldByName("STBARKOD").asString();
    const QString qty = f.ibs->fieldByName("STADET").asString();
    // The first question is answered no, so Sil returns false and nothing is deleted; the second
    // is answered yes.
    env.dialogs.expectQuestion(false, "İlk Stok Datasını Silmek");
    EXPECT_FALSE(f.Sil());
    env.dialogs.expectQuestion(true, "İlk Stok Silme Onayı?");
    ASSERT_TRUE(f.Sil());
    EXPECT_EQ(env.db.scalar("select count(*) from STOK where STID = :I", {{"I", stid}}).toInt(), 0);
    const QStringList audit = env.audit("STOK SİLME");
    ASSERT_EQ(audit.size(), 1);
    // The audit detail carries the deleted row's quantity, and the row ends with its barcode and
    // the table STOK.
    EXPECT_TRUE(audit.first().startsWith("STOK SİLİNDİ ADET: " + qty + "|")) << audit.first().toStdString();
    EXPECT_TRUE(audit.first().endsWith("|" + barcode + "|STOK"));
}

TEST(StockLedger, OpenedFromTheCardItListsTheProductAndRefreshesTheCardWhenClosed) {
    LedgerEnv env;
    TForm8* card = env.openCard();
    ASSERT_TRUE(card->openList(backoffice::products::byId(env.tea)));
    const QString before = card->Label31->text();
    QTest::mouseDClick(card->Edit4, Qt::LeftButton);
    ASSERT_TRUE(Form32);
    TForm32* f = Form32;
    EXPECT_EQ(f->Edit3->text(), "yokad");
    ASSERT_EQ(rows(*f), 2);
    // Tea's ILK STOK is dated five days back and its X1 one day back, so ordered by date the
    // quantity 10 comes first.
    EXPECT_EQ(f->ibs->fieldByName("STADET").asInteger(), 10); // by date: the opening stock first
    // The list's statement is its base statement with only an order-by added.
    EXPECT_EQ(f->base().sql, f->ibs->sql().section(" order by ", 0, 0));
    f->ibs->edit();
    f->ibs->fieldByName("STADET").setAsInteger(20);
    // Setting 20 over 10 makes tea's ledger 20 + 3 = 23, which the card shows once it is
    // refreshed.
    ASSERT_TRUE(f->Kaydet()); // posts and closes
    QCoreApplication::processEvents();
    // After the close has been processed, Form32 is null again.
    EXPECT_FALSE(Form32);
    EXPECT_NE(card->Label31->text(), before);
    EXPECT_TRUE(card->Label31->text().contains("23")) << card->Label31->text().toStdString();
}
