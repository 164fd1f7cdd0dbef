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

#include <algorithm>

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

    // The footer's "Toplam" is the grand total: expenses subtract, the
    // negative cash row and the hidden offset return count not.
    EXPECT_EQ(f->cxGrid1->footerText(3), "Toplam: " + f->Label9->text());

    // Grouped by till: a header and a footer with the sum around each group,
    // each the till's own grand total (AYSE 70 + 80 − 7,50).
    f->cxGrid1->setGroupColumn(1);
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 12 + 2 * 2);
    EXPECT_EQ(f->cxGrid1->rowKind(0), data::DataGrid::RowKind::GroupHeader);
    QStringList groupSums;
    for (int r = 0; r < f->cxGrid1->visibleRowCount(); ++r)
        if (f->cxGrid1->rowKind(r) == data::DataGrid::RowKind::GroupFooter)
            groupSums << f->cxGrid1->model()->index(r, 3).data().toString();
    EXPECT_EQ(groupSums, (QStringList{"142,50₺", "472,50₺"}));
    EXPECT_EQ(f->cxGrid1->footerText(3), "Toplam: 615,00₺");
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

// Notes emptied to '' by one screen and to null by another are both no
// note: one row per till and kind, and a return with an emptied note is a
// plain return that lowers the grand total.
TEST(CashReport, AnEmptiedNoteIsNoNote) {
    ReportEnv env;
    for (const QVariant& note : {QVariant(), QVariant(QStringLiteral("")), QVariant(QStringLiteral("  "))})
        env.addSale({{"SATKUL", "KASA1"}, {"SATTIPI", "PEŞİN"}, {"SATTAHNAKIT", 10}, {"SATGENELTOP", 10},
                     {"SATALAN1", note}});
    env.addSale({{"SATKUL", "KASA1"}, {"SATFIRMAID", "2"}, {"SATGENELTOP", -4}, {"SATALAN1", QStringLiteral("")}});
    TForm19* f = env.open(Form19);
    f->mc->setSelectedDate(env.today());
    f->mcClick();
    const QList<QStringList> rows = ReportEnv::gridTexts(*f->cxGrid1);
    QStringList kinds;
    for (const QStringList& r : rows) kinds << r[1] + " " + r[2] + " " + r[3];
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"KASA1 PEŞİN 30,00₺", "KASA1 İADE -4,00₺"}));
    EXPECT_EQ(f->Label23->text(), "-4,00₺");
    EXPECT_EQ(f->Label15->text(), "0,00₺");
    EXPECT_EQ(f->Label9->text(), "26,00₺");
    EXPECT_EQ(f->cxGrid1->footerText(3), "Toplam: 26,00₺");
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

// February 2024 with its first and last day, rows either side of it, and the
// headers where one pass over them could mix kinds up: a sale and a return of
// the same type, day and till; returns of two types on one day and till (one
// İADE row); sales with and without a fiscal receipt in one group; a sale
// without an account; an open offset return; an invoice with no card part.
void monthFixture(ReportEnv& env) {
    env.addUser("AYSE");
    const QDate first(2024, 2, 1), last(2024, 2, 29);
    auto sale = [&](const QDate& d, const QString& kul, const QString& tip, const QVariant& nakit,
                    const QVariant& kart, const QVariantMap& more = {}) {
        QVariantMap m{{"SATTARIHI", d}, {"SATKUL", kul}, {"SATTIPI", tip}, {"SATTAHNAKIT", nakit},
                      {"SATTAHKART", kart}, {"SATGENELTOP", nakit.toDouble() + kart.toDouble()}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) m.insert(it.key(), it.value());
        env.addSale(m);
    };
    sale(first, "KASA1", "PEŞİN", 100, 0, {{"SATFISEKUNO", "E1"}});
    sale(first, "KASA1", "PEŞİN", 50, 0);
    sale(first, "KASA1", "PEŞİN", 0, 0, {{"SATFIRMAID", "2"}, {"SATGENELTOP", -15}});
    sale(first, "KASA1", "POS", 0, 0, {{"SATFIRMAID", "2"}, {"SATGENELTOP", -20}});
    sale(first, "KASA1", "KARMA", 30, 20, {{"SATFISEKUNO", "E2"}});
    sale(first, "KASA1", "KARMA", 10, 5);
    sale(first, "KASA1", "PEŞİN", 1000, 0, {{"SATFIRMAID", QVariant()}, {"SATFISEKUNO", "E3"}});
    sale(first, "AYSE", "POS", 0, 80);
    sale(last, "KASA1", "FATURA", 40, QVariant(), {{"SATFISEKUNO", "E4"}});
    sale(last, "KASA1", "PEŞİN", 60, 0);
    sale(last, "KASA1", "PEŞİN", 0, 0,
         {{"SATFIRMAID", "2"}, {"SATGENELTOP", -25}, {"SATALAN1", "DÜŞÜLEN FATURA NO : 9"}, {"SATAK", "A"}});
    sale(first.addDays(-1), "KASA1", "PEŞİN", 500, 0, {{"SATFISEKUNO", "E0"}});
    sale(last.addDays(1), "KASA1", "PEŞİN", 700, 0, {{"SATFISEKUNO", "E5"}});
    env.addRow("GIDER", {{"GTAR", last}, {"GACIKLAMA", "SU"}, {"GCIKKASA", "KASA1"}, {"GTUTAR", 12.5}});
    env.addRow("GIDER", {{"GTAR", first}, {"GACIKLAMA", "MUTFAK"}, {"GCIKKASA", "AYSE"}, {"GTUTAR", 7.5}});
    env.addRow("GIDER", {{"GTAR", last.addDays(1)}, {"GACIKLAMA", "SU"}, {"GCIKKASA", "KASA1"}, {"GTUTAR", 99}});
}

// The query's rows as "date|till|kind|amount|note" (kinds in the database's
// Turkish order: İADE between GİDER and KARMA); rows that tie on date, till
// and kind (their order is the server's) in text order.
QStringList queryRows(ib::Query& q) {
    QStringList out;
    const int date = q.fieldByName("SATTARIHI").index(), kul = q.fieldByName("SATKUL").index(),
              kind = q.fieldByName("SATTIPI").index(), top = q.fieldByName("TOP").index(),
              note = q.fieldByName("SATALAN1").index();
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant t = q.rowValue(r, top);
        out << QStringList{q.rowValue(r, date).toDate().toString("dd.MM.yyyy"), q.rowValue(r, kul).toString().trimmed(),
                           q.rowValue(r, kind).toString().trimmed(),
                           t.isNull() ? QStringLiteral("null") : QString::number(t.toDouble(), 'f', 2),
                           q.rowValue(r, note).toString()}
                   .join('|');
    }
    auto key = [](const QString& row) { return row.section('|', 0, 2); };
    for (int a = 0; a < out.size();) {
        int b = a + 1;
        while (b < out.size() && key(out[b]) == key(out[a])) ++b;
        std::sort(out.begin() + a, out.begin() + b);
        a = b;
    }
    return out;
}

TEST(CashReport, MonthRowsForEveryVariant) {
    const QStringList ayseOff = {"01.02.2024|AYSE|GİDER|7.50|", "01.02.2024|AYSE|POS|80.00|"};
    const QStringList kasa1Off = {
        "01.02.2024|KASA1|İADE|-35.00|",   "01.02.2024|KASA1|KARMA-N|40.00|", "01.02.2024|KASA1|KARMA-P|25.00|",
        "01.02.2024|KASA1|PEŞİN|150.00|",  "29.02.2024|KASA1|FATURA-N|40.00|",
        "29.02.2024|KASA1|FATURA-P|null|", "29.02.2024|KASA1|GİDER|12.50|",
        "29.02.2024|KASA1|İADE-D|-25.00|DÜŞÜLEN FATURA NO : 9", "29.02.2024|KASA1|PEŞİN|60.00|"};
    // With the device link: only receipted cash, split and invoice sales; card sales all.
    const QStringList kasa1On = {
        "01.02.2024|KASA1|İADE|-35.00|",   "01.02.2024|KASA1|KARMA-N|30.00|", "01.02.2024|KASA1|KARMA-P|20.00|",
        "01.02.2024|KASA1|PEŞİN|100.00|",  "29.02.2024|KASA1|FATURA-N|40.00|",
        "29.02.2024|KASA1|FATURA-P|null|", "29.02.2024|KASA1|GİDER|12.50|",
        "29.02.2024|KASA1|İADE-D|-25.00|DÜŞÜLEN FATURA NO : 9"};
    struct Case {
        const char* user;
        const char* durum;
        QStringList rows;
        const char *cash, *card, *grand;
    } cases[] = {
        {"ADMIN", "", ayseOff + kasa1Off, "290,00₺", "105,00₺", "340,00₺"},
        {"ADMIN", "OPEN", ayseOff + kasa1On, "170,00₺", "100,00₺", "215,00₺"},
        {"KASA1", "", kasa1Off, "290,00₺", "25,00₺", "267,50₺"},
        {"KASA1", "OPEN", kasa1On, "170,00₺", "20,00₺", "142,50₺"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.durum);
        ReportEnv env(c.user);
        monthFixture(env);
        env.setSetting("INPOS", "DURUM", c.durum);
        TForm19* f = env.open(Form19);
        f->ComboBox1->setCurrentText("02");
        f->ComboBox2->setCurrentText("2024");
        f->ComboBox1Change();
        ASSERT_TRUE(f->ib1->active());
        EXPECT_EQ(queryRows(*f->ib1), c.rows) << queryRows(*f->ib1).join("\n").toStdString();
        EXPECT_EQ(f->Label5->text(), QString::fromUtf8(c.cash));
        EXPECT_EQ(f->Label6->text(), QString::fromUtf8(c.card));
        EXPECT_EQ(f->Label23->text(), "-35,00₺");
        EXPECT_EQ(f->Label15->text(), "-25,00₺");
        EXPECT_EQ(f->Label9->text(), QString::fromUtf8(c.grand));
        f->close();
        delete Form19;
    }
}

} // namespace
