/*
 * Builds the receipted-sales list screen Tpossat: two date pickers, a list button and a read-only
 * grid of sale and receipt columns over ib1, with footer sums on the money columns. report binds a
 * range that starts 30 days before the first picker's date and ends on the second's, then opens
 * the query through the shared openQuery step.
 */
#include "reports/receipted_sales_report.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "reports/sales_queries.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QPushButton>

// Cleared by the destructor only while it still points at the instance being destroyed.
Tpossat* possat = nullptr;

Tpossat::Tpossat(QWidget* parent) : ReportFrame(QStringLiteral("possat"), QStringLiteral("POS Detay Raporu"), parent) {
    const QDate today = os::clock().today();
    // Both pickers start at today, so the first run already covers the last 30 days.
    mc1 = newDateEdit(QStringLiteral("mc1"), today);
    mc2 = newDateEdit(QStringLiteral("mc2"), today);
    addLabelled(QStringLiteral("Başlama Tarihi:"), mc1, 0, 0);
    addLabelled(QStringLiteral("Bitiş Tarihi:"), mc2, 0, 2);
    SpeedButton1 = new QPushButton(QStringLiteral("Listele"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    panelLayout()->addWidget(SpeedButton1, 0, 4);
    panelLayout()->setColumnStretch(5, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    const char* const m = "#,##0.00";
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), ib1,
                      {data::Column::of("SATFATNO", "Satış No", 70), data::Column::of("SATTARIHI", "Tarih", 85, "dd.mm.yyyy"),
                       data::Column::of("SATTIPI", "Sat.Tipi", 70), data::Column::of("SATFIRMAADI", "Müşteri/Saat", 150),
                       data::Column::of("SATGENELTOP", "Satış Top.", 80, m), data::Column::of("SATKUL", "Kasa", 60),
                       data::Column::of("SATFISEKUNO", "EKU No", 70), data::Column::of("SATFISZNO", "Z No", 60),
                       data::Column::of("SATFISNO", "Fiş No", 60),
                       data::Column::of("SATFISZAMAN", "Fiş Zamanı", 120, "dd.mm.yyyy hh:mm"),
                       data::Column::of("SATFISKDV", "Fiş KDV", 70, m), data::Column::of("SATFISTOPLAM", "Fiş Toplam", 80, m),
                       data::Column::of("SATFISNAKIT", "Fiş Nakit", 80, m),
                       data::Column::of("SATFISKKART", "Fiş K.Kartı", 80, m)});
    // Sums under Satış Top., Fiş KDV, Fiş Toplam, Fiş Nakit and Fiş K.Kartı.
    for (int c : {4, 10, 11, 12, 13})
        cxGrid1->setFooterSum(c, QString::fromLatin1(m));
    connect(SpeedButton1, &QPushButton::clicked, this, [this]() { report(); });
}

Tpossat::~Tpossat() {
    ib1->close();
    if (possat == this) possat = nullptr;
}

bool Tpossat::report() {
    ib1->close();
    ib1->setSQL(reports::sales::receiptedSalesSql());
    // Example: pickers at 31 March and 5 April bind 1 March and 5 April.
    ib::bindAll(*ib1, {{"Tarih1", mc1->date().addDays(-30)}, {"Tarih2", mc2->date()}});
    return openQuery(*ib1);
}
