/*
 * Builds the label print dialog and returns its answer through the static ask: the number of
 * labels, the printer, and the price and date boxes. ask closes any dialog already open, presets
 * the boxes from its arguments, centres the dialog and runs it modally. It returns the choice only
 * when the dialog was accepted with a positive count. The printer list is filled once, at the
 * first show or at "Yazdır", and is preselected from the label type's printer setting. Yazdir
 * checks the count and copies the controls into m_choice, and the dialog closes only when it
 * succeeds.
 */
#include "backoffice/label_dialog.h"

#include "backoffice/labels.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <memory>

TForm34* Form34 = nullptr;

TForm34::TForm34(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form34"));
    setWindowTitle(QStringLiteral("Yazdır"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Label1 = new QLabel(QStringLiteral("Kopya Sayısı:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Digits only, zero to six of them, so the text can still be empty; Yazdir refuses an empty or
    // zero count.
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit1));
    Label2 = new QLabel(QStringLiteral("Seçilen Yazıcı:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(220);
    CheckBox1 = new QCheckBox(QStringLiteral("Fiyatı Göster"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Tarihi Göster"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    cxButton1 = new QPushButton(QStringLiteral("Yazdır"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // As the default button, "Yazdır" takes Enter pressed anywhere in the dialog except the count
    // field, whose Enter the event filter catches.
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("İptal"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    // With auto-default off, focus on "İptal" does not make Enter cancel the dialog.
    cxButton2->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ComboBox1, 1, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);
    boxes->addStretch(1);
    grid->addLayout(boxes, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(cxButton1, &QPushButton::clicked, this, [this] {
        // The dialog closes only after Yazdir accepts the count; otherwise it stays open with the
        // focus back on the count.
        if (Yazdir()) accept();
    });
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);
    // The dialog stays in front while it is open, even when the program
    // loses the focus to another one.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive && isVisible()) {
            raise();
            activateWindow();
        }
    });
}

TForm34::~TForm34() {
    // The global is cleared only while it still points here, so a newer dialog that took the slot
    // keeps it.
    if (Form34 == this) Form34 = nullptr;
}

std::optional<LabelChoice> TForm34::ask(QWidget* owner, const QString& bartipi, bool priceTicked,
                                        bool dateShown, bool dateTicked) {
    // One dialog at a time; it is released when it closes.
    if (Form34) Form34->reject();
    std::unique_ptr<TForm34> d(new TForm34(owner));
    Form34 = d.get();
    d->bartipi = bartipi;
    d->CheckBox1->setChecked(priceTicked);
    // The hidden box keeps the ticked state it is given, and Yazdir reads it either way.
    d->CheckBox2->setVisible(dateShown);
    d->CheckBox2->setChecked(dateTicked);
    d->adjustSize();
    // Centred on the main window (a window of its own, so in screen coordinates).
    if (QWidget* main = Form3 ? static_cast<QWidget*>(Form3) : owner ? owner->window() : nullptr)
        d->move(main->frameGeometry().center() - QPoint(d->width() / 2, d->height() / 2));
    const bool accepted = ui::showModal(*d) == QDialog::Accepted;
    std::optional<LabelChoice> out;
    // Esc, "İptal" or closing the window give nullopt; so does an accepted dialog whose count is
    // zero.
    if (accepted && d->choice().kopya > 0) out = d->choice();
    return out;
}

void TForm34::fillPrinters() {
    // Both showEvent and Yazdir call this, so the early return keeps the list and its preselection
    // from being built twice.
    if (ComboBox1->count() > 0) return;
    ComboBox1->addItems(os::printers().names());
    const int at = ComboBox1->findText(backoffice::labels::printerForTag(shell::currentSettings(), bartipi),
                                       Qt::MatchExactly);
    ComboBox1->setCurrentIndex(at); // -1 (no selection) when that printer is not installed
}

void TForm34::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fillPrinters();
    Edit1->setFocus();
    Edit1->selectAll();
}

bool TForm34::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter only moves the focus to "Yazdır" and is consumed, so a second Enter prints.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cxButton1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm34::Yazdir() {
    fillPrinters();
    const QString text = Edit1->text().trimmed();
    // The validator leaves only digits, so "007" gives 7, while "000" gives 0 and is refused like
    // an empty field.
    const int n = text.toInt();
    if (text.isEmpty() || n == 0) {
        m_choice.kopya = 0;
        Edit1->setFocus();
        return false;
    }
    // For example "501" shows the limit message and keeps the dialog open; 500 is the largest
    // count accepted.
    if (n > 500) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("500 den fazla yazdıramazsınız"));
        Edit1->setFocus();
        return false;
    }
    m_choice.kopya = n;
    // An index of -1, where the configured printer is not installed and nothing was picked, gives
    // an empty printer name.
    m_choice.yazici = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    m_choice.fiyatgoster = CheckBox1->isChecked();
    m_choice.tarihgoster = CheckBox2->isChecked();
    return true;
}
