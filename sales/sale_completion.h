// Completing a retail sale: the till's payment keys and "Satış (F10)".
//
// A payment key stores the sale type and the payment parts in the current
// sale header and runs the completion:
//   1  refuse a negative line while the device setting is "OPEN" (the note
//      of a discount or offset stays: it is what keeps them from being applied twice)
//   2  ck_SIL (the document's account rows)
//   3  refuse a return header
//   4  satis_satir_hesapla, maliyet_hesapla, ARA_TOPLAM_HESAPLA
//   5  header totals, dates and the retail account's name
//   6  with the device link active: the fiscal receipt (PrintReceipt), its
//      data stored and committed at once
//   7-9 close the sale, book its stock (ST_EKLE "s") and name it
//      "PAREKENDE hh:mm": one statement, one commit; then the return offset
//      against the sale, if any, is marked as used
//   10 the information slip when the settings or the key ask for it
//   11 the next sale ("Yeni - F2")
//
// How the completion stays sound:
//  - It never runs twice at once: a payment key pressed while one runs (events
//    are processed between steps, and the device call takes seconds) is ignored.
//  - A sale whose header already holds a fiscal receipt number (SATFISNO) is
//    never sent to the device again: a failure after the device printed leaves
//    the sale open with its fiscal data committed, and the next key completes
//    it without a second receipt.
//  - Closing, booking the stock and renaming run as a single EXECUTE BLOCK on
//    the shared transaction: Firebird undoes a failing statement as a whole,
//    so either all three are written and committed or none is (and nothing
//    else pending on ibt1 is touched, as a rollback would).
//  - Payment parts are taken against the amount due after the header discount
//    (SATEKISKYUZDE), computed before the key stores them (amountDue()); the
//    totals step does not reduce them again, so a retry after a device failure
//    stores and sends the same amounts.
//  - A receipt the device may have booked without its data being read back
//    (TInposReceiptOutcome::BookedUnread) keeps its number in the header: the
//    sale stays open but is never sent again.
//  - "Fatura" needs the device link: an invoice cannot be registered without it.
#pragma once

#include "fiscal/tinposgmp.h"
#include "sales/till_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace ib {
class Query;
}

// What the completion uses of the till. The till fills it with its own
// components and fields (pointers stay owned by the till).
struct TillLink {
    QPointer<QWidget> till;          // owner of the dialogs
    ib::Query* ib1 = nullptr;        // current sale header (SBASLIK)
    ib::Query* ib2 = nullptr;        // its lines (SFATDETAY)
    QPointer<QWidget> Panel7;        // the sale area
    QPointer<QLineEdit> Edit3;       // the barcode box
    TInposGMP** FInposGMP = nullptr; // the device component (the till's field)
    bool* FInposGmpActive = nullptr;
    QString* Durum_Kontrol = nullptr; // device setting INPOS/DURUM ("OPEN" = on)
    int* fiskes = nullptr;            // 1 = print the information slip after this completion
    // The invoice data the invoice-data dialog hands the till.
    QString* vergi_no = nullptr;
    QString* seri_no = nullptr;
    QString* fattipi = nullptr;
    QString* mukellefturu = nullptr;
    // "Yeni - F2": opens the next sale (and sets fiskes back to 0).
    std::function<void()> yeniSatis;
    // The customer display step (its Label4, Label6, counter and timer), when one exists.
    std::function<void(double verilen, double paraustu)> customerDisplay;
    // The logged-in user (SATKUL); empty = the main form's KULLANICI.
    std::function<QString()> user;
};

class SaleCompletion : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Completed,
        NoLines,      // nothing to sell
        Refused,      // negative line, a return, a cancelled dialog, no device for an invoice
        DeviceFailed, // the device refused the receipt; the sale stays open
        DbError,      // a database step failed; the sale stays open
        Busy,         // another completion is running
    };

    explicit SaleCompletion(TillLink link, QObject* parent = nullptr);

    const TillLink& link() const { return m_link; }
    bool running() const { return m_busy; }

    // ---- the payment keys
    Result nakit();      // "Nakit (F12)"
    Result nakitFisli(); // "F9": cash with the information slip
    Result kart();       // "Kart (F11)"
    Result kartFisli();  // "F6": card with the information slip
    Result bol();        // "Böl": the split dialog
    Result fatura();     // "Fatura": the invoice-data dialog

    // "Satış (F10)" (the hidden Button2).
    Result satis();

    // The amount the customer owes: the lines' subtotal with the header's
    // taxes, less the header discount percentage. The payment keys and the
    // change dialog work with it.
    double amountDue();

    // The receipt record of the current sale as the device gets it (the header
    // and lines as they stand after the totals step).
    TInposGMPReceipt buildReceipt();

    // Stores the device's receipt data in the header (posted by the caller).
    static void storeReceiptData(ib::Query& header, const TInposGMPReceiptData& data);
    // Only the receipt's numbers and time (a receipt booked but not read back).
    static void storeReceiptIds(ib::Query& header, const TInposGMPReceiptData& data);

private:
    class Guard;
    Result cashKey(bool withSlip);
    Result cardKey(bool withSlip);
    Result complete();
    bool prepareKey();
    QString userName() const;
    TInposGMP* device() const { return m_link.FInposGMP ? *m_link.FInposGMP : nullptr; }
    bool deviceActive() const { return m_link.FInposGmpActive && *m_link.FInposGmpActive && device(); }
    void showCustomerDisplay();
    void focusBarcode();
    void execProcedure(const QString& sql, const QVariant& stid);
    double subtotal(); // ARA_TOPLAM_HESAPLA's first value
    void storeTotals(double s);
    Result registerOnDevice();
    void closeBookAndName();
    // Received and change of a cash or split sale against the amount due.
    void settleReceived(ib::Query& h, double due);
    // One edit/post of the sale header; a database error is shown, the edit
    // abandoned and false returned.
    bool editHeader(const std::function<void(ib::Query&)>& set);
    InvoiceFields invoiceFields() const;
    void setInvoiceFields(const InvoiceFields& f);

    TillLink m_link;
    bool m_busy = false;
};
