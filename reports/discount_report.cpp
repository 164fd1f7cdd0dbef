/*
 * Builds the discount report screen: two date edits, a till combo and "Raporla"/"Excel" buttons
 * above a grid of discounted sale lines whose amount columns are summed in the footer. The
 * constructor fills the till combo by user: a user other than ADMIN gets only his own name,
 * locked; ADMIN gets the user names read from the sales queries. report() closes the query and
 * rebinds it from the current dates and till on every run. exportIskontoXls() writes the grid only
 * after a report has produced rows.
 */
#include "reports/discount_report.h"
#include "common/step_runner.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "reports/sales_queries.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QPushButton>

TForm29* Form29 = nullptr;

namespace {
// Display format shared by the four amount columns and by their footer sums.
const char* const kAmount = "#####0.00";
}

TForm29::TForm29(QWidget* parent)
    : ReportFrame(QStringLiteral("Form29"), QStringLiteral("İskonto Rapor Ekranı"), parent) {
    const QDate today = os::clock().today();
    cxDateEdit1 = newDateEdit(QStringLiteral("cxDateEdit1"), today);
    cxDateEdit2 = newDateEdit(QStringLiteral("cxDateEdit2"), today);
    cxComboBox1 = new QComboBox(Panel1);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    addLabelled(QStringLiteral("Baş.Tarihi:"), cxDateEdit1, 0, 0);
    addLabelled(QStringLiteral("Bit.Tarihi:"), cxDateEdit2, 0, 2);
    addLabelled(QStringLiteral("Kasa Adı:"), cxComboBox1, 0, 4);
    cxButton1 = new QPushButton(QStringLiteral("Raporla"), Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("Excel"), Panel1);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    panelLayout()->addWidget(cxButton1, 0, 6);
    panelLayout()->addWidget(cxButton2, 0, 7);
    panelLayout()->setColumnStretch(8, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), ib1,
                      {data::Column::of("SATKUL", "Kasa Adı", 70), data::Column::of("SATTARIHI", "Tarih", 85, "dd.mm.yyyy"),
                       data::Column::of("SATID", "Satış No", 70), data::Column::of("SATTIPI", "Sat.Tipi", 70),
                       data::Column::of("SATFIRMAADI", "Müşteri-Saat", 150),
                       data::Column::of("SFATURUNBARKOD", "Barkod", 110), data::Column::of("SFATURUNAD", "Ürün Adı", 200),
                       data::Column::of("SFATMIKTAR", "Adet", 50), data::Column::of("SFATUGR1", "Grup1", 80),
                       data::Column::of("SFATUGR2", "Grup2", 80), data::Column::of("SATGENELTOP", "Fat.Top.", 80, kAmount),
                       data::Column::of("SFATTOPLAM", "Sat.Tutarı", 80, kAmount),
                       data::Column::of("SFATANATUTAR", "Ana Tutar", 80, kAmount),
                       data::Column::of("ISKONTO", "İsk.Tutarı", 80, kAmount)});
    cxGrid1->setEmptyText(QStringLiteral("Gösterilecek Data Yok"));
    // Column 9 (Grup2, counting from 0 in the list above) carries the footer label, just left of
    // the first summed column.
    cxGrid1->setFooterText(9, QStringLiteral("Toplam:"));
    // Columns 10 to 13 are Fat.Top., Sat.Tutarı, Ana Tutar and İsk.Tutarı.
    for (int c : {10, 11, 12, 13})
        cxGrid1->setFooterSum(c, kAmount);
    copyBarcodeOnDoubleClick(cxGrid1, QStringLiteral("SFATURUNBARKOD"));
    allowGrouping(cxGrid1);

    // A cashier reports on his own till only.
    const kv::Session s = shell::currentSession();
    if (s.user != QLatin1String("ADMIN")) {
        cxComboBox1->addItem(s.user);
        cxComboBox1->setEnabled(false);
    } else {
        // The name read runs through runStep; if it fails the combo stays empty and the next line
        // leaves it with no selection (-1).
        ui::runStep([&] { cxComboBox1->addItems(reports::sales::userNames(*s.db, *s.tr)); });
        cxComboBox1->setCurrentIndex(cxComboBox1->count() > 0 ? 0 : -1);
    }

    connect(cxButton1, &QPushButton::clicked, this, [this]() { report(); });
    connect(cxButton2, &QPushButton::clicked, this, [this]() { exportIskontoXls(); });
}

TForm29::~TForm29() {
    // The query is closed before the widgets go; the global is cleared only when it still points
    // at this instance, so another instance's pointer is kept.
    ib1->close();
    if (Form29 == this) Form29 = nullptr;
}

bool TForm29::report() {
    const QString till = cxComboBox1->currentText();
    // "ADMIN" in the combo means every till: the statement is built without the till filter and no
    // SATKUL is bound. For example, till "AYSE" gives discountLinesSql(true) with tar1, tar2 and
    // SATKUL="AYSE"; "ADMIN" gives discountLinesSql(false) with tar1 and tar2 only.
    const bool withTill = till != QLatin1String("ADMIN");
    // Closed before the text changes, so the new statement and its parameters take effect on a
    // fresh open.
    ib1->close();
    ib1->setSQL(reports::sales::discountLinesSql(withTill));
    QVariantMap params{{QStringLiteral("tar1"), cxDateEdit1->date()},
                       {QStringLiteral("tar2"), cxDateEdit2->date()}};
    if (withTill) params.insert(QStringLiteral("SATKUL"), till);
    ib::bindAll(*ib1, params);
    return openQuery(*ib1);
}

bool TForm29::exportIskontoXls() {
    // Returns false without a file when no report has run or the last one returned no rows.
    if (!ib1->active() || ib1->isEmpty()) return false;
    return exportToFile(*cxGrid1, QStringLiteral("iskonto.xls"));
}
