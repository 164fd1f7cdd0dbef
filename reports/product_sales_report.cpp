/*
 * Builds the per-product sales screen over a date range, with a grid that marks low stock and
 * reads its rows in packets. prepare() first asks productSalesByComplement which of two statements
 * to run for the range and today, then opens it. Because the grid holds only the rows read so far,
 * prepare() copies the overall sums from the first row into the footer. A header click, grouping
 * and export each fetch the remaining rows first. An accepted close ends the product sales reading
 * in the database.
 */
#include "reports/product_sales_report.h"
#include "common/step_runner.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "reports/sales_queries.h"
#include "shell/main_session.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QPushButton>

TForm33* Form33 = nullptr;

TForm33::TForm33(QWidget* parent) : ReportFrame(QStringLiteral("Form33"), QStringLiteral("Satış Raporları"), parent) {
    const QDate today = os::clock().today();
    mc1 = newDateEdit(QStringLiteral("mc1"), today);
    mc2 = newDateEdit(QStringLiteral("mc2"), today);
    addLabelled(QStringLiteral("Başlama Tarihi:"), mc1, 0, 0);
    addLabelled(QStringLiteral("Bitiş Tarihi:"), mc2, 0, 2);
    cxButton1 = new QPushButton(QStringLiteral("Raporu Hazırla"), Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton3 = new QPushButton(QStringLiteral("Excele At"), Panel1);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    panelLayout()->addWidget(cxButton1, 0, 4);
    panelLayout()->addWidget(cxButton3, 0, 5);
    panelLayout()->setColumnStretch(6, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), ib1,
                      {data::Column::of("SFATURUNBARKOD", "Barkod", 120), data::Column::of("SFATURUNAD", "Ürün Adı", 260),
                       data::Column::of("SFATUGR1", "Ür.Grup1", 90), data::Column::of("SFATUGR2", "Ür.Grup2", 90),
                       data::Column::of("MIKTAR", "Adet", 60), data::Column::of("TOPLAM", "Toplam", 90, "#####0.00"),
                       data::Column::of("FIRMA", "Son Alınan Firma", 190), data::Column::of("KALAN", "Stok Ad.", 70)});
    cxGrid1->setEmptyText(QStringLiteral("Data Yok"));
    cxGrid1->setFooterSum(4);
    cxGrid1->setFooterSum(5, QStringLiteral("#####0.00"));
    cxGrid1->setFooterSum(7);
    // A row whose KALAN is under 2, e.g. 1, 0 or -3, is drawn white on red, even when selected; a
    // null stock leaves the row plain.
    cxGrid1->setRowStyler([](const data::DataGrid& g, int row) -> std::optional<data::DataGrid::RowStyle> {
        const QVariant kalan = g.value(row, QStringLiteral("KALAN"));
        if (kalan.isNull() || kalan.toDouble() >= 2) return std::nullopt;
        data::DataGrid::RowStyle s;
        s.background = Qt::red;
        s.foreground = Qt::white;
        s.evenWhenSelected = true;
        return s;
    });
    copyBarcodeOnDoubleClick(cxGrid1, QStringLiteral("SFATURUNBARKOD"));
    // A year is a hundred thousand products: the list is read a packet at a
    // time as the grid scrolls, the footer's sums come with its first row. A
    // sort or a grouping needs every row (the grid sorts and groups the rows
    // read).
    ib1->setFetchPacket(kFetchPacket);
    // A header click starts a sort, and a sort needs every row, so the rest are fetched first.
    connect(cxGrid1, &data::DataGrid::headerClicked, this, [this] { fetchAllRows(*ib1); });
    allowGrouping(cxGrid1, ib1);

    connect(cxButton1, &QPushButton::clicked, this, [this]() { prepare(); });
    connect(cxButton3, &QPushButton::clicked, this, [this]() { exportList(); });
}

TForm33::~TForm33() {
    ib1->close();
    if (Form33 == this) Form33 = nullptr;
}

bool TForm33::prepare() {
    ib1->close();
    // Set inside the step. If the step fails, prepare() returns false and the query stays closed
    // from the line above.
    bool byComplement = false;
    if (!ui::runStep([&] {
            const kv::Session session = shell::currentSession();
            byComplement = reports::sales::productSalesByComplement(*session.db, *session.tr, mc1->date(),
                                                                    mc2->date(), os::clock().today());
        }))
        return false;
    ib1->setSQL(reports::sales::productSalesSql(byComplement));
    // The same two dates are bound to either statement.
    ib::bindAll(*ib1, {{"tar1", mc1->date()}, {"tar2", mc2->date()}});
    const bool opened = openQuery(*ib1);
    // Every row holds the sums over all rows; none without rows.
    const bool any = opened && ib1->recordCount() > 0;
    // The sums come from columns 8, 9 and 10 of row 0. A failed open or an empty result sets all
    // three to null, clearing the footer instead of leaving the previous report's sums.
    cxGrid1->setFooterSumValue(4, any ? ib1->rowValue(0, kTotalQuantity) : QVariant());
    cxGrid1->setFooterSumValue(5, any ? ib1->rowValue(0, kTotalAmount) : QVariant());
    cxGrid1->setFooterSumValue(7, any ? ib1->rowValue(0, kTotalStock) : QVariant());
    return opened;
}

bool TForm33::exportList() {
    // With no report open there is nothing to export.
    if (!ib1->active()) return false;
    if (!fetchAllRows(*ib1)) return false; // every row, not only those read so far
    return exportWithDialog(*cxGrid1, QStringLiteral("satis_raporu.xls"));
}

void TForm33::closeEvent(QCloseEvent* event) {
    ReportFrame::closeEvent(event);
    // A close refused by the base frame keeps the reading open; only an accepted close ends it,
    // through runStep.
    if (!event->isAccepted()) return;
    ui::runStep([&] {
        const kv::Session session = shell::currentSession();
        reports::sales::endProductSalesReading(*session.db, *session.tr);
    });
}
