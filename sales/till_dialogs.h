// The four small windows of the retail till:
//   TForm16  "Ekran Klavyesi"            on-screen keypad typing into the till's barcode box
//   TForm11  "Para Üstü"                 amount received and change
//   TForm48  "Ödeme Böl / Nakit Girin"   split of the amount due into cash and card
//   TForm27  "Fatura Bilgileri"          invoice data for a sale registered as an invoice
//
// The change, split and invoice dialogs are made for one use: ask() creates
// one, shows it, runs until it is done, frees it and returns what the
// cashier entered (nothing when the dialog was cancelled). They write
// nothing: the sale's completion stores the entry in the sale header. They
// are asked during the payment's wait, which keeps every other key of the
// program (sales/type_ahead.h): ui::showAsking() shows them without
// blocking the till, so a key typed into the till before the dialog took
// the keyboard reaches the dialog instead of being dropped. The keypad lives
// as long as the till: closing only hides it.
//
// Modal windows are shown through ui::showModal() (the keypad) and
// ui::showAsking(), which tests replace to drive the dialog without a loop.
#pragma once

#include "sales/receipt_lines.h"
#include "sales/sale_completion_steps.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QRadioButton;


// A number box in whole-number mode: typed input is a whole number (digits
// only); a value set by the program keeps its decimals. The text is the
// number in the general Turkish form ("26,55"); an empty box reads as 0.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);
    double value() const;
    // Shown with two decimals; setting the value the box already has changes
    // nothing (no signal). A digit typed next replaces it.
    void setValue(double v);

signals:
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_setByProgram = false;
};

// ---------------------------------------------------------------- keypad

class TForm16 : public QDialog {
    Q_OBJECT
public:
    // The till is the keypad's owner: the keypad types into its "Edit3",
    // clicks its "Button3" and is destroyed with it. The keypad is a window
    // of its own (no Qt parent), so disabling the till does not disable it.
    explicit TForm16(QWidget* till);
    ~TForm16() override;

    QLabel* Label1 = nullptr;
    // SpeedButton1..SpeedButton10 the digits "1".."9" and "0",
    // SpeedButton11 "<" and SpeedButton12 "OK" (indexes 0..11).
    QPushButton* SpeedButtons[12] = {};
    QLineEdit* Edit2 = nullptr; // caller tag, "bar" for the till's barcode box

    // The box typed into and the button clicked by "OK"; found on the till
    // by their names ("Edit3", "Button3") unless set here.
    void setTarget(QLineEdit* box, QAbstractButton* lookup);
    QWidget* till() const { return m_till; }

    // The till's double-click in its barcode box: disable the till, bring the
    // keypad to the front or create it, write "bar" into Edit2, show it modally.
    static TForm16* open(QWidget* till);

    void digit(const QString& d);
    void backspace();
    void ok();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* box() const;
    QAbstractButton* lookupButton() const;
    QPointer<QWidget> m_till;
    QPointer<QLineEdit> m_box;
    QPointer<QAbstractButton> m_lookup;
};

extern TForm16* Form16;

// ---------------------------------------------------------------- change

// Banknote buttons of the change and split dialogs: each adds its value
// (kept in its hint) to the cash box.
QList<QPushButton*> addBanknoteButtons(QWidget* parent, class QGridLayout* grid, NumberBox* cash);

// The change and split dialogs: the amount due, the cash box and what follows
// from them on a navy panel, the banknote buttons with "Sil" and "Tamam" below.
// Tamam closes the dialog with the entry.
class CashPadDialog : public QDialog {
public:
    QLabel* Label6 = nullptr;        // amount due
    NumberBox* NumberBox1 = nullptr; // cash box
    QLabel* Label2 = nullptr;        // what follows from due and cash
    QPushButton* Button8 = nullptr;  // "Tamam"
    QPushButton* Button9 = nullptr;  // "Sil"
    QList<QPushButton*> banknotes;

    void setDue(double due);
    void Sil();

protected:
    explicit CashPadDialog(QWidget* till);
    // Sets up the window and builds the panel and the pad into a new layout of
    // the dialog; the caller places Button8 and adds the returned grid to it.
    class QGridLayout* buildPad(const QString& name, const QString& title, const QString& cashTitle,
                                const QString& resultTitle, class QVBoxLayout*& layout);
    virtual void recalc() = 0;
    // Shows what follows from due and cash in Label2 and keeps it.
    void showResult(double v);
    QPointer<QWidget> m_till;
    double m_due = 0;    // as Label6 shows it
    double m_result = 0; // as Label2 shows it
};

// What the cashier entered in "Para Üstü": the amount received and the change.
struct ChangeEntry {
    double received = 0;
    double change = 0; // negative when less than the amount due was received
};

// The cash and card parts of a payment ("Böl", "Fatura").
struct PaymentParts {
    double cash = 0;
    double card = 0;
};

// Label2 is the change; NumberBox1 the amount received.
class TForm11 : public CashPadDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* till);
    ~TForm11() override;

    // "Para Üstü (F8)": due is the amount the customer owes.
    static std::optional<ChangeEntry> ask(QWidget* till, double due);

    void Tamam();
    ChangeEntry entry() const { return m_entry; }

private:
    void recalc() override;
    ChangeEntry m_entry;
};

extern TForm11* Form11;

// ---------------------------------------------------------------- split payment

// Label2 is the card part; NumberBox1 the cash part.
class TForm48 : public CashPadDialog {
    Q_OBJECT
public:
    explicit TForm48(QWidget* till);
    ~TForm48() override;

    QPushButton* Button10 = nullptr; // "İptal"

    // "Böl": the parts, nothing when cancelled.
    static std::optional<PaymentParts> ask(QWidget* till, double due);

    void Tamam();
    PaymentParts entry() const { return m_entry; }

private:
    void recalc() override;
    PaymentParts m_entry;
};

extern TForm48* Form48;

// ---------------------------------------------------------------- invoice data

// The invoice data the till keeps for the device (the completion's steps' record).
using InvoiceFields = sales::InvoiceFields;

// What the cashier entered in "Fatura Bilgileri".
struct InvoiceEntry {
    PaymentParts parts;
    InvoiceFields fields;
    // The sale's note: "Vergi/Tc No: " + the number + "   Fat.No:" + the invoice number.
    QString note() const;
};

class TForm27 : public QDialog {
    Q_OBJECT
public:
    // Owned by the application (no parent).
    TForm27();
    ~TForm27() override;

    QLabel* Label6 = nullptr;             // amount due
    NumberBox* NumberBox1 = nullptr;      // cash part
    NumberBox* NumberBox2 = nullptr;      // card part
    QRadioButton* RadioButton4 = nullptr; // "TC Kimlik No:"
    QRadioButton* RadioButton5 = nullptr; // "Vergi No:"
    QLineEdit* Edit1 = nullptr;           // the number
    QRadioButton* RadioButton1 = nullptr; // "Fatura"
    QRadioButton* RadioButton2 = nullptr; // "E-Fatura"
    QRadioButton* RadioButton3 = nullptr; // "E-Arşiv"
    QLineEdit* Edit2 = nullptr;           // invoice number
    QPushButton* Button1 = nullptr;       // "İptal"
    QPushButton* Button2 = nullptr;       // "Tamam"

    // "Fatura": the dialog opens with the whole amount on the card.
    static std::optional<InvoiceEntry> ask(double due);

    void setDue(double due);
    void Tamam();
    InvoiceEntry entry() const { return m_entry; }

private:
    double due() const;
    double m_due = 0; // as Label6 shows it
    InvoiceEntry m_entry;
    bool m_syncing = false;
};

extern TForm27* Form27;
