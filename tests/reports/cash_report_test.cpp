// The cash report on one day of two tills: every figure, the grid, kasa.xls
// read back, the printed report, for ADMIN without the device link and for a
// cashier with it.
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"
#include "platform/report/report.h"
#include "reports/cash_report.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using reports::cash::Period;

// One day (01.03.2024) of the tills KASA1 and AYSE, and rows around it.
void dayFixture(ReportEnv& env) {
    env.addUser("AYSE");
    const QDate d = env.today();
    auto sale = [&](const QString& kul, const QString& tip, double nakit, double kart, const QVariantMap& more = {}) {
        QVariantMap m{{"SATKUL", kul}, {"SATTIPI", tip}, {"SATTAHNAKIT", nakit}, {"SATTAHKART", kart},
                      {"SATGENELTOP", nakit + kart}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) m.insert(it.key(), it.value());
        env.addSale(m);
    };
    sale("KASA1", "PEŞİN", 100, 0, {{"SATFISEKUNO", "E1"}});
    sale("KASA1", "POS", 0, 250); // no receipt: a card sale counts anyway
    sale("KASA1", "KARMA", 30, 20); // no receipt
    sale("KASA1", "FATURA", 40, 60, {{"SATALAN1", "FATURA NOTU"}, {"SATFISEKUNO", "E4"}});
    sale("KASA1", "PEŞİN", 999, 0, {{"SATAK", "A"}});                               // open
    sale("KASA1", "HAVALE", 500, 0);                                                 // not a till type
    sale("KASA1", "PEŞİN", -5, 0, {{"SATALAN1", "İNDİRİM"}, {"SATFISEKUNO", "E11"}}); // listed, not added
    sale("KASA1", "PEŞİN", 0, 0, {{"SATFIRMAID", "2"}, {"SATGENELTOP", -15}});       // plain return
    sale("KASA1", "PEŞİN", 0, 0,
         {{"SATFIRMAID", "2"}, {"SATGENELTOP", -25}, {"SATALAN1", "DÜŞÜLEN FATURA NO : 1"}}); // offset return
    sale("AYSE", "PEŞİN", 70, 0, {{"SATFISEKUNO", "E9"}});
    sale("AYSE", "POS", 0, 80, {{"SATFISEKUNO", "E10"}});
    sale("AYSE", "PEŞİN", 1000, 0, {{"SATTARIHI", d.addDays(-1)}, {"SATFISEKUNO", "E0"}}); // the day before
    env.addRow("GIDER", {{"GTAR", d}, {"GACIKLAMA", "SU"}, {"GCIKKASA", "KASA1"}, {"GTUTAR", 12.5}});
    env.addRow("GIDER", {{"GTAR", d}, {"GACIKLAMA", "MUTFAK"}, {"GCIKKASA", "AYSE"}, {"GTUTAR", 7.5}});
    env.addRow("GIDER", {{"GTAR", d.addDays(-1)}, {"GACIKLAMA", "SU"}, {"GCIKKASA", "KASA1"}, {"GTUTAR", 99}});
    auto move = [&](const QString& side, const QString& kind, double amount) {
        env.addRow("CARIKART", {{"CHMFID", 6}, {"CKTARIH", d}, {"CKTUTAR", amount}, {"CKODTIP", side},
                                {"CKTIP", kind}});
    };
    move("Borç", "Nakit", 45);    // a collection
    move("Borç", "Alış", 100);    // a purchase
    move("Alacak", "Satış", 30);  // the other side
}

struct Expected {
    QString cash, card, documents, expenses, plainReturns, grand, offset, collections;
    int queryRows, gridRows;
};

void expectFigures(const TForm19& f, const Expected& e) {
    EXPECT_EQ(f.Label5->text(), e.cash);
    EXPECT_EQ(f.Label6->text(), e.card);
    EXPECT_EQ(f.Label7->text(), e.documents);
    EXPECT_EQ(f.Label17->text(), e.expenses);
    EXPECT_EQ(f.Label23->text(), e.plainReturns);
    EXPECT_EQ(f.Label9->text(), e.grand);
    EXPECT_EQ(f.Label15->text(), e.offset);
    EXPECT_EQ(f.Label22->text(), e.collections);
    EXPECT_EQ(f.ib1->recordCount(), e.queryRows);
    EXPECT_EQ(f.cxGrid1->visibleRowCount(), e.gridRows);
}

TEST(CashReport, AdminWithoutDeviceLinkSeesEveryTill) {
    ReportEnv env;
    dayFixture(env);
    TForm19* f = env.open(Form19);
    EXPECT_EQ(f->windowTitle(), "Kasa Rapor Ekranı");
    EXPECT_EQ(f->chosenSql(), f->Memo2->toPlainText());
    for (QLabel* l : {f->Label5, f->Label9, f->Label22}) EXPECT_EQ(l->text(), "0");
    EXPECT_FALSE(f->ib1->active()); // nothing runs at creation

    f->mc->setSelectedDate(env.today());
    f->mcClick();
    expectFigures(*f, {"240,00₺", "410,00₺", "0,00₺", "20,00₺", "-15,00₺", "615,00₺", "-25,00₺", "45,00₺", 13, 12});
    EXPECT_EQ(f->Memo1->toPlainText(), "01.03.2024 : Tarihli Kasa");

    // The grid: ordered by date and till; the offset return hidden.
    const QList<QStringList> rows = ReportEnv::gridTexts(*f->cxGrid1);
    QStringList kinds;
    for (const QStringList& r : rows) kinds << r[1] + " " + r[2];
    EXPECT_EQ(kinds.mid(0, 3).filter("AYSE").size(), 3);
    QStringList sorted = kinds;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"AYSE GİDER", "AYSE PEŞİN", "AYSE POS", "KASA1 FATURA-N", "KASA1 FATURA-P",
                                   "KASA1 GİDER", "KASA1 KARMA-N", "KASA1 KARMA-P", "KASA1 PEŞİN", "KASA1 PEŞİN",
                                   "KASA1 POS", "KASA1 İADE"}));

    // Excel: the rows the grid shows, in kasa.xls of the current directory, opened by the shell.
    env.dialogs.expectQuestion(true, "Excel için YES, Yazıcı için NO ya basın.");
    f->Button3->click();
    const QString xls = QDir::current().absoluteFilePath("kasa.xls");
    EXPECT_EQ(env.processes.opened(), QStringList{xls});
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::readFirstSheet(xls, &t));
    ASSERT_EQ(t.rowCount(), 13);
    EXPECT_EQ(t.rows[0], (QStringList{"Tarih", "Kasa Adı", "Sat.Tipi", "Toplam"}));
    QStringList cells;
    for (int r = 1; r < t.rowCount(); ++r) cells << t.rows[r].join("|");
    for (const char* row : {"01.03.2024|KASA1|FATURA-N|40", "01.03.2024|KASA1|İADE|-15", "01.03.2024|AYSE|GİDER|7,5",
                            "01.03.2024|KASA1|PEŞİN|-5"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(row))) << row << "\n" << cells.join("\n").toStdString();

    // Grouped by till: a header and a footer with the sum around each group.
    f->cxGrid1->setGroupColumn(1);
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 12 + 2 * 2);
    EXPECT_EQ(f->cxGrid1->rowKind(0), data::DataGrid::RowKind::GroupHeader);
    f->cxGrid1->setGroupColumn(-1);

    // The receipt printer: the query's rows, offset return included, and the totals.
    env.dialogs.expectQuestion(false);
    f->Memo1->setPlainText("GÜN SONU");
    f->Button3->click();
    ASSERT_EQ(env.printers.filesWritten().size(), 1);
    EXPECT_EQ(env.printers.printerOf(env.printers.lastOutputFile()), "POS");
    const QString text = ReportEnv::pdfText(env.printers.lastOutputFile());
    for (const char* s : {"KASA RAPORU", "GÜN SONU", "Nakit: 240,00", "Pos: 410,00", "Evrak: 0,00", "Sat.İade: -25,00",
                          "Toplam: 615,00", "İADE-D"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

TEST(CashReport, CashierWithDeviceLinkSeesHisReceiptedSales) {
    ReportEnv env("KASA1");
    dayFixture(env);
    env.setSetting("INPOS", "DURUM", "OPEN");
    TForm19* f = env.open(Form19);
    EXPECT_EQ(f->chosenSql(), f->Memo5->toPlainText());
    f->mc->setSelectedDate(env.today());
    f->mcClick();
    // No receipt: the split sale is gone, the card sale stays; AYSE's rows and expenses are not his.
    expectFigures(*f, {"140,00₺", "310,00₺", "0,00₺", "12,50₺", "-15,00₺", "422,50₺", "-25,00₺", "45,00₺", 8, 7});

    env.dialogs.expectQuestion(false);
    f->Button3->click();
    const QString text = ReportEnv::pdfText(env.printers.lastOutputFile());
    EXPECT_TRUE(text.contains("Nakit: 140,00")) << text.toStdString();
    EXPECT_TRUE(text.contains("Toplam: 422,50")) << text.toStdString();
    EXPECT_FALSE(text.contains("AYSE"));
}

TEST(CashReport, QueryVariantsByUserAndLink) {
    struct Case {
        const char* user;
        const char* durum;
        int memo;
    } cases[] = {{"ADMIN", "", 2}, {"ADMIN", "OPEN", 3}, {"ADMIN", "open", 2}, {"KASA1", "", 4}, {"KASA1", "OPEN", 5}};
    for (const Case& c : cases) {
        ReportEnv env(c.user);
        env.setSetting("INPOS", "DURUM", c.durum);
        TForm19* f = env.open(Form19);
        QPlainTextEdit* memos[] = {f->Memo2, f->Memo3, f->Memo4, f->Memo5};
        EXPECT_EQ(f->chosenSql(), memos[c.memo - 2]->toPlainText()) << c.user << " " << c.durum;
        f->close();
        delete Form19;
    }
}

TEST(CashReport, Periods) {
    const QDate today(2024, 3, 20);
    struct Case {
        Period p;
        QDate from, to;
        const char* text;
    } cases[] = {
        {reports::cash::dayPeriod(QDate(2024, 3, 5), today), {2024, 3, 5}, {2024, 3, 5}, "20.03.2024 : Tarihli Kasa"},
        {reports::cash::weekPeriod(QDate(2024, 3, 10), today), {2024, 3, 3}, {2024, 3, 10},
         "Son 1 Haftaki Kasa. Rapor Alınma Tarihi: 20.03.2024"},
        {reports::cash::currentMonthPeriod(today), {2024, 3, 1}, {2024, 3, 31},
         "Bulunduğumuz Ay Kasası. Rapor Alınma Tarihi: 20.03.2024"},
        {*reports::cash::chosenMonthPeriod("02", "2024", today), {2024, 2, 1}, {2024, 2, 29},
         "02/2024  Ayının Kasası. Rapor Alınma Tarihi: 20.03.2024"},
        {*reports::cash::chosenMonthPeriod("12", "2023", today), {2023, 12, 1}, {2023, 12, 31},
         "12/2023  Ayının Kasası. Rapor Alınma Tarihi: 20.03.2024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.from, c.from) << c.text;
        EXPECT_EQ(c.p.to, c.to) << c.text;
        EXPECT_EQ(c.p.description, QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(reports::cash::chosenMonthPeriod("02", "20x4", today));
    EXPECT_FALSE(reports::cash::chosenMonthPeriod("02", "", today));
}

TEST(CashReport, EveryFigureStartsAgainAtZero) {
    ReportEnv env;
    dayFixture(env);
    TForm19* f = env.open(Form19);
    f->mc->setSelectedDate(env.today());
    f->mcClick();
    ASSERT_EQ(f->Label23->text(), "-15,00₺");

    // A year that makes no date: the message, the query closed, no stale figure.
    f->ComboBox2->setCurrentText("20x4");
    f->ComboBox1Change();
    EXPECT_TRUE(env.dialogs.contains("geçerli bir tarih değil"));
    EXPECT_FALSE(f->ib1->active());

    // A failing query leaves every figure at "0", the plain returns and the collections too.
    f->ComboBox2->setCurrentText("2024");
    f->mcClick();
    ASSERT_EQ(f->Label22->text(), "45,00₺");
    dm1->ib1->close(); // the connection is gone: the next run fails
    f->mcClick();
    EXPECT_GE(env.dialogs.count(ScriptedDialogs::Kind::Error), 2);
    for (QLabel* l : {f->Label5, f->Label6, f->Label7, f->Label17, f->Label23, f->Label9, f->Label15, f->Label22})
        EXPECT_EQ(l->text(), "0") << l->objectName().toStdString();

    // Printing before any successful run prints nothing.
    env.dialogs.expectQuestion(false);
    f->Button3->click();
    EXPECT_TRUE(env.printers.filesWritten().isEmpty());
}

TEST(CashReport, ThisWeekThisMonthAndTheMonthBoxes) {
    ReportEnv env;
    dayFixture(env);
    TForm19* f = env.open(Form19);
    f->mc->setSelectedDate(env.today());
    f->Button1Click(); // 23.02 .. 01.03: the day before counts too
    EXPECT_EQ(f->Label5->text(), "1.240,00₺");
    EXPECT_EQ(f->Label17->text(), "119,00₺");
    f->Button2Click(); // March only
    EXPECT_EQ(f->Label5->text(), "240,00₺");
    f->ComboBox1->setCurrentText("02");
    f->ComboBox2->setCurrentText("2024");
    f->ComboBox1Change(); // February: 29.02 holds the day before
    EXPECT_EQ(f->Label5->text(), "1.000,00₺");
    EXPECT_EQ(f->Memo1->toPlainText(), "02/2024  Ayının Kasası. Rapor Alınma Tarihi: 01.03.2024");
}

TEST(CashReport, TemplateFileReplacesTheBuiltInDesign) {
    ReportEnv env;
    dayFixture(env);
    TForm19* f = env.open(Form19);
    // A template of our own: only the totals memo and the description.
    report::Report t;
    report::Page& p = t.addPage(80, 100, true);
    report::Band& b = p.addBand(report::BandType::ReportTitle, "ReportTitle1", 20);
    b.add<report::MemoObject>("Memo7", QRectF(0, 0, 70, 5)).text = "x";
    b.add<report::MemoObject>("Memo8", QRectF(0, 6, 70, 5)).text = "y";
    QDir().mkpath("report");
    ASSERT_TRUE(t.saveToFile("report/kasa.fr3"));
    f->mc->setSelectedDate(env.today());
    f->mcClick();
    env.dialogs.expectQuestion(false);
    f->Button3->click();
    const QString text = ReportEnv::pdfText(env.printers.lastOutputFile());
    EXPECT_TRUE(text.contains("Toplam: 615,00")) << text.toStdString();
    EXPECT_FALSE(text.contains("KASA RAPORU"));
}

} // namespace
