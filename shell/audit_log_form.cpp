/*
 * Provides the audit-log viewer. Query ib1 is bound to the current session's connection and
 * transaction and feeds a read-only grid that sorts on a header click. openList loads the log
 * through shell::openAuditLog inside a step runner. Clearing asks for the report password, runs
 * clearAuditLog as one step and reloads the list only when that step succeeded.
 */
#include "shell/audit_log_form.h"

#include "common/prompts.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/admin_queries.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TIslemLog* IslemLog = nullptr;

TIslemLog::TIslemLog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IslemLog"));
    setWindowTitle(QStringLiteral("İşlem Log"));

    // The session is copied once; ib1 stays on this db and tr for the life of the window.
    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));

    auto* column = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    Button2 = new QPushButton(QStringLiteral("Log Temizle"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    row->addWidget(Button2);
    row->addStretch(1);
    row->addWidget(Button3);
    column->addWidget(Panel1);

    cxGrid1 = new data::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(ib1);
    cxGrid1->setColumns({data::Column::of("TARIH", "Tarih", 85, "dd.mm.yyyy"),
                         data::Column::of("SAAT", "Saat", 70, "hh:nn:ss"),
                         data::Column::of("KULLANICI", "Kullanıcı", 90), data::Column::of("ISLEM", "İşlem", 140),
                         data::Column::of("ISLEM_DETAY", "İşlem Detayı", 260),
                         data::Column::of("URUNNO", "Ürün No", 70), data::Column::of("BARKOD", "Barkod", 110),
                         data::Column::of("TABLO", "Tablo", 100)});
    cxGrid1->setReadOnly(true);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSortOnHeaderClick(true);
    column->addWidget(cxGrid1, 1);
    // Opens showing every column side by side.
    const QMargins m = column->contentsMargins();
    // The width is the sum of all column widths plus the layout's left and right margins; the
    // height is fixed at 520.
    resize(cxGrid1->widthForAllColumns() + m.left() + m.right(), 520);

    connect(Button2, &QPushButton::clicked, this, [this]() { clearLog(); });
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);
}

TIslemLog::~TIslemLog() {
    // The query is closed before the widget's children, ib1 among them, are destroyed.
    ib1->close();
    if (IslemLog == this) IslemLog = nullptr;
}

void TIslemLog::openList() {
    // The step runner's result is dropped here; a failed load leaves the grid on whatever ib1 last
    // held.
    ui::runStep([&] { shell::openAuditLog(*ib1); });
}

bool TIslemLog::clearLog() {
    const QString typed = PasswordPrompt(QStringLiteral("Yetkili Giriş Ekranı"), QStringLiteral("Şifre Giriniz(E/H)"),
                                         QStringLiteral("şifre"));
    // The typed text must equal raporsifre written as a number (for example 1234 needs "1234");
    // otherwise this returns false and nothing is run.
    if (typed != QString::number(shell::currentSettings().raporsifre)) return false;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            // Left to the next commit-retaining, as the system has it.
            shell::clearAuditLog(*s.db, *s.tr);
        }))
        return false;
    // Runs only after a successful clear, so the grid shows the emptied log.
    openList();
    return true;
}
