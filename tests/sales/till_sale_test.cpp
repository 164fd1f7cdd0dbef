// The till's sale header: "Yeni - F2", the lists, the rights, the hot keys,
// saving and closing.
#include "tests/sales/till_env.h"

#include "platform/data/data_grid.h"
#include "platform/data/dataset_model.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A header row written straight into the database (another till, another day).
qint64 addHeader(TillEnv& env, const QDate& date, const QString& user, const QString& ak, double total,
                 const QString& firmaId = "1", const QString& firmaAdi = "PAREKENDE") {
    const qint64 id = env.db.scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
    env.db.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATGENELTOP, SATFIRMAID, "
                "SATFIRMAADI, SATTIPI) values (:ID, :NO, :T, :AK, :KUL, :TOP, :FID, :FAD, 'PEŞİN')",
                {{"ID", id},
                 {"NO", QString::number(id)},
                 {"T", date},
                 {"AK", ak},
                 {"KUL", user},
                 {"TOP", total},
                 {"FID", firmaId},
                 {"FAD", firmaAdi}});
    return id;
}

// Walks the header grid row by row and returns each row's SATFATNO in grid order; when ib1 is not
// active the list is empty, so "no list open" and "nothing listed" compare the same.
QStringList listedNumbers(TForm12* till) {
    QStringList out;
    if (!till->ib1->active()) return out;
    for (int r = 0; r < till->ib1->recordCount(); ++r)
        out << till->DBGrid1->value(r, "SATFATNO").toString();
    return out;
}

// Defaults to the barcode every test scans, priced 57.5, so one scan of it gives a header total of
// 57.5; a barcode with no product, such as 8690000077777, rings up a line at price 0.
qint64 addPricedProduct(TillEnv& env, const QString& barcode = "8690000000011", double price = 57.5) {
    return env.addProduct({{"UBARKOD", barcode}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", price}, {"USONALFIYAT", 40}});
}

} // namespace

// The retail account's CISKONTO of 10 must reach the new header's SATEKISKYUZDE, and a header
// dated yesterday must leave the day number at 0.
TEST(TillSale, NewSaleHeaderCarriesTheRetailAccountAndTheDay) {
    TillEnv env;
    env.db.exec("update CARI set CISKONTO = 10 where CID = 1");
    addHeader(env, env.today().addDays(-1), "ADMIN", "K", 10); // yesterday does not count
    TForm12* till = env.openTill();
    const qint64 id = env.saleId();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(till->Panel7->isEnabled());
    EXPECT_EQ(env.header("SATFATNO").toString(), QString::number(id));
    // 0 because the only other header is yesterday's; with two of today's headers present the same
    // field becomes 2.
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 0);
    EXPECT_EQ(env.header("SATTARIHI").toDate(), env.today());
    EXPECT_EQ(env.header("SATVADETARIHI").toDate(), env.today());
    EXPECT_EQ(env.header("SATTIPI").toString(), "PEŞİN");
    EXPECT_EQ(env.header("SATAK").toString(), "A");
    EXPECT_EQ(env.header("SATKUL").toString(), "ADMIN");
    EXPECT_EQ(env.header("SATSATAN").toString(), "ADMIN");
    EXPECT_EQ(env.header("SATFIRMAID").toString(), "1");
    EXPECT_EQ(env.header("SATFIRMAADI").toString(), "PAREKENDE");
    EXPECT_EQ(env.header("SATEKISKYUZDE").toInt(), 10);
    EXPECT_EQ(env.headerTotal(), 0.0);
    EXPECT_TRUE(env.dialogs.contains("Yeni Satış açılıyor.."));
    EXPECT_EQ(till->iade_sat_no, "1");
    EXPECT_EQ(till->iade_firma_no, "1");
    EXPECT_EQ(till->fiskes, 0);
}

// A sale whose total is still 0 is kept by F2 and by reopening the till, lines and all; only a
// positive total makes F2 start a new header.
TEST(TillSale, EmptyOpenSaleIsReusedAndASoldOneIsNot) {
    TillEnv env;
    addPricedProduct(env);
    env.openTill();
    const qint64 first = env.saleId();

    env.key(Qt::Key_F2);
    EXPECT_EQ(env.saleId(), first);
    env.closeTill();
    env.openTill();
    EXPECT_EQ(env.saleId(), first) << "opening the till again takes over the empty sale";
    // One row proves neither the F2 nor the reopen inserted a header.
    EXPECT_EQ(env.db.scalar("select count(*) from SBASLIK").toInt(), 1);

    // A line at price 0 keeps the total at 0: the sale is reused with its line.
    env.scan("8690000077777");
    ASSERT_EQ(env.lineCount(), 1);
    env.key(Qt::Key_F2);
    EXPECT_EQ(env.saleId(), first);
    EXPECT_EQ(env.lineCount(), 1);

    env.scan("8690000000011");
    ASSERT_GT(env.headerTotal(), 0.0);
    // The total is now 57.5, so F2 inserts a header; its SATFATNOGUN is 1 because the first sale,
    // dated today, took 0, and the new sale starts with no lines.
    env.key(Qt::Key_F2);
    const qint64 second = env.saleId();
    EXPECT_NE(second, first);
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 1);
    EXPECT_EQ(env.lineCount(), 0);
}

// The second connection stands for another till: sales::takeSale on it returns false while this
// till holds the sale and true once the hold is gone.
TEST(TillSale, TheTillHoldsItsSaleAcrossReloadsAndLetsItGoForAnother) {
    TillEnv env;
    TForm12* till = env.openTill();
    const qint64 first = env.saleId();
    ib::Database other; // another till's connection
    ib::Transaction otherTr{&other};
    env.db.connect(other, otherTr);

    // Three reloads in a row must keep the hold; the takeSale check below fails if any reload
    // dropped it.
    for (int i = 0; i < 3; ++i) till->satirlariYukle();
    EXPECT_TRUE(till->satisAlaniAcik());
    EXPECT_FALSE(sales::takeSale(&other, &otherTr, first)) << "reloads kept the hold";

    // Another open sale becomes the till's: the first one is free.
    env.db.exec("insert into SBASLIK (SATFATNO, SATTARIHI, SATAK, SATKUL, SATGENELTOP) "
                "values ('X', current_date, 'A', 'ADMIN', 5)");
    // Takes the highest SATID as the row just inserted, which holds only while no larger id
    // exists.
    const qint64 second = env.db.scalar("select max(SATID) from SBASLIK").toLongLong();
    // Switching to the second sale takes it and frees the first, which is why the other till can
    // take the first below.
    till->satisYukle(second);
    EXPECT_TRUE(till->satisAlaniAcik());
    EXPECT_FALSE(sales::takeSale(&other, &otherTr, second));
    EXPECT_TRUE(sales::takeSale(&other, &otherTr, first));

    // Back on the first sale, which the other till holds now: not this till's.
    till->satisYukle(first);
    // The sale is shown, but its area stays disabled and a dialog says another till has it open.
    EXPECT_FALSE(till->satisAlaniAcik());
    EXPECT_TRUE(env.dialogs.contains("Bu satış başka bir kasada açık.."));
    // Once the other till lets go, a reload takes it.
    sales::releaseSales(&other, &otherTr);
    // After the other connection's holds are released, a plain reload of the lines is enough to
    // take the hold back.
    till->satirlariYukle();
    EXPECT_TRUE(till->satisAlaniAcik());
    EXPECT_FALSE(sales::takeSale(&other, &otherTr, first));
    other.close();
}

// Today's headers of any cashier or account count: another cashier's and a wholesale invoice give
// 2. Yesterday's empty open sale is neither counted nor reused, so a fourth header is made.
TEST(TillSale, DayNumberCountsEveryHeaderOfTheDay) {
    TillEnv env;
    addHeader(env, env.today(), "AYSE", "K", 25);                  // another cashier
    addHeader(env, env.today(), "ADMIN", "K", 0, "6", "ÖZ MARKET"); // a closed wholesale invoice
    addHeader(env, env.today().addDays(-1), "ADMIN", "A", 0);       // yesterday's empty sale
    env.openTill();
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 2);
    EXPECT_EQ(env.db.scalar("select count(*) from SBASLIK").toInt(), 4);
}

// An empty open header of the same user on account 6 is not reused: the till makes its own on
// account 1, and that header still counts, giving day number 1.
TEST(TillSale, EmptiedWholesaleHeaderOfTheSameUserIsNotTakenOver) {
    TillEnv env;
    const qint64 wholesale = addHeader(env, env.today(), "ADMIN", "A", 0, "6", "ÖZ MARKET");
    env.openTill();
    EXPECT_NE(env.saleId(), wholesale);
    EXPECT_EQ(env.header("SATFIRMAID").toString(), "1");
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 1);
    EXPECT_EQ(env.db.scalar("select SATFIRMAADI from SBASLIK where SATID = :ID", {{"ID", wholesale}}).toString(),
              "ÖZ MARKET");
}

// A cashier's lists hold only headers whose SATKUL is that cashier, and a typed number of another
// cashier's sale finds nothing; ADMIN's lists also show other cashiers' headers.
TEST(TillSale, ListsShowOnlyTheCashiersOwnHeadersButAdminSeesAll) {
    TillEnv env;
    env.addUser("KASA");
    const qint64 adminOpen = addHeader(env, env.today(), "ADMIN", "A", 12);
    const qint64 kasaClosed = addHeader(env, env.today(), "KASA", "K", 30);
    const qint64 kasaYesterday = addHeader(env, env.today().addDays(-1), "KASA", "K", 40);
    const QString a = QString::number(adminOpen), k = QString::number(kasaClosed),
                  y = QString::number(kasaYesterday);

    env.loginAs("KASA");
    TForm12* till = env.openTill();
    const QString own = QString::number(env.saleId());
    till->SpeedButton4->click(); // "Bugün"
    // Today's closed and open sales of KASA, in grid order; ADMIN's open header and KASA's header
    // of yesterday are left out.
    EXPECT_EQ(listedNumbers(till), QStringList({k, own}));
    till->SpeedButton6->click(); // "Bekleyen"
    EXPECT_EQ(listedNumbers(till), QStringList({own}));
    // Changing the date relists at once, still showing only KASA's headers.
    till->mc1->setDate(env.today().addDays(-1));
    EXPECT_EQ(listedNumbers(till), QStringList({y}));
    QTest::keyClicks(till->Edit6, a);
    QTest::keyClick(till->Edit6, Qt::Key_Return);
    EXPECT_TRUE(listedNumbers(till).isEmpty()) << "another cashier's sale is not found by its number";
    // An empty result also disables the sale area and clears the number box.
    EXPECT_FALSE(till->Panel7->isEnabled());
    EXPECT_TRUE(till->Edit6->text().isEmpty());
    env.closeTill();

    env.loginAs("ADMIN");
    till = env.openTill();
    const QString adminNew = QString::number(env.saleId());
    till->SpeedButton4->click();
    EXPECT_EQ(listedNumbers(till), QStringList({a, k, own, adminNew}));
    QTest::keyClicks(till->Edit6, k);
    QTest::keyClick(till->Edit6, Qt::Key_Return);
    EXPECT_EQ(listedNumbers(till), QStringList({k}));
}

// The box drops every character that is not a digit: "9a8-7 " is left as "987". An unknown number
// leaves the header list empty, disables the sale area and closes the line dataset ib2.
TEST(TillSale, SaleNumberBoxTakesDigitsOnlyAndAnUnknownNumberListsNothing) {
    TillEnv env;
    TForm12* till = env.openTill();
    QTest::keyClicks(till->Edit6, "9a8-7 ");
    EXPECT_EQ(till->Edit6->text(), "987");
    QTest::keyClick(till->Edit6, Qt::Key_Return);
    EXPECT_TRUE(listedNumbers(till).isEmpty());
    EXPECT_FALSE(till->Panel7->isEnabled());
    EXPECT_FALSE(till->ib2->active());
}

// A closed ('K') header selected in the list shows its lines in ib2 while the sale area stays
// disabled.
TEST(TillSale, ClosedHeaderShowsItsLinesWithTheSaleAreaDisabled) {
    TillEnv env;
    const qint64 closed = addHeader(env, env.today(), "ADMIN", "K", 20);
    env.db.exec("insert into SFATDETAY (SFATBASID, SFATURUNAD, SFATMIKTAR, SFATTUTAR, SFATTOPLAM) "
                "values (:ID, 'EKMEK', 2, 10, 20)",
                {{"ID", closed}});
    TForm12* till = env.openTill();
    const qint64 open = env.saleId();
    till->SpeedButton4->click();
    ASSERT_TRUE(till->ib1->locate("SATID", {closed}));
    EXPECT_FALSE(till->Panel7->isEnabled());
    ASSERT_TRUE(till->ib2->active());
    EXPECT_EQ(till->ib2->recordCount(), 1);
    EXPECT_EQ(till->ib2->fieldByName("SFATURUNAD").asString(), "EKMEK");

    // F5 to F12 do nothing on a closed sale.
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12}) {
        // The key goes to the grid first, then FormKeyDown is called directly; false means the
        // till did not handle it.
        QTest::keyClick(till->DBGrid1, Qt::Key(key));
        EXPECT_FALSE(till->FormKeyDown(key)) << key;
    }
    // The closed sale keeps its one line, and no key asked for input.
    EXPECT_EQ(env.db.scalar("select count(*) from SFATDETAY where SFATBASID = :ID", {{"ID", closed}}).toInt(), 1);
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Input), 0);

    // Moving back to the open header enables the area again, so the enabled state follows the
    // current header row.
    ASSERT_TRUE(till->ib1->locate("SATID", {open}));
    EXPECT_TRUE(till->Panel7->isEnabled());

    // Loaded by its key (as the product-sales report does).
    till->satisYukle(closed);
    // Loading by key narrows the header list to that single sale.
    EXPECT_EQ(till->ib1->recordCount(), 1);
    EXPECT_FALSE(till->Panel7->isEnabled());
    EXPECT_EQ(till->ib2->recordCount(), 1);
}

// Each case denies KASA the listed rights and gives the expected state of the screen: the sale
// number box with its label and selector, the slip button with F3, the two return buttons, five
// payment buttons with F6, F9, F11 and F12, and whether the SFATTUTAR column can be edited.
TEST(TillSale, RightsShapeTheScreen) {
    struct Case {
        QStringList denied;
        bool saleNoShown, slipEnabled, returnsEnabled, paymentsEnabled, priceEditable;
    };
    const QList<Case> cases = {
        {{}, true, true, true, true, true},
        {{"CEKSENETEKRAN"}, false, false, true, true, true},
        {{"PARSATEKRANYETKI"}, true, true, false, true, true},
        {{"SATISEKRANYETKI"}, true, true, true, false, true},
        {{"CEKSENETEKRANYETKI"}, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.denied.join(",").toStdString());
        // A fresh environment per case, so one case's user and rights never reach the next.
        TillEnv env;
        env.addUser("KASA", c.denied);
        env.loginAs("KASA");
        TForm12* till = env.openTill();
        EXPECT_EQ(!till->Edit6->isHidden(), c.saleNoShown);
        EXPECT_EQ(!till->Label1->isHidden(), c.saleNoShown);
        EXPECT_EQ(!till->DBComboBox1->isHidden(), c.saleNoShown);
        EXPECT_EQ(till->SpeedButton5->isEnabled(), c.slipEnabled);
        EXPECT_EQ(till->FormKeyDown(Qt::Key_F3), c.slipEnabled);
        EXPECT_EQ(till->cxButton2->isEnabled(), c.returnsEnabled);
        EXPECT_EQ(till->cxButton4->isEnabled(), c.returnsEnabled);
        for (QPushButton* b : {till->cxButton1, till->cxButton6, till->cxButton5, till->cxButton8, till->cxButton9})
            EXPECT_EQ(b->isEnabled(), c.paymentsEnabled) << b->objectName().toStdString();
        for (int key : {Qt::Key_F6, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12})
            EXPECT_EQ(till->FormKeyDown(key), c.paymentsEnabled) << key;
        const int priceCol = till->DataSource2->columnForField("SFATTUTAR");
        EXPECT_EQ(!till->DataSource2->column(priceCol).readOnly, c.priceEditable);
    }
}

// With the main form's ibk closed, the denied SATISEKRANYETKI must still disable payments while
// the slip and return buttons stay enabled, so the rights come from the user's own row.
TEST(TillSale, RightsAreReadFromTheUsersRowWhenTheMainFormsRowIsClosed) {
    TillEnv env;
    env.addUser("KASA", {"SATISEKRANYETKI"});
    env.loginAs("KASA");
    Form3->ibk->close();
    TForm12* till = env.openTill();
    EXPECT_TRUE(till->SpeedButton5->isEnabled());
    EXPECT_FALSE(till->cxButton1->isEnabled());
    EXPECT_TRUE(till->cxButton2->isEnabled());
}

// Every hot key against the states that decide it: an open sale with a line,
// a user without the payment and slip rights, and no sale shown.
TEST(TillSale, HotKeysActOnlyInTheirState) {
    enum State { OpenSale, NoRights, NoSale };
    struct Case {
        State state;
        int key;
        bool acts;
    };
    // F10 never acts; F8 acts even without the rights; with no sale shown only F2, F3 and F4 act.
    const QList<Case> cases = {
        {OpenSale, Qt::Key_F3, true},   {OpenSale, Qt::Key_F6, true},   {OpenSale, Qt::Key_F8, true},
        {OpenSale, Qt::Key_F9, true},   {OpenSale, Qt::Key_F10, false}, {OpenSale, Qt::Key_F11, true},
        {OpenSale, Qt::Key_F12, true},  {OpenSale, Qt::Key_F4, true},   {NoRights, Qt::Key_F3, false},
        {NoRights, Qt::Key_F6, false},  {NoRights, Qt::Key_F9, false},  {NoRights, Qt::Key_F11, false},
        {NoRights, Qt::Key_F12, false}, {NoRights, Qt::Key_F8, true},   {NoSale, Qt::Key_F3, true},
        {NoSale, Qt::Key_F5, false},    {NoSale, Qt::Key_F6, false},    {NoSale, Qt::Key_F7, false},
        {NoSale, Qt::Key_F8, false},    {NoSale, Qt::Key_F9, false},    {NoSale, Qt::Key_F11, false},
        {NoSale, Qt::Key_F12, false},   {NoSale, Qt::Key_F4, true},     {NoSale, Qt::Key_F2, true},
    };
    for (const Case& c : cases) {
        // Qt's function-key codes are consecutive, so Qt::Key_F6 - Qt::Key_F1 + 1 gives 6 for the
        // trace.
        SCOPED_TRACE(testing::Message() << "state " << c.state << " key F" << (c.key - Qt::Key_F1 + 1));
        TillEnv env;
        if (c.state == NoRights) {
            env.addUser("KASA", {"SATISEKRANYETKI", "CEKSENETEKRAN"});
            env.loginAs("KASA");
        }
        addPricedProduct(env);
        TForm12* till = env.openTill();
        // Each case has a line on the sale, so keys that work on the current line have one to act
        // on.
        env.scan("8690000000011");
        if (c.state == NoSale) {
            // 999 is expected to match no sale here; the assertion checks that no sale is shown.
            QTest::keyClicks(till->Edit6, "999");
            QTest::keyClick(till->Edit6, Qt::Key_Return);
            ASSERT_FALSE(till->Panel7->isEnabled());
        }
        EXPECT_EQ(till->FormKeyDown(c.key), c.acts);
        if (c.key == Qt::Key_F2) {
            EXPECT_TRUE(till->Panel7->isEnabled()) << "F2 opens a new sale";
        }
    }
}

// The quantity editor is open on the second line, and F5 pressed inside it still reaches the till:
// one line is removed and the total falls from 115 to 57.5.
TEST(TillSale, HotKeysReachTheTillBeforeAGridEditor) {
    TillEnv env;
    addPricedProduct(env);
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    env.scan("8690000000011");
    ASSERT_EQ(env.lineCount(), 2);
    data::DataGrid* grid = till->cxGrid1DBTableView1;
    const QModelIndex idx = grid->model()->index(1, grid->columnForField("SFATMIKTAR"));
    grid->setCurrentIndex(idx);
    grid->edit(idx);
    QLineEdit* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_F5);
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 57.5);
}

// Changing the open/closed selector stores nothing until F4 saves; saving as 'K' then disables the
// sale area.
TEST(TillSale, SaveStoresTheOpenClosedSelector) {
    TillEnv env;
    TForm12* till = env.openTill();
    till->DBComboBox1->setCurrentText("K");
    EXPECT_EQ(env.header("SATAK").toString(), "A") << "not stored before saving";
    env.key(Qt::Key_F4);
    EXPECT_EQ(env.header("SATAK").toString(), "K");
    EXPECT_FALSE(till->Panel7->isEnabled());
}

// A double click on the sale grid's SATFATNO copies the sale number, and one on the line grid's
// SFATURUNAD column copies the line's barcode, not its name.
TEST(TillSale, DoubleClicksCopyTheSaleNumberAndTheBarcode) {
    TillEnv env;
    addPricedProduct(env);
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    emit till->DBGrid1->cellDoubleClicked(0, 0, "SATFATNO");
    EXPECT_EQ(env.clipboard.text(), QString::number(env.saleId()));
    emit till->cxGrid1DBTableView1->cellDoubleClicked(0, 1, "SFATURUNAD");
    EXPECT_EQ(env.clipboard.text(), "8690000000011");
}

// Closing the till sets the global Form12 back to nullptr and writes exactly one 'EKRAN ÇIKIŞ' row
// for the user.
TEST(TillSale, ClosingWritesTheExitRow) {
    TillEnv env;
    env.openTill();
    env.closeTill();
    EXPECT_EQ(Form12, nullptr);
    EXPECT_EQ(env.db
                  .scalar("select count(*) from ISLEM_LOG where ISLEM = 'EKRAN ÇIKIŞ' and "
                          "ISLEM_DETAY = 'PAREKENDE SATIŞ' and TABLO = 'KUL' and KULLANICI = 'ADMIN'")
                  .toInt(),
              1);
}

// A second open from the main window reuses the existing Form12, so there is only one entry log
// row and only one header.
TEST(TillSale, TheMainWindowEntryOpensTheTillOnce) {
    TillEnv env;
    sales::registerRetailTill();
    Form3->show();
    Form3->openEntry("btnPerakende");
    ASSERT_NE(Form12, nullptr);
    TForm12* first = Form12;
    Form3->openEntry("btnPerakende");
    EXPECT_EQ(Form12, first);
    EXPECT_EQ(env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'EKRAN GİRİŞ' and "
                            "ISLEM_DETAY = 'PAREKENDE SATIŞ'")
                  .toInt(),
              1);
    EXPECT_EQ(env.db.scalar("select count(*) from SBASLIK").toInt(), 1);
    shell::clearProvided();
}

// Two tills opening a sale at the same moment: the number another till has
// claimed and not yet committed is passed over; a number given earlier that
// day is never given again, even when headers of the day were removed since.
TEST(TillSale, DayNumberIsNeverGivenTwiceOnADay) {
    TillEnv env;
    ib::Database other; // another till's connection, its claim not committed
    ib::Transaction otherTr{&other};
    env.db.connect(other, otherTr);
    {
        // The claim for number 0 stays uncommitted on the other connection, so the till must pass
        // over it and give 1.
        ib::Query claim(&other, &otherTr);
        claim.setSQL("insert into SATGUNNO (TARIH, GUNNO, SATID) values (:T, 0, -1)");
        claim.paramByName("T").setAsDate(env.today());
        claim.execSQL();
    }
    env.openTill();
    const qint64 first = env.saleId();
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 1);
    // Once committed, the claim is visible to all; the next sale then gets 2.
    otherTr.commitRetaining();

    addPricedProduct(env);
    env.scan("8690000000011");
    env.key(Qt::Key_F2);
    EXPECT_NE(env.saleId(), first);
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 2);

    // The day's headers removed: the count would give 0 again, the claims do not.
    env.closeTill();
    env.db.exec("delete from SFATDETAY");
    env.db.exec("delete from SBASLIK");
    env.openTill();
    // Counting today's headers would give 0 again, but the claims 0, 1 and 2 are still in
    // SATGUNNO, so the number is 3.
    EXPECT_EQ(env.header("SATFATNOGUN").toInt(), 3);
    // Zero means no GUNNO appears twice among the claims.
    EXPECT_EQ(env.db.scalar("select count(*) - count(distinct GUNNO) from SATGUNNO").toInt(), 0);
    other.close();
}
