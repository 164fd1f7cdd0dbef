// The account card's first tab: totals and running balance of an account's
// movements, payments made and received, what may be deleted or corrected,
// the grid's Enter chain, the source document behind a row and the
// movements' Excel sheet.
#include "tests/backoffice/accounts_env.h"

#include "backoffice/account_card.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The two movement sides as CKODTIP stores them. The SQL below compares against the same literals,
// and the tests' sums show that an Alacak row raises an account's balance and a Borç row lowers
// it.
const QString kA = QStringLiteral("Alacak");
const QString kB = QStringLiteral("Borç");

// Chooses the account with a click on its row, as the user does.
void clickAccount(TForm15* f, qint64 cid) {
    // Locating only moves the accounts dataset. The click on the row's first cell is what makes
    // the card load the account, which the last check confirms. recNo() is 1-based, and viewRow
    // maps it to the row the grid draws, so the click lands on the right account even when view
    // and dataset order differ.
    ASSERT_TRUE(f->ib1->locate("CID", {cid}));
    const int row = f->DBGrid1->viewRow(f->ib1->recNo() - 1);
    const QRect cell = f->DBGrid1->visualRect(f->DBGrid1->model()->index(row, 0));
    QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(f->currentAccount(), cid);
}

// Rows come back in the same order the running balance is built in: by date, with ties broken by
// movement id. For example, Borç 100, then Alacak 40, then Borç 10 reads back as -100, -60, -70.
QList<double> storedBalances(AccountsEnv& env, qint64 cid) {
    QList<double> out;
    for (const QVariantList& r : env.db.rows(
             "select CKBAKIYE from CARIKART where CHMFID = :C order by CKTARIH, CHMFID, CKID", {{"C", cid}}))
        out << r[0].toDouble();
    return out;
}

// All four boxes are filled before the button is pressed, since the button reads them all at once.
// Button2 writes an Alacak row and Button4 writes a Borç row, as the tests below show.
void pay(TForm15* f, const QString& date, const QString& amount, const QString& kind, const QString& detail,
         QPushButton* button) {
    f->edt1->setText(date);
    f->edt2->setText(amount);
    f->cb2->setCurrentText(kind);
    f->edt3->setText(detail);
    button->click();
}

// Moves the movements dataset to the row with this id. The change, date and delete actions all act
// on that current row, so each of them is preceded by a locate.
bool locateMovement(TForm15* f, qint64 ckid) {
    return f->ib2->locate("CKID", {ckid});
}

} // namespace

// A wholesale cash sale writes a matching credit and debit of 150. The card's totals net to 0, and
// the stored balances step 150 then 0.
TEST(AccountCard, ACashSaleOnAnAccountNetsToZeroOnItsCard) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("DÜZENLİ MÜŞTERİ");
    // What the close of a wholesale "PEŞİN" sale of 150 writes.
    env.addMovement(cid, "DÜZENLİ MÜŞTERİ", env.today(), 150, kA, "Satış", extra("", "", "41"));
    env.addMovement(cid, "DÜZENLİ MÜŞTERİ", env.today(), 150, kB, "Satış",
                    extra("41: nolu Satış.. Peşin/Pos Tah.Yapıldı", "a", "41"));
    // The card opens on its first tab, which the test relies on before it clicks.
    TForm15* f = env.openCard();
    EXPECT_EQ(f->cxPageControl1->currentIndex(), 0);
    clickAccount(f, cid);
    EXPECT_EQ(f->lblAlacak->text(), TrFormat::currency(150));
    EXPECT_EQ(f->lblBorc->text(), TrFormat::currency(150));
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(0));
    EXPECT_EQ(storedBalances(env, cid), QList<double>({150, 0}));
}

// The invoice is a Borç of 500. Paying 200 adds an Alacak row, so the total is 200 - 500 = -300.
TEST(AccountCard, AnOnAccountPurchaseOf500Paid200ShowsTheBalanceOwed) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ABC TOPTAN", "FİRMA");
    env.addMovement(cid, "ABC TOPTAN", env.today().addDays(-3), 500, kB, "Alış", extra("", "", "7"));
    TForm15* f = env.openCard();
    clickAccount(f, cid);

    pay(f, "01.03.2024", "200", "Nakit", "elden", f->Button2); // "Ödeme Yap / Borç"
    EXPECT_EQ(f->lblAlacak->text(), TrFormat::currency(200));
    EXPECT_EQ(f->lblBorc->text(), TrFormat::currency(500));
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(-300));
    EXPECT_DOUBLE_EQ(f->alacakToplam, 200);
    EXPECT_DOUBLE_EQ(f->borcToplam, 500);
    const auto rows =
        env.db.rows("select CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID, CKMFAD, "
                    "CKBAKIYE from CARIKART where CHMFID = :C and CKODTIP = 'Alacak'",
                    {{"C", cid}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toDate(), QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 200);
    EXPECT_EQ(rows[0][3].toString(), "Nakit");
    EXPECT_EQ(rows[0][4].toString(), "elden");
    EXPECT_EQ(rows[0][5].toString(), "a");
    EXPECT_TRUE(rows[0][6].isNull()) << "a payment has no source document";
    EXPECT_EQ(rows[0][7].toString(), "ABC TOPTAN");
    // The new row's balance stays empty until the balances are recomputed. The totals labels, in
    // contrast, are already updated.
    EXPECT_TRUE(rows[0][8].isNull()) << "its running balance waits for the next recomputation";
    // The boxes are emptied for the next payment.
    EXPECT_TRUE(f->edt1->text().isEmpty());
    EXPECT_TRUE(f->edt2->text().isEmpty());
    EXPECT_TRUE(f->edt3->text().isEmpty());
    EXPECT_EQ(f->cb2->currentIndex(), 0);

    // A payment received from the account is a debit row.
    pay(f, "01.03.2024", "12,5", "K.Kartı", "", f->Button4); // "Ödeme Al / Alacak"
    EXPECT_EQ(
        env.db
            .scalar("select count(*) from CARIKART where CHMFID = :C and CKODTIP = 'Borç' and CKTUTAR = 12.5",
                    {{"C", cid}})
            .toInt(),
        1);
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(-312.5));
}

TEST(AccountCard, APaymentWithoutDateAmountOrKindWritesNothing) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ABC TOPTAN", "FİRMA");
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    struct Case {
        const char* name;
        QString date, amount, kind;
    };
    // Every case must be refused with the same message. The count covers the whole table because
    // this account starts with no movements, so any row written would show.
    const QList<Case> cases = {
        {"no date", "", "10", "Nakit"},
        {"no amount", "01.03.2024", "", "Nakit"},
        {"no kind", "01.03.2024", "10", ""},
        {"not a date", "32.13.2024", "10", "Nakit"},
        {"not a number", "01.03.2024", "on", "Nakit"},
        {"zero", "01.03.2024", "0", "Nakit"},
        {"negative", "01.03.2024", "-5", "Nakit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared per case, so lastText can only come from this attempt.
        env.dialogs.clearLog();
        pay(f, c.date, c.amount, c.kind, "", f->Button2);
        EXPECT_EQ(env.dialogs.lastText(), "Eksik Bilgi Girişi Yaptınız..!");
        EXPECT_EQ(env.db.scalar("select count(*) from CARIKART").toInt(), 0);
    }
}

TEST(AccountCard, RunningBalanceFollowsCorrectionsAndDeletions) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ALİ VELİ");
    const QDate d = env.today();
    const qint64 invoice =
        env.addMovement(cid, "ALİ VELİ", d.addDays(-3), 100, kB, "Alış", extra("", "", "3"));
    const qint64 paid = env.addMovement(cid, "ALİ VELİ", d.addDays(-2), 40, kA, "Nakit", extra("", "a", ""));
    const qint64 small =
        env.addMovement(cid, "ALİ VELİ", d.addDays(-1), 10, kB, "Havale", extra("", "a", ""));
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    // Balance trace: the Borç 100 gives -100, the Alacak 40 gives -60, and the Borç 10 gives -70.
    EXPECT_EQ(storedBalances(env, cid), QList<double>({-100, -60, -70}));

    // "Tutar Değiştir" on the payment: 40 becomes 50.
    ASSERT_TRUE(locateMovement(f, paid));
    env.dialogs.expectInput(QString("50"), "Yeni Tutarı Girin:");
    EXPECT_TRUE(f->tutarDegistir());
    EXPECT_DOUBLE_EQ(env.db.scalar("select CKTUTAR from CARIKART where CKID = :K", {{"K", paid}}).toDouble(),
                     50);
    // Raising the payment to 50 shifts every later balance by 10: -100, -50, -60.
    EXPECT_EQ(storedBalances(env, cid), QList<double>({-100, -50, -60}));
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(-60));

    // "Tarih Değiştir" moves the small debit before the invoice.
    ASSERT_TRUE(locateMovement(f, small));
    env.dialogs.expectDate(d.addDays(-10), "Tarih Giriniz:");
    EXPECT_TRUE(f->tarihDegistir());
    EXPECT_EQ(env.db.scalar("select CKTARIH from CARIKART where CKID = :K", {{"K", small}}).toDate(),
              d.addDays(-10));
    // Dated ten days back, the small debit sorts first. The trace becomes -10, then -110 after the
    // invoice, then -60 after the payment of 50.
    EXPECT_EQ(storedBalances(env, cid), QList<double>({-10, -110, -60}));

    // Deleting the payment: the totals follow at once, the balances at the next click.
    ASSERT_TRUE(locateMovement(f, paid));
    env.dialogs.expectQuestion(true, "Fatura ve Stok bilgisinin İptal Etmek İstediğinizden eminmisiniz?");
    EXPECT_TRUE(f->sil());
    EXPECT_EQ(env.db.scalar("select count(*) from CARIKART where CKID = :K", {{"K", paid}}).toInt(), 0);
    // Removing the Alacak 50 drops the total from -60 to -110 at once.
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(-110));
    // Clicking the account again triggers the recomputation of the stored balances. Without it,
    // the deleted row's effect would not yet show in CKBAKIYE.
    clickAccount(f, cid);
    EXPECT_EQ(storedBalances(env, cid), QList<double>({-10, -110}));
    EXPECT_EQ(env.db.scalar("select count(*) from CARIKART where CKID = :K", {{"K", invoice}}).toInt(), 1);
}

TEST(AccountCard, InvoiceRowsCannotBeDeletedOrCorrectedButTheirDetailCanBeEdited) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ABC TOPTAN", "FİRMA");
    const QDate d = env.today();
    const qint64 invoice = env.addMovement(cid, "ABC TOPTAN", d, 300, kB, "Alış", extra("", "", "9"));
    const qint64 cashRow =
        env.addMovement(cid, "ABC TOPTAN", d, 300, kA, "Alış", extra("Peşin/Pos Tah.Verildi", "a", "9"));
    TForm15* f = env.openCard();
    clickAccount(f, cid);

    struct Case {
        const char* name;
        qint64 row;
        bool deletable;
    };
    // Both rows carry the invoice's key, and both refuse date and amount changes. Only the invoice
    // row itself refuses deletion.
    for (const Case& c :
         {Case{"the invoice row", invoice, false}, Case{"its cash payment row", cashRow, true}}) {
        SCOPED_TRACE(c.name);
        // Neither the date nor the amount of a row from an invoice changes.
        ASSERT_TRUE(locateMovement(f, c.row));
        env.dialogs.clearLog();
        EXPECT_FALSE(f->tarihDegistir());
        EXPECT_EQ(env.dialogs.lastText(), "Faturadan gelen data değiştirilemez.");
        // The row is located again so the second call does not depend on where the first call left
        // the dataset.
        ASSERT_TRUE(locateMovement(f, c.row));
        EXPECT_FALSE(f->tutarDegistir());
        EXPECT_EQ(env.dialogs.lastText(), "Faturadan gelen data değiştirilemez.");
    }
    ASSERT_TRUE(locateMovement(f, invoice));
    EXPECT_FALSE(f->sil());
    EXPECT_EQ(env.dialogs.lastText(),
              "Silmeye Çalıştığınız Bilgi Alış yada Satış İşlemi\r Fatura İptalinden Yapabilirsiniz!!");
    EXPECT_EQ(env.db.scalar("select count(*) from CARIKART").toInt(), 2);

    // The detail text is the grid's one editable column; posting keeps the row on its account.
    ASSERT_TRUE(locateMovement(f, invoice));
    const int col = f->DBGrid2->columnForField("CKTIPDETAY");
    // The amount column refuses an edit. Only the detail column accepts one.
    EXPECT_FALSE(
        f->DBGrid2->dataSetModel()->editCell(f->ib2->recNo() - 1, f->DBGrid2->columnForField("CKTUTAR"), 1));
    ASSERT_TRUE(f->DBGrid2->dataSetModel()->editCell(f->ib2->recNo() - 1, col, QString("vade 30 gün")));
    f->ib2->post();
    EXPECT_EQ(env.db.scalar("select CKTIPDETAY from CARIKART where CKID = :K", {{"K", invoice}}).toString(),
              "vade 30 gün");
    // Posting the edited detail must not move the row off its account.
    EXPECT_EQ(env.db.scalar("select CHMFID from CARIKART where CKID = :K", {{"K", invoice}}).toLongLong(),
              cid);

    // The cash payment row of the invoice can go.
    ASSERT_TRUE(locateMovement(f, cashRow));
    // Answering No leaves the row and makes sil() report false. Yes then deletes it, leaving only
    // the invoice row.
    env.dialogs.expectQuestion(false);
    EXPECT_FALSE(f->sil()) << "No keeps it";
    env.dialogs.expectQuestion(true);
    EXPECT_TRUE(f->sil());
    EXPECT_EQ(env.db.scalar("select count(*) from CARIKART").toInt(), 1);
}

TEST(AccountCard, CancelledOrWrongAmountsAndAnEmptyCardChangeNothing) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ALİ VELİ");
    const qint64 empty = env.addAccount("BOŞ HESAP");
    const qint64 paid = env.addMovement(cid, "ALİ VELİ", env.today(), 40, kA, "Nakit", extra("", "a", ""));
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    ASSERT_TRUE(locateMovement(f, paid));
    // A cancelled input, a word instead of a number, and a cancelled date must each return false
    // and leave amount and date as stored.
    env.dialogs.expectInput(std::nullopt);
    EXPECT_FALSE(f->tutarDegistir());
    env.dialogs.expectInput(QString("kırk"));
    EXPECT_FALSE(f->tutarDegistir());
    env.dialogs.expectDate(std::nullopt);
    EXPECT_FALSE(f->tarihDegistir());
    EXPECT_DOUBLE_EQ(env.db.scalar("select CKTUTAR from CARIKART where CKID = :K", {{"K", paid}}).toDouble(),
                     40);
    EXPECT_EQ(env.db.scalar("select CKTARIH from CARIKART where CKID = :K", {{"K", paid}}).toDate(),
              env.today());

    clickAccount(f, empty);
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(0)) << "no movements: balance 0";
    env.dialogs.clearLog();
    // With no movements on the card, the date change stops at its own message before asking for
    // anything.
    EXPECT_FALSE(f->tarihDegistir());
    EXPECT_EQ(env.dialogs.lastText(), "Cari Tabloda Kayıt yok.");
}

TEST(AccountCard, AmountChangeRefusesWhatThePaymentBoxRefuses) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ALİ VELİ");
    const qint64 paid = env.addMovement(cid, "ALİ VELİ", env.today(), 40, kA, "Nakit", extra("", "a", ""));
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    QAction* change = nullptr;
    // The test goes through the popup menu's action, as the user would, so whatever the action
    // adds around tutarDegistir is also covered.
    for (QAction* a : f->PopupMenu1->actions())
        if (a->text() == QStringLiteral("Tutar Değiştir")) change = a;
    ASSERT_TRUE(change);

    // The payment box's own refusal for the amounts it refuses; the amount
    // stays, and the keyboard stays on the movements.
    struct Case {
        const char* typed;
        const char* message;
    };
    // Negative amounts, zero, empty and blank input get the payment box's message. A non-number
    // gets a message that quotes the typed text.
    for (const Case& c : {Case{"-100", "Eksik Bilgi Girişi Yaptınız..!"}, Case{"0", "Eksik Bilgi Girişi Yaptınız..!"},
                          Case{"", "Eksik Bilgi Girişi Yaptınız..!"}, Case{"   ", "Eksik Bilgi Girişi Yaptınız..!"},
                          Case{"-0,01", "Eksik Bilgi Girişi Yaptınız..!"},
                          Case{"kırk", "'kırk' geçerli bir sayı değil"}}) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(locateMovement(f, paid));
        env.dialogs.clearLog();
        env.dialogs.expectInput(QString::fromUtf8(c.typed), "Yeni Tutarı Girin:");
        change->trigger();
        // The queued input was consumed, so the action really asked for an amount before refusing
        // it.
        EXPECT_EQ(env.dialogs.pending(), 0);
        EXPECT_EQ(env.dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_DOUBLE_EQ(
            env.db.scalar("select CKTUTAR from CARIKART where CKID = :K", {{"K", paid}}).toDouble(), 40);
        // After a refusal, keyboard focus must return to the movements grid.
        EXPECT_EQ(f->window()->focusWidget(), f->DBGrid2);
    }
    // 75 is taken.
    ASSERT_TRUE(locateMovement(f, paid));
    env.dialogs.expectInput(QString("75"), "Yeni Tutarı Girin:");
    change->trigger();
    EXPECT_DOUBLE_EQ(env.db.scalar("select CKTUTAR from CARIKART where CKID = :K", {{"K", paid}}).toDouble(), 75);
    // With one Alacak row of 75 and no debits, the total equals 75.
    EXPECT_EQ(f->lblToplam->text(), TrFormat::currency(75));
}

TEST(AccountCard, EnterOnTheLastCellOffersANewRowThatIsKeptOnlyWithSomethingTyped) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ALİ VELİ");
    env.addMovement(cid, "ALİ VELİ", env.today(), 40, kA, "Nakit", extra("", "a", ""));
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    f->DBGrid2->setFocus();
    f->DBGrid2->focusFirstRow();
    // Enter walks the columns; on the last one it asks.
    const int columns = f->DBGrid2->model()->columnCount();
    env.dialogs.expectQuestion(false, "Yeni Satıra Geçilsinmi?");
    // One Return per column walks from the first column to the last. The final press triggers the
    // new-row question, which is answered No here, so the dataset stays in Browse with its one
    // record.
    for (int i = 0; i < columns; ++i)
        QTest::keyClick(f->DBGrid2, Qt::Key_Return);
    EXPECT_EQ(f->ib2->state(), ib::DataSetState::Browse);
    EXPECT_EQ(f->ib2->recordCount(), 1);

    env.dialogs.expectQuestion(true, "Yeni Satıra Geçilsinmi?");
    f->sonHucredeEnter();
    EXPECT_EQ(f->ib2->state(), ib::DataSetState::Insert);
    // Left untouched, the new row is not stored.
    f->ib2->first();
    EXPECT_EQ(env.db.scalar("select count(*) from CARIKART").toInt(), 1);
    EXPECT_EQ(f->ib2->recordCount(), 1);

    env.dialogs.expectQuestion(true);
    f->sonHucredeEnter();
    // Typing into the detail cell is what makes the inserted row worth keeping. After post, it
    // carries the account's id and name.
    ASSERT_TRUE(f->DBGrid2->dataSetModel()->editCell(
        f->ib2->recNo() - 1, f->DBGrid2->columnForField("CKTIPDETAY"), QString("not")));
    f->ib2->post();
    const auto rows = env.db.rows("select CHMFID, CKMFAD, CKAK from CARIKART where CKTIPDETAY = 'not'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toLongLong(), cid);
    EXPECT_EQ(rows[0][1].toString(), "ALİ VELİ");
    // CKAK "a" marks a manually written row. Earlier tests show such rows are deletable, while
    // invoice-linked rows are not.
    EXPECT_EQ(rows[0][2].toString(), "a") << "a manual row can be deleted again";
}

TEST(AccountCard, ADoubleClickOpensTheSaleOrPurchaseBehindARowByItsKey) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ALİ VELİ");
    const QDate d = env.today();
    const qint64 sale = env.addMovement(cid, "ALİ VELİ", d, 10, kA, "Satış", extra("", "", "21"));
    const qint64 purchase = env.addMovement(cid, "ALİ VELİ", d, 10, kB, "Alış", extra("", "", "21"));
    const qint64 manual = env.addMovement(cid, "ALİ VELİ", d, 10, kB, "Nakit", extra("", "a", ""));
    QStringList opened;
    // These static hooks are set for this test only and reset at its end. Otherwise later tests
    // would call lambdas that still refer to this test's local list.
    TForm15::openSale = [&](const QString& key) { opened << "sale " + key; };
    TForm15::openPurchase = [&](const QString& key) { opened << "purchase " + key; };
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    // The Satış row opens a sale and the Alış row opens a purchase, both by the key "21". The
    // manual Nakit row opens nothing, so only two entries are recorded.
    for (qint64 row : {sale, purchase, manual}) {
        ASSERT_TRUE(locateMovement(f, row));
        emit f->DBGrid2->cellDoubleClicked(f->ib2->recNo() - 1, 0, "CKTARIH");
    }
    EXPECT_EQ(opened, QStringList({"sale 21", "purchase 21"}));
    TForm15::openSale = nullptr;
    TForm15::openPurchase = nullptr;
}

TEST(AccountCard, TheMovementsSheetHoldsTheStatementWithItsTotals) {
    AccountsEnv env;
    const qint64 cid = env.addAccount("ABC TOPTAN", "FİRMA");
    env.addMovement(cid, "ABC TOPTAN", env.today().addDays(-1), 500, kB, "Alış", extra("", "", "7"));
    env.addMovement(cid, "ABC TOPTAN", env.today(), 200, kA, "Nakit", extra("elden", "a", ""));
    TForm15* f = env.openCard();
    clickAccount(f, cid);
    // With only the movements tab shown, excel() writes a single file, and that same file is
    // handed to the process runner to open.
    const QStringList files = f->excel();
    ASSERT_EQ(files.size(), 1) << "only the movements are open";
    EXPECT_EQ(env.processes.opened(), files);
    sheet::SheetTable t;
    QString error;
    ASSERT_TRUE(sheet::readFirstSheet(files[0], &t, &error)) << error.toStdString();
    // The sheet has five rows: a title, the column headers, the two movements and a totals row.
    ASSERT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.cell(0, 0), "ABC TOPTAN  -  01.03.2024  10:00 Tarihli Extresi");
    EXPECT_EQ(t.rows[1],
              QStringList({"Tarih", "Fat.No", "Tutar", "Cari Tür", "Ödeme Türü", "Açıklama", "Bakiye"}));
    // The day before "today" reads 29.02.2024, which matches the 01.03.2024 in the title. The
    // Bakiye column repeats the running trace: -500, then -500 + 200 = -300.
    EXPECT_EQ(t.rows[2], QStringList({"29.02.2024", "7", "500", "Borç", "Alış", "", "-500"}));
    EXPECT_EQ(t.rows[3], QStringList({"01.03.2024", "", "200", "Alacak", "Nakit", "elden", "-300"}));
    // The totals row puts its three sums in columns 0, 2 and 4, and they match the labels on the
    // card.
    EXPECT_EQ(t.cell(4, 0), "Toplam Alınan: " + TrFormat::currency(200));
    EXPECT_EQ(t.cell(4, 2), "Toplam Borç: " + TrFormat::currency(500));
    EXPECT_EQ(t.cell(4, 4), "Genel Durum: " + TrFormat::currency(-300));
}
