// The account card's overview ("Genel Durum") and payment report ("Ödeme
// Raporları"): their filters, totals and effect on the first tab, and the
// shared Excel export making one workbook per open list.
#include "tests/backoffice/accounts_env.h"

#include "backoffice/account_card.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Side strings written to CKODTIP by addMovement.
const QString kA = QStringLiteral("Alacak");
const QString kB = QStringLiteral("Borç");

// Reads what the grid displays for one field, row by row through its model, so the checks see the
// screen rather than the query.
QStringList shown(data::DataGrid* grid, const QString& field) {
    QStringList out;
    const int col = grid->columnForField(field);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

// Balances 150 (a customer), −40 (a supplier) and 0 (a supplier), and a
// movement under a name that no account has.
void threeBalances(AccountsEnv& env) {
    const QDate d = env.today();
    const qint64 ali = env.addAccount("ALİ VELİ", "MÜŞTERİ");
    const qint64 abc = env.addAccount("ABC GIDA", "FİRMA");
    const qint64 zero = env.addAccount("SIFIR LTD", "FİRMA");
    // Today's movements add up to 150 + 40 + 60 + 60 = 310, the turnover the Excel test's report
    // total relies on.
    env.addMovement(ali, "ALİ VELİ", d, 150, kA, "Satış", extra("", "", "1"));
    env.addMovement(abc, "ABC GIDA", d, 40, kB, "Alış", extra("", "", "2"));
    env.addMovement(zero, "SIFIR LTD", d, 60, kB, "Alış", extra("", "", "3"));
    env.addMovement(zero, "SIFIR LTD", d, 60, kA, "Alış", extra("", "a", "3"));
}

} // namespace

TEST(AccountReports, OverviewTotalsWithAndWithoutZeroBalances) {
    AccountsEnv env;
    threeBalances(env);
    TForm15* f = env.openCard();
    // Before any overview runs, the total labels show zero, while the first tab's movement list is
    // open and its group box enabled.
    EXPECT_EQ(f->lblGdAlacak->text(), "0.00 TL");
    ASSERT_TRUE(f->ib1->active());
    EXPECT_TRUE(f->gb2->isEnabled());

    struct Case {
        const char* name;
        int kind;
        bool hideZero;
        QStringList names;
        QStringList types;
        double alacak, borc, toplam;
    };
    // ComboBox2 indexes 0, 1 and 2 select all accounts, customers and suppliers. The labels sum
    // only the listed rows: hiding SIFIR LTD's 0 still leaves 150, -40 and 110; customers alone
    // give 150, 0 and 150; suppliers give 0, -40 and -40.
    const QList<Case> cases = {
        {"Tümü",
         0,
         false,
         {"ABC GIDA", "ALİ VELİ", "SIFIR LTD"},
         {"FİRMA", "MÜŞTERİ", "FİRMA"},
         150,
         -40,
         110},
        {"Tümü without zero", 0, true, {"ABC GIDA", "ALİ VELİ"}, {"FİRMA", "MÜŞTERİ"}, 150, -40, 110},
        {"Müşteriler", 1, false, {"ALİ VELİ"}, {"MÜŞTERİ"}, 150, 0, 150},
        {"Firmalar", 2, false, {"ABC GIDA", "SIFIR LTD"}, {"FİRMA", "FİRMA"}, 0, -40, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->ComboBox2->setCurrentIndex(c.kind);
        f->CheckBox1->setChecked(c.hideZero);
        f->Button5->click();
        EXPECT_EQ(shown(f->DBGrid3, "CKMFAD"), c.names);
        EXPECT_EQ(shown(f->DBGrid3, "CTIP"), c.types);
        EXPECT_EQ(f->lblGdAlacak->text(), TrFormat::currency(c.alacak));
        EXPECT_EQ(f->lblGdBorc->text(), TrFormat::currency(c.borc));
        EXPECT_EQ(f->lblGdToplam->text(), TrFormat::currency(c.toplam));
    }
    // A negative balance is painted light red.
    f->ComboBox2->setCurrentIndex(0);
    f->CheckBox1->setChecked(false);
    f->Button5->click();
    const int abcRow = shown(f->DBGrid3, "CKMFAD").indexOf("ABC GIDA");
    // Row indexes come from the displayed names, so the check follows the grid's own order; ABC
    // GIDA's -40 is the only negative balance.
    EXPECT_EQ(f->DBGrid3->rowStyle(abcRow, false).background, QColor(255, 128, 128));
    EXPECT_NE(f->DBGrid3->rowStyle(shown(f->DBGrid3, "CKMFAD").indexOf("ALİ VELİ"), false).background,
              QColor(255, 128, 128));

    // The first tab waits for a search or "Tüm Kayıtlar".
    EXPECT_FALSE(f->ib1->active());
    EXPECT_FALSE(f->ib2->active());
    EXPECT_FALSE(f->gb2->isEnabled());
    // Running the overview closed ib1 and ib2, disabled gb2 and reset lblToplam to 0.00.
    EXPECT_EQ(f->lblToplam->text(), "0.00");
    // cxButton5 reopens the movements, and the overview's ib3 closes in turn, so only one of the
    // two lists is open at a time.
    f->cxButton5->click();
    EXPECT_TRUE(f->ib1->active());
    EXPECT_FALSE(f->ib3->active()) << "listing movements closes the overview";
}

// A movement name that matches no account is listed under index 0 with an empty type, and the
// customer filter drops it because it has no type to match.
TEST(AccountReports, AMovementUnderAnUnknownNameShowsOnlyUnderTumu) {
    AccountsEnv env;
    const qint64 ali = env.addAccount("ALİ VELİ", "MÜŞTERİ");
    env.addMovement(ali, "ALİ VELİ", env.today(), 20, kA, "Satış", extra("", "", "1"));
    env.addMovement(ali, "ESKİ AD", env.today(), 30, kA, "Satış", extra("", "", "2"));
    TForm15* f = env.openCard();
    f->ComboBox2->setCurrentIndex(0);
    f->Button5->click();
    EXPECT_EQ(shown(f->DBGrid3, "CKMFAD"), QStringList({"ALİ VELİ", "ESKİ AD"}));
    EXPECT_EQ(shown(f->DBGrid3, "CTIP"), QStringList({"MÜŞTERİ", ""}));
    f->ComboBox2->setCurrentIndex(1);
    f->Button5->click();
    EXPECT_EQ(shown(f->DBGrid3, "CKMFAD"), QStringList({"ALİ VELİ"}));
}

TEST(AccountReports, PaymentReportBySideAndDaysWithTheTurnoverUnderTumu) {
    AccountsEnv env;
    const QDate d = env.today();
    const qint64 a = env.addAccount("ALİ VELİ");
    const qint64 b = env.addAccount("BEKİR CAN");
    // Yesterday's 11 debit, today's 200 credit sale and today's 70 debit; the range end stays
    // today in every case.
    env.addMovement(a, "ALİ VELİ", d.addDays(-1), 11, kB, "Nakit", extra("", "a", ""));
    env.addMovement(b, "BEKİR CAN", d, 200, kA, "Satış", extra("", "", "9"));
    env.addMovement(a, "ALİ VELİ", d, 70, kB, "Nakit", extra("tahsilat", "a", ""));
    TForm15* f = env.openCard();
    // Both date pickers start on the environment's today, and the total label stays at 0.00 until
    // a report runs.
    EXPECT_EQ(f->DatePicker1->date(), d);
    EXPECT_EQ(f->DatePicker2->date(), d);
    EXPECT_EQ(f->Label26->text(), "0.00");

    struct Case {
        const char* name;
        int days; // back from today for the start
        int side;
        QStringList names;
        double total;
    };
    // ComboBox1 index 0 is all sides, 1 is Alacak and 2 is Verecek, the debits. All adds both
    // sides: 70 + 200 = 270, and with yesterday's 11 the total is 281; rows come by date, then
    // name.
    const QList<Case> cases = {
        {"Verecek, today", 0, 2, {"ALİ VELİ"}, 70},
        {"Alacak, today", 0, 1, {"BEKİR CAN"}, 200},
        {"Tümü, today", 0, 0, {"ALİ VELİ", "BEKİR CAN"}, 270},
        {"Tümü, two days", 1, 0, {"ALİ VELİ", "ALİ VELİ", "BEKİR CAN"}, 281},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->DatePicker1->setDate(d.addDays(-c.days));
        f->ComboBox1->setCurrentIndex(c.side);
        f->Button11->click();
        EXPECT_EQ(shown(f->DBGrid4, "CKMFAD"), c.names);
        EXPECT_EQ(f->Label26->text(), TrFormat::currency(c.total));
    }
}

TEST(AccountReports, OneExcelPressMakesAWorkbookForEachOpenList) {
    AccountsEnv env;
    threeBalances(env);
    TForm15* f = env.openCard();
    f->Button5->click();  // the overview (closes the movements)
    f->Button11->click(); // today's payment report
    // excel() writes one workbook per open list and returns the paths; the launcher opened both,
    // in the same order.
    const QStringList files = f->excel();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(env.processes.opened(), files);

    sheet::SheetTable overview, report;
    ASSERT_TRUE(sheet::readFirstSheet(files[0], &overview));
    ASSERT_TRUE(sheet::readFirstSheet(files[1], &report));
    // The overview sheet puts the totals beside the list: columns 3 and 4 of row 0 hold Alacak:
    // and 150, row 1 holds Borç:, and row 2 column 4 holds the sum 110. The four rows are the
    // header plus three accounts, SIFIR LTD's 0 included.
    EXPECT_EQ(overview.rows[0], QStringList({"Firma Adı", "Tutar", "", "Alacak:", TrFormat::currency(150)}));
    EXPECT_EQ(overview.cell(1, 0), "ABC GIDA");
    EXPECT_EQ(overview.cell(1, 1), "-40");
    EXPECT_EQ(overview.cell(1, 3), "Borç:");
    EXPECT_EQ(overview.cell(2, 4), TrFormat::currency(110));
    EXPECT_EQ(overview.rowCount(), 4);

    // A title row carries the date, time and total (150 + 40 + 60 + 60 = 310), followed by a
    // header row and today's four movements: six rows in all.
    EXPECT_EQ(report.cell(0, 0), "Ödeme Extresi: 01.03.2024 - 10:00");
    EXPECT_EQ(report.cell(0, 2), "Toplam: " + TrFormat::currency(310));
    EXPECT_EQ(report.rows[1],
              QStringList({"Tarih", "Firma Adı", "Tutar", "Cari Tür", "Ödeme Türü", "Açıklama"}));
    EXPECT_EQ(report.rowCount(), 6);

    // Any of the three buttons runs the same export.
    f->Button9->click();
    // Button9 repeats the export of both lists, adding two more opened files.
    EXPECT_EQ(env.processes.opened().size(), 4);
}
