// Profitability: the lines with their cost, the filters, the profit rate,
// a line of quantity 0, and the chart's groups.
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "reports/profit_chart.h"
#include "reports/profitability.h"

#include <QChartView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

TEST(Profitability, ProfitRateText) {
    struct Case {
        double cost, sales;
        const char* text;
    } cases[] = {{800, 1000, "Kâr Oranı: %25"}, {600, 1000, "Kâr Oranı: %67"}, {0, 1000, ""}, {800, 0, ""},
                 {400, 500, "Kâr Oranı: %25"},  {1000, 800, "Kâr Oranı: %-20"},
                 {800, 1004, "Kâr Oranı: %26"}, // 125.5 rounds to even: 126
                 {800, 1012, "Kâr Oranı: %26"}}; // 126.5 rounds to even: 126
    for (const Case& c : cases)
        EXPECT_EQ(reports::profit::profitRateText(c.cost, c.sales), QString::fromUtf8(c.text)) << c.cost << " " << c.sales;
}

struct Lines {
    qint64 p1 = 0, p2 = 0;
};

// Lines of 01.03.2024: costs 600 against sales 1000 over three lines, a
// return, a line of quantity 0 and a line without a cost.
Lines lineFixture(ReportEnv& env) {
    Lines l;
    l.p1 = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"UFIRMA", "ÇAYKUR"}});
    l.p2 = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"UFIRMA", "TORKU"}, {"OBRK2", "555111"}});
    const qint64 sale = env.addSale({{"SATGENELTOP", 1000}});
    auto line = [&](qint64 uid, const char* name, const QVariant& gr1, int qty, double total, const QVariant& cost) {
        env.addLine(sale, {{"SFATUID", QString::number(uid)}, {"SFATURUNAD", QString::fromUtf8(name)},
                           {"SFATURUNBARKOD", uid == l.p1 ? "8690000000011" : "8690000000028"}, {"SFATUGR1", gr1},
                           {"SFATMIKTAR", qty}, {"SFATTUTAR", qty ? total / qty : total}, {"SFATTOPLAM", total},
                           {"SFATALMALIYET", cost}});
    };
    line(l.p1, "ÇAY 1 KG", "GIDA", 10, 700, 400);
    line(l.p2, "ŞEKER", "", 5, 350, 250);
    line(l.p2, "ŞEKER", QVariant(), 1, -50, -50);    // a return
    line(l.p1, "ÇAY 1 KG", "GIDA", 0, 0, 0);        // quantity 0
    line(l.p1, "ÇAY 1 KG", "GIDA", 2, 140, QVariant()); // no cost: not in the list, in the chart
    return l;
}

TEST(Profitability, LinesAndFilters) {
    ReportEnv env;
    lineFixture(env);
    env.addRow("URUNGRUP", {{"UGRUPNO", "GRUP1"}, {"UGRUPADI", "GIDA"}, {"UGRUPKDV", 1}});
    TForm5* f = env.open(Form5);
    EXPECT_EQ(f->mc1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->ComboBox1->findText("GIDA"), 0);
    ASSERT_TRUE(f->hazirla());
    ASSERT_EQ(f->cxGrid1->visibleRowCount(), 4);
    // The quantity-0 line shows no unit cost, the report stands.
    QMap<int, QVariant> unitCost; // by quantity
    for (int r = 0; r < 4; ++r) unitCost[f->cxGrid1->value(r, "SFATMIKTAR").toInt()] = f->cxGrid1->value(r, "sfatalmaliyet");
    EXPECT_TRUE(unitCost.value(0).isNull());
    EXPECT_DOUBLE_EQ(unitCost.value(10).toDouble(), 40);
    EXPECT_DOUBLE_EQ(unitCost.value(1).toDouble(), -50);
    EXPECT_DOUBLE_EQ(f->maltop, 600);
    EXPECT_DOUBLE_EQ(f->sattop, 1000);
    EXPECT_EQ(f->cxGrid1->footerText(2), "Kâr Oranı: %67");
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(8).toDouble(), 400);

    struct Case {
        QRadioButton* radio;
        std::function<void()> type;
        int rows;
    } cases[] = {
        {f->RadioButton2, [f] { f->Edit4->setText("şeker"); }, 2},
        {f->RadioButton3, [f] { f->ComboBox1->setCurrentText("GIDA"); }, 2},
        {f->RadioButton4, [f] { f->Edit3->setText("çaykur"); }, 2},
        {f->RadioButton5, [f] { f->Edit1->setText("555111"); }, 2},
        {f->RadioButton5, [f] { f->Edit1->setText("8690000000011"); }, 2},
        {f->RadioButton1, [] {}, 4},
    };
    for (const Case& c : cases) {
        c.radio->setChecked(true);
        c.type();
        ASSERT_TRUE(f->hazirla()) << c.radio->text().toStdString();
        EXPECT_EQ(f->cxGrid1->visibleRowCount(), c.rows) << c.radio->text().toStdString();
    }

    // A supplier search without a text runs nothing and keeps the list.
    f->Edit3->clear();
    f->RadioButton4->setChecked(true);
    EXPECT_FALSE(f->hazirla());
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 4);
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);

    // Entering a control checks its radio button.
    struct Enter {
        QWidget* control;
        QRadioButton* radio;
    } enters[] = {{f->Edit4, f->RadioButton2}, {f->ComboBox1, f->RadioButton3}, {f->Edit3, f->RadioButton4},
                  {f->Edit1, f->RadioButton5}, {f->mc2, f->RadioButton1}};
    for (const Enter& e : enters) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(e.control, &in);
        EXPECT_TRUE(e.radio->isChecked()) << e.control->objectName().toStdString();
    }
}

TEST(Profitability, TheChartGroupsSalesByFirstGroup) {
    ReportEnv env;
    lineFixture(env);
    TForm5* f = env.open(Form5);
    f->Button3->click();
    ASSERT_NE(Form43, nullptr);
    EXPECT_EQ(Form43->windowTitle(), "Kâr Grafiği");
    EXPECT_EQ(Form43->mc1->date(), f->mc1->date());
    ASSERT_TRUE(Form43->ciz());
    // Empty and null groups are one "HIRDAVAT" slice; the line without a cost counts.
    ASSERT_EQ(Form43->slices.size(), 2);
    QMap<QString, double> byGroup;
    for (const auto& s : Form43->slices) byGroup[s.group] = s.total;
    EXPECT_DOUBLE_EQ(byGroup.value("GIDA"), 840);
    EXPECT_DOUBLE_EQ(byGroup.value("HIRDAVAT"), 300);
    auto* series = qobject_cast<QPieSeries*>(Form43->Chart1->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->count(), 2);
    EXPECT_DOUBLE_EQ(series->sum(), 1140);
    // A second "Grafik" brings the open chart forward.
    TForm43* chart = Form43;
    f->Button3->click();
    EXPECT_EQ(Form43, chart);
    delete Form43;
}

// Five groups with long names and amounts: every legend label shows whole
// beside its slice's colour, at the chart screen's smallest size too.
TEST(Profitability, TheChartLegendShowsEveryLabelWhole) {
    ReportEnv env;
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÜRÜN"}});
    const qint64 sale = env.addSale({{"SATGENELTOP", 1000}});
    const QStringList groups = {"KIRTASİYE", "İÇECEKLER", "TEMİZLİK", "KOZMETİK",
                                "ELEKTRONİK"}; // 10 letters at most
    const QList<double> totals = {189.9, 12450.75, 3300, 845.5, 26999.99};
    for (int i = 0; i < groups.size(); ++i)
        env.addLine(sale, {{"SFATUID", QString::number(uid)},
                           {"SFATURUNAD", "ÜRÜN"},
                           {"SFATURUNBARKOD", "8690000000011"},
                           {"SFATUGR1", groups[i]},
                           {"SFATMIKTAR", 1},
                           {"SFATTUTAR", totals[i]},
                           {"SFATTOPLAM", totals[i]},
                           {"SFATALMALIYET", 1}});
    TForm5* f = env.open(Form5);
    f->Button3->click();
    ASSERT_NE(Form43, nullptr);
    ASSERT_NE(Form43->Chart1, nullptr);
    ASSERT_TRUE(Form43->ciz());
    auto* legend = Form43->findChild<QLabel*>("Chart1Legend");
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(Form43->Chart1->chart()->legend()->isVisible()) << "one legend, not two";
    for (const QSize size : {QSize(1024, 700), QSize(640, 480)}) {
        Form43->resize(size);
        Form43->show();
        QApplication::processEvents();
        const QImage shot = Form43->grab().toImage(); // laid out as shown
        if (qEnvironmentVariableIsSet("KV_SHOT"))
            shot.save(qEnvironmentVariable("KV_SHOT") + QString("-%1.png").arg(size.width()));
        const QString text = legend->text();
        for (const QString& g : groups)
            EXPECT_TRUE(text.contains(g)) << g.toStdString();
        EXPECT_TRUE(text.contains("189,9 TL")) << text.toStdString();
        EXPECT_TRUE(text.contains("%")) << text.toStdString();
        EXPECT_FALSE(text.contains("...") || text.contains(QChar(0x2026))) << "nothing cut";
        // The list has the room its text needs, and lies inside the window.
        EXPECT_GE(legend->width(), legend->sizeHint().width()) << size.width();
        EXPECT_LE(legend->mapTo(Form43, QPoint(legend->width(), 0)).x(), Form43->width()) << size.width();
    }
    delete Form43;
}

// Without its chart module (a folder that lacks it) the chart screen opens,
// counts the groups and shows its title where the pie would be.
TEST(Profitability, TheChartScreenWorksWithoutItsModule) {
    ReportEnv env;
    lineFixture(env);
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    struct Restore {
        ~Restore() { reports::chart::setModuleFolderForTest(QString()); }
    } restore;
    reports::chart::setModuleFolderForTest(empty.path());
    TForm5* f = env.open(Form5);
    f->Button3->click();
    ASSERT_NE(Form43, nullptr);
    EXPECT_EQ(Form43->Chart1, nullptr);
    bool titleShown = false;
    for (const QLabel* label : Form43->findChildren<QLabel*>())
        titleShown = titleShown || label->text() == "Tarihsel aralıkda, Ürün Grubuna göre Kâr Grafiği";
    EXPECT_TRUE(titleShown);
    ASSERT_TRUE(Form43->ciz());
    EXPECT_EQ(Form43->slices.size(), 2);
    delete Form43;
}

} // namespace
