// The account card's "Genel Durum" and "Ödeme Raporları" tabs, and the
// Excel export that the three tabs share.
#include "backoffice/account_card.h"
#include "backoffice/account_queries.h"
#include "backoffice/workbook_view.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace acc = backoffice::accounts;

namespace {

const QString kTitle = QStringLiteral("Cari Kart");

// 8421631 as a Windows colour value (BGR): red 255, green 128, blue 128.
QColor negativeRowColor() {
    return QColor(255, 128, 128);
}

// A bold, right-aligned label at least 120 wide, with the given object name and start text.
QLabel* totalLabel(QWidget* parent, const char* name, const QString& start) {
    auto* l = new QLabel(start, parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(120);
    return l;
}

// findField is reached through const_cast on the const query. A missing field yields a null
// QVariant instead of a failure.
QVariant cell(const ib::Query& q, int row, const char* field) {
    const ib::Field* f = const_cast<ib::Query&>(q).findField(QLatin1String(field));
    return f ? q.rowValue(row, f->index()) : QVariant();
}

QString stamp() {
    // The time comes through the os::clock() seam, not straight from the system clock.
    const QDateTime now = os::clock().now();
    return TrFormat::date(now.date()) + QStringLiteral("  ") + TrFormat::time(now.time());
}

} // namespace

// ---------------------------------------------------------------- "Genel Durum"

QWidget* TForm15::buildOverviewTab() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    ComboBox2 = new QComboBox(page);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // genelDurumuGoster relies on this order: index 1 means customers, 2 means suppliers, anything
    // else means all.
    ComboBox2->addItems({QStringLiteral("Tümü"), QStringLiteral("Müşteriler"), QStringLiteral("Firmalar")});
    CheckBox1 = new QCheckBox(QStringLiteral("Sıfır Bakiyeleri Gizle"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button5 = new QPushButton(QStringLiteral("Genel Durumu Göster"), page);
    Button5->setObjectName(QStringLiteral("Button5"));
    // Auto-default is off so the button does not become the default one when it gets focus.
    Button5->setAutoDefault(false);
    Button12 = new QPushButton(QStringLiteral("Excel"), page);
    Button12->setObjectName(QStringLiteral("Button12"));
    Button12->setAutoDefault(false);
    top->addWidget(ComboBox2);
    top->addWidget(CheckBox1);
    top->addWidget(Button5);
    top->addWidget(Button12);
    top->addStretch(1);
    v->addLayout(top);

    DBGrid3 = new data::DataGrid(page);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setReadOnly(true);
    DBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid3->setWheelMovesDataSet(true);
    DBGrid3->setRowStyler([](const data::DataGrid& grid, int row) -> std::optional<data::DataGrid::RowStyle> {
        // Only a TOPLAM2 below 0 tints the row, so -0.01 is red and 0 keeps the grid's own style.
        if (grid.value(row, QStringLiteral("TOPLAM2")).toDouble() >= 0) return std::nullopt;
        data::DataGrid::RowStyle s;
        s.background = negativeRowColor();
        return s;
    });
    v->addWidget(DBGrid3, 1);

    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(new QLabel(QStringLiteral("Alacak:"), page));
    lblGdAlacak = totalLabel(page, "lblGdAlacak", QStringLiteral("0.00 TL"));
    totals->addWidget(lblGdAlacak);
    totals->addWidget(new QLabel(QStringLiteral("Borç:"), page));
    lblGdBorc = totalLabel(page, "lblGdBorc", QStringLiteral("0.00 TL"));
    totals->addWidget(lblGdBorc);
    totals->addWidget(new QLabel(QStringLiteral("Toplam:"), page));
    lblGdToplam = totalLabel(page, "lblGdToplam", QStringLiteral("0.00 TL"));
    totals->addWidget(lblGdToplam);
    v->addLayout(totals);

    connect(Button5, &QPushButton::clicked, this, &TForm15::genelDurumuGoster);
    // The file list excel() returns is dropped here.
    connect(Button12, &QPushButton::clicked, this, [this] { excel(); });
    return page;
}

void TForm15::genelDurumuGoster() {
    resetTotals();
    gb2->setEnabled(false);
    ib1->close(); // which closes the movements
    const int kindIndex = ComboBox2->currentIndex();
    // The index maps as 1 to Customers and 2 to Suppliers; 0 or -1 (no selection) maps to All.
    const acc::OverviewKind kind = kindIndex == 1   ? acc::OverviewKind::Customers
                                   : kindIndex == 2 ? acc::OverviewKind::Suppliers
                                                    : acc::OverviewKind::All;
    // On failure the method stops before the grid is rebound or the labels are written.
    if (!ui::runStep([&] { acc::openOverview(*ib3, kind, CheckBox1->isChecked()); })) return;
    // The grid is bound to the list only now.
    DBGrid3->setDataSet(ib3);
    data::Column total = data::Column::of("TOPLAM2", "Toplam Tutar", 120, "#,##0.00");
    total.alignment = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid3->setColumns(
        {data::Column::of("CKMFAD", "Firma Adı", 260), data::Column::of("CTIP", "F.Tip", 90), total});

    // TOPLAM2 is read from every loaded row by index; a null value counts as 0.
    QList<double> rowTotals;
    for (int r = 0; r < ib3->recordCount(); ++r)
        rowTotals << cell(*ib3, r, "TOPLAM2").toDouble();
    // Kept in m_overview so overviewSheet can write the same totals.
    m_overview = acc::overviewTotals(rowTotals);
    lblGdAlacak->setText(TrFormat::currency(m_overview.alacak));
    lblGdBorc->setText(TrFormat::currency(m_overview.borc));
    lblGdToplam->setText(TrFormat::currency(m_overview.toplam()));
}

// ---------------------------------------------------------------- "Ödeme Raporları"

QWidget* TForm15::buildReportTab() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // Each picker starts on today from os::clock(), so a first report covers a single day.
    auto picker = [&](const char* name) {
        auto* d = new QDateEdit(os::clock().today(), page);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    top->addWidget(new QLabel(QStringLiteral("Başlangıç Tarihi:"), page));
    DatePicker1 = picker("DatePicker1");
    top->addWidget(DatePicker1);
    top->addWidget(new QLabel(QStringLiteral("Bitiş Tarihi:"), page));
    DatePicker2 = picker("DatePicker2");
    top->addWidget(DatePicker2);
    top->addWidget(new QLabel(QStringLiteral("Rapor Türü:"), page));
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // raporHazirla reads the index: 1 means Alacak, 2 means Verecek, anything else means All.
    ComboBox1->addItems({QStringLiteral("Tümü"), QStringLiteral("Alacak"), QStringLiteral("Verecek")});
    top->addWidget(ComboBox1);
    Button11 = new QPushButton(QStringLiteral("Rapor Hazırla"), page);
    Button11->setObjectName(QStringLiteral("Button11"));
    Button11->setAutoDefault(false);
    Button13 = new QPushButton(QStringLiteral("Excel"), page);
    Button13->setObjectName(QStringLiteral("Button13"));
    Button13->setAutoDefault(false);
    top->addWidget(Button11);
    top->addWidget(Button13);
    top->addStretch(1);
    v->addLayout(top);

    DBGrid4 = new data::DataGrid(page);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    // Unlike DBGrid3, this grid is bound to ib4 when it is built and shows whatever ib4 holds.
    DBGrid4->setDataSet(ib4);
    DBGrid4->setColumns(
        {data::Column::of("CKTARIH", "Tarih", 90, "dd.mm.yyyy"), data::Column::of("CKMFAD", "Firma", 220),
         data::Column::of("CKODTIP", "İşlem Tipi", 80), data::Column::of("CKTIP", "Ödeme Türü", 80),
         data::Column::of("CKTUTAR", "Tutar", 100, "#,##0.00"),
         data::Column::of("CKTIPDETAY", "Açıklama", 260)});
    DBGrid4->setReadOnly(true);
    DBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid4->setWheelMovesDataSet(true);
    v->addWidget(DBGrid4, 1);

    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(new QLabel(QStringLiteral("Toplam:"), page));
    Label26 = totalLabel(page, "Label26", QStringLiteral("0.00"));
    totals->addWidget(Label26);
    v->addLayout(totals);

    connect(Button11, &QPushButton::clicked, this, &TForm15::raporHazirla);
    connect(Button13, &QPushButton::clicked, this, [this] { excel(); });
    return page;
}

void TForm15::raporHazirla() {
    closeMovements();
    const int sideIndex = ComboBox1->currentIndex();
    const acc::ReportSide side = sideIndex == 1   ? acc::ReportSide::Alacak
                                 : sideIndex == 2 ? acc::ReportSide::Verecek
                                                  : acc::ReportSide::All;
    // The list opens on ib4's own connection, while the total runs on the session's database and
    // transaction with the same dates and side.
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        acc::openPaymentReport(*ib4, DatePicker1->date(), DatePicker2->date(), side);
        m_reportTotal =
            acc::paymentReportTotal(*s.db, *s.tr, DatePicker1->date(), DatePicker2->date(), side);
        // Label26 is set last, after both queries in the step.
        Label26->setText(TrFormat::currency(m_reportTotal));
    });
}

// ---------------------------------------------------------------- Excel

sheet::XlsWriter TForm15::movementsSheet() const {
    sheet::XlsWriter w;
    // The title carries CFIRMAADI only while ib1 is open; otherwise the name part is empty.
    const ib::Field* name = ib1->active() ? ib1->findField(QStringLiteral("CFIRMAADI")) : nullptr;
    w.addRow({(name ? name->asString() : QString()) + QStringLiteral("  -  ") + stamp() +
              QStringLiteral(" Tarihli Extresi")},
             true);
    w.addRow({QStringLiteral("Tarih"), QStringLiteral("Fat.No"), QStringLiteral("Tutar"),
              QStringLiteral("Cari Tür"), QStringLiteral("Ödeme Türü"), QStringLiteral("Açıklama"),
              QStringLiteral("Bakiye")},
             true);
    // One sheet row per loaded movement, in header order; fields that are absent give empty
    // values.
    for (int r = 0; r < ib2->recordCount(); ++r)
        w.addRow({cell(*ib2, r, "CKTARIH"), cell(*ib2, r, "CKASFID"), cell(*ib2, r, "CKTUTAR"),
                  cell(*ib2, r, "CKODTIP"), cell(*ib2, r, "CKTIP"), cell(*ib2, r, "CKTIPDETAY"),
                  cell(*ib2, r, "CKBAKIYE")});
    // The three totals go in columns 0, 2 and 4 with blanks between. The net is alacakToplam minus
    // borcToplam, so 500 and 320 give 180.
    w.addRow({QStringLiteral("Toplam Alınan: ") + TrFormat::currency(alacakToplam), QVariant(),
              QStringLiteral("Toplam Borç: ") + TrFormat::currency(borcToplam), QVariant(),
              QStringLiteral("Genel Durum: ") + TrFormat::currency(alacakToplam - borcToplam)},
             true);
    // Columns 0 (date) and 5 (description) are 28 wide and the others 14. Columns 2 and 6, amount
    // and balance, get two decimals.
    for (int c = 0; c < 7; ++c)
        w.setColumnWidth(c, c == 0 || c == 5 ? 28 : 14);
    w.setNumberFormat(2, QStringLiteral("#,##0.00"));
    w.setNumberFormat(6, QStringLiteral("#,##0.00"));
    return w;
}

sheet::XlsWriter TForm15::overviewSheet() const {
    sheet::XlsWriter w;
    // The loop writes max(rows + 1, 3) sheet rows so the captions in D1:E3 always have a row. For
    // example, 0 data rows give 3 sheet rows and 5 give 6.
    const int rows = ib3->recordCount();
    const QStringList captions = {QStringLiteral("Alacak:"), QStringLiteral("Borç:"),
                                  QStringLiteral("Toplam:")};
    const QStringList totals = {TrFormat::currency(m_overview.alacak), TrFormat::currency(m_overview.borc),
                                TrFormat::currency(m_overview.toplam())};
    // Row 1 holds the captions; the totals stand in D1..E3 beside the first rows.
    for (int r = 0; r < qMax(rows + 1, 3); ++r) {
        QVariantList cells;
        if (r == 0)
            cells << QStringLiteral("Firma Adı") << QStringLiteral("Tutar");
        else if (r - 1 < rows)
            cells << cell(*ib3, r - 1, "CKMFAD") << cell(*ib3, r - 1, "TOPLAM2");
        else
            cells << QVariant() << QVariant();
        // Only the first three rows get the blank column C, the caption in D and the total in E.
        if (r < 3) cells << QVariant() << captions[r] << totals[r];
        w.addRow(cells, r == 0);
    }
    w.setColumnWidth(0, 30);
    w.setColumnWidth(1, 14);
    w.setColumnWidth(3, 10);
    w.setColumnWidth(4, 16);
    w.setNumberFormat(1, QStringLiteral("#,##0.00"));
    return w;
}

sheet::XlsWriter TForm15::reportSheet() const {
    sheet::XlsWriter w;
    const QDateTime now = os::clock().now();
    // The total is m_reportTotal from the last report, not summed again from ib4's rows.
    w.addRow({QStringLiteral("Ödeme Extresi: ") + TrFormat::date(now.date()) + QStringLiteral(" - ") +
                  TrFormat::time(now.time()),
              QVariant(), QStringLiteral("Toplam: ") + TrFormat::currency(m_reportTotal)},
             true);
    w.addRow({QStringLiteral("Tarih"), QStringLiteral("Firma Adı"), QStringLiteral("Tutar"),
              QStringLiteral("Cari Tür"), QStringLiteral("Ödeme Türü"), QStringLiteral("Açıklama")},
             true);
    for (int r = 0; r < ib4->recordCount(); ++r)
        w.addRow({cell(*ib4, r, "CKTARIH"), cell(*ib4, r, "CKMFAD"), cell(*ib4, r, "CKTUTAR"),
                  cell(*ib4, r, "CKODTIP"), cell(*ib4, r, "CKTIP"), cell(*ib4, r, "CKTIPDETAY")});
    // Columns 1 (name) and 5 (description) are 28 wide and the rest 14; column 2 holds the
    // amounts.
    for (int c = 0; c < 6; ++c)
        w.setColumnWidth(c, c == 1 || c == 5 ? 28 : 14);
    w.setNumberFormat(2, QStringLiteral("#,##0.00"));
    return w;
}

// Shows one workbook per open dataset, in the order overview, report, movements. It returns the
// file names showWorkbook gave, leaving out empty ones, so the list may be shorter than the sheets
// shown.
QStringList TForm15::excel() {
    QStringList files;
    auto show = [&](const sheet::XlsWriter& w, const QString& name) {
        const QString f = backoffice::showWorkbook(w, name);
        if (!f.isEmpty()) files << f;
    };
    if (ib3->active()) show(overviewSheet(), QStringLiteral("genel-durum"));
    if (ib4->active()) show(reportSheet(), QStringLiteral("odeme-raporu"));
    if (ib2->active()) show(movementsSheet(), QStringLiteral("cari-extre"));
    return files;
}
