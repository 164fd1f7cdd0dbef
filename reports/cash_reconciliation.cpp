/*
 * Builds the cash reconciliation screen TForm45 and ties its widgets to the steps in
 * cash_reconciliation_steps.h. The constructor sets up the KASIYER query ib1 with its editable
 * amount columns, the user-name query ibkul, the grid with footer sums and a name picker for the
 * cashier column, the month and year boxes, and five buttons that each have a function key, then
 * calls FormCreate. FormCreate loads the user names into kasiyerler and opens the current month.
 * Later month or year picks go through cbayCloseUp and openMonth, which close ib1 and bind it
 * again. Every cell edit runs recomputeCurrentRow.
 */
#include "reports/cash_reconciliation.h"
#include "common/step_runner.h"

#include "reports/cash_queries.h"

#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

TForm45* Form45 = nullptr;

namespace reports {

// The list starts at a fixed 2020 and runs to five years past today's year: in 2024 that gives
// 2020 to 2029, ten entries. If the clock is before 2020 the list is empty, and cbayCloseUp then
// reports every pick as no date.
QStringList yearItems(const QDate& today) {
    QStringList years;
    for (int y = 2020; y <= today.year() + 5; ++y)
        years << QString::number(y);
    return years;
}

} // namespace reports

namespace {

const QString kTitle = QStringLiteral("Kavrun");
// The format has a positive and a negative section and is used both for the amount cells and for
// their footer sums.
const char* const kAmountFormat = ",0.00;-,0.00";
// These are the fifteen amount fields. They are passed to makeReconciliationDataSet as the
// editable amount columns and each gets a footer sum; KID, TARIH and KASA_ADI are not among them.
const QStringList kAmounts = {"NAKIT",  "BANKA1", "BANKA2",     "BANKA3",   "BANKA4", "BANKA5", "POSTOPLAM", "BOZUK",
                              "CIKAN",  "ANAPARA", "KASATOPLAM", "PCTOPLAM", "SONUC",  "EKSIK",  "FAZLA"};
// The "Kasiyer" cells are chosen from the user names; painting stays the grid's.
class CashierDelegate : public QStyledItemDelegate {
public:
    // painter is the grid's general delegate and names points at the form's kasiyerler. Neither is
    // owned here, so both must outlive this delegate, whose parent is the grid.
    CashierDelegate(QAbstractItemDelegate* painter, const QStringList* names, QObject* parent)
        : QStyledItemDelegate(parent), painter_(painter), names_(names) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Painting is handed on, so the cashier column looks like the others; only its editor
        // differs.
        painter_->paint(p, o, i);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        // The list is read each time an editor opens, so names that FormCreate loads after
        // construction are offered.
        box->addItems(*names_);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The stored name is selected when it is one of the list items.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QAbstractItemDelegate* painter_;
    const QStringList* names_;
};

} // namespace

TForm45::TForm45(QWidget* parent)
    : ReportFrame(QStringLiteral("Form45"), QStringLiteral("Kasa Sağlama"), parent) {
    ib1 = newQuery(QStringLiteral("ib1"));
    reports::cash::makeReconciliationDataSet(*ib1, kAmounts);
    ibkul = newQuery(QStringLiteral("ibkul"));

    // The month, the year and the commands above the grid: the grid has the
    // window's whole width for its eighteen columns.
    auto* row = new QVBoxLayout;
    bodyLayout()->addLayout(row, 1);
    Panel1->hide();
    QList<data::Column> cols;
    // Every amount column is 72 wide with kAmountFormat; ro is passed for Pos Toplam, Sonuç, Eksik
    // and Fazla.
    auto num = [](const char* f, const char* caption, bool ro = false) {
        data::Column c = data::Column::of(f, QString::fromUtf8(caption), 72, kAmountFormat);
        c.readOnly = ro;
        return c;
    };
    data::Column no = data::Column::of("KID", "No", 45);
    no.readOnly = true;
    cols << no << data::Column::of("TARIH", "Tarih", 85, "dd.mm.yyyy") << data::Column::of("KASA_ADI", "Kasiyer", 70)
         << num("NAKIT", "Nakit") << num("BANKA1", "Banka-1") << num("BANKA2", "Banka-2") << num("BANKA3", "Banka-3")
         << num("BANKA4", "Banka-4") << num("BANKA5", "Banka-5") << num("POSTOPLAM", "Pos Toplam", true)
         << num("BOZUK", "Bozuk") << num("CIKAN", "Çıkan") << num("ANAPARA", "AnaPara")
         << num("KASATOPLAM", "KasaToplam") << num("PCTOPLAM", "PCToplam") << num("SONUC", "Sonuç", true)
         << num("EKSIK", "Eksik", true) << num("FAZLA", "Fazla", true);
    cxGrid1DBTableView1 = newGrid(QStringLiteral("cxGrid1DBTableView1"), ib1, cols, false);
    cxGrid1DBTableView1->setReadOnly(false);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Each of the fifteen amounts shows the sum of the month's rows in the footer, in the same
    // format as its cells.
    for (const QString& f : kAmounts)
        cxGrid1DBTableView1->setFooterSum(cxGrid1DBTableView1->columnForField(f), kAmountFormat);
    // At this point itemDelegate() is still the view's general delegate. The cashier column
    // therefore keeps that painting and swaps only the editor.
    cxGrid1DBTableView1->setItemDelegateForColumn(
        cxGrid1DBTableView1->columnForField("KASA_ADI"),
        new CashierDelegate(cxGrid1DBTableView1->itemDelegate(), &kasiyerler, cxGrid1DBTableView1));
    row->addWidget(cxGrid1DBTableView1, 1);

    auto* side = new QHBoxLayout;
    // Inserted at index 0, so the boxes and buttons sit above the grid that was added before them.
    row->insertLayout(0, side);
    auto* dates = new QGroupBox(this);
    auto* dl = new QHBoxLayout(dates);
    cbay = new QComboBox(dates);
    cbay->setObjectName(QStringLiteral("cbay"));
    // The items are "1" to "12" without a leading zero; FormCreate finds today's month among them
    // with findText.
    for (int m = 1; m <= 12; ++m)
        cbay->addItem(QString::number(m));
    cbyil = new QComboBox(dates);
    cbyil->setObjectName(QStringLiteral("cbyil"));
    cbyil->addItems(reports::yearItems(os::clock().today()));
    dl->addWidget(new QLabel(QStringLiteral("Ay :"), dates));
    dl->addWidget(cbay);
    dl->addWidget(new QLabel(QStringLiteral("Yıl :"), dates));
    dl->addWidget(cbyil);
    side->addWidget(dates);

    auto* bar = new QGroupBox(QStringLiteral("İşlemler"), this);
    auto* bl = new QHBoxLayout(bar);
    // One entry per button: the member that stores it, its object name, its caption, its function
    // key, and the void step it runs, or nullptr when the handler has another signature.
    struct B {
        QPushButton** button;
        const char* name;
        const char* caption;
        Qt::Key key;
        void (TForm45::*step)();
    };
    const B buttons[] = {{&cxButton1, "cxButton1", "Ekle (F2)", Qt::Key_F2, &TForm45::ekle},
                         {&cxButton2, "cxButton2", "Değiştir (F3)", Qt::Key_F3, &TForm45::degistir},
                         {&cxButton3, "cxButton3", "Kaydet (F4)", Qt::Key_F4, nullptr},
                         {&cxButton4, "cxButton4", "Sil (F12)", Qt::Key_F12, &TForm45::sil},
                         {&cxButton5, "cxButton5", "İptal (F5)", Qt::Key_F5, &TForm45::iptal}};
    for (const B& b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), bar);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        bl->addWidget(*b.button);
        // With WidgetWithChildrenShortcut the key works only while focus is inside this form. The
        // key clicks the button, so mouse and key take the same path.
        auto* key = new QShortcut(QKeySequence(b.key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QPushButton* target = *b.button;
        connect(key, &QShortcut::activated, target, &QPushButton::click);
        if (b.step) {
            auto step = b.step;
            connect(target, &QPushButton::clicked, this, [this, step]() { (this->*step)(); });
        }
    }
    // kaydet returns bool, so it cannot be stored as void (TForm45::*)() in the table and is
    // connected here instead.
    connect(cxButton3, &QPushButton::clicked, this, [this]() { kaydet(); });
    side->addWidget(bar);
    side->addStretch(1);

    // activated fires only when the user picks an item, not on FormCreate's setCurrentIndex, so
    // opening the screen does not run cbayCloseUp.
    connect(cbay, &QComboBox::activated, this, [this]() { cbayCloseUp(); });
    connect(cbyil, &QComboBox::activated, this, [this]() { cbayCloseUp(); });
    // Each changed cell posts, recomputes and commits the current row at once.
    connect(cxGrid1DBTableView1, &data::DataGrid::editValueChanged, this,
            [this](int, int, const QString&) { recomputeCurrentRow(); });

    FormCreate();
}

TForm45::~TForm45() {
    // The query is closed before the form goes; Form45 is cleared only when it points at this
    // instance.
    ib1->close();
    if (Form45 == this) Form45 = nullptr;
}

void TForm45::FormCreate() {
    // The list is cleared first so that calling FormCreate again does not add the names twice.
    kasiyerler.clear();
    ibkul->setSQL(reports::cash::userListSql());
    // If the user query fails to open, the list stays empty and the cashier editor offers no
    // names.
    if (openQuery(*ibkul)) {
        for (int r = 0; r < ibkul->recordCount(); ++r)
            kasiyerler << ibkul->rowValue(r, ibkul->fieldByName("KULAD").index()).toString();
        ibkul->close();
    }
    const QDate today = os::clock().today();
    // findText gives -1 when today's year is not in cbyil, which leaves no year selected.
    cbyil->setCurrentIndex(cbyil->findText(QString::number(today.year())));
    cbay->setCurrentIndex(cbay->findText(QString::number(today.month())));
    // Today's month is opened directly rather than through cbayCloseUp, so no date is parsed from
    // the boxes here.
    openMonth(QDate(today.year(), today.month(), 1));
}

bool TForm45::cbayCloseUp() {
    // Builds a text such as "01.3.2024" from the two boxes for TrFormat::parseDate.
    const QDate first = TrFormat::parseDate("01." + cbay->currentText() + "." + cbyil->currentText());
    // An invalid date and a missing year both lead to the message and false, and the month already
    // open stays open.
    if (!first.isValid() || cbyil->currentIndex() < 0) {
        ui::dialogs().error(kTitle, QStringLiteral("'01.%1.%2' geçerli bir tarih değil")
                                        .arg(cbay->currentText(), cbyil->currentText()));
        return false;
    }
    return openMonth(first);
}

bool TForm45::openMonth(const QDate& first) {
    // bindReconciliationMonth expects a closed query, so the open month is closed first.
    ib1->close();
    reports::cash::bindReconciliationMonth(*ib1, first);
    return openQuery(*ib1);
}

bool TForm45::postAndCommit() {
    // runStep hands a failure of saveRow to the step runner and returns false for it.
    return ui::runStep([&] { reports::cash::saveRow(shell::currentSession(), *ib1); });
}

void TForm45::ekle() {
    if (!ib1->active()) return;
    ui::runStep([&] {
        // append and the default date run in one step, so a failing append never reaches
        // setAsDate.
        ib1->append();
        ib1->fieldByName("TARIH").setAsDate(os::clock().today());
    });
    // Focus moves to the grid even when the step failed, so typing goes on in the cells.
    cxGrid1DBTableView1->setFocus();
}

void TForm45::degistir() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        // Only a row in browse state is put into edit; a row already being added or edited is left
        // as it is.
        if (ib1->state() == ib::DataSetState::Browse) ib1->edit();
    });
}

bool TForm45::kaydet() {
    if (!ib1->active()) return false;
    // A browsing row is put into edit so that saveRow, which posts only an edited or new row,
    // still posts and commits it. An empty month has nothing to save and returns false.
    if (ib1->state() == ib::DataSetState::Browse) {
        if (ib1->isEmpty()) return false;
        ib1->edit();
    }
    return postAndCommit();
}

void TForm45::sil() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] { reports::cash::deleteRow(shell::currentSession(), *ib1); });
}

void TForm45::iptal() {
    // Only the Edit state is cancelled here; a row being added is dropped by Sil through
    // deleteRow.
    if (ib1->active() && ib1->state() == ib::DataSetState::Edit) ib1->cancel();
}

bool TForm45::recomputeCurrentRow() {
    // Returns false without running a step when no month is open or the month has no rows;
    // otherwise it returns the step's result.
    if (!ib1->active() || ib1->isEmpty()) return false;
    return ui::runStep([&] { reports::cash::recomputeRow(shell::currentSession(), *ib1); });
}
