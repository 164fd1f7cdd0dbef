// The sale completion's business steps on the till's open sale (TillSale:
// its header and lines), apart from the till's widgets: the payment's
// fields, the totals, the fiscal receipt with its durable mark, the close.
// The device and everything the completion shows reach the screen through
// callback structs (CompletionDevice, CompletionScreen), so a test drives
// the whole completion with datasets of its own and a device of its own.
// A database failure that ends the completion is thrown as ib::Error (the
// screen's step runner shows it; the sale stays open); one the completion
// goes on past (a receipt's data not stored, the return offset's mark) is
// handed to the screen's dbError and the step goes on. Every commit runs
// through ib::inAction, on the till's transaction, never inside another
// action: each of them must be durable when it returns.
//
//   amountDue(header)                    what the customer owes (the keys and the change dialog)
//   storeCashPayment(header, due, user)  a payment key's fields, posted without a commit
//   storeChange(header, received, change) "Para Üstü (F8)": what the cashier entered, committed
//   settlePending(c, stop)               what an earlier attempt of the sale left: hold, booked, mark
//   completeSale(c, resolved)            totals, the receipt on the device, the close
//   closeSale(c)                         the close of a sale whose receipt is booked
//
// The order of a completion with the device link:
//   1 totals posted (no commit);
//   2 the mark (SFISISARET) committed with the key's payment and the totals;
//   3 the device prints; its receipt number is committed into the mark
//     before any item or payment reaches the device (a failed commit stops it);
//   4 booked: its data stored in the header and committed; not booked (the
//     device says so): the mark deleted and committed; unknown: the mark stays;
//   5 closed, stock booked, named and the mark cleared in one statement, the
//     return offset marked as used, one commit.
// Without the device link only 1 and 5, and 5's commit carries the rest.
#pragma once

#include "fiscal/tinposgmp.h"
#include "sales/till_steps.h"

#include <QList>
#include <QString>

#include <functional>

namespace ib {
class Error;
class Query;
} // namespace ib

namespace sales {

enum class CompletionResult {
    Completed,
    NoLines,      // nothing to sell
    Refused,      // negative line, a return, a cancelled dialog, no device for an invoice
    DeviceFailed, // the device refused the receipt; the sale stays open
    DbError,      // a database step failed; the sale stays open
    Busy,         // another completion is running
    Held,         // another till holds the sale
};

// The invoice data the invoice dialog hands the till.
struct InvoiceFields {
    QString vergi_no;     // customer's tax or identity number
    QString seri_no;      // invoice number
    QString fattipi;      // "Invoice", "EInvoice", "EArchiveInvoice"
    QString mukellefturu; // "Bireysel", "Ticari"
};

// The fiscal device as the completion uses it (the till's TInposGMP behind it).
struct CompletionDevice {
    std::function<bool()> active;     // the device link is up
    std::function<QString()> serialNo; // the connected device's serial
    // The amounts the device will get for the receipt, in hundredths (false:
    // an amount the device cannot take).
    std::function<bool(const TInposGMPReceipt&, TInposSentReceipt&)> sentAmounts;
    // Prints the receipt; numbered is called once the device has given its
    // number, before any item or payment: false stops the receipt. True when
    // booked; data.Outcome says what became of it otherwise.
    std::function<bool(const TInposGMPReceipt&, TInposGMPReceiptData& data,
                       const std::function<bool(const TInposGMPReceiptData&)>& numbered)>
        printReceipt;
    // What became of a receipt sent earlier (its mark), asked of the device.
    std::function<TInposReceiptOutcome(const TInposSentReceipt&, TInposGMPReceiptData& data)> settleReceipt;
    std::function<QString()> lastError;  // why the last call failed
    std::function<bool()> waitsForPaper; // the last settle found a document waiting for paper
};

// What the completion shows on the screen and asks of it; each may be empty.
struct CompletionScreen {
    std::function<void(const QString&)> warning;
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> information;
    // A database error the completion goes on past, shown with a sentence
    // before (lead) and after (tail) the error's text.
    std::function<void(const ib::Error&, const QString& lead, const QString& tail)> dbError;
    std::function<void(const ib::Error&)> logError; // an error that is only logged
    std::function<void()> eventsRun;                // the screen's events run between the steps
    std::function<void(qint64 satId)> loadSale;     // the sale made the till's current one again
    // A step done: "toplam" (totals posted), "isaret" (mark committed),
    // "numara" (receipt number kept), "fis" (fiscal data stored), "kapandi".
    std::function<void(const char*)> stepDone;
};

// One key's completion of the till's open sale.
struct Completion {
    explicit Completion(TillSale s) : sale(s) {}
    TillSale sale;
    qint64 saleId = 0; // the sale the key completes (the header's current row when the key began)
    CompletionDevice device;
    CompletionScreen screen;
    bool refuseNegativeLines = false; // the device setting is "OPEN"
    InvoiceFields invoice;            // an invoice sale's data from the invoice dialog
};

// The device link is up.
bool deviceActive(const Completion& c);

// The header still on the sale the key completes (saleId), in browse: read
// again (loadSale) when something moved it; false when it cannot be.
bool onTheSale(Completion& c);

// The amount the customer owes: the lines' subtotal (ARA_TOPLAM_HESAPLA)
// with the header's taxes, less the header discount percentage.
double amountDue(ib::Query& header);

// ---- the payment keys' fields, posted without a commit of their own (the
// completion's next commit carries them). A cash or split sale: without a
// change entered (SATPARAUSTU 0) the customer gave exactly the amount due;
// with one, the change is what he gave less the amount due.
void storeCashPayment(ib::Query& header, double due, const QString& user);
void storeCardPayment(ib::Query& header, double due, const QString& user);
void storeSplitPayment(ib::Query& header, double due, double cash, double card, const QString& user);
// "Fatura": an invoice sale of the amount due on the card until its parts are known.
void storeInvoicePayment(ib::Query& header, double due, const QString& user);
// The invoice dialog's parts and the sale's note.
void storeInvoiceParts(ib::Query& header, double cash, double card, const QString& note);
// The invoice dialog cancelled: the sale stays open as an invoice sale, committed.
void keepInvoiceSale(ib::Query& header);

// "Para Üstü (F8)": the amount received and the change in the header, posted
// (the header's own post commits it, as the till binds it).
void storeChange(ib::Query& header, double received, double change);

// ---- what an earlier attempt of the sale left, settled before a key stores anything

enum class Pending {
    None,   // nothing left: the key goes on
    Booked, // the receipt is booked: the sale is only closed
    Stop,   // the key ends (stop says how; the message was shown)
};
// Takes the sale for this till (a sale another till holds is refused), then:
// closed meanwhile (Stop, Refused); its receipt booked (Booked); a mark left:
// settled with the device (booked: its data stored; not booked: the mark
// deleted; unknown, another device's or no device link: Stop). Throws the
// database's error.
Pending settlePending(Completion& c, CompletionResult& stop);

// The completion of the sale the key stored its payment on: what an earlier
// attempt left (unless resolved: the key settled it and nothing ran since),
// the totals, the receipt on the device when the link is up, the close.
// Completed when the sale is closed; throws the database's error (the sale
// stays open).
CompletionResult completeSale(Completion& c, bool resolved = false);

// The close of a sale whose receipt is booked (or without the device): one
// statement closes, books the stock, names it "PAREKENDE hh:mm" and clears
// the mark, the return offset against it is marked as used, one commit; the
// header's row shows it. DbError when the header is not on the sale; throws
// when the close failed (nothing of it stays).
CompletionResult closeSale(Completion& c);

// The receipt record of the sale as the device gets it (the header and lines
// as they stand after the totals).
TInposGMPReceipt buildReceipt(Completion& c);

// The device's receipt data in the header (posted by the caller).
void storeReceiptData(ib::Query& header, const TInposGMPReceiptData& data);
// Only the receipt's numbers and time (a receipt booked but not read back).
void storeReceiptIds(ib::Query& header, const TInposGMPReceiptData& data);

// The open sales of this device left with a mark (the program ended during a
// receipt), by key, and whether another live till holds one now.
QList<qint64> leftSales(Completion& c, const QString& device);
bool heldByAnotherTill(Completion& c, qint64 satId);

// Lets go of the sales this till's connection holds (a failure is only logged).
void letGoOfSale(Completion& c);

} // namespace sales
