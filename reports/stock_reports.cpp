/*
 * Builds and drives two report screens. TForm46 lists removed sale lines and, once the access code
 * is typed, empties their table. TForm47 opens a date range's stock entries in packets, keeps the
 * footer's totals from a separate sums select, and turns the footer into an overall margin in
 * Label8. Each destructor closes its query and clears its global only while that global still
 * points at the form being destroyed.
 */
#include "reports/stock_reports.h"
#include "common/step_runner.h"

#include "reports/stock_report_queries.h"

#include "common/prompts.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TForm46* Form46 = nullptr;
TForm47* Form47 = nullptr;
// Starts empty. openProduct skips the card until something assigns it.
std::function<void(qint64, QWidget*)> TForm47::openProductCard;

namespace reports::stock {

QString overallMargin(const QVariant& costSum, const QVariant& salesSum) {
    if (costSum.isNull() || costSum.toDouble() == 0) return QStringLiteral("0");
    // Taken to 9 decimals first, so 125.0000000001 % is still 25.
    const double m = TrFormat::roundHalfAwayFromZero(salesSum.toDouble() * 100 / costSum.toDouble() - 100, 9);
    return QString::number(qint64(std::ceil(m)));
}

} // namespace reports::stock

// ---------------------------------------------------------------- removed lines

TForm46::TForm46(QWidget* parent)
    : ReportFrame(QStringLiteral("Form46"), QStringLiteral("Silinen Ürün Raporu"), parent) {
    cxButton4 = new QPushButton(QStringLiteral("Tablo Boşalt"), Panel1);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    cxButton4->setToolTip(QStringLiteral("Tabloyu Boşaltır"));
    panelLayout()->addWidget(cxButton4, 0, 0);
    panelLayout()->setColumnStretch(1, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    cxGrid1 =
        newGrid(QStringLiteral("cxGrid1"), ib1,
                {data::Column::of("SSTARIH", "Tarih", 85, "dd.mm.yyyy"),
                 data::Column::of("SSSAAT", "Saat", 70, "hh:mm"), data::Column::of("SSSATNO", "Satış No", 70),
                 data::Column::of("SSKASIYER", "Kasa", 70), data::Column::of("SSBARKOD", "Barkod", 120),
                 data::Column::of("SSUAD", "Ürün Adı", 240), data::Column::of("SSADET", "Adet", 50),
                 data::Column::of("SSFIYAT", "Fiyat", 120, "#####0.00")});
    // Grid columns count from 0, so column 5 is the product name and column 7 is the price.
    cxGrid1->setFooterCount(5, QStringLiteral("Adet"));
    cxGrid1->setFooterSum(7, QStringLiteral("#####0.00"), QStringLiteral("Toplam"));
    copyBarcodeOnDoubleClick(cxGrid1, QStringLiteral("SSBARKOD"));
    connect(cxButton4, &QPushButton::clicked, this, [this]() { tabloBosalt(); });
    // The list is filled as the form is built.
    listele();
}

TForm46::~TForm46() {
    ib1->close();
    if (Form46 == this) Form46 = nullptr;
}

bool TForm46::listele() {
    ib1->close();
    ib1->setSQL(reports::stock::removedLinesSql());
    return openQuery(*ib1);
}

bool TForm46::tabloBosalt() {
    const QString typed = PasswordPrompt(QStringLiteral("Silme Onayı"), QStringLiteral("Şifre Giriniz(E/H)"),
                                         QStringLiteral("şifre"));
    // Any text other than the code in decimal form ends the step with false and leaves the table
    // untouched.
    if (typed != QString::number(shell::currentSettings().ozelsifre)) return false;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            ib1->close();
            reports::stock::clearRemovedLines(*s.db, *s.tr);
        })) {
        // The list is reopened after failure as well as after success, so the grid shows what the
        // table now holds.
        listele();
        return false;
    }
    listele();
    return true;
}

// ---------------------------------------------------------------- stock entries

TForm47::TForm47(QWidget* parent)
    : ReportFrame(QStringLiteral("Form47"), QStringLiteral("Stok Giriş Raporu"), parent) {
    // Both dates start at the clock seam's today, which makes an empty-range report of one day.
    const QDate today = os::clock().today();
    mc1 = newDateEdit(QStringLiteral("mc1"), today);
    mc2 = newDateEdit(QStringLiteral("mc2"), today);
    addLabelled(QStringLiteral("Başlama Tarihi:"), mc1, 0, 0);
    addLabelled(QStringLiteral("Bitiş Tarihi:"), mc2, 0, 2);
    cb1 = new QCheckBox(QStringLiteral("Eksileri Göster"), Panel1);
    cb1->setObjectName(QStringLiteral("cb1"));
    panelLayout()->addWidget(cb1, 0, 4);
    SpeedButton1 = new QPushButton(QStringLiteral("Raporu Hazırla"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    panelLayout()->addWidget(SpeedButton1, 0, 5);
    auto* rate = new QLabel(QStringLiteral("Kâr Oranı:  %"), Panel1);
    Label8 = new QLabel(QStringLiteral("0"), Panel1);
    Label8->setObjectName(QStringLiteral("Label8"));
    QFont bold = Label8->font();
    bold.setBold(true);
    Label8->setFont(bold);
    panelLayout()->addWidget(rate, 0, 6);
    panelLayout()->addWidget(Label8, 0, 7);
    auto* warning = new QLabel(
        QStringLiteral("Dikkat!!!: Ürün ALIŞ fiyatı boş veya 0 girildiğinde Stok giriş raporu çalışmaz."),
        Panel1);
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));
    panelLayout()->addWidget(warning, 1, 0, 1, 8);
    findBox = new QLineEdit(Panel1);
    findBox->setObjectName(QStringLiteral("FindPanel"));
    findBox->setPlaceholderText(QStringLiteral("Arama için tıklayın"));
    findBox->setClearButtonEnabled(true);
    panelLayout()->addWidget(findBox, 2, 0, 1, 4);
    panelLayout()->setColumnStretch(8, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    const char* const m = "#####0.00";
    // Columns 10 and 11 are the cost and sales totals. Their footers are what showSums fills and
    // what overallMargin reads, cost first.
    cxGrid1 = newGrid(
        QStringLiteral("cxGrid1"), ib1,
        {data::Column::of("STBARKOD", "Barkod", 120), data::Column::of("STUAD", "Ürün Adı", 220),
         data::Column::of("GRUP1", "Grup1", 80), data::Column::of("STISTARIH", "Tarih", 85, "dd.mm.yyyy"),
         data::Column::of("STSAAT", "Saat", 60, "hh:mm"), data::Column::of("STADET", "Adet", 50),
         data::Column::of("ALFIYAT", "Al.Fiy", 70, m), data::Column::of("SATFIYAT", "Sat.Fiy", 70, m),
         data::Column::of("KAR", "Kâr(%)", 60), data::Column::of("FIRMA", "Firma", 190),
         data::Column::of("ALTOPLAM", "Maliyet Top.", 90, m),
         data::Column::of("SATTOPLAM", "Sat.Top.", 90, m)});
    cxGrid1->setEmptyText(QStringLiteral("Data yok"));
    cxGrid1->setFooterSum(10, QStringLiteral("#,###.00"));
    cxGrid1->setFooterSum(11, QStringLiteral("#,###.00"));
    // Months of entries are many: the list is read a screenful at a time as
    // the grid scrolls, and the footer's sums by a select of their own.
    ib1->setFetchPacket(kFetchPacket);
    // A sort by a column needs every row (the grid sorts the rows read).
    connect(cxGrid1, &data::DataGrid::headerClicked, this, [this] { fetchAllRows(*ib1); });

    connect(SpeedButton1, &QPushButton::clicked, this, [this]() { hazirla(); });
    connect(findBox, &QLineEdit::textChanged, this, [this](const QString& t) { findText(t); });
    connect(cxGrid1, &data::DataGrid::footerChanged, this, [this]() { footerChanged(); });
    connect(cxGrid1, &data::DataGrid::cellDoubleClicked, this,
            [this](int row, int, const QString&) { openProduct(row); });
}

TForm47::~TForm47() {
    ib1->close();
    if (Form47 == this) Form47 = nullptr;
}

bool TForm47::hazirla() {
    ib1->close();
    // The margin is reset before reopening, so a failed open does not leave the previous report's
    // figure showing.
    Label8->setText(QStringLiteral("0"));
    // The same checkbox value picks both the rows and the sums select, so the stored sums always
    // describe the listed kind of entry.
    ib1->setSQL(reports::stock::stockEntriesSql(cb1->isChecked()));
    ib::bindAll(*ib1, {{"tar1", mc1->date()}, {"tar2", mc2->date()}});
    const auto sums = openWithSums(*ib1, reports::stock::stockEntriesSumsSql(cb1->isChecked()));
    // On failure m_sums keeps the previous report's values.
    if (!sums) return false;
    // The sums select returns ALTOPLAM then SATTOPLAM, matching footer columns 10 and 11.
    m_sums = *sums;
    showSums();
    return true;
}

void TForm47::showSums() {
    // With a search, every row has been fetched by findText, so the grid's own sum of the filtered
    // rows is correct. Without one, only fetched packets are in the grid, so the stored totals are
    // shown instead.
    if (!findBox->text().trimmed().isEmpty()) {
        // The rows found: the footer adds them up.
        cxGrid1->setFooterSum(10, QStringLiteral("#,###.00"));
        cxGrid1->setFooterSum(11, QStringLiteral("#,###.00"));
        return;
    }
    cxGrid1->setFooterSumValue(10, m_sums.value(0));
    cxGrid1->setFooterSumValue(11, m_sums.value(1));
}

void TForm47::findText(const QString& text) {
    // The find panel looks at every row, not only those read so far.
    if (!text.trimmed().isEmpty() && !fetchAllRows(*ib1)) return;
    cxGrid1->setTextFilter(text);
    // Before the first hazirla there are no stored sums to show.
    if (ib1->active()) showSums();
}

void TForm47::footerChanged() {
    // Without an open list Label8 keeps its current text.
    if (!ib1->active()) return;
    Label8->setText(reports::stock::overallMargin(cxGrid1->footerValue(10), cxGrid1->footerValue(11)));
}

void TForm47::openProduct(int row) {
    // A negative row means no row was hit.
    if (row < 0) return;
    // The barcode is copied even when no card can be opened.
    os::clipboard().setText(cxGrid1->value(row, QStringLiteral("STBARKOD")).toString());
    if (!ib1->active() || !openProductCard) return;
    openProductCard(cxGrid1->value(row, QStringLiteral("STUID")).toLongLong(), this);
}
