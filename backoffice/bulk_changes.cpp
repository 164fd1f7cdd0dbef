/*
 * Builds the bulk product screen, keeps its single instance in Form17 and connects each box,
 * button and key to a handler that reads the widgets and calls a query or step from the bulk and
 * products namespaces. The list ib1 runs on the screen's own read transaction ibtRead. A change
 * runs on the session's shared transaction through applyToList, which collects the listed
 * products, runs the change under a ProgressList and reopens the current selection. m_current
 * holds the last selection that opened without error: openList falls back to it after a failed
 * open, and runQuery reruns it when Edit5 still shows its text. Each change step asks for
 * confirmation first, then needs listed rows, then checks its own input.
 */
#include "backoffice/bulk_changes.h"

#include "backoffice/bulk_queries.h"
#include "backoffice/bulk_steps.h"
#include "backoffice/child_window.h"
#include "backoffice/product_card.h"
#include "backoffice/progress_list.h"
#include "backoffice/shelf_pool.h"
#include "common/db_error.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// The open screen or nullptr; bringToFrontOrCreate sets it, and the destructor clears it only when
// it points at the screen being destroyed.
TForm17* Form17 = nullptr;

namespace bulk = backoffice::bulk;
namespace P = backoffice::products;

namespace {

const QString kNoList = QStringLiteral("Aktif Kayıt Yok..");
const QString kNoListPrice = QStringLiteral("Aktif Kayıt Yokken Satış fiyatı AYARLANAMAZ...");
const QString kNoListGroup = QStringLiteral("Arama kayıtlarında kayıt bulunamadı..");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Auto-default is off for every button made here, so a focused button does not take the
    // default role.
    b->setAutoDefault(false);
    return b;
}

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable, int maxLength = 0) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    // The length limit needs both an editable box and a positive maxLength: ComboBox5 gets 10
    // characters, ComboBox6 gets 30, and 0 means no limit.
    if (editable && maxLength > 0) c->lineEdit()->setMaxLength(maxLength);
    c->setMinimumWidth(150);
    return c;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A fixed price as the box gives it: commas become points (the box shows
// the changed text), then the number; nullopt when it is not one.
std::optional<double> fixedPrice(QLineEdit* box) {
    QString text = box->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // The normalized text is written back before parsing, so "12,50" shows as "12.50" and gives
    // 12.5.
    box->setText(text);
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that does not parse, and infinite or NaN results, give nullopt; for example "1.2.3" is
    // refused.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

TForm17::TForm17(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Toplu İşlemler Ekranı (Ürünler)"));

    const kv::Session s = shell::currentSession();
    // ibtRead is parented to the screen. Its parameters make it read-only and read-committed, with
    // record versions and no waiting on locks, so the list cannot write.
    ibtRead = new ib::Transaction(s.db, this);
    ibtRead->setObjectName(QStringLiteral("ibtRead"));
    ibtRead->params() = QStringList{QStringLiteral("read"), QStringLiteral("read_committed"),
                                    QStringLiteral("rec_version"), QStringLiteral("nowait")};
    ib1 = new ib::Query(s.db, ibtRead, this);
    ib1->setObjectName(QStringLiteral("ib1"));

    // ---- searches
    auto* groupBox = new QGroupBox(QStringLiteral("Gruba göre Ürün Ara:"), this);
    ComboBox1 = makeCombo(groupBox, "ComboBox1", false);
    ComboBox1->addItems({QStringLiteral("UGRUP1"), QStringLiteral("UGRUP2"), QStringLiteral("UGRUP3")});
    // No level is chosen at start, so searchGroup does nothing until ComboBox1 has a choice.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(90);
    ComboBox2 = makeCombo(groupBox, "ComboBox2", false);
    auto* gl = new QHBoxLayout(groupBox);
    gl->addWidget(ComboBox1);
    gl->addWidget(ComboBox2, 1);

    auto* supplierBox = new QGroupBox(QStringLiteral("Firmaya göre Ürün Ara:"), this);
    ComboBox3 = makeCombo(supplierBox, "ComboBox3", false);
    Button8 = makeButton(supplierBox, "Button8", QStringLiteral("Y"));
    Button8->setFixedWidth(30);
    auto* sl = new QHBoxLayout(supplierBox);
    sl->addWidget(ComboBox3, 1);
    sl->addWidget(Button8);

    auto* nameBox = new QGroupBox(QStringLiteral("Ürün Adıyla Arama:"), this);
    Edit2 = makeEdit(nameBox, "Edit2");
    Edit2->setPlaceholderText(QStringLiteral("Ürün adından sonra enter a basınız"));
    Edit2->setMinimumWidth(220);
    auto* nl = new QHBoxLayout(nameBox);
    nl->addWidget(Edit2);

    auto* searches = new QHBoxLayout;
    searches->addWidget(groupBox, 2);
    searches->addWidget(supplierBox, 2);
    searches->addWidget(nameBox, 2);

    Edit5 = makeEdit(this, "Edit5");
    Edit5->setProperty("kvKeepCase", true); // SQL as the administrator types it
    Button7 = makeButton(this, "Button7", QStringLiteral("Run"));
    auto* queryRow = new QHBoxLayout;
    queryRow->addWidget(Edit5, 1);
    queryRow->addWidget(Button7);

    // ---- the list
    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows ib1's rows read-only and selects whole rows; each column names its field,
    // heading and width, and the prices also get a number format.
    DBGrid1->setDataSet(ib1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setColumns({data::Column::of("UBARKOD", "Barkod", 120), data::Column::of("UAD", "Ürün Adı", 240),
                         data::Column::of("UFIRMA", "Alınan Firma", 150),
                         data::Column::of("UGRUP1", "Grup1", 80), data::Column::of("UGRUP2", "Grup2", 80),
                         data::Column::of("UGRUP3", "Grup3", 80),
                         data::Column::of("USONSATFIY", "Sat.Fiy.", 80, "#,##0.00"),
                         data::Column::of("USONALFIYAT", "Al.Fiy", 80, "#,##0.00")});
    Label4 = new QLabel(QStringLiteral("0 / 0"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    // pb1 runs from 0 to 100 because showPosition sets it to the current row's percentage of the
    // row count.
    pb1->setRange(0, 100);
    pb1->setValue(0);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(Label4);
    positionRow->addWidget(pb1, 1);

    // ---- changes
    auto* changes = new QVBoxLayout;
    auto* percentBox = new QGroupBox(QStringLiteral("Satış Fiyatı %"), this);
    // Edit1 starts at 0, a whole number, since changePercent accepts only integers.
    Edit1 = makeEdit(percentBox, "Edit1", QStringLiteral("0"));
    Edit1->setMaximumWidth(60);
    Button1 = makeButton(percentBox, "Button1", QStringLiteral("Ekle"));
    Button2 = makeButton(percentBox, "Button2", QStringLiteral("Çıkar"));
    auto* pl = new QHBoxLayout(percentBox);
    pl->addWidget(Edit1);
    pl->addWidget(new QLabel(QStringLiteral("%"), percentBox));
    pl->addWidget(Button1);
    pl->addWidget(Button2);
    changes->addWidget(percentBox);

    auto* priceBox = new QGroupBox(QStringLiteral("Sabit Fiyat"), this);
    auto* prl = new QGridLayout(priceBox);
    Edit3 = makeEdit(priceBox, "Edit3");
    Button3 = makeButton(priceBox, "Button3", QStringLiteral("A"));
    Edit4 = makeEdit(priceBox, "Edit4");
    Button4 = makeButton(priceBox, "Button4", QStringLiteral("A"));
    for (QPushButton* b : {Button3, Button4})
        b->setFixedWidth(30);
    prl->addWidget(new QLabel(QStringLiteral("Sbt.Sat.Fiy:"), priceBox), 0, 0);
    prl->addWidget(Edit3, 0, 1);
    prl->addWidget(Button3, 0, 2);
    prl->addWidget(new QLabel(QStringLiteral("Sbt.Al.Fiy:"), priceBox), 1, 0);
    prl->addWidget(Edit4, 1, 1);
    prl->addWidget(Button4, 1, 2);
    changes->addWidget(priceBox);

    auto* setGroupBox = new QGroupBox(QStringLiteral("Ürün Grup Ayarla"), this);
    ComboBox4 = makeCombo(setGroupBox, "ComboBox4", false);
    // The order of these items matters: setGroup maps index 0, 1 and 2 to the columns Group1,
    // Group2 and Group3.
    ComboBox4->addItems({QStringLiteral("GRUP1"), QStringLiteral("GRUP2"), QStringLiteral("GRUP3")});
    ComboBox4->setCurrentIndex(-1);
    // ComboBox5 is editable, so a group name can be typed and not only chosen.
    ComboBox5 = makeCombo(setGroupBox, "ComboBox5", true, 10);
    Button5 = makeButton(setGroupBox, "Button5", QStringLiteral("A"));
    Button5->setFixedWidth(30);
    auto* sgl = new QGridLayout(setGroupBox);
    sgl->addWidget(ComboBox4, 0, 0, 1, 2);
    sgl->addWidget(ComboBox5, 1, 0);
    sgl->addWidget(Button5, 1, 1);
    changes->addWidget(setGroupBox);

    auto* setSupplierBox = new QGroupBox(QStringLiteral("Firma Adı Değiştir"), this);
    // ComboBox6 is editable too, so any supplier text can be typed, not only a name from the
    // accounts.
    ComboBox6 = makeCombo(setSupplierBox, "ComboBox6", true, 30);
    Button6 = makeButton(setSupplierBox, "Button6", QStringLiteral("A"));
    Button6->setFixedWidth(30);
    auto* ssl = new QHBoxLayout(setSupplierBox);
    ssl->addWidget(ComboBox6, 1);
    ssl->addWidget(Button6);
    changes->addWidget(setSupplierBox);
    changes->addStretch();

    auto* listColumn = new QVBoxLayout;
    listColumn->addLayout(searches);
    listColumn->addLayout(queryRow);
    listColumn->addWidget(DBGrid1, 1);
    listColumn->addLayout(positionRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(changes);

    // ---- wiring: a handler reads what was chosen and calls its step
    connect(ComboBox1, &QComboBox::activated, this, [this] { levelChanged(); });
    // Choosing in ComboBox2 opens the list at once; ComboBox1 only refills the names.
    connect(ComboBox2, &QComboBox::activated, this, [this] { searchGroup(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { searchSupplier(); });
    connect(Button8, &QPushButton::clicked, this, [this] { fillSuppliers(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { searchName(); });
    // The filter empties Edit2 whenever it gains focus, so each name search starts from fresh
    // words.
    Edit2->installEventFilter(this);
    connect(Button7, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(Button1, &QPushButton::clicked, this, [this] { changePercent(true); });
    connect(Button2, &QPushButton::clicked, this, [this] { changePercent(false); });
    connect(Button3, &QPushButton::clicked, this, [this] { fixedSalePrice(); });
    connect(Button4, &QPushButton::clicked, this, [this] { fixedBuyPrice(); });
    // ComboBox4's text is already GRUP1..GRUP3, so it goes to fillGroupNames as it stands, unlike
    // ComboBox1's text.
    connect(ComboBox4, &QComboBox::activated, this,
            [this] { fillGroupNames(ComboBox5, ComboBox4->currentText()); });
    connect(Button5, &QPushButton::clicked, this, [this] { setGroup(); });
    connect(Button6, &QPushButton::clicked, this, [this] { setSupplier(); });
    // Both a move in the list and a full reset update the position label and bar.
    connect(ib1, &ib::Query::currentChanged, this, [this] { showPosition(); });
    connect(ib1, &ib::Query::reset, this, [this] { showPosition(); });

    // Suppliers are loaded at once so both supplier boxes have names before the first search.
    fillSuppliers();
    // The width fits every grid column plus the change column and 40 pixels of margin; the height
    // is fixed at 620.
    resize(DBGrid1->widthForAllColumns() + changes->sizeHint().width() + 40, 620);
}

TForm17::~TForm17() {
    if (ib1) ib1->close();
    try {
        // ib1 is closed before this, and the read transaction is committed only if it is still
        // open.
        if (ibtRead && ibtRead->inTransaction()) ibtRead->commit();
    } catch (const ib::Error& e) {
        // The screen is going: its read transaction ends with the connection.
        ui::logDbError(e);
    }
    if (Form17 == this) Form17 = nullptr;
}

TForm17* TForm17::bringToFrontOrCreate() {
    // When a screen is already open no second one is made; the open one is brought to the front
    // and returned.
    if (Form17) {
        backoffice::bringToFront(Form17);
        return Form17;
    }
    Form17 = new TForm17;
    backoffice::showChildWindow(Form17);
    return Form17;
}

void TForm17::closeEvent(QCloseEvent* event) {
    // The shelf labels of the changed prices are printed from the pool while
    // this screen is open; it closes with it.
    if (Form38) Form38->close();
    ib1->close();
    QWidget::closeEvent(event);
}

bool TForm17::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::FocusIn) Edit2->clear();
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ lists

void TForm17::fillSuppliers() {
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        const QStringList names = bulk::accountNames(*s.db, *ibtRead);
        for (QComboBox* box : {ComboBox3, ComboBox6}) {
            // Only the editable ComboBox6 keeps its typed text across the refill; ComboBox3 ends
            // with no supplier chosen.
            const QString kept = box->isEditable() ? box->currentText() : QString();
            box->clear();
            box->addItems(names);
            box->setCurrentIndex(-1);
            if (box->isEditable()) box->setEditText(kept);
        }
    });
}

void TForm17::fillGroupNames(QComboBox* names, const QString& level) {
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        const QString kept = names->isEditable() ? names->currentText() : QString();
        names->clear();
        // An empty level leaves the box cleared and reads no names.
        if (level.isEmpty()) return;
        names->addItems(P::groupNames(*s.db, *ibtRead, level));
        names->setCurrentIndex(-1);
        if (names->isEditable()) names->setEditText(kept);
    });
}

void TForm17::levelChanged() {
    // "UGRUP2" names the rows of level "GRUP2".
    fillGroupNames(ComboBox2, ComboBox1->currentText().mid(1));
}

void TForm17::searchGroup() {
    // Without a level there is no column to search, so a group choice is ignored.
    if (ComboBox1->currentIndex() < 0) return;
    openList(bulk::byGroup(ComboBox1->currentText(), ComboBox2->currentText()));
}

void TForm17::searchSupplier() {
    openList(bulk::bySupplier(ComboBox3->currentText()));
}

void TForm17::searchName() {
    // The no-records note appears only after a successful open, since a failed open has already
    // reported its error.
    if (openList(bulk::byNameInOrder(Edit2->text())) && ib1->isEmpty())
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Bu kritere uygun kayıt yok.."));
}

bool TForm17::runQuery() {
    const QString text = Edit5->text().trimmed();
    // The text of the current list runs again with its own values.
    if (text == m_current.sql.trimmed() && !text.isEmpty()) return openList(m_current);
    QString refusal;
    const kv::Session s = shell::currentSession();
    // The typed text is checked on the read transaction. A failed check stops here, and a
    // non-empty refusal is shown as a warning instead of running anything.
    if (!ui::runStep([&] { refusal = bulk::refusalOfProductQuery(*s.db, *ibtRead, text); })) return false;
    if (!refusal.isEmpty()) {
        ui::dialogs().warning(ui::appTitle(), refusal);
        return false;
    }
    // Typed SQL carries no parameter values.
    return openList({text, {}});
}

bool TForm17::openList(const backoffice::Selection& s) {
    if (!ui::runStep([&] { bulk::openList(*ib1, s); })) {
        // The list as it was: the last good selection again.
        if (!(s == m_current) && !m_current.sql.isEmpty()) {
            try {
                bulk::openList(*ib1, m_current);
            } catch (const ib::Error& again) {
                // The first error is the one shown; the list stays closed.
                ui::logDbError(again);
            }
        }
        showPosition();
        return false;
    }
    // m_current changes only after a successful open; Edit5 then shows its SQL from the first
    // character.
    m_current = s;
    Edit5->setText(s.sql);
    Edit5->setCursorPosition(0);
    showPosition();
    return true;
}

void TForm17::showPosition() {
    // For example, row 3 of 12 shows "3 / 12" and 3 * 100 / 12 = 25 on the bar. Integer division
    // makes row 1 of 3 give 33. A closed or empty list shows "0 / 0" and 0, which also keeps the
    // division away from zero.
    const int count = ib1->active() ? ib1->recordCount() : 0;
    const int row = count > 0 ? ib1->recNo() : 0;
    Label4->setText(QStringLiteral("%1 / %2").arg(row).arg(count));
    pb1->setValue(count > 0 ? row * 100 / count : 0);
}

bool TForm17::hasRows() const {
    return ib1->active() && !ib1->isEmpty();
}

// ------------------------------------------------------------ changes

bool TForm17::confirmChange() {
    return ui::dialogs().question(ui::appTitle(),
                                  QStringLiteral("Tüm Bilgiler Güncellenecek..") + QStringLiteral("\n\r") +
                                      QStringLiteral("Güncelleme Yapmak istediğinize Eminmisiniz..?"));
}

bool TForm17::applyToList(const QString& title, const Change& change, bool keepRow) {
    // The products and the row number are taken before the change, because the list is reopened
    // afterwards.
    const QList<bulk::ListedProduct> listed = bulk::listedProducts(*ib1);
    const int row = ib1->recNo();
    if (!ui::runStep([&] {
            backoffice::ProgressList progress(this, title);
            change(listed, [&progress](int done, int total) {
                // The step reports done and total, and the report where done equals total is
                // marked as such to the progress list.
                progress.show(QStringLiteral("Güncellenen ürün: %1 / %2").arg(done).arg(total),
                              done == total);
            });
        }))
        return false;
    // The row comes back only when it still exists: row 8 is restored if 10 rows reopen, but not
    // if 5 do. The change has already committed, so true is returned even when the reopen fails.
    if (openList(m_current) && keepRow && row > 0 && row <= ib1->recordCount()) ib1->setRecNo(row);
    return true;
}

QList<qint64> TForm17::listedIds() {
    QList<qint64> ids;
    for (const bulk::ListedProduct& p : bulk::listedProducts(*ib1))
        ids << p.uid;
    return ids;
}

bool TForm17::changePercent(bool raise) {
    if (!confirmChange()) return false;
    if (!hasRows()) {
        ui::dialogs().information(ui::appTitle(), kNoList);
        return false;
    }
    bool ok = false;
    // Only a whole number passes: "5" works, while "5.5" or an empty box shows the error.
    const int percent = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        ui::dialogs().error(ui::appTitle(),
                            QStringLiteral("'%1' geçerli bir tam sayı değil").arg(Edit1->text()));
        return false;
    }
    const kv::Session s = shell::currentSession();
    // Only this change passes keepRow, so only here does the list return to the same row.
    return applyToList(
        raise ? QStringLiteral("Satış fiyatları % artırılıyor")
              : QStringLiteral("Satış fiyatları % düşürülüyor"),
        [&](const QList<bulk::ListedProduct>& listed, const bulk::Progress& progress) {
            bulk::changeSalePrices(*s.db, *s.tr, listed, percent, raise, progress);
        },
        true);
}

bool TForm17::setAll(bulk::Column column, const QVariant& value, const QString& title) {
    // The UIDs are collected before the change runs, and setListedColumn receives only them,
    // ignoring the listed products handed to the lambda.
    const QList<qint64> ids = listedIds();
    const kv::Session s = shell::currentSession();
    return applyToList(title, [&](const QList<bulk::ListedProduct>&, const bulk::Progress& progress) {
        bulk::setListedColumn(*s.db, *s.tr, ids, column, value, progress);
    });
}

bool TForm17::fixedSalePrice() {
    if (!confirmChange()) return false;
    if (!hasRows()) {
        ui::dialogs().information(ui::appTitle(), kNoListPrice);
        return false;
    }
    // fixedPrice rewrites Edit3 before the check, so the error quotes the normalized text.
    const auto price = fixedPrice(Edit3);
    if (!price) {
        ui::dialogs().error(ui::appTitle(), TrFormat::numberError(Edit3->text()));
        return false;
    }
    return setAll(bulk::Column::SalePrice, *price, QStringLiteral("Satış fiyatı ayarlanıyor"));
}

bool TForm17::fixedBuyPrice() {
    if (!confirmChange()) return false;
    if (!hasRows()) {
        ui::dialogs().information(ui::appTitle(), kNoListPrice);
        return false;
    }
    const auto price = fixedPrice(Edit4);
    if (!price) {
        ui::dialogs().error(ui::appTitle(), TrFormat::numberError(Edit4->text()));
        return false;
    }
    return setAll(bulk::Column::BuyPrice, *price, QStringLiteral("Alış fiyatı ayarlanıyor"));
}

bool TForm17::setGroup() {
    if (!confirmChange()) return false;
    if (!hasRows()) {
        ui::dialogs().information(ui::appTitle(), kNoListGroup);
        return false;
    }
    const int level = ComboBox4->currentIndex();
    // With no level chosen, the step ends after the question without a message.
    if (level < 0) return false;
    // ComboBox4's index picks the column: 0 is Group1, 1 is Group2, and any other index is Group3.
    const bulk::Column column = level == 0   ? bulk::Column::Group1
                                : level == 1 ? bulk::Column::Group2
                                             : bulk::Column::Group3;
    // The group name is whatever ComboBox5 shows, chosen or typed, at most 10 characters.
    return setAll(column, ComboBox5->currentText(), QStringLiteral("Ürün grubu ayarlanıyor"));
}

bool TForm17::setSupplier() {
    if (!confirmChange()) return false;
    if (!hasRows()) {
        ui::dialogs().information(ui::appTitle(), kNoListPrice);
        return false;
    }
    // The new supplier is ComboBox6's text, chosen or typed, at most 30 characters.
    return setAll(bulk::Column::Supplier, ComboBox6->currentText(),
                  QStringLiteral("Firma adı değiştiriliyor"));
}

// ------------------------------------------------------------ the card's "İşlemler"

namespace backoffice {

TForm17* openBulkChanges(TForm8& card) {
    const QString typed =
        PasswordPrompt(QStringLiteral("Toplu işlemler"),
                       QStringLiteral("Ekrana girmek için Şifre Giriniz(E/H)"), QStringLiteral("şifre"));
    // The typed code must equal ozelsifre written as a decimal number; anything else returns
    // nullptr and opens nothing.
    if (typed != QString::number(shell::currentSettings().ozelsifre)) return nullptr;
    ui::runStep([&] {
        // An edit in progress on the card's list is cancelled, not posted, before both card lists
        // close.
        if (card.ib1->active() && card.ib1->state() != ib::DataSetState::Browse) card.ib1->cancel();
        card.ib1->close();
        card.ib2->close();
    });
    // The result of runStep is not checked, so the screen opens even when closing the card's lists
    // failed.
    return TForm17::bringToFrontOrCreate();
}

} // namespace backoffice
