/*
 * Shows the sale lines of one customer for one product in a single reused child window, with
 * footer totals of quantity and amount. openFor is the entry point: it reuses the window Form36
 * points at, or creates and shows a new one, then writes both names and runs the listing. The
 * constructor registers the window in Form36 and the destructor clears it, so later calls find the
 * open window.
 */
#include "sales/movements.h"

#include "backoffice/child_window.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/sale_queries.h"
#include "sales/wholesale_queries.h"
#include "shell/main_session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm36* Form36 = nullptr;

TForm36::TForm36(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form36"));
    setWindowTitle(QStringLiteral("Firma/Ürün Hareketleri"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Registered here, so openFor reuses this window instead of opening another.
    Form36 = this;

    const kv::Session s = shell::currentSession();
    // The listing query runs on the current session's database and transaction, and is owned by
    // the form.
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label3->setFont(bold);
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Firma Adı:"), Label4);
    names->addRow(QStringLiteral("Ürün Adı:"), Label3);

    cxGrid1 = new data::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(ib1);
    cxGrid1->setReadOnly(true);
    const QString money = QStringLiteral("#,##0.00");
    cxGrid1->setColumns({data::Column::of("SFATBASID", QStringLiteral("Fat.No"), 70),
                         data::Column::of("SFATTAR", QStringLiteral("Sat.Tarihi"), 85, QStringLiteral("dd.mm.yyyy")),
                         data::Column::of("SFATMIKTAR", QStringLiteral("Adet"), 55),
                         data::Column::of("SFATTUTAR", QStringLiteral("Ad.Fiyatı"), 85, money),
                         data::Column::of("SFATTOPLAM", QStringLiteral("Sat.Top."), 90, money)});
    // Zero-based column indexes: the footer sums Adet (2) and Sat.Top. (4), with the second sum in
    // money format.
    cxGrid1->setFooterSum(2);
    cxGrid1->setFooterSum(4, money);

    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);

    auto* v = new QVBoxLayout(this);
    v->addLayout(names);
    v->addWidget(cxGrid1, 1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(Button1);
    v->addLayout(b);
    // The five declared columns add up to 385 px; a width under 400 after the 40 px allowance
    // falls back to 440.
    resize(qMax(440, cxGrid1->widthForAllColumns() + 40), 420);
}

TForm36::~TForm36() {
    // The query is closed before the form and its children go.
    ib1->close();
    if (Form36 == this) Form36 = nullptr;
}

TForm36* TForm36::openFor(qint64 customerId, const QString& customerName, qint64 uid, const QString& productName) {
    TForm36* f = Form36;
    if (f) {
        backoffice::bringToFront(f);
    } else {
        f = new TForm36;
        backoffice::showChildWindow(f);
    }
    // The names are written before the listing runs, so they change even when the same window is
    // reused for another customer or product.
    f->Label4->setText(customerName);
    f->Label3->setText(productName);
    f->list(customerId, uid);
    return f;
}

void TForm36::list(qint64 customerId, qint64 uid) {
    // Opens ib1 on the movements of customerId and uid together, replacing whatever it listed
    // before.
    ui::runStep([&] { sales::openSelection(*ib1, sales::wholesale::movementsOf(customerId, uid)); });
}
