// Completing a retail sale: the till's payment keys and "Satış (F10)". The
// keys' dialogs, the focus and the messages are here; the completion's
// business steps (fields, totals, the device, the commits) are in
// sale_completion_steps.h, run through the step runner.
//
// A payment key stores the sale type and the payment parts in the current
// sale header and runs the completion:
//   1  refuse a negative line while the device setting is "OPEN" (the note
//      of a discount or offset stays: it is what keeps them from being applied twice)
//   2  ck_SIL (the document's account rows)
//   3  refuse a return header
//   4  satis_satir_hesapla, maliyet_hesapla, ARA_TOPLAM_HESAPLA
//   5  header totals, dates and the retail account's name (posted; the
//      next step's commit carries them with the key's payment)
//   6  with the device link active: the durable mark committed (with the
//      totals), the fiscal receipt (PrintReceipt), its data stored and
//      committed at once
//   7-9 close the sale, book its stock (ST_EKLE "s") and name it
//      "PAREKENDE hh:mm": one statement; the return offset against the sale,
//      if any, marked as used; one commit for both (and, without the device
//      link, for the totals)
//   10 the information slip when the settings or the key ask for it
//   11 the next sale ("Yeni - F2")
//
// How the completion stays sound (every retail sale on the device exactly once):
//  - It never runs twice at once: a payment key pressed while one runs (events
//    are processed between steps, and the device call takes seconds) is ignored.
//  - One till per sale: the completion takes the sale (SATIS_TUT, a
//    conditional update committed on its own) before anything else, unless
//    this connection holds it already (holdsSale); a sale another live till
//    holds is refused with a message (takeSale).
//  - A durable mark (SFISISARET) is committed before the device is asked to
//    print: what was sent, and the receipt's number as soon as the device gives
//    it. The mark goes only when the device's answer is settled: booked (the
//    fiscal data stored in the header first), or not booked as the device says.
//  - Every later touch of a marked sale (the next key, the next start of the
//    till) first settles the mark with the device (TInposGMP::SettleReceipt):
//    booked with the amounts sent: the fiscal data is stored and the sale
//    closed without a second receipt; not booked: the mark is cleared and the
//    key goes on; unknown: a message, and no new receipt until the device answers.
//  - SATFISNO is stored only when the device confirms the receipt. A sale with
//    it (or with a mark) is frozen by the database (SFATDETAY_DONUK,
//    SBASLIK_DONUK): its next key only finishes the close.
//  - Closing, booking the stock, renaming and clearing the mark run as a
//    single EXECUTE BLOCK on the shared transaction: either all is written and
//    committed or none is. A failed close leaves the sale open; what the key
//    and the totals posted before it stays for the next commit.
//  - A completion commits only where durability needs it: the mark, the
//    receipt's number and the booked data (device link), and the close.
//  - Payment parts are taken against the amount due after the header discount
//    (SATEKISKYUZDE), computed before the key stores them (amountDue()); the
//    totals step does not reduce them again, so a retry after a device failure
//    stores and sends the same amounts.
//  - "Fatura" needs the device link: an invoice cannot be registered without it.
#pragma once

#include "fiscal/tinposgmp.h"
#include "sales/sale_completion_queries.h"
#include "sales/sale_completion_steps.h"
#include "sales/sale_hold.h"
#include "sales/till_binding.h"
#include "sales/till_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ib {
class Query;
}

class SaleCompletion : public QObject {
    Q_OBJECT
public:
    using Result = sales::CompletionResult;

    explicit SaleCompletion(sales::TillBinding link, QObject* parent = nullptr);
    ~SaleCompletion() override;

    const sales::TillBinding& link() const { return m_link; }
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

    // "Para Üstü (F8)": the change dialog on the amount due; what the cashier
    // entered (the amount received and the change) is stored in the header.
    // False when the dialog was cancelled or the header could not be written.
    bool paraUstu();

    // What the customer gave and got back on the sale the last key closed
    // (nothing before the first close).
    struct Paid {
        double received = 0;
        double change = 0;
    };
    std::optional<Paid> lastPaid() const { return m_lastPaid; }

    // At the till's start: a sale of this device left with a mark (the program
    // ended during a receipt), or booked but not closed, is made the current
    // sale and settled with the device: booked ones are closed, not booked
    // ones stay open for the cashier. False when nothing was left.
    bool settleLeftSales();
    // The last settleLeftSales left a sale of this device because another
    // till held it then.
    bool leftSalesHeldElsewhere() const { return m_leftElsewhere; }

    // A completion is running in this program (the program's end waits for it).
    static bool anyRunning();
    // Tests watch the completion's steps: "toplam" (totals posted), "isaret" (mark committed),
    // "numara" (receipt number kept), "fis" (fiscal data stored), "kapandi".
    static void setStepObserver(std::function<void(const char*)> observer);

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
    using Pending = sales::Pending;
    Result cashKey(bool withSlip);
    Result cardKey(bool withSlip);
    // resolved: the key has just settled what an earlier attempt of the sale
    // left (startKey) and nothing has run since.
    Result complete(bool resolved = false);
    bool prepareKey();
    // The completion's steps on the till's datasets, its device and its screen.
    sales::Completion steps();
    QString userName() const;
    TInposGMP* device() const { return m_link.FInposGMP ? *m_link.FInposGMP : nullptr; }
    bool deviceActive() const { return m_link.FInposGmpActive && *m_link.FInposGmpActive && device(); }
    void showCustomerDisplay();
    void focusBarcode();
    // What the sale's earlier attempt left (sales::settlePending), a database
    // error shown.
    Pending resolvePending(Result& stop);
    // The close of a sale whose receipt is booked (or sent without the device),
    // then the screen's part: the sale area, the slip, the next sale.
    Result finishClose();
    // The screen after a close: the sale area disabled, the slip when asked, the next sale.
    void afterClose();
    static void step(const char* name);
    // The start of every payment key: lines to sell, and what an earlier
    // attempt of the sale left settled (resolvePending). A result when the key
    // ends there (nothing to sell, stopped, the booked sale closed).
    std::optional<Result> startKey();
    // A payment key's fields (a step of sale_completion_steps), a database error shown.
    bool storeForTheCompletion(const std::function<void(ib::Query&)>& store);
    InvoiceFields invoiceFields() const;
    void setInvoiceFields(const InvoiceFields& f);

    sales::TillBinding m_link;
    bool m_busy = false;
    bool m_leftElsewhere = false; // settleLeftSales left a sale another till held
    std::optional<Paid> m_lastPaid;
    qint64 m_saleId = 0; // the sale the running key completes
};
