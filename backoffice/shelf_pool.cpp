/*
 * Runs the shelf-label pool screen TForm38, its special-operations dialog THavuz_Islemler, and the
 * hooks the product card and other screens use to reach the pool. A scan in Edit1 passes the key
 * filter, is looked up, and its single match is kept in m_found and added at once by plus(). Every
 * change to the pool reopens ibq with the last KUL filter kept in m_listKul, and each reopen
 * refreshes the row count. Printing checks the currency rates for the listed rows, prepares the
 * chosen report and hands it to previewRunner. The globals Form38 and Havuz_Islemler each hold the
 * one open instance and are cleared by the matching destructor.
 */
#include "backoffice/shelf_pool.h"

#include "backoffice/child_window.h"
#include "backoffice/labels.h"
#include "backoffice/product_card.h"
#include "backoffice/purchases.h"
#include "backoffice/shelf_pool_queries.h"
#include "backoffice/shelf_pool_steps.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/report/ib_datasource.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Set by bringToFrontOrCreate; the destructor resets it only when it still points at the instance
// being destroyed.
TForm38* Form38 = nullptr;
THavuz_Islemler* Havuz_Islemler = nullptr;

namespace pool = backoffice::shelfpool;

namespace {

// Edit1 starts with this text; the focus-in filter clears it only while the text is still exactly
// this, so a half-typed code is never wiped.
const QString kScanHint = QStringLiteral("Barkod Okutun");

QString user() {
    return shell::currentSession().user;
}

// True lets the key through to Edit1. Keys with no text (arrows, Shift, F-keys) and any Ctrl
// combination pass unchecked. A single digit, carriage return, backspace or tab passes by its
// text, and Return, Enter or Backspace pass by key code. For example, typing "a" returns false,
// and eventFilter beeps and swallows it.
bool digitKey(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty() || (e->modifiers() & Qt::ControlModifier)) return true;
    if (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == u'\r' || t.at(0) == u'\b' || t.at(0) == u'\t'))
        return true;
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Backspace;
}

} // namespace

// A static std::function, so replacing it changes how every instance shows its prepared report;
// printLabels treats a false result as nothing shown.
TForm38::PreviewRunner TForm38::previewRunner = [](report::Report& r, QWidget* parent,
                                                   const QString& printer) {
    return r.showPreview(parent, printer, true);
};

// ------------------------------------------------------------ construction

TForm38::TForm38(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form38"));
    setWindowTitle(QStringLiteral("Raf Havuzu"));
    // The member numbers don't follow the layouts: layout 1 is frxReport1, layout 2 is frxReport4
    // and layout 3 is frxReport2, the same mapping poolReport uses.
    frxReport1 = backoffice::labels::poolDesign(1);
    frxReport4 = backoffice::labels::poolDesign(2);
    frxReport2 = backoffice::labels::poolDesign(3);

    const kv::Session s = shell::currentSession();
    ibq = new ib::Query(s.db, s.tr, this);
    ibq->setObjectName(QStringLiteral("ibq"));
    // Every open of ibq, whatever its filter, ends in afterOpen, so the count in Label6 follows
    // each reload without any caller updating it.
    ibq->AfterOpen = [this](ib::Query&) { afterOpen(); };

    Edit1 = new QLineEdit(kScanHint, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The pointer is taken by reference so the lambda assigns the member itself.
    auto label = [this](QLabel*& l, const char* name, const QString& text = QString()) {
        l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
    };
    label(Label2, "Label2");
    label(Label3, "Label3");
    label(Label4, "Label4");
    label(Label5, "Label5");
    label(Label6, "Label6", QStringLiteral("Adet"));
    label(Label7, "Label7", QStringLiteral("Kullanıcı:"));
    QFont big = Label3->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    Label3->setFont(big);
    Label5->setFont(big);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);

    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ibq);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setStriped(true);
    DBGrid1->setSelectionColors(QColor(0, 0, 128), Qt::white);
    DBGrid1->setColumns(
        {data::Column::of("RFBRKID", "Sıra No", 60), data::Column::of("RFBRKDNO", "Barkod", 120),
         data::Column::of("RFBRKDURAD", "Ürün Adı", 300),
         data::Column::of("RFSATFIY", "K.Kart", 80, "#,##0.00"), data::Column::of("KUL", "Kullanıcı", 90),
         data::Column::of("UMENSEI", "Mensei", 80)});
    // A click in the grid hands the focus back to Edit1, so the next scanner read lands in the
    // barcode box and not on the grid.
    connect(DBGrid1, &data::DataGrid::cellClicked, this, [this] { Edit1->setFocus(); });

    auto button = [this](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // TabFocus keeps a clicked button from taking the focus, so after "+", "-" or a print
        // button the scanner still types into Edit1.
        b->setFocusPolicy(Qt::TabFocus);
    };
    button(Button4, "Button4", QStringLiteral("+"));
    button(Button5, "Button5", QStringLiteral("-"));
    button(Button3, "Button3", QStringLiteral("DB Boşalt"));
    button(Button7, "Button7", QStringLiteral("Kull.Sil"));
    button(Button8, "Button8", QStringLiteral("Özel İşlemler"));
    button(Button6, "Button6", QStringLiteral("Raf-1 (8cm)"));
    button(Button2, "Button2", QStringLiteral("Raf-2 (10cm)"));
    button(Button9, "Button9", QStringLiteral("Raf-3 (6cm)"));
    button(Button1, "Button1", QStringLiteral("Data Getir"));
    // Button1 and CheckBox2 stay invisible but are still used: Button1 runs listUserRows and
    // CheckBox2's state sets the date flag of printLabels.
    Button1->hide();
    CheckBox2 = new QCheckBox(QStringLiteral("Tarihi Göster"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->hide();

    auto* found = new QGridLayout;
    found->addWidget(new QLabel(QStringLiteral("Barkod:"), this), 0, 0);
    found->addWidget(Edit1, 0, 1, 1, 3);
    found->addWidget(Label2, 1, 0);
    found->addWidget(Label3, 1, 1, 1, 3);
    found->addWidget(Label4, 2, 1);
    found->addWidget(Label5, 2, 3, Qt::AlignRight);
    found->setColumnStretch(1, 1);
    auto* side = new QHBoxLayout;
    side->addWidget(Button4);
    side->addWidget(Button5);
    side->addSpacing(12);
    side->addWidget(Label7);
    side->addWidget(ComboBox1);
    side->addWidget(Button7);
    side->addWidget(Button3);
    side->addStretch(1);
    side->addWidget(Label6);
    auto* prints = new QHBoxLayout;
    prints->addWidget(Button6);
    prints->addWidget(Button2);
    prints->addWidget(Button9);
    prints->addStretch(1);
    prints->addWidget(Button8);
    prints->addWidget(Button1);
    prints->addWidget(CheckBox2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(found);
    root->addLayout(side);
    root->addWidget(DBGrid1, 1);
    root->addLayout(prints);

    connect(Button4, &QPushButton::clicked, this, &TForm38::plus);
    connect(Button5, &QPushButton::clicked, this, &TForm38::minus);
    connect(Button3, &QPushButton::clicked, this, &TForm38::emptyPool);
    connect(Button7, &QPushButton::clicked, this, &TForm38::deleteUserRows);
    connect(Button8, &QPushButton::clicked, this, &TForm38::specialOperations);
    connect(Button6, &QPushButton::clicked, this, [this] { printLabels(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { printLabels(2); });
    connect(Button9, &QPushButton::clicked, this, [this] { printLabels(3); });
    connect(Button1, &QPushButton::clicked, this, &TForm38::listUserRows);
    Edit1->installEventFilter(this);

    // Creation: no product shown, the users to choose from, the user's rows.
    clearFound();
    // The date checkbox starts checked only when the BARKOD_TARIH setting is exactly "E".
    CheckBox2->setChecked(s.settings.BARKOD_TARIH == QLatin1String("E"));
    fillUsers();
    connect(ComboBox1, &QComboBox::activated, this, [this] { userChanged(); });
    // The screen opens on the logged-in user's rows, which also sets m_listKul to that user.
    listUserRows();
    // Opens showing every column side by side.
    const QMargins m = root->contentsMargins();
    // The width is the grid's width for all six columns plus the layout's left and right margins,
    // so no column starts hidden; the height is fixed at 560.
    resize(DBGrid1->widthForAllColumns() + m.left() + m.right(), 560);
}

TForm38::~TForm38() {
    if (ibq) ibq->close();
    if (Form38 == this) Form38 = nullptr;
}

// Only one pool screen exists at a time: an open one is raised, otherwise a new parentless one is
// created and shown through showChildWindow.
TForm38* TForm38::bringToFrontOrCreate() {
    if (Form38) {
        backoffice::bringToFront(Form38);
    } else {
        Form38 = new TForm38();
        backoffice::showChildWindow(Form38);
    }
    return Form38;
}

// fillUsers runs first so a KUL that just got rows is in the combo before setCurrentText looks for
// it. The rows are then opened for kul even if the combo did not switch to it.
TForm38* TForm38::showRowsOf(const QString& kul) {
    TForm38* f = bringToFrontOrCreate();
    f->fillUsers();
    f->ComboBox1->setCurrentText(kul);
    ui::runStep([&] { f->openRows(kul); });
    f->Edit1->setFocus();
    return f;
}

void TForm38::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Edit1->setFocus();
}

// Enter is swallowed after scan so Edit1 never receives it. Other allowed keys fall through to
// QWidget::eventFilter and reach Edit1.
bool TForm38::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn && Edit1->text() == kScanHint) Edit1->clear();
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!digitKey(k)) {
                QApplication::beep();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                scan(Edit1->text());
                return true;
            }
            // Typing starts a new look-up: the last product is no longer shown.
            Label2->clear();
            Label3->clear();
            m_found = {};
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ list

void TForm38::openRows(const QString& kul) {
    m_listKul = kul;
    pool::openList(*ibq, kul);
}

void TForm38::reopenList() {
    ui::runStep([&] { openRows(m_listKul); });
}

// openList orders by RFBRKID, so moving to the last row selects the most recently added row before
// the count is read.
void TForm38::afterOpen() {
    ibq->last();
    Label6->setText(QString::number(ibq->recordCount()));
}

// The first entry is empty and stands for every row, as userChanged passes it to openRows. Signals
// are blocked while rebuilding. After clear and addItems the empty entry is current, and
// setCurrentText on this non-editable combo only switches when the old name is still listed; a
// user with no rows left falls back to the empty entry.
void TForm38::fillUsers() {
    const QString current = ComboBox1->currentText();
    QStringList names;
    const kv::Session s = shell::currentSession();
    ui::runStep([&] { names = pool::users(*s.db, *s.tr); });
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(QString());
    ComboBox1->addItems(names);
    ComboBox1->setCurrentText(current);
}

// uid 0 in m_found means no product is shown, which is the state plus() refuses to add.
void TForm38::clearFound() {
    for (QLabel* l : {Label2, Label3, Label4, Label5})
        l->clear();
    m_found = {};
}

void TForm38::listUserRows() {
    ui::runStep([&] { openRows(user()); });
}

// Runs on user selection only, because fillUsers rebuilds the combo with signals blocked.
void TForm38::userChanged() {
    ui::runStep([&] { openRows(ComboBox1->currentText()); });
}

// ------------------------------------------------------------ scan, +, -

void TForm38::scan(const QString& text) {
    const QString code = text.trimmed();
    if (code.size() <= 3) return;
    QList<pool::ScannedProduct> found;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { found = pool::productsForScan(*s.db, *s.tr, code); })) return;
    if (found.size() == 1) {
        const pool::ScannedProduct& p = found.first();
        m_found = p;
        Label2->setText(QString::number(p.uid));
        Label3->setText(p.name);
        Label4->setText(p.barcode);
        Label5->setText(TrFormat::floatToStr(p.price));
        // Scanning a barcode both shows the product and adds it to the pool in one keystroke.
        plus();
    } else if (found.isEmpty()) {
        ui::dialogs().information(ui::appTitle(), code + QStringLiteral(" : Bu Barkodda Ürün Bulunamadı"));
    } else {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Birden Fazla Ürün Bulundu..."));
    }
    Edit1->clear();
    Edit1->setFocus();
}

// An empty optional means the step failed, and nothing more happens. False means the product was
// already pooled: the message shows, then the logged-in user's rows. True refreshes the combo,
// since a new KUL may appear, lists every row and clears the shown product so a second "+" adds
// nothing.
void TForm38::plus() {
    if (m_found.uid == 0) return;
    const pool::ScannedProduct p = m_found;
    const std::optional<bool> added =
        ui::runStepValue([&] { return pool::addScannedProduct(shell::currentSession(), p); });
    if (!added) return;
    if (!*added) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Bu ürün Zaten Eklenmiş.."));
        listUserRows();
    } else {
        fillUsers();
        ui::runStep([&] { openRows(QString()); });
        clearFound();
        Edit1->clear();
    }
    Edit1->setFocus();
}

// Removes the grid's current row by its RFBRKID. An unopened or empty list does nothing.
void TForm38::minus() {
    if (!ibq->active() || ibq->isEmpty()) return;
    const qint64 id = ibq->fieldByName(QStringLiteral("RFBRKID")).asLargeInt();
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        pool::removeRow(*s.db, *s.tr, id);
        openRows(m_listKul);
    });
    Edit1->setFocus();
}

// The rows removed are those of the KUL in the combo, while the list reopens with m_listKul.
// fillUsers runs afterwards so a user with no rows left can drop out of the combo.
void TForm38::deleteUserRows() {
    if (!ui::dialogs().question(ui::appTitle(),
                                QStringLiteral("Kullanıcının Havuzdaki ürünleri SİLİNSİNMİ?")))
        return;
    const QString kul = ComboBox1->currentText();
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        pool::removeRowsOf(*s.db, *s.tr, kul);
        openRows(m_listKul);
    });
    fillUsers();
}

// After the question, emptying and reopening run as one step; fillUsers then rebuilds the combo
// from the now empty table.
void TForm38::emptyPool() {
    if (!ui::dialogs().question(ui::appTitle(), QStringLiteral("Havuzdaki Tüm Ürünler SİLİNSİNMİ"))) return;
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        pool::emptyPool(*s.db, *s.tr);
        openRows(m_listKul);
    });
    fillUsers();
}

// ------------------------------------------------------------ printing

report::Report& TForm38::poolReport(int layout) {
    return layout == 1 ? frxReport1 : layout == 2 ? frxReport4 : frxReport2;
}

bool TForm38::printLabels(int layout) {
    if (!ibq->active()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Kayıt Yok.."));
        return false;
    }
    // A price in dollars or euros prints in lira at the main window's rate;
    // without the rate it would print as if it were lira, so nothing prints.
    QMap<qint64, QString> foreign;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { foreign = pool::foreignPricedRows(*s.db, *s.tr); })) return false;
    QMap<qint64, QString> listed;
    const int key = ibq->fieldByName(QStringLiteral("RFBRKID")).index();
    // Reads every listed row by index through rowValue, using the column index found once for
    // RFBRKID.
    for (int row = 0; row < ibq->recordCount(); ++row) {
        const qint64 id = ibq->rowValue(row, key).toLongLong();
        if (foreign.contains(id)) listed.insert(id, foreign.value(id));
    }
    QString missing;
    const auto rates = backoffice::labels::poolRates(
        listed, backoffice::labels::optionsFromSettings(shell::currentSession(), true, true), &missing);
    // With no rates, missing names the currency whose rate could not be loaded, and the message is
    // built from it.
    if (!rates) {
        ui::dialogs().information(ui::appTitle(), missing + QStringLiteral(" kuru Yüklenemedi.."));
        return false;
    }
    // Preparation fills the report from ibq with the INSTAGRAM_ADRES setting, the hidden date
    // checkbox and the rates; a failure shows the report's own error text.
    report::Report& r = poolReport(layout);
    if (!backoffice::labels::preparePoolReport(r, layout, *ibq, s.settings.INSTAGRAM_ADRES,
                                               CheckBox2->isChecked(), *rates)) {
        ui::dialogs().error(ui::appTitle(), r.errorText());
        return false;
    }
    // One product's wrong barcode costs that label its barcode, not the
    // whole pool its labels; the user is told which before the preview.
    r.setSkipFaultyBarcodes(true);
    if (!r.prepare()) {
        ui::dialogs().error(ui::appTitle(), r.errorText());
        return false;
    }
    if (!r.faultyBarcodes().isEmpty())
        ui::dialogs().warning(ui::appTitle(),
                              QStringLiteral("Barkodu hatalı ürünlerin etiketleri barkodsuz basılacak:\n") +
                                  r.faultyBarcodes().join(QLatin1Char('\n')));
    // The printer comes from the settings for this layout and is handed to previewRunner.
    const QString printer = backoffice::labels::poolPrinter(shell::currentSettings(), layout);
    // A false result with an empty error text shows no message, only the false return.
    if (!previewRunner(r, this, printer)) {
        if (!r.errorText().isEmpty()) ui::dialogs().error(ui::appTitle(), r.errorText());
        return false;
    }
    return true;
}

// ------------------------------------------------------------ special operations

void TForm38::specialOperations() {
    if (!ibq->active()) return;
    const QString typed = PasswordPrompt(QStringLiteral("Özel İşlemler"),
                                         QStringLiteral("Şifre Giriniz(E/H)"), QStringLiteral("şifre"));
    if (typed != QString::number(shell::currentSettings().ozelsifre)) return;
    THavuz_Islemler::bringToFrontOrCreate();
}

// WA_DeleteOnClose makes closing destroy the dialog, and the destructor clears Havuz_Islemler, so
// the next opening builds a fresh one with an empty percentage.
THavuz_Islemler::THavuz_Islemler(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Havuz_Islemler"));
    setWindowTitle(QStringLiteral("Özel İşlemler"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    Label1 = new QLabel(QStringLiteral("Havuzdaki fiyatları yüzde oranında artır:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The validator admits digits only, so a minus sign can't be typed; empty text still reaches
    // raisePrices and fails its number check.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Label2 = new QLabel(QStringLiteral("%"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button8 = new QPushButton(QStringLiteral("Fiyatları Artır"), this);
    Button8->setObjectName(QStringLiteral("Button8"));
    Label3 = new QLabel(QStringLiteral("Havuzdaki fiyatlar ürünlerin satış fiyatı olur:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Button1 = new QPushButton(QStringLiteral("Fiyatları Ürünlere Aktar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // With autoDefault off, Enter in Edit1 only fires returnPressed, so raisePrices runs once and
    // no button is pressed as the dialog default.
    for (QPushButton* b : {Button8, Button1})
        b->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Button8, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 3);
    grid->addWidget(Button1, 3, 0, 1, 3);
    connect(Button8, &QPushButton::clicked, this, [this] { raisePrices(); });
    connect(Button1, &QPushButton::clicked, this, [this] { pushPrices(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { raisePrices(); });
}

THavuz_Islemler::~THavuz_Islemler() {
    if (Havuz_Islemler == this) Havuz_Islemler = nullptr;
}

THavuz_Islemler* THavuz_Islemler::bringToFrontOrCreate() {
    // Created once, parented to the main window Form3, and then shown, raised and focused on the
    // percentage each time.
    if (!Havuz_Islemler) Havuz_Islemler = new THavuz_Islemler(Form3);
    Havuz_Islemler->show();
    Havuz_Islemler->raise();
    Havuz_Islemler->activateWindow();
    Havuz_Islemler->Edit1->setFocus();
    return Havuz_Islemler;
}

// The trimmed text must parse as an integer: "10" gives 10 and prices rise by 10%, while ""
// reports a number error. The pool screen, if open, reopens its list so the new prices show.
bool THavuz_Islemler::raisePrices() {
    const QString text = Edit1->text().trimmed();
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (!ok) {
        ui::dialogs().error(ui::appTitle(), TrFormat::numberError(text));
        return false;
    }
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { pool::raisePoolPrices(*s.db, *s.tr, percent); })) return false;
    if (Form38) Form38->reopenList();
    return true;
}

// Passes the clock's current time, which pushPoolPrices uses for its audit rows.
bool THavuz_Islemler::pushPrices() {
    return ui::runStep([&] { pool::pushPoolPrices(shell::currentSession(), os::clock().now()); });
}

// ------------------------------------------------------------ from the product card

namespace backoffice::shelfpool {

// After this, calling TForm9::openShelfPool with a KUL raises or creates the pool screen on that
// KUL's rows.
void registerOpeners() {
    TForm9::openShelfPool = [](const QString& kul) { TForm38::showRowsOf(kul); };
}

// A failed step and an already-pooled product both give false through value_or, and neither shows
// the balloon; the balloon shows only when Form3 exists.
bool addFromCard(qint64 uid, const QString& barcode, int kopya) {
    const bool added = ui::runStepValue([&] {
                           return addCardProduct(shell::currentSession(), uid, barcode, kopya);
                       }).value_or(false);
    if (!added) return false;
    if (Form3)
        Form3->mesajgoster(QStringLiteral("Kavrun Mesaj Merkezi"),
                           QStringLiteral("Ürün Raf Havuzuna eklelnmiştir."));
    return true;
}

} // namespace backoffice::shelfpool

// ------------------------------------------------------------ the card's pool keys

bool TForm8::rafHavuzuEkle() {
    if (!listHasProducts()) return false;
    const QString barcode = ib1->fieldByName(QStringLiteral("UBARKOD")).asString().trimmed();
    if (barcode.isEmpty()) return false;
    const bool added = backoffice::shelfpool::addFromCard(currentUid(), barcode, kopya);
    Edit4->setFocus();
    return added;
}

void TForm8::rafHavuzuAc() {
    TForm38::bringToFrontOrCreate();
}
