/*
 * Builds the cash report screen TForm19: a grid over the query ib1, a calendar, week and month
 * buttons, month and year boxes, a description memo, labels for the totals and a print button. The
 * four texts of cashReportSql are kept in hidden memos, and FormCreate picks one into sql_ by the
 * INPOS DURUM setting and by whether the user is ADMIN. Each period choice builds a Period, writes
 * its description into Memo1 and calls runReport. runReport binds and opens ib1, fills totals_ and
 * the labels from cashTotals, then asks for collections in a separate step. Printing uses totals_
 * and the open ib1, so it reflects the last run.
 */
#include "reports/cash_report.h"
#include "common/step_runner.h"

#include "common/kvayarlar.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/report/builtin.h"
#include "platform/report/ib_datasource.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TForm19* Form19 = nullptr;

namespace {
const QString kTitle = QStringLiteral("Kavrun");
const QString kTemplate = QStringLiteral("report/kasa.fr3");
} // namespace

TForm19::TForm19(QWidget* parent) : ReportFrame(QStringLiteral("Form19"), QStringLiteral("Kasa Rapor Ekranı"), parent) {
    Panel1->hide();
    ib1 = newQuery(QStringLiteral("ib1"), QStringLiteral("Kasa raporu hazırlanıyor..."));

    auto* row = new QHBoxLayout;
    bodyLayout()->addLayout(row, 1);
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), ib1,
                      {data::Column::of("SATTARIHI", "Tarih", 90, "dd.mm.yyyy"),
                       data::Column::of("SATKUL", "Kasa Adı", 90), data::Column::of("SATTIPI", "Sat.Tipi", 90),
                       data::Column::of("TOP", "Toplam", 150, "#,##0.00₺")},
                      false);
    cxGrid1->setEmptyText(QStringLiteral("Gösterilecek Data Yok"));
    // The column's sum is the grand total: each row with the sign it has there
    // (expenses subtract, offset returns and negative collections count not),
    // for the whole list and for each group.
    cxGrid1->setFooterSum(3, QStringLiteral("#,##0.00₺"), QStringLiteral("Toplam"),
                          [](const data::DataGrid& g, int r) {
                              // The sign comes from the trimmed SATTIPI, the row's TOP and whether
                              // SATALAN1 is null, so the footer follows grandTotalSign instead of
                              // adding TOP as shown.
                              return reports::cash::grandTotalSign(
                                  g.value(r, QStringLiteral("SATTIPI")).toString().trimmed(),
                                  g.value(r, QStringLiteral("TOP")).toDouble(),
                                  g.value(r, QStringLiteral("SATALAN1")).isNull());
                          });
    // Offset returns were deducted from their sale: the grid hides them, the
    // query (and so the printed report) keeps them.
    cxGrid1->setRowFilter([](const data::DataGrid& g, int r) {
        // SATTIPI is trimmed before the compare, so padded kind texts still match İADE-D.
        return g.value(r, QStringLiteral("SATTIPI")).toString().trimmed() != reports::cash::kIadeD;
    });
    allowGrouping(cxGrid1);
    row->addWidget(cxGrid1, 1);

    auto* side = new QVBoxLayout;
    row->addLayout(side);
    mc = new QCalendarWidget(this);
    mc->setObjectName(QStringLiteral("mc"));
    side->addWidget(mc);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Bu Hafta"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Bu Ay"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Yazdır"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    side->addLayout(buttons);

    auto* month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("Ay Seçin:"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (int m = 1; m <= 12; ++m)
        ComboBox1->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The box is editable so a year outside the list can be typed, up to four characters;
    // chosenMonthPeriod returns nullopt when the text makes no date.
    ComboBox2->setEditable(true);
    ComboBox2->lineEdit()->setMaxLength(4); // a year
    // The list runs at least to 2030, or to five years after today when that is later: in 2024 it
    // is 2015 to 2030, in 2027 it is 2015 to 2032.
    const int lastYear = std::max(2030, os::clock().today().year() + 5);
    for (int y = 2015; y <= lastYear; ++y)
        ComboBox2->addItem(QString::number(y));
    month->addWidget(ComboBox1);
    month->addWidget(ComboBox2);
    side->addLayout(month);

    side->addWidget(new QLabel(QStringLiteral("Rapor Açıklaması:"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    side->addWidget(Memo1);
    // Memo2 to Memo5 are hidden holders for the four query texts; FormCreate reads only their
    // text.
    QPlainTextEdit** texts[] = {&Memo2, &Memo3, &Memo4, &Memo5};
    for (int i = 0; i < 4; ++i) {
        *texts[i] = new QPlainTextEdit(this);
        (*texts[i])->setObjectName(QStringLiteral("Memo%1").arg(i + 2));
        (*texts[i])->hide();
    }
    // Memo2 and Memo3 are for ADMIN, Memo4 and Memo5 for everyone else. Memo3 and Memo5 are the
    // device-on texts, where cash, split and invoice sales count only with a fiscal receipt.
    Memo2->setPlainText(reports::cash::cashReportSql(true, false));
    Memo3->setPlainText(reports::cash::cashReportSql(true, true));
    Memo4->setPlainText(reports::cash::cashReportSql(false, false));
    Memo5->setPlainText(reports::cash::cashReportSql(false, true));

    auto* figures = new QFormLayout;
    // Each figure label starts at "0", right-aligned and bold, and is added with its caption to
    // the form layout.
    auto figure = [this, figures](const char* caption, const char* name) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        figures->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    Label5 = figure("Nakit Toplam :", "Label5");
    Label6 = figure("Pos Toplam :", "Label6");
    Label7 = figure("Evrak Toplam :", "Label7");
    Label17 = figure("Gider:", "Label17");
    Label23 = figure("Satış İadesi:", "Label23");
    Label9 = figure("Genel Toplam :", "Label9");
    Label15 = figure("Düşülen İade:", "Label15");
    Label15->setToolTip(QStringLiteral("Bu tutar Genel Toplamdan Düşülmüştür. Bir daha düşmeyiniz."));
    // runReport fills this label from collections, not from totals_; resetFigures sets it back to
    // "0" with the others.
    Label22 = figure("Açık Hes. Tah. (Cari Kart):", "Label22");
    side->addLayout(figures);
    side->addStretch(1);

    frxReport1 = std::make_unique<report::Report>(report::builtinCashReport());
    // The printed report's receipt source reads ib1 itself, so it prints the rows of the last run.
    frxReport1->setDataSource(report::kReceiptSource, std::make_shared<report::IbQueryDataSource>(*ib1));

    connect(mc, &QCalendarWidget::clicked, this, [this]() { mcClick(); });
    connect(Button1, &QPushButton::clicked, this, [this]() { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this]() { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this]() { Button3Click(); });
    // Both boxes run the same handler, so a pick in either one reruns the chosen month.
    connect(ComboBox1, &QComboBox::activated, this, [this]() { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this]() { ComboBox1Change(); });

    FormCreate();
}

TForm19::~TForm19() {
    ib1->close();
    if (Form19 == this) Form19 = nullptr;
}

void TForm19::FormCreate() {
    Memo1->clear();
    const QDate today = os::clock().today();
    mc->setSelectedDate(today);
    // Takes four characters from position 6 of the formatted date, which is the year in a
    // dd.mm.yyyy text; for 05.03.2024 that is "2024".
    ComboBox2->setCurrentText(TrFormat::date(today).mid(6, 4));
    // Without a settings file the state is empty, so the device counts as off.
    const QString durum = KvAyarlar::exists() ? KvAyarlar::read(QStringLiteral("INPOS"), QStringLiteral("DURUM"))
                                              : QString();
    deviceOn_ = durum == QLatin1String("OPEN");
    admin_ = shell::currentSession().user == QLatin1String("ADMIN");
    // The text is chosen only here, so it stays the same for every later run until FormCreate runs
    // again.
    sql_ = (admin_ ? (deviceOn_ ? Memo3 : Memo2) : (deviceOn_ ? Memo5 : Memo4))->toPlainText();
}

void TForm19::mcClick() {
    // Every period handler keeps the same order: it builds the Period, shows its description in
    // Memo1, then runs the report.
    const reports::cash::Period p = reports::cash::dayPeriod(mc->selectedDate(), os::clock().today());
    Memo1->setPlainText(p.description);
    runReport(p);
}

void TForm19::Button1Click() {
    const reports::cash::Period p = reports::cash::weekPeriod(mc->selectedDate(), os::clock().today());
    Memo1->setPlainText(p.description);
    runReport(p);
}

void TForm19::Button2Click() {
    const reports::cash::Period p = reports::cash::currentMonthPeriod(os::clock().today());
    Memo1->setPlainText(p.description);
    runReport(p);
}

void TForm19::ComboBox1Change() {
    // When the month box has no selection it falls back to its first item, so chosenMonthPeriod
    // always gets a month.
    if (ComboBox1->currentIndex() < 0) ComboBox1->setCurrentIndex(0);
    const auto p = reports::cash::chosenMonthPeriod(ComboBox1->currentText(), ComboBox2->currentText(),
                                                    os::clock().today());
    if (!p) {
        // The query is closed and no run follows; Memo1 keeps its earlier text.
        ib1->close();
        ui::dialogs().error(kTitle, QStringLiteral("'01.%1.%2' geçerli bir tarih değil")
                                        .arg(ComboBox1->currentText(), ComboBox2->currentText()));
        return;
    }
    Memo1->setPlainText(p->description);
    runReport(*p);
}

void TForm19::resetFigures() {
    // totals_ is cleared together with the labels, so printing cannot reuse the figures of an
    // earlier run.
    totals_ = {};
    for (QLabel* l : {Label5, Label6, Label7, Label17, Label23, Label9, Label15, Label22})
        l->setText(QStringLiteral("0"));
}

// Label22 is not set here; runReport fills it after the totals.
void TForm19::showFigures() {
    Label5->setText(TrFormat::currency(totals_.cash));
    Label6->setText(TrFormat::currency(totals_.card));
    Label7->setText(TrFormat::currency(totals_.documents));
    Label17->setText(TrFormat::currency(totals_.expenses));
    Label23->setText(TrFormat::currency(totals_.plainReturns));
    Label9->setText(TrFormat::currency(totals_.grandTotal()));
    Label15->setText(TrFormat::currency(totals_.offsetReturns));
}

bool TForm19::runReport(const reports::cash::Period& period) {
    // Every figure starts again at "0", so a failed run never shows the
    // figures of the one before.
    resetFigures();
    // The query is closed before setSQL. The period is bound as TAR1 and TAR2, and non-admin texts
    // also take SATKUL, the session user, as the only till they show.
    ib1->close();
    ib1->setSQL(sql_);
    QVariantMap params{{QStringLiteral("TAR1"), period.from}, {QStringLiteral("TAR2"), period.to}};
    if (!admin_) params.insert(QStringLiteral("SATKUL"), shell::currentSession().user);
    ib::bindAll(*ib1, params);
    // When the open fails, every figure stays at 0 and the result is false.
    if (!openQuery(*ib1)) return false;
    totals_ = reports::cash::cashTotals(*ib1);
    showFigures();
    // Collections run in their own step after the totals are shown. A failure there leaves Label22
    // at 0 and the other figures in place, and the run still returns true.
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        Label22->setText(
            TrFormat::currency(reports::cash::collections(*s.db, *s.tr, period.from, period.to)));
    });
    return true;
}

void TForm19::Button3Click() {
    // question returns true for Yes: Yes exports the grid to kasa.xls, No prints the report on the
    // receipt printer.
    if (ui::dialogs().question(kTitle, QStringLiteral("Excel için YES, Yazıcı için NO ya basın.")))
        exportKasaXls();
    else
        printOnReceiptPrinter();
}

bool TForm19::exportKasaXls() {
    return exportToFile(*cxGrid1, QStringLiteral("kasa.xls"));
}

bool TForm19::printOnReceiptPrinter() {
    // The report goes to the receipt printer by name; the system's default
    // printer is left alone.
    if (!ib1->active()) return false;
    // resetDesign comes before each load, so every print starts from report/kasa.fr3 under the
    // current directory.
    frxReport1->resetDesign();
    if (!frxReport1->loadFromFileIfExists(QDir::current().filePath(kTemplate))) {
        ui::dialogs().error(kTitle, frxReport1->errorText());
        return false;
    }
    // The memos take the totals of the last run; Memo6 shows the offset returns, not the plain
    // returns shown in Label23.
    frxReport1->setMemoText(QStringLiteral("Memo3"), QStringLiteral("Nakit: ") + TrFormat::currency(totals_.cash));
    frxReport1->setMemoText(QStringLiteral("Memo4"), QStringLiteral("Pos: ") + TrFormat::currency(totals_.card));
    frxReport1->setMemoText(QStringLiteral("Memo5"),
                            QStringLiteral("Evrak: ") + TrFormat::currency(totals_.documents));
    frxReport1->setMemoText(QStringLiteral("Memo6"),
                            QStringLiteral("Sat.İade: ") + TrFormat::currency(totals_.offsetReturns));
    frxReport1->setMemoText(QStringLiteral("Memo7"),
                            QStringLiteral("Toplam: ") + TrFormat::currency(totals_.grandTotal()));
    frxReport1->setMemoText(QStringLiteral("Memo8"), Memo1->toPlainText());
    const QString printer = shell::currentSettings().POS_YAZICI;
    // The preview goes to the printer named by POS_YAZICI. A false result shows a message only
    // when errorText is not empty.
    if (!reports::showPreview(*frxReport1, this, printer)) {
        if (!frxReport1->errorText().isEmpty()) ui::dialogs().error(kTitle, frxReport1->errorText());
        return false;
    }
    return true;
}
