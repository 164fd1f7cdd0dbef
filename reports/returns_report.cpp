/*
 * Builds the day's returns screen: a date and a button above two read-only grids. cxGrid1 holds
 * the return headers of the chosen day, and cxGrid2 holds the lines of the header row the user
 * clicked. Changing the date or pressing the button relists the headers, and a click on a header
 * row lists its lines by that row's SATID. Both datasets come from the frame's newQuery and are
 * closed before they are reopened or destroyed.
 */
#include "reports/returns_report.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "reports/sales_queries.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TForm22* Form22 = nullptr;

TForm22::TForm22(QWidget* parent)
    : ReportFrame(QStringLiteral("Form22"), QStringLiteral("Satış İadesi Raporu"), parent) {
    // Starts on today as the clock seam gives it, so a test clock fixes the first date shown.
    mc1 = newDateEdit(QStringLiteral("mc1"), os::clock().today());
    addLabelled(QStringLiteral("Tarih Seçin:"), mc1, 0, 0);
    SpeedButton1 = new QPushButton(QStringLiteral("Raporu Hazırla"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    panelLayout()->addWidget(SpeedButton1, 0, 2);
    panelLayout()->setColumnStretch(3, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    ib2 = newQuery(QStringLiteral("ib2"));
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), ib1,
                      {data::Column::of("SATFIRMAADI", "Müşteri/Saat", 200),
                       data::Column::of("SATGENELTOP", "Sat.Toplamı", 90, "#,###.00"),
                       data::Column::of("SATKUL", "Kasa Adı", 80), data::Column::of("SATTIPI", "Satış Tipi", 80)});
    cxGrid1->setFooterSum(1, QStringLiteral("#,###.00"), QStringLiteral("Toplam"));
    cxGrid2 = newGrid(QStringLiteral("cxGrid2"), ib2,
                      {data::Column::of("SFATURUNBARKOD", "Barkod", 120), data::Column::of("SFATURUNAD", "Ürün Adı", 240),
                       data::Column::of("SFATMIKTAR", "Adet", 50), data::Column::of("SFATTUTAR", "Ad.Fiy", 80, "#####0.00"),
                       data::Column::of("SFATTOPLAM", "Top.Tutar", 90, "#,###.00")});
    cxGrid2->setFooterSum(4, QStringLiteral("#,###.00"), QStringLiteral("Toplam"));

    connect(SpeedButton1, &QPushButton::clicked, this, [this]() { listReturns(); });
    // dateChanged fires on every change of the date, so each change reruns the select; the button
    // repeats it for the same date.
    connect(mc1, &QDateEdit::dateChanged, this, [this]() { listReturns(); });
    // Only the row matters; the column and cell text are ignored.
    connect(cxGrid1, &data::DataGrid::cellClicked, this, [this](int row, int, const QString&) { listLines(row); });
}

TForm22::~TForm22() {
    ib2->close();
    ib1->close();
    // The global is cleared only when it points here, so a newer screen's pointer is kept.
    if (Form22 == this) Form22 = nullptr;
}

bool TForm22::listReturns() {
    // The lines are closed first, so no lines of the previous day's header stay on screen under
    // the new list.
    ib2->close();
    ib1->close();
    ib1->setSQL(reports::sales::dayReturnsSql());
    ib::bindAll(*ib1, {{QStringLiteral("tar"), mc1->date()}});
    return openQuery(*ib1);
}

bool TForm22::listLines(int row) {
    // There is nothing to list before the headers are open, or for a click outside the rows (row
    // -1).
    if (!ib1->active() || row < 0) return false;
    ib2->close();
    ib2->setSQL(reports::sales::saleLinesSql());
    ib::bindAll(*ib2, {{QStringLiteral("SATID"), cxGrid1->value(row, QStringLiteral("SATID")).toLongLong()}});
    return openQuery(*ib2);
}
