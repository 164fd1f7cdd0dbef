/*
 * Runs the account picker shared by the calling screens and keeps the registry that ties a caller
 * tag to its screen and choose handler. openFor disables the caller, reuses the one open picker
 * through Form10 or creates it, and stores the tag in the hidden Edit2. choose looks that tag up
 * and hands the account at the list's cursor to the handler. closeEvent enables the tagged caller
 * again on every way out. The two write functions wrap the accounts steps in ui::runStepValue, so
 * a failure yields false.
 */
#include "backoffice/customer_picker.h"

#include "backoffice/customer_steps.h"

#include "backoffice/account_queries.h"
#include "backoffice/child_window.h"
#include "backoffice/customers.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor sets it and the destructor clears it; openFor uses it to reuse the open picker.
TForm10* Form10 = nullptr;

namespace {

const QString kTitle = QStringLiteral("Firma Seç");

// QPointer makes a screen deleted after registering read as null instead of dangling.
struct Caller {
    QPointer<QWidget> screen;
    TForm10::ChooseHandler choose;
};

// A function-local static is built on first use.
QHash<QString, Caller>& callers() {
    static QHash<QString, Caller> c;
    return c;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------- write steps

namespace backoffice {

// runStepValue yields no value when the step did not finish; value_or(false) turns that into
// false.
bool writePurchaseChoice(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today) {
    return ui::runStepValue([&] { return accounts::chooseForPurchase(header, yeni, account, today); })
        .value_or(false);
}

bool writeWholesaleChoice(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today,
                          const QString& user, bool admin) {
    return ui::runStepValue(
               [&] { return accounts::chooseForWholesale(header, yeni, account, today, user, admin); })
        .value_or(false);
}

} // namespace backoffice

// ---------------------------------------------------------------- callers

void TForm10::registerCaller(const QString& tag, QWidget* screen, ChooseHandler choose) {
    // A second registration under the same tag replaces the first.
    callers().insert(tag, Caller{screen, std::move(choose)});
}

void TForm10::unregisterCaller(const QString& tag) {
    callers().remove(tag);
}

QWidget* TForm10::callerScreen(const QString& tag) {
    auto it = callers().constFind(tag);
    return it == callers().cend() ? nullptr : it->screen.data();
}

// Edit2 is overwritten on each call, so the caller served and enabled again is the last one that
// opened the picker. An unknown tag disables nothing, and the picker still opens.
TForm10* TForm10::openFor(const QString& tag) {
    QWidget* screen = callerScreen(tag);
    if (screen) screen->setEnabled(false);
    TForm10* f = Form10;
    if (f) {
        backoffice::bringToFront(f);
    } else {
        f = new TForm10;
        backoffice::showChildWindow(f);
        backoffice::centreOn(f, screen);
    }
    f->Edit2->setText(tag);
    // The list opens only when it is inactive, so a reused picker keeps its current rows.
    if (!f->ib1->active()) f->openList();
    f->Edit1->setFocus();
    return f;
}

// ---------------------------------------------------------------- the window

TForm10::TForm10(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 420);
    // The global points at the newest picker; the destructor clears it only while it still points
    // here.
    Form10 = this;

    const kv::Session s = shell::currentSession();
    // The list runs on the session's connection and transaction.
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Esc, Down and Enter in the search box and the grid are handled by eventFilter.
    Edit1->installEventFilter(this);
    Button2 = new QPushButton(QStringLiteral("Yeni Firma"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("İptal"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    top->addWidget(Edit1, 1);
    top->addWidget(Button2);
    top->addWidget(Button1);
    v->addLayout(top);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();

    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setColumns({data::Column::of("CFIRMAADI", "Firma Adı:", 240),
                         data::Column::of("CADI", "Adı", 120), data::Column::of("CSOYADI", "Soyadı", 120)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWheelMovesDataSet(true);
    DBGrid1->installEventFilter(this);
    v->addWidget(DBGrid1, 1);

    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(Button2, &QPushButton::clicked, this, &TForm10::newAccount);
    connect(DBGrid1, &data::DataGrid::cellDoubleClicked, this,
            [this](int, int, const QString&) { choose(); });
}

TForm10::~TForm10() {
    if (Form10 == this) Form10 = nullptr;
}

void TForm10::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Covers a picker shown without going through openFor.
    if (!ib1->active()) openList();
}

void TForm10::openList() {
    search(QString());
}

void TForm10::search(const QString& text) {
    ui::runStep([&] { backoffice::accounts::openPickerList(*ib1, text); });
}

// Returns a default PickedAccount when the list is closed or has no rows.
PickedAccount TForm10::current() const {
    PickedAccount a;
    if (!ib1->active() || ib1->isEmpty()) return a;
    a.cid = ib1->fieldByName(QStringLiteral("CID")).asLargeInt();
    a.name = ib1->fieldByName(QStringLiteral("CFIRMAADI")).asString();
    a.discount = ib1->fieldByName(QStringLiteral("CISKONTO")).asInteger();
    a.address = ib1->fieldByName(QStringLiteral("CADRES")).asString();
    a.note = ib1->fieldByName(QStringLiteral("CNOT")).asString();
    return a;
}

bool TForm10::choose() {
    if (!ib1->active() || ib1->isEmpty()) return false;
    const PickedAccount account = current();
    const auto it = callers().constFind(Edit2->text());
    // The handler may close other windows; the picker closes after it.
    if (it != callers().cend() && it->screen && it->choose) {
        // The handler is copied out of the hash before it runs, so it stays valid even if it
        // unregisters or replaces its own tag.
        ChooseHandler handler = it->choose;
        ib1->close();
        handler(*this, account);
    }
    close();
    return true;
}

void TForm10::newAccount() {
    backoffice::showCustomers();
}

void TForm10::closeEvent(QCloseEvent* event) {
    // m_closing makes the cleanup run once; a later close event does not enable the caller again.
    if (!m_closing) {
        m_closing = true;
        ib1->close();
        if (QWidget* screen = callerScreen(Edit2->text())) screen->setEnabled(true);
    }
    QWidget::closeEvent(event);
}

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Down or Enter moves to the first row only when the list has rows; otherwise the key goes
        // on to the box.
        if (watched == Edit1 && (k->key() == Qt::Key_Down || isEnter(k->key())) && ib1->active() &&
            !ib1->isEmpty()) {
            DBGrid1->setFocus();
            DBGrid1->focusFirstRow();
            return true;
        }
        // Enter in the grid chooses, and Esc in either widget closes the picker.
        if (watched == DBGrid1 && isEnter(k->key())) {
            choose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
