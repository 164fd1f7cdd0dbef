/*
 * Builds the till's small modal dialogs: a digits-only amount box, an on-screen keypad that types
 * into the till's barcode box, two cash pads on a shared layout (change due, and splitting a
 * payment between cash and card) and an invoice data dialog. Each dialog sets its global Form
 * pointer in its constructor and clears it in its destructor, only while it still points at
 * itself. Each ask() creates a dialog, sets the amount due and runs it through runOnce, which
 * deletes it afterwards and returns its entry only when it was accepted. The keypad alone is kept
 * between uses: closing only hides it, and hiding gives input back to the till.
 */
#include "sales/till_dialogs.h"

#include "common/trformat.h"
#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Set by each dialog's constructor and cleared by its destructor; only the keypad lives past a
// single run.
TForm16* Form16 = nullptr;
TForm11* Form11 = nullptr;
TForm48* Form48 = nullptr;
TForm27* Form27 = nullptr;

namespace {

// Amounts always with two decimals: "183,30", "0,00", "1.234,50".
QString amountText(double v) {
    return TrFormat::fixed(v, 2);
}
// An amount as the dialogs show it: to the kuruş, half away from zero.
double shownAmount(double v) {
    // Every due and result passes through here before it is shown or stored, so the amounts a
    // dialog hands back match its labels: 10.126 becomes 10.13.
    return TrFormat::roundHalfAwayFromZero(v, 2);
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* bigAmount(const QString& name, QWidget* parent) {
    auto* l = new QLabel(amountText(0), parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With autoDefault off a focused button does not take Enter, which stays with the one default
    // button each dialog sets.
    b->setAutoDefault(false);
    return b;
}

// Frees a one-use dialog after its run (the close box ends the run too);
// its entry when it was accepted.
template <class D> auto runOnce(D* dialog) -> std::optional<decltype(dialog->entry())> {
    // Stays empty when the dialog is rejected or its close box is used.
    std::optional<decltype(dialog->entry())> entry;
    // Asked during the payment's wait, which keeps every other key (type_ahead.h).
    if (ui::showAsking(*dialog) == QDialog::Accepted) entry = dialog->entry();
    // Deleted right after the run whatever the result, which also clears the dialog's global
    // pointer.
    delete dialog;
    return entry;
}

} // namespace

// ---------------------------------------------------------------- NumberBox

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts as a program-set zero, so the first digit typed replaces it.
    setValue(0);
    // Every text change, typed or set by the program, is re-emitted as valueChanged with the
    // parsed number; the dialogs' recalc and syncing listen to this.
    connect(this, &QLineEdit::textChanged, this, [this] { emit valueChanged(value()); });
}

double NumberBox::value() const {
    return TrFormat::parseNumber(text().trimmed());
}

void NumberBox::setValue(double v) {
    // No thousands points: digits typed after it still make a number.
    const QString t = TrFormat::fixed(v, 2, false);
    // The flag is set before the comparison, so setting the same value again still marks the text
    // as program-set although no textChanged follows.
    m_setByProgram = true;
    if (t == text()) return;
    setText(t);
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    const bool printable = !t.isEmpty() && t.at(0).isPrint();
    // Any printable key other than a single digit is dropped, so commas, points and minus signs
    // cannot be typed; only the program writes decimals.
    if (printable && !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))) {
        event->ignore(); // whole numbers only
        return;
    }
    // Paste is refused too, so no text that is not digits reaches the box from the clipboard.
    if (event->matches(QKeySequence::Paste)) {
        event->ignore();
        return;
    }
    // The first digit typed over an amount the program set starts a new
    // amount (typing after "0,00" must not make "0,005").
    if (printable && m_setByProgram) clear();
    // Editing keys end the program-set state, so Backspace on a set amount edits that text instead
    // of a later digit wiping it.
    if (printable || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        m_setByProgram = false;
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- keypad

TForm16::TForm16(QWidget* tillWidget) : QDialog(nullptr), m_till(tillWidget) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Ekran Klavyesi"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* v = new QVBoxLayout(this);
    Label1 = heading(QStringLiteral("Ekran Klavyesi"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    v->addWidget(Label1);

    auto* grid = new QGridLayout;
    // Laid out three to a row: button i goes to row i/3, column i%3, so "0" lands at row 3 column
    // 0, "<" at column 1 and "OK" at column 2.
    static const char* captions[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "<", "OK"};
    for (int i = 0; i < 12; ++i) {
        auto* b = button(QStringLiteral("SpeedButton%1").arg(i + 1), QString::fromLatin1(captions[i]), this);
        b->setMinimumSize(64, 52);
        SpeedButtons[i] = b;
        grid->addWidget(b, i / 3, i % 3);
        // The first ten buttons type their own caption into the target box.
        if (i < 10) connect(b, &QPushButton::clicked, this, [this, b] { digit(b->text()); });
    }
    SpeedButtons[10]->setToolTip(QStringLiteral("BackSpace-Geriden Silme"));
    SpeedButtons[11]->setToolTip(QStringLiteral("BackSpace-Geriden Silme"));
    connect(SpeedButtons[10], &QPushButton::clicked, this, &TForm16::backspace);
    connect(SpeedButtons[11], &QPushButton::clicked, this, &TForm16::ok);
    SpeedButtons[11]->setDefault(true); // Enter: "OK"; Esc closes the keypad
    v->addLayout(grid);

    // Never shown; it only holds the mode open() sets ("bar"), which ok() checks before running
    // the lookup.
    Edit2 = new QLineEdit(QStringLiteral("Edit2"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();

    // Destroyed with its owner.
    if (m_till) connect(m_till, &QObject::destroyed, this, [this] { deleteLater(); });
    Form16 = this;
}

TForm16::~TForm16() {
    if (Form16 == this) Form16 = nullptr;
}

void TForm16::setTarget(QLineEdit* b, QAbstractButton* lookup) {
    m_box = b;
    m_lookup = lookup;
}

// Uses the explicit target when set, otherwise the till's child named Edit3; when neither exists
// digit and backspace do nothing.
QLineEdit* TForm16::box() const {
    if (m_box) return m_box;
    return m_till ? m_till->findChild<QLineEdit*>(QStringLiteral("Edit3")) : nullptr;
}

// Likewise uses the explicit lookup button, otherwise the till's child named Button3.
QAbstractButton* TForm16::lookupButton() const {
    if (m_lookup) return m_lookup;
    return m_till ? m_till->findChild<QAbstractButton*>(QStringLiteral("Button3")) : nullptr;
}

TForm16* TForm16::open(QWidget* tillWidget) {
    // The till takes no input while the keypad is up; hideEvent gives it back however the keypad
    // goes away.
    if (tillWidget) tillWidget->setEnabled(false);
    // Reuses the global keypad only when it belongs to the same till; otherwise a new one is built
    // and becomes Form16.
    TForm16* k = Form16 && Form16->till() == tillWidget ? Form16 : new TForm16(tillWidget);
    k->Edit2->setText(QStringLiteral("bar"));
    k->raise();
    ui::showModal(*k);
    return k;
}

void TForm16::digit(const QString& d) {
    if (QLineEdit* b = box()) b->setText(b->text() + d);
}

void TForm16::backspace() {
    // Drops the last character; on an empty box the length stays 0.
    if (QLineEdit* b = box()) b->setText(b->text().left(std::max<qsizetype>(0, b->text().size() - 1)));
}

void TForm16::ok() {
    // In "bar" mode OK re-enables the till first and then clicks the lookup button, so the lookup
    // runs in a till that takes input again.
    if (Edit2->text() == QLatin1String("bar")) {
        if (m_till) m_till->setEnabled(true);
        if (QAbstractButton* lookup = lookupButton()) lookup->click();
    }
    close();
}

void TForm16::closeEvent(QCloseEvent* event) {
    // Only hidden: the keypad is kept for the next use.
    event->accept();
    hide();
}

void TForm16::hideEvent(QHideEvent* event) {
    // Runs for every way the keypad disappears (OK, Esc, close box), so the keypad never leaves
    // the till disabled.
    if (m_till) m_till->setEnabled(true);
    QDialog::hideEvent(event);
}

// ---------------------------------------------------------------- banknotes

QList<QPushButton*> addBanknoteButtons(QWidget* parent, QGridLayout* grid, NumberBox* cash) {
    // Seven notes, four to a row: row 0 holds 200, 100, 50 and 20, row 1 holds 10, 5 and 1,
    // leaving column 3 of row 1 for the pad's Sil button.
    static const int values[7] = {200, 100, 50, 20, 10, 5, 1};
    QList<QPushButton*> out;
    for (int i = 0; i < 7; ++i) {
        auto* b =
            button(QStringLiteral("btn%1").arg(values[i]), QStringLiteral("%1₺").arg(values[i]), parent);
        // The note's value is kept in the tooltip and parsed back on each click.
        b->setToolTip(QString::number(values[i]));
        b->setMinimumSize(72, 44);
        grid->addWidget(b, i / 4, i % 4);
        // Each click adds the note to the cash box: with 30 in it, the 50 button makes 80. Because
        // this goes through setValue, a digit typed next starts a new amount instead of extending
        // 80.
        QObject::connect(b, &QPushButton::clicked, cash,
                         [b, cash] { cash->setValue(cash->value() + TrFormat::parseNumber(b->toolTip())); });
        out << b;
    }
    return out;
}

// ---------------------------------------------------------------- change

namespace {
QWidget* amountPart(const QString& title, QWidget* value, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    auto* t = heading(title, w);
    t->setStyleSheet(QStringLiteral("color: white;"));
    v->addWidget(t);
    v->addWidget(value);
    return w;
}

QWidget* navyPanel(QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    p->setPalette(pal);
    return p;
}
} // namespace

// Builds nothing; each subclass calls buildPad and then places Button8 and any button of its own.
CashPadDialog::CashPadDialog(QWidget* tillWidget) : QDialog(nullptr), m_till(tillWidget) {}

// Returns the banknote grid and hands back the outer layout in v, so the subclass can put its
// buttons on row 2 before adding the grid to v.
QGridLayout* CashPadDialog::buildPad(const QString& name, const QString& title, const QString& cashTitle,
                                     const QString& resultTitle, QVBoxLayout*& v) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    v = new QVBoxLayout(this);
    auto* panel = navyPanel(this);
    auto* h = new QHBoxLayout(panel);
    Label6 = bigAmount(QStringLiteral("Label6"), panel);
    NumberBox1 = new NumberBox(panel);
    NumberBox1->setObjectName(QStringLiteral("NumberBox1"));
    Label2 = bigAmount(QStringLiteral("Label2"), panel);
    h->addWidget(amountPart(QStringLiteral("Toplam Borç"), Label6, panel));
    h->addWidget(amountPart(cashTitle, NumberBox1, panel));
    h->addWidget(amountPart(resultTitle, Label2, panel));
    v->addWidget(panel);

    auto* grid = new QGridLayout;
    banknotes = addBanknoteButtons(this, grid, NumberBox1);
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("Sil"), this);
    Button8 = button(QStringLiteral("Button8"), QStringLiteral("Tamam"), this);
    // Fills the cell left free after the 1 note.
    grid->addWidget(Button9, 1, 3);
    // Enter is "Tamam" from anywhere in the dialog, Esc closes it as the close box does.
    Button8->setDefault(true);
    NumberBox1->setFocus();
    return grid;
}

void CashPadDialog::setDue(double due) {
    // The due is rounded before it is shown and kept, and the result is recalculated against the
    // new due.
    m_due = shownAmount(due);
    Label6->setText(amountText(m_due));
    recalc();
}

void CashPadDialog::showResult(double v) {
    // Tamam hands back the rounded result, so it equals the figure shown.
    m_result = shownAmount(v);
    Label2->setText(amountText(m_result));
}

void CashPadDialog::Sil() {
    // Ends with the cash at 0 and the result at 0, whatever recalc showed in between through
    // valueChanged.
    NumberBox1->setValue(0);
    showResult(0);
}

TForm11::TForm11(QWidget* tillWidget) : CashPadDialog(tillWidget) {
    QVBoxLayout* v = nullptr;
    QGridLayout* grid = buildPad(QStringLiteral("Form11"), QStringLiteral("Para Üstü"),
                                 QStringLiteral("Müşteriden Alınan"), QStringLiteral("Para Üstü"), v);
    // Tamam spans all of row 2.
    grid->addWidget(Button8, 2, 0, 1, 4);
    v->addLayout(grid);

    connect(NumberBox1, &NumberBox::valueChanged, this, &TForm11::recalc);
    connect(Button9, &QPushButton::clicked, this, &TForm11::Sil);
    connect(Button8, &QPushButton::clicked, this, &TForm11::Tamam);
    Form11 = this;
}

TForm11::~TForm11() {
    if (Form11 == this) Form11 = nullptr;
}

std::optional<ChangeEntry> TForm11::ask(QWidget* tillWidget, double due) {
    auto* d = new TForm11(tillWidget);
    d->setDue(due);
    return runOnce(d);
}

void TForm11::recalc() {
    // Change is cash minus due: due 183,30 with 200 taken shows 16,70; less cash than due gives a
    // negative figure.
    showResult(NumberBox1->value() - m_due);
}

void TForm11::Tamam() {
    // The till is given input back before accept() ends the run.
    if (m_till) m_till->setEnabled(true);
    // The entry is the cash taken and the rounded change.
    m_entry = {NumberBox1->value(), m_result};
    accept();
}

// ---------------------------------------------------------------- split payment

TForm48::TForm48(QWidget* tillWidget) : CashPadDialog(tillWidget) {
    QVBoxLayout* v = nullptr;
    QGridLayout* grid = buildPad(QStringLiteral("Form48"), QStringLiteral("Ödeme Böl / Nakit Girin"),
                                 QStringLiteral("Nakit Tutar"), QStringLiteral("K.Kartı"), v);
    Button10 = button(QStringLiteral("Button10"), QStringLiteral("İptal"), this);
    // Tamam and İptal share row 2, two columns each.
    grid->addWidget(Button8, 2, 0, 1, 2);
    grid->addWidget(Button10, 2, 2, 1, 2);
    v->addLayout(grid);

    connect(NumberBox1, &NumberBox::valueChanged, this, &TForm48::recalc);
    connect(Button9, &QPushButton::clicked, this, &TForm48::Sil);
    connect(Button8, &QPushButton::clicked, this, &TForm48::Tamam);
    // İptal rejects, so ask() returns no entry.
    connect(Button10, &QPushButton::clicked, this, &QDialog::reject);
    Form48 = this;
}

TForm48::~TForm48() {
    if (Form48 == this) Form48 = nullptr;
}

std::optional<PaymentParts> TForm48::ask(QWidget* tillWidget, double due) {
    auto* d = new TForm48(tillWidget);
    d->setDue(due);
    return runOnce(d);
}

void TForm48::recalc() {
    // The card part is due minus cash: due 183,30 with 100 cash leaves 83,30 for the card.
    showResult(m_due - NumberBox1->value());
}

void TForm48::Tamam() {
    if (m_result < 0) { // more cash than is due
        // Cash and result go to zero and the dialog stays open.
        Sil();
        return;
    }
    // The entry is the cash part and the rounded card part.
    m_entry = {NumberBox1->value(), m_result};
    accept();
}

// ---------------------------------------------------------------- invoice data

QString InvoiceEntry::note() const {
    // Joins the tax or identity number and the invoice series and number in one line.
    return QStringLiteral("Vergi/Tc No: ") + fields.vergi_no + QStringLiteral("   Fat.No:") + fields.seri_no;
}

TForm27::TForm27() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Form27"));
    setWindowTitle(QStringLiteral("Fatura Bilgileri"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* amounts = new QGridLayout;
    Label6 = bigAmount(QStringLiteral("Label6"), this);
    NumberBox1 = new NumberBox(this);
    NumberBox1->setObjectName(QStringLiteral("NumberBox1"));
    NumberBox2 = new NumberBox(this);
    NumberBox2->setObjectName(QStringLiteral("NumberBox2"));
    amounts->addWidget(new QLabel(QStringLiteral("Toplam Tutar:"), this), 0, 0);
    amounts->addWidget(Label6, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("Nakit:"), this), 1, 0);
    amounts->addWidget(NumberBox1, 1, 1);
    amounts->addWidget(new QLabel(QStringLiteral("Kart:"), this), 2, 0);
    amounts->addWidget(NumberBox2, 2, 1);
    v->addLayout(amounts);

    auto* kind = new QGroupBox(QStringLiteral("Mükellef Türü"), this);
    auto* kl = new QGridLayout(kind);
    RadioButton4 = new QRadioButton(QStringLiteral("TC Kimlik No:"), kind);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton5 = new QRadioButton(QStringLiteral("Vergi No:"), kind);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    RadioButton4->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("11111111111"), kind);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(11);
    kl->addWidget(RadioButton4, 0, 0);
    kl->addWidget(RadioButton5, 0, 1);
    kl->addWidget(Edit1, 1, 0, 1, 2);
    v->addWidget(kind);

    auto* doc = new QGroupBox(QStringLiteral("Belge Türü"), this);
    auto* dl = new QGridLayout(doc);
    RadioButton1 = new QRadioButton(QStringLiteral("Fatura"), doc);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("E-Fatura"), doc);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("E-Arşiv"), doc);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // E-Fatura is preselected; in Tamam any state other than Fatura or E-Arşiv becomes "EInvoice".
    RadioButton2->setChecked(true);
    Edit2 = new QLineEdit(QStringLiteral("ABC2025000000001"), doc);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    dl->addWidget(RadioButton1, 0, 0);
    dl->addWidget(RadioButton2, 0, 1);
    dl->addWidget(RadioButton3, 0, 2);
    dl->addWidget(new QLabel(QStringLiteral("Fatura Seri/No:"), doc), 1, 0);
    dl->addWidget(Edit2, 1, 1, 1, 2);
    v->addWidget(doc);

    auto* buttons = new QHBoxLayout;
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("İptal"), this);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Tamam"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    Button2->setDefault(true); // Enter: "Tamam"; Esc: "İptal"
    NumberBox1->setFocus();

    // Each part follows the other so that together they make the amount due.
    connect(NumberBox1, &NumberBox::valueChanged, this, [this](double cash) {
        // m_syncing stops the echo: setting NumberBox2 emits its own valueChanged, which would
        // otherwise set NumberBox1 back and loop. With a due of 100, typing 30 cash sets the card
        // to 70.
        if (m_syncing) return;
        m_syncing = true;
        NumberBox2->setValue(due() - cash);
        m_syncing = false;
    });
    connect(NumberBox2, &NumberBox::valueChanged, this, [this](double card) {
        // The same guard the other way round: typing 40 on the card sets the cash to 60 when the
        // due is 100.
        if (m_syncing) return;
        m_syncing = true;
        NumberBox1->setValue(due() - card);
        m_syncing = false;
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TForm27::Tamam);
    Form27 = this;
}

TForm27::~TForm27() {
    if (Form27 == this) Form27 = nullptr;
}

std::optional<InvoiceEntry> TForm27::ask(double dueAmount) {
    auto* d = new TForm27;
    // The due is set before the card part, because a change of the card box sets the cash to due
    // minus card.
    d->setDue(dueAmount);
    // All of the due starts on the card; through the sync the cash box becomes 0.
    d->NumberBox2->setValue(dueAmount);
    return runOnce(d);
}

double TForm27::due() const {
    return m_due;
}

void TForm27::setDue(double dueAmount) {
    // Rounded like the cash pads' due; nothing is recalculated here, ask() sets the parts itself.
    m_due = shownAmount(dueAmount);
    Label6->setText(amountText(m_due));
}

void TForm27::Tamam() {
    // Neither part may be negative: a cash part above the amount due would
    // hand the device a negative card payment. Start again from all on card.
    if (NumberBox1->value() < 0 || NumberBox2->value() < 0) {
        NumberBox1->setValue(0);
        NumberBox2->setValue(due());
        return;
    }
    // The parts are read from the boxes as they stand.
    m_entry.parts = {NumberBox1->value(), NumberBox2->value()};
    m_entry.fields.vergi_no = Edit1->text();
    m_entry.fields.seri_no = Edit2->text();
    // Fatura maps to "Invoice" and E-Arşiv to "EArchiveInvoice"; anything else, E-Fatura included,
    // maps to "EInvoice".
    m_entry.fields.fattipi = RadioButton1->isChecked()   ? QStringLiteral("Invoice")
                             : RadioButton3->isChecked() ? QStringLiteral("EArchiveInvoice")
                                                         : QStringLiteral("EInvoice");
    // The TC number choice means "Bireysel", otherwise "Ticari".
    m_entry.fields.mukellefturu = RadioButton4->isChecked() ? QStringLiteral("Bireysel") : QStringLiteral("Ticari");
    accept();
}
