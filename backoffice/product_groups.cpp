/*
 * Shows the product groups in a read-only grid over ib1, with three editors bound to the same
 * query's UGRUPNO, UGRUPADI and UGRUPKDV fields. Ekle appends a row and Değiştir edits the current
 * one in place. Kaydet and Sil hand the row to saveGroup and deleteGroup, each one committed
 * action. Each handler's work runs inside ui::runStep, and each show reopens the list.
 */
#include "backoffice/product_groups.h"

#include "backoffice/product_group_steps.h"
#include "backoffice/product_queries.h"

#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/screens.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The single instance, handed to shell::singleScreen; the destructor clears it only while it still
// points at the form being destroyed.
TForm6* Form6 = nullptr;

namespace {

// Shown on both ways Sil gives up: a closed or empty list, or any answer other than "E".
const QString kCancelled = QStringLiteral("Aktif Kayıt Yok veya Silme İptal Edildi..");

} // namespace

TForm6::TForm6(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Ürün Grup Tanımları"));

    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    backoffice::products::makeGroupDataSet(*ib1);

    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    // Rows are only picked here; changes go through the three editors, which are bound to the same
    // ib1 and so show the grid's current row.
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionColors(QColor(0x32, 0xD0, 0xE2), Qt::black, true); // 14864434
    DBGrid1->setColumns({data::Column::of("UGRUPNO", "Grup No", 90),
                         data::Column::of("UGRUPADI", "Ür.Grup Adı", 160),
                         data::Column::of("UGRUPKDV", "Kdv", 60)});

    DBComboBox1 = new data::DBComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({"GRUP1", "GRUP2", "GRUP3"});
    DBComboBox1->bind(ib1, QStringLiteral("UGRUPNO"));
    DBEdit1 = new data::DBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setCharCase(data::DBEdit::CharCase::Upper);
    DBEdit1->setFieldMaxLength(10);
    DBEdit1->bind(ib1, QStringLiteral("UGRUPADI"));
    DBComboBox2 = new data::DBComboBox(this);
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox2->addItems({"20", "10", "1", "0"});
    DBComboBox2->bind(ib1, QStringLiteral("UGRUPKDV"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Ürün Grup No:"), DBComboBox1);
    fields->addRow(QStringLiteral("Ürün Grup Adı:"), DBEdit1);
    fields->addRow(QStringLiteral("Grup KDV:"), DBComboBox2);

    auto* box = new QGroupBox(QStringLiteral("İşlemler"), this);
    auto* buttons = new QHBoxLayout(box);
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, box);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("Ekle"));
    Button2 = button("Button2", QStringLiteral("Değiştir"));
    Button3 = button("Button3", QStringLiteral("Kaydet"));
    Button4 = button("Button4", QStringLiteral("Sil"));
    connect(Button1, &QPushButton::clicked, this, &TForm6::Ekle);
    connect(Button2, &QPushButton::clicked, this, &TForm6::Degistir);
    // Kaydet and Sil return bool, so lambdas drop the result for the clicked signal.
    connect(Button3, &QPushButton::clicked, this, [this] { Kaydet(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Sil(); });

    auto* side = new QVBoxLayout;
    side->addLayout(fields);
    side->addWidget(box);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(side);
    resize(720, 420);
}

TForm6::~TForm6() {
    // The query is a child of the form and is deleted later by QWidget's destructor; it is closed
    // first here.
    if (ib1) ib1->close();
    if (Form6 == this) Form6 = nullptr;
}

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show, not only the first, so a form shown again rereads its rows.
    openList();
}

void TForm6::openList() {
    ui::runStep([&] {
        ib1->close();
        ib1->open();
    });
}

void TForm6::Ekle() {
    ui::runStep([&] {
        // Append needs an open dataset; focus then goes to the group number of the new row.
        if (!ib1->active()) ib1->open();
        ib1->append();
        DBComboBox1->setFocus();
    });
}

void TForm6::Degistir() {
    // With no current row it returns silently, unlike Sil, which tells the user.
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        // An insert or edit already under way is kept, not restarted.
        if (!editing(*ib1)) ib1->edit();
        DBEdit1->setFocus();
    });
}

bool TForm6::Kaydet() {
    // Without an open list in edit or insert, nothing is posted and false is returned.
    if (!ib1->active() || !editing(*ib1)) return false;
    return ui::runStep([&] { backoffice::products::saveGroup(*ib1); });
}

bool TForm6::Sil() {
    if (!ib1->active() || ib1->isEmpty()) {
        ui::dialogs().information(ui::appTitle(), kCancelled);
        return false;
    }
    // The default is "H", and only an exact capital "E" confirms. A lower-case "e", "H", an empty
    // answer or a cancelled dialog all end in kCancelled.
    const auto answer = ui::dialogs().input(QStringLiteral("Silme Onayı"), QStringLiteral("Eminmisiniz(E/H)"),
                                            QStringLiteral("H"));
    if (!answer || *answer != QLatin1String("E")) {
        ui::dialogs().information(ui::appTitle(), kCancelled);
        return false;
    }
    // Committed at once, like every other change of the screen, so the
    // other PCs see it and nothing waits for somebody else's commit.
    return ui::runStep([&] { backoffice::products::deleteGroup(*ib1); });
}

namespace backoffice {

void registerProductGroups() {
    shell::provideScreen<TForm6>(shell::singleScreen<TForm6>(Form6, [] { return new TForm6(); }));
}

} // namespace backoffice
