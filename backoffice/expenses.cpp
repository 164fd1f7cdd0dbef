/*
 * Builds the expenses screen TForm20: ibg over GIDER with a grid, bound edits for the current
 * expense, date and text searches, and buttons that the F2 to F12 keys mirror. The searches and
 * buttons run expense_queries and expense_steps through the step runner. ibg's open, post and
 * delete hooks each recompute the total line from the open rows. excelAt writes the list as shown
 * into a workbook, and registerExpenses provides the screen through singleScreen over Form20.
 */
#include "backoffice/expenses.h"

#include "backoffice/expense_queries.h"
#include "backoffice/expense_steps.h"
#include "backoffice/workbook_view.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/screens.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Cleared by the destructor only while it still points at this screen; registerExpenses passes it
// to singleScreen.
TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral("Gider Ekranı"));

    const kv::Session s = shell::currentSession();
    ibg = new ib::Query(s.db, s.tr, this);
    ibg->setObjectName(QStringLiteral("ibg"));
    backoffice::expenses::prepareList(*ibg);
    // The total label is refreshed on every reopen, post and delete of the list.
    ibg->AfterOpen = [this](ib::Query&) { showTotal(); };
    ibg->AfterPost = [this](ib::Query&) { showTotal(); };
    ibg->AfterDelete = [this](ib::Query&) { showTotal(); };

    cxGrid1 = new data::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(ibg);
    cxGrid1->setColumns({data::Column::of("GTAR", "Gider Tarihi", 90, "dd.mm.yyyy"),
                         data::Column::of("GACIKLAMA", "Gider Adı", 160),
                         data::Column::of("GCIKKASA", "Çık.Yap.Kasa", 100),
                         data::Column::of("GDURUM", "Açıklama", 220),
                         data::Column::of("GTUTAR", "Tutar", 90, "#,##0.00")});

    dateEdit = new data::DBDateEdit(this);
    dateEdit->setObjectName(QStringLiteral("cxDBDateEdit1"));
    dateEdit->bind(ibg, QStringLiteral("GTAR"));
    kindEdit = new data::DBComboBox(this);
    kindEdit->setObjectName(QStringLiteral("cxDBComboBox1"));
    kindEdit->setEditable(true);
    kindEdit->addItems({"ELEKTRİK", "SU", "DOĞALGAZ", "OFİS GİDERLERİ", "MUTFAK", "MUHTELİF"});
    kindEdit->bind(ibg, QStringLiteral("GACIKLAMA"));
    tillEdit = new data::DBEdit(this);
    tillEdit->setObjectName(QStringLiteral("cxDBTextEdit1"));
    tillEdit->setFieldMaxLength(10);
    tillEdit->bind(ibg, QStringLiteral("GCIKKASA"));
    noteEdit = new data::DBEdit(this);
    noteEdit->setObjectName(QStringLiteral("cxDBTextEdit2"));
    noteEdit->setFieldMaxLength(100);
    noteEdit->bind(ibg, QStringLiteral("GDURUM"));
    amountEdit = new data::DBNumberEdit(this);
    amountEdit->setObjectName(QStringLiteral("cxDBCurrencyEdit1"));
    amountEdit->setDisplayFormat(QStringLiteral("#,##0.00"));
    amountEdit->bind(ibg, QStringLiteral("GTUTAR"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Gider Tarihi:"), dateEdit);
    fields->addRow(QStringLiteral("Gider Adı:"), kindEdit);
    fields->addRow(QStringLiteral("Çıkış Yapılan Kasa:"), tillEdit);
    fields->addRow(QStringLiteral("Açıklama:"), noteEdit);
    fields->addRow(QStringLiteral("Tutar:"), amountEdit);

    auto* searchBox = new QGroupBox(QStringLiteral("Ödeme Arama"), this);
    auto* searchLayout = new QFormLayout(searchBox);
    // Both search dates start at today, so the screen opens on today's expenses.
    const QDate today = os::clock().today();
    mc1 = new QDateEdit(today, searchBox);
    mc1->setObjectName(QStringLiteral("mc1"));
    mc2 = new QDateEdit(today, searchBox);
    mc2->setObjectName(QStringLiteral("mc2"));
    for (QDateEdit* d : {mc1, mc2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Every change of either date reopens the list. The dates are set before the connection,
        // so construction opens the list just once, at its end.
        connect(d, &QDateEdit::dateChanged, this, &TForm20::listDates);
    }
    cxTextEdit1 = new QLineEdit(searchBox);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setPlaceholderText(QStringLiteral("Gider arama"));
    // The text search runs only on Enter.
    connect(cxTextEdit1, &QLineEdit::returnPressed, this, [this] { search(cxTextEdit1->text()); });
    auto* dates = new QHBoxLayout;
    dates->addWidget(mc1);
    dates->addWidget(mc2);
    searchLayout->addRow(QStringLiteral("Tarih:"), dates);
    searchLayout->addRow(QStringLiteral("Gider Adı:"), cxTextEdit1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    cxButton1 = button("cxButton1", QStringLiteral("Ekle (F2)"));
    cxButton2 = button("cxButton2", QStringLiteral("Değiştir (F3)"));
    cxButton3 = button("cxButton3", QStringLiteral("Kaydet (F4)"));
    cxButton5 = button("cxButton5", QStringLiteral("İptal (F5)"));
    cxButton4 = button("cxButton4", QStringLiteral("Sil (F12)"));
    cxButton6 = button("cxButton6", QStringLiteral("Excel At"));
    connect(cxButton1, &QPushButton::clicked, this, &TForm20::Ekle);
    connect(cxButton2, &QPushButton::clicked, this, &TForm20::Degistir);
    connect(cxButton3, &QPushButton::clicked, this, [this] { Kaydet(); });
    connect(cxButton5, &QPushButton::clicked, this, &TForm20::Iptal);
    connect(cxButton4, &QPushButton::clicked, this, [this] { Sil(); });
    connect(cxButton6, &QPushButton::clicked, this, [this] { excelAt(); });

    Label1 = new QLabel(QStringLiteral("Toplam: 0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Label1->setFont(bold);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(searchBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(Label1);
    resize(860, 560);

    // The screen sees its keys before the editors do.
    qApp->installEventFilter(this);
    // Opens the list on today's dates once every widget exists.
    listDates();
}

TForm20::~TForm20() {
    // The application-wide filter is removed first, so no key event reaches a destroyed screen.
    qApp->removeEventFilter(this);
    if (ibg) ibg->close();
    if (Form20 == this) Form20 = nullptr;
}

bool TForm20::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees every key press of the application, so it acts only on presses aimed at
        // this screen or a widget inside it while its window is active.
        if (w && (w == this || isAncestorOf(w)) && isActiveWindow()) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            // Returning true consumes the F-key so the focused editor never sees it; other keys go
            // on.
            case Qt::Key_F2: Ekle(); return true;
            case Qt::Key_F3: Degistir(); return true;
            case Qt::Key_F4: Kaydet(); return true;
            case Qt::Key_F5: Iptal(); return true;
            case Qt::Key_F12: Sil(); return true;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm20::showTotal() {
    Label1->setText(backoffice::expenses::totalText(backoffice::expenses::listTotal(*ibg)));
}

void TForm20::listDates() {
    ui::runStep([&] { backoffice::expenses::openByDates(*ibg, mc1->date(), mc2->date()); });
}

void TForm20::search(const QString& text) {
    ui::runStep([&] { backoffice::expenses::openContaining(*ibg, text); });
}

void TForm20::Ekle() {
    ui::runStep([&] {
        // The nested listDates opens an inactive list first. A row already being edited is left as
        // it is, and nothing is appended.
        if (!ibg->active()) listDates();
        if (editing(*ibg)) return;
        ibg->append();
        // A new expense is dated today and the focus goes to its kind.
        ibg->fieldByName(QStringLiteral("GTAR")).setAsDate(os::clock().today());
        kindEdit->setFocus();
    });
}

void TForm20::Degistir() {
    // Only a listed row that is not already being edited can be put into edit.
    if (!ibg->active() || ibg->isEmpty() || editing(*ibg)) return;
    ui::runStep([&] {
        ibg->edit();
        kindEdit->setFocus();
    });
}

bool TForm20::Kaydet() {
    if (!ibg->active()) return false;
    // A failed step gives no value, which is returned as false like an empty list.
    return ui::runStepValue([&] { return backoffice::expenses::saveExpense(*ibg); }).value_or(false);
}

void TForm20::Iptal() {
    if (ibg->active() && editing(*ibg)) ibg->cancel();
}

bool TForm20::Sil() {
    if (!ibg->active() || ibg->isEmpty()) return false;
    // Nothing is deleted unless the question is answered yes.
    if (!ui::dialogs().question(ui::appTitle(), QStringLiteral("Ödeme Silmek İstediğinizden Eminmisiniz?")))
        return false;
    // The result is whether the delete step succeeded.
    return ui::runStep([&] { backoffice::expenses::deleteExpense(*ibg); });
}

QString TForm20::excelAt() {
    // An inactive list exports nothing and returns an empty string.
    if (!ibg->active()) return QString();
    sheet::XlsWriter book;
    book.addHeader({QStringLiteral("Gider Tarihi"), QStringLiteral("Gider Adı"), QStringLiteral("Kasa Adı"),
                    QStringLiteral("Açıklama"), QStringLiteral("Gider Tutarı")});
    // Column positions are looked up once, by name, so the export does not depend on the select's
    // column order.
    const auto col = [this](const char* name) { return ibg->fieldByName(QString::fromLatin1(name)).index(); };
    const int tar = col("GTAR"), kind = col("GACIKLAMA"), till = col("GCIKKASA"), note = col("GDURUM"),
              amount = col("GTUTAR");
    for (int row = 0; row < ibg->recordCount(); ++row) {
        // The texts as the list shows them; the amount stays a number, right-aligned.
        book.addRow({TrFormat::date(ibg->rowValue(row, tar).toDate()), ibg->rowValue(row, kind).toString(),
                     ibg->rowValue(row, till).toString(), ibg->rowValue(row, note).toString(),
                     ibg->rowValue(row, amount)});
    }
    // Column 4 is the amount, kept numeric above, so it gets the list's currency format; column 3,
    // the note, gets the wider width of 30.
    book.setNumberFormat(4, QStringLiteral("#,##0.00"));
    for (int c = 0; c < 5; ++c) book.setColumnWidth(c, c == 3 ? 30 : 16);
    // Returns showWorkbook's result for the book, named gider.
    return backoffice::showWorkbook(book, QStringLiteral("gider"));
}

namespace backoffice {

void registerExpenses() {
    // The factory makes a plain TForm20 with no parent.
    shell::provideScreen<TForm20>(shell::singleScreen<TForm20>(Form20, [] { return new TForm20(); }));
}

} // namespace backoffice
