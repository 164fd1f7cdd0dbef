/*
 * Builds the profitability screen TForm5 and its chart screen TForm43. hazirla reads the checked
 * radio button, binds its text and the dates into the shared statements, opens the list a packet
 * at a time and writes the separately selected sums into footer columns 6 to 8, from which
 * footerChanged derives the rate text under column 2. grafik keeps at most one TForm43 through the
 * global Form43, which that screen's destructor clears. TForm43 copies TForm5's dates when one
 * exists, and ciz folds the chart query into slices and draws them when the chart module is
 * present.
 */
#include "reports/profitability.h"
#include "common/step_runner.h"

#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "reports/profit_chart.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Each global is cleared by its screen's destructor only while it still points at the instance
// being destroyed; grafik assigns Form43.
TForm5* Form5 = nullptr;
TForm43* Form43 = nullptr;

namespace {
// Display format of every money column and footer sum of the list.
const char* const kAmount = "#####0.00";
}

TForm5::TForm5(QWidget* parent)
    : ReportFrame(QStringLiteral("Form5"), QStringLiteral("Kârlılık Raporu"), parent) {
    const QDate today = os::clock().today();
    // The range starts on the first of the current month: on 17 March it runs from 1 March to 17
    // March.
    mc1 = newDateEdit(QStringLiteral("mc1"), QDate(today.year(), today.month(), 1));
    mc2 = newDateEdit(QStringLiteral("mc2"), today);
    Edit4 = new QLineEdit(Panel1);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit3 = new QLineEdit(Panel1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto radio = [this](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), Panel1);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", "Tarihe Göre");
    RadioButton2 = radio("RadioButton2", "Ürüne Göre");
    RadioButton3 = radio("RadioButton3", "Ürün Grubuna Göre");
    RadioButton4 = radio("RadioButton4", "Müşteri'ye göre");
    RadioButton5 = radio("RadioButton5", "Barkoda Göre");
    RadioButton1->setChecked(true);
    // addLabelled puts the caption at the given column and the control at the next, so the inputs
    // take columns 0 to 5, the radios 6 to 8 and the buttons 9 and 10, and the stretch on 11 keeps
    // them to the left.
    addLabelled(QStringLiteral("Baş.Tarihi:"), mc1, 0, 0);
    addLabelled(QStringLiteral("Bitiş Tarihi:"), mc2, 1, 0);
    addLabelled(QStringLiteral("Ürün Adına:"), Edit4, 0, 2);
    addLabelled(QStringLiteral("Ürün Grubu:"), ComboBox1, 1, 2);
    addLabelled(QStringLiteral("Müşteri Adı:"), Edit3, 0, 4);
    addLabelled(QStringLiteral("Barkod:"), Edit1, 1, 4);
    panelLayout()->addWidget(RadioButton1, 0, 6);
    panelLayout()->addWidget(RadioButton2, 1, 6);
    panelLayout()->addWidget(RadioButton3, 0, 7);
    panelLayout()->addWidget(RadioButton4, 1, 7);
    panelLayout()->addWidget(RadioButton5, 0, 8);
    Button1 = new QPushButton(QStringLiteral("Hazırla"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excele At"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Grafik"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    panelLayout()->addWidget(Button1, 0, 9);
    panelLayout()->addWidget(Button2, 1, 9);
    panelLayout()->addWidget(Button3, 0, 10);
    panelLayout()->setColumnStretch(11, 1);

    // Entering a control checks its radio button.
    for (QWidget* w : std::initializer_list<QWidget*>{mc1, mc2, Edit4, ComboBox1, Edit3, Edit1})
        w->installEventFilter(this);

    ib1 = newQuery(QStringLiteral("ib1"));
    cxGrid1 = newGrid(
        QStringLiteral("cxGrid1"), ib1,
        {data::Column::of("SFATTAR", "Tarih", 85, "dd.mm.yyyy"),
         data::Column::of("SFATURUNBARKOD", "Barkod", 110), data::Column::of("SFATURUNAD", "Ürün Adı", 230),
         data::Column::of("SFATMIKTAR", "Adet", 50), data::Column::of("sfatalmaliyet", "Al.Fiy", 75, kAmount),
         data::Column::of("SFATTUTAR", "Sat.Fiy", 75, kAmount),
         data::Column::of("mal", "Maliyet Top.", 90, kAmount),
         data::Column::of("SFATTOPLAM", "Satış Top.", 90, kAmount),
         data::Column::of("kar", "Top. Kâr", 90, kAmount)});
    // Columns 6, 7 and 8 are mal, SFATTOPLAM and kar; hazirla fills them in this order from the
    // sums row.
    cxGrid1->setFooterSum(6, kAmount);
    cxGrid1->setFooterSum(7, kAmount);
    cxGrid1->setFooterSum(8, kAmount);
    // A year's lines are many: the list is read a screenful at a time as the
    // grid scrolls, and the footer's sums by a select of their own.
    ib1->setFetchPacket(kFetchPacket);
    // A sort by a column needs every line (the grid sorts the lines read).
    connect(cxGrid1, &data::DataGrid::headerClicked, this, [this] { fetchAllRows(*ib1); });
    copyBarcodeOnDoubleClick(cxGrid1, QStringLiteral("SFATURUNBARKOD"));
    // footerChanged runs each time the footer values change, including after hazirla writes the
    // sums.
    connect(cxGrid1, &data::DataGrid::footerChanged, this, [this]() { footerChanged(); });

    const kv::Session s = shell::currentSession();
    // The group list is filled only here, so groups added later appear only in a newly opened
    // screen.
    ui::runStep([&] { ComboBox1->addItems(reports::profit::groupNames(*s.db, *s.tr)); });

    connect(Button1, &QPushButton::clicked, this, [this]() { hazirla(); });
    connect(Button2, &QPushButton::clicked, this, [this]() { excele(); });
    connect(Button3, &QPushButton::clicked, this, [this]() { grafik(); });
    // Enter in any of the three text inputs runs hazirla through Button1.
    for (QLineEdit* e : {Edit4, Edit3, Edit1})
        connect(e, &QLineEdit::returnPressed, Button1, &QPushButton::click);
}

TForm5::~TForm5() {
    ib1->close();
    if (Form5 == this) Form5 = nullptr;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    // The base class's result is returned, so focus still reaches the control after its radio is
    // checked.
    if (event->type() == QEvent::FocusIn) {
        if (watched == mc1 || watched == mc2) RadioButton1->setChecked(true);
        if (watched == Edit4) RadioButton2->setChecked(true);
        if (watched == ComboBox1) RadioButton3->setChecked(true);
        if (watched == Edit3) RadioButton4->setChecked(true);
        if (watched == Edit1) RadioButton5->setChecked(true);
    }
    return ReportFrame::eventFilter(watched, event);
}

reports::profit::Filter TForm5::checkedFilter() const {
    using F = reports::profit::Filter;
    // RadioButton1 has no test of its own: it, and any state with no other radio checked, falls
    // back to ByDate.
    if (RadioButton2->isChecked()) return F::ByProduct;
    if (RadioButton3->isChecked()) return F::ByGroup;
    if (RadioButton4->isChecked()) return F::BySupplier;
    if (RadioButton5->isChecked()) return F::ByBarcode;
    return F::ByDate;
}

bool TForm5::hazirla() {
    using F = reports::profit::Filter;
    const F filter = checkedFilter();
    QString text;
    switch (filter) {
    case F::ByDate:
        break;
    case F::ByProduct:
        text = Edit4->text();
        break;
    case F::ByGroup:
        text = ComboBox1->currentText();
        break;
    case F::BySupplier:
        text = Edit3->text();
        // No supplier named: the list stays as it is.
        if (text.isEmpty()) return false;
        break;
    case F::ByBarcode:
        text = Edit1->text();
        break;
    }
    ib1->close();
    ib1->setSQL(reports::profit::linesSql(filter));
    // The lowercase names match :tar1 and :tar2 of linesWhere.
    QVariantMap params{{"tar1", mc1->date()}, {"tar2", mc2->date()}};
    if (filter != F::ByDate) params.insert(QStringLiteral("TEXT"), text);
    ib::bindAll(*ib1, params);
    // openWithSums opens the list, then selects the sums with the same parameter values; on either
    // failure it yields nothing and the footer is left unwritten.
    const auto sums = openWithSums(*ib1, reports::profit::linesSumsSql(filter));
    if (!sums) return false;
    // Sum values 0, 1 and 2 are MAL, SFATTOPLAM and KAR of linesSumsSql.
    cxGrid1->setFooterSumValue(6, sums->value(0));
    cxGrid1->setFooterSumValue(7, sums->value(1));
    cxGrid1->setFooterSumValue(8, sums->value(2));
    return true;
}

void TForm5::footerChanged() {
    // The footer's cost and sales sums are kept in maltop and sattop, and the rate goes to the
    // footer under column 2.
    maltop = cxGrid1->footerValue(6).toDouble();
    sattop = cxGrid1->footerValue(7).toDouble();
    const QString rate = reports::profit::profitRateText(maltop, sattop);
    // Written only when different, so a repeated footerChanged doesn't rewrite the same text.
    if (cxGrid1->footerText(2) != rate) cxGrid1->setFooterText(2, rate);
}

bool TForm5::excele() {
    // Nothing to export until hazirla has opened the list.
    if (!ib1->active()) return false;
    if (!fetchAllRows(*ib1)) return false; // every line, not only those read so far
    // exportWithDialog returns false when the save dialog gives no path or the export fails.
    return exportWithDialog(*cxGrid1, QStringLiteral("kar_raporu.xls"));
}

void TForm5::grafik() {
    // A second click brings the open chart screen forward, raising its MDI subwindow first when it
    // sits in one.
    if (Form43) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Form43->parentWidget())) sub->raise();
        Form43->raise();
        Form43->activateWindow();
        return;
    }
    Form43 = new TForm43;
    // Deleted on close, so its destructor clears Form43 and the next click builds a new screen.
    Form43->setAttribute(Qt::WA_DeleteOnClose, true);
    if (Form3 && Form3->mdiArea())
        Form3->showChild(Form43);
    else
        Form43->show();
}

// ---------------------------------------------------------------- the chart

TForm43::TForm43(QWidget* parent)
    : ReportFrame(QStringLiteral("Form43"), QStringLiteral("Kâr Grafiği"), parent) {
    // Dates come from TForm5 when one exists, otherwise both are today; they are copied once and
    // don't follow later changes in TForm5.
    mc1 = newDateEdit(QStringLiteral("mc1"), Form5 ? Form5->mc1->date() : os::clock().today());
    mc2 = newDateEdit(QStringLiteral("mc2"), Form5 ? Form5->mc2->date() : os::clock().today());
    addLabelled(QStringLiteral("Baş.Tarihi:"), mc1, 0, 0);
    addLabelled(QStringLiteral("Bitiş Tarihi:"), mc2, 0, 2);
    Button1 = new QPushButton(QStringLiteral("Çiz"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    panelLayout()->addWidget(Button1, 0, 4);
    panelLayout()->setColumnStretch(5, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    const QString title = QStringLiteral("Tarihsel aralıkda, Ürün Grubuna göre Kâr Grafiği");
    QWidget* chartWidget = nullptr;
    if (const reports::chart::Api* chart = reports::chart::module()) {
        Chart1 = chart->create(this, QStringLiteral("Chart1"), title);
        chartWidget = chart->widget(Chart1);
    } else {
        // Without its module the screen still lists the groups' figures (slices); only the pie is missing.
        auto* label = new QLabel(title, this);
        label->setAlignment(Qt::AlignCenter);
        chartWidget = label;
    }
    chartWidget->setMinimumSize(500, 350);
    bodyLayout()->addWidget(chartWidget, 1);
    connect(Button1, &QPushButton::clicked, this, [this]() { ciz(); });
}

TForm43::~TForm43() {
    ib1->close();
    if (Form43 == this) Form43 = nullptr;
}

bool TForm43::ciz() {
    ib1->close();
    ib1->setSQL(reports::profit::chartSql());
    // The chart statement's parameters are the uppercase TAR1 and TAR2.
    ib::bindAll(*ib1, {{"TAR1", mc1->date()}, {"TAR2", mc2->date()}});
    if (!openQuery(*ib1)) return false;
    // slices is refreshed even when no chart can be drawn.
    slices = reports::profit::chartSlices(*ib1);
    // Drawing needs both a created chart and a loaded module; without them ciz still reports
    // success.
    const reports::chart::Api* chart = Chart1 ? reports::chart::module() : nullptr;
    if (!chart) return true;
    double all = 0;
    for (const auto& s : slices)
        all += s.total;
    QList<reports::chart::PieSlice> pie;
    for (const auto& s : slices) {
        // Each slice's share of all groups' sales, 0 when that total is 0: totals 300 and 100 give
        // 75 and 25.
        const double pct = all != 0 ? s.total * 100 / all : 0;
        // The label shows the group, its total and its share, separated by two spaces; the slice's
        // size is the total itself.
        pie.append({QStringLiteral("%1  %2  %3")
                        .arg(s.group, TrFormat::display(QStringLiteral("#,##0.## TL"), s.total),
                             QStringLiteral("%") + TrFormat::formatFloat(QStringLiteral("##0.##"), pct)),
                    s.total});
    }
    chart->showPie(Chart1, pie);
    return true;
}
