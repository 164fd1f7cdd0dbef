/*
 * Builds and drives the ledger screen TForm32. One ib::Query (ibs) over STOK feeds an editable
 * grid. Every list step goes through openList, which posts a pending edit, opens a statement from
 * stock_queries and records it as the shown list; search steps also make it the base that column
 * clicks re-sort. The query's hooks tie edits to the audit: beforePost captures STADET's old and
 * new values, and afterPost hands them with the row to ledger::rowPosted. A single instance is
 * kept in the global Form32, which is cleared on close and on destruction.
 */
#include "backoffice/stock_ledger.h"

#include "backoffice/child_window.h"
#include "backoffice/product_card.h"
#include "backoffice/stock_ledger_steps.h"
#include "backoffice/stock_queries.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

// Set by bringToFrontOrCreate and cleared by closeEvent or the destructor, so after a close the
// next opening creates a new screen.
TForm32* Form32 = nullptr;

namespace {

namespace S = backoffice::stock;
namespace L = backoffice::stock::ledger;

// openForProduct writes this into the hidden Edit3, and closeEvent compares against it to decide
// whether the product card's stock figures are refreshed.
const QString kTag = QStringLiteral("yokad");

QLineEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The mask allows digits only in the dd.mm.yyyy places and shows '_' for the blanks.
    e->setInputMask(QStringLiteral("99.99.9999;_"));
    e->setText(TrFormat::date(os::clock().today()));
    // Wide enough for the whole date with the frame and the edit's margins.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    // Caps the edit at 90 pixels, unless the date needs more; in that case the edit is fixed at
    // its minimum width.
    e->setMaximumWidth(std::max(90, e->minimumWidth()));
    return e;
}

// The date of a date edit; an incomplete or invalid one is refused with the
// conversion error and gives nothing.
std::optional<QDate> dateOf(const QLineEdit* e) {
    const QDate d = TrFormat::parseDate(e->text());
    // Only validity is checked here; each caller stops its step when it gets nullopt.
    if (!d.isValid()) {
        ui::dialogs().error(ui::appTitle(), QStringLiteral("'%1' geçerli bir tarih değil").arg(e->text()));
        return std::nullopt;
    }
    return d;
}

} // namespace

TForm32::TForm32(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form32"));
    setWindowTitle(QStringLiteral("İlk Stok Düzenle"));

    const kv::Session s = shell::currentSession();
    // The query runs on the session's connection and transaction, so its posts commit together
    // with the audit rows written through that same transaction.
    ibs = new ib::Query(s.db, s.tr, this);
    ibs->setObjectName(QStringLiteral("ibs"));
    // Binds the update and delete statements that the grid's posts and Sil's deleteRecord use;
    // this list never inserts rows.
    S::makeLedgerDataSet(*ibs);
    // Rows are fetched 500 at a time, which is why afterOpen may have to count the rest with a
    // separate query.
    ibs->setFetchPacket(500);
    ibs->AfterOpen = [this](ib::Query&) { afterOpen(); };
    // Runs before the write, while the field's old value is still the one read; afterPost then
    // writes the audit from the captured pair.
    ibs->BeforePost = [this](ib::Query&) { beforePost(); };
    ibs->AfterPost = [this](ib::Query&) { afterPost(); };

    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ibs);
    auto readOnly = [](data::Column c) {
        c.readOnly = true;
        return c;
    };
    // Only the date and the quantity are editable. A post of either goes through afterPost, but
    // only a quantity change writes an audit row.
    DBGrid1->setColumns({readOnly(data::Column::of("STASFNO", "Fat.No", 80)),
                         data::Column::of("STISTARIH", "İş.Tarihi", 85, "dd.mm.yyyy"),
                         readOnly(data::Column::of("STSAAT", "Saat", 60, "hh:mm")),
                         readOnly(data::Column::of("STBARKOD", "Barkod", 120)),
                         readOnly(data::Column::of("STUAD", "Ürün Adı", 240)),
                         readOnly(data::Column::of("STTIP", "Stok Tipi", 70)),
                         data::Column::of("STADET", "Adet", 60)});
    // The grid's own sorting is off; a header click instead reopens the base list ordered by that
    // column, through resort.
    DBGrid1->setSortOnHeaderClick(false);
    DBGrid1->setEnterMovesToNextCell(true);
    connect(DBGrid1, &data::DataGrid::headerClicked, this,
            [this](int, const QString& field) { resort(field); });

    auto* panel = new QGridLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Hidden; it only carries the opener's tag from openForProduct to closeEvent.
    Edit3->hide();
    cb1 = new QCheckBox(QStringLiteral("İlk Stok"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        return b;
    };
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("Tüm"));
    SpeedButton7 = tool("SpeedButton7", QStringLiteral("Bul"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn5 = button("BitBtn5", QStringLiteral("Stok Hareketleri"));
    me5 = dateEdit(this, "me5");
    me6 = dateEdit(this, "me6");
    Button1 = button("Button1", QStringLiteral("Kaydet (F5)"));
    Button2 = button("Button2", QStringLiteral("Sil"));
    Button3 = button("Button3", QStringLiteral("Button3"));
    // Hidden, but openForProduct clicks it from code to make the product's list the base.
    Button3->hide();
    BitBtn1 = button("BitBtn1", QStringLiteral("Kapat"));
    Label5 = new QLabel(QStringLiteral("Toplam Hareket Sayısı:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));

    panel->addWidget(new QLabel(QStringLiteral("Ürün Adı:"), this), 0, 0);
    panel->addWidget(Edit1, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("Barkod:"), this), 0, 2);
    panel->addWidget(Edit2, 0, 3);
    panel->addWidget(cb1, 0, 4);
    panel->addWidget(SpeedButton1, 0, 5);
    panel->addWidget(SpeedButton7, 0, 6);
    auto* movements = new QHBoxLayout;
    movements->addWidget(me5);
    movements->addWidget(me6);
    movements->addWidget(BitBtn5);
    movements->addStretch(1);
    panel->addLayout(movements, 1, 1);
    panel->addWidget(Label5, 1, 3, 1, 4);
    panel->setColumnStretch(1, 1);
    panel->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(Edit1, &QLineEdit::returnPressed, this, [this] { listByName(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { listByBarcode(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { listAll(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { listAdjustments(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { listMovements(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Kaydet(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Sil(); });
    connect(Button3, &QPushButton::clicked, this, &TForm32::baseFromCurrent);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { Kaydet(); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    // Wide enough to show every column without scrolling, and never narrower than 760 pixels.
    resize(std::max(760, DBGrid1->widthForAllColumns() + 20), 520);
}

TForm32::~TForm32() {
    // The list is closed before the query, a child of this widget, is destroyed.
    ibs->close();
    // Clears the global only if it still points at this screen.
    if (Form32 == this) Form32 = nullptr;
}

TForm32* TForm32::bringToFrontOrCreate() {
    // Only one ledger screen exists at a time; a second opening reuses it.
    if (Form32) {
        backoffice::bringToFront(Form32);
        return Form32;
    }
    Form32 = new TForm32;
    backoffice::showChildWindow(Form32);
    return Form32;
}

TForm32* TForm32::openForProduct(qint64 uid) {
    TForm32* f = bringToFrontOrCreate();
    // becomesBase is false here; the base is set by Button3's click below instead, so in the end
    // the product's list is the base for re-sorting.
    f->openList(S::ledgerOfProduct(uid), false, QStringLiteral("STISTARIH"));
    f->Edit3->setText(kTag);
    // click() emits clicked even though the button is hidden, which runs baseFromCurrent.
    f->Button3->click();
    return f;
}

// ------------------------------------------------------------ lists

bool TForm32::openList(const backoffice::Selection& s, bool becomesBase, const QString& orderBy) {
    if (!ui::runStep([&] {
            // If anything below throws, the list is closed, so the grid shows nothing while the
            // step runner reports the error; the guard is dismissed on success.
            auto closeList = qScopeGuard([this] { ibs->close(); }); // a list that failed, before the message
            // An edit in progress is posted first, which fires BeforePost and AfterPost, and with
            // them its audit row, before the list is replaced.
            if (ibs->state() == ib::DataSetState::Edit) ib::writeRecord(*ibs, ib::RecordWrite::Current);
            S::openLedger(*ibs, s, orderBy);
            // A closed empty list leaves active() false, so Sil refuses at once.
            if (ibs->isEmpty()) ibs->close(); // an empty list is closed again
            closeList.dismiss();
        }))
        return false;
    // Recorded only after the open succeeded; when the step fails, the earlier shown and base
    // selections stay as they were.
    m_shown = s;
    m_shownOrder = orderBy;
    if (becomesBase) m_base = s;
    return true;
}

void TForm32::afterOpen() {
    // recordCount covers only the rows fetched so far. For example, with 1 200 matching rows and
    // packets of 500, it can read 500 while more remain.
    int rows = ibs->recordCount();
    const kv::Session s = shell::currentSession();
    if (!ibs->allFetched()) {
        try {
            // ibs->sql() is the statement actually opened, including any order by, which countRows
            // strips before wrapping it in a count.
            rows = S::countRows(*s.db, *s.tr, {ibs->sql(), m_shown.params});
        } catch (const ib::Error& e) {
            // The rows read so far are counted instead.
            ui::logDbError(e);
        }
    }
    Label5->setText(QStringLiteral("Kayıt Sayısı:") + QString::number(rows));
}

bool TForm32::listByName() {
    return openList(S::ledgerByName(Edit1->text(), cb1->isChecked()), true);
}

bool TForm32::listByBarcode() {
    return openList(S::ledgerByBarcode(Edit2->text(), cb1->isChecked()), true);
}

bool TForm32::listAll() {
    // A barcode wins over a name: with both fields filled, "Tüm" lists by barcode.
    if (!Edit2->text().isEmpty()) return listByBarcode();
    if (!Edit1->text().isEmpty()) return false; // a name alone is listed by Enter
    return openList(S::ledgerAll(cb1->isChecked()), true);
}

bool TForm32::listAdjustments() {
    return openList(S::ledgerAdjustments(), true);
}

bool TForm32::listMovements() {
    // The two dates are checked in turn; the first bad one shows its message and stops the step.
    const auto from = dateOf(me5);
    if (!from) return false;
    const auto to = dateOf(me6);
    if (!to) return false;
    // Not made the base, so a column click after it re-sorts the earlier search list.
    return openList(S::ledgerBetween(*from, *to), false);
}

void TForm32::resort(const QString& column) {
    // There is nothing to re-sort before a base exists, and a title that is not a ledger column is
    // ignored.
    if (m_base.sql.isEmpty() || !S::isLedgerColumn(column)) return;
    openList(m_base, false, column);
}

void TForm32::baseFromCurrent() {
    m_base = m_shown;
}

// ------------------------------------------------------------ changes

void TForm32::beforePost() {
    const ib::Field& qty = ibs->fieldByName(QStringLiteral("STADET"));
    // oldValue is the quantity as read from the database, so several edits before one post are
    // compared against the stored value.
    m_oldQuantity = qty.oldValue();
    m_newQuantity = qty.value();
}

L::Row TForm32::currentRow() const {
    // Read from the cursor's current field values: in afterPost these are the values just posted,
    // and in Sil the stored ones after the cancel.
    return {ibs->fieldByName(QStringLiteral("STUID")).asString(), ibs->fieldByName(QStringLiteral("STBARKOD")).asString(),
            ibs->fieldByName(QStringLiteral("STADET")).value()};
}

void TForm32::afterPost() {
    L::rowPosted(shell::currentSession(), currentRow(), m_oldQuantity, m_newQuantity);
}

bool TForm32::Kaydet() {
    bool ok = true;
    // With no row in Edit there is nothing to save, and the screen still closes.
    if (ibs->active() && ibs->state() == ib::DataSetState::Edit) {
        if (!ui::runStep([&] {
                // The post runs inside the action, so rowPosted, called from afterPost, does not
                // commit on its own; the action commits the row and its audit together.
                L::saveRow(shell::currentSession(), [&] { ib::writeRecord(*ibs, ib::RecordWrite::Current); });
            }))
            ok = false;
    }
    // A failed save leaves the screen open.
    if (ok) close();
    return ok;
}

bool TForm32::Sil() {
    // Nothing can be deleted without an open, non-empty list.
    if (!ibs->active() || ibs->isEmpty()) return false;
    if (!ui::dialogs().question(ui::appTitle(),
                                QStringLiteral("İlk Stok Silme Onayı?\nİlk Stok Datasını Silmek İstediğinizden "
                                               "Eminmisiniz...?")))
        return false;
    return ui::runStep([&] {
        // A pending edit is dropped, not saved, so currentRow reads the row's stored values for
        // the audit.
        if (ibs->state() == ib::DataSetState::Edit) ibs->cancel();
        // The row's own values, read before it goes.
        L::deleteRow(shell::currentSession(), currentRow(), [&] { ibs->deleteRecord(); });
    });
}

// ------------------------------------------------------------ closing

void TForm32::closeEvent(QCloseEvent* event) {
    // Runs once, although Kaydet, the close button and Escape can each reach close; a repeated
    // close only accepts.
    if (!m_closing) {
        m_closing = true;
        // An unsaved edit is discarded on close; only Kaydet posts it.
        if (ibs->state() == ib::DataSetState::Edit) ibs->cancel();
        // The card is refreshed only for an opening from the product card, and only while Form8
        // exists.
        if (Edit3->text() == kTag && Form8) Form8->stockRefresh();
        Edit3->clear();
        ibs->close();
        if (Form32 == this) Form32 = nullptr;
    }
    event->accept();
}
