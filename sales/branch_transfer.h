// The branch transfer: a closed wholesale sale carried over into a branch's
// own database as a purchase invoice from this shop (TForm13's hidden
// Button5 "Transfer", run by the close when the customer's note names the
// branch database as "server:path").
//
// Steps of BranchTransfer::run, in order:
//   1. nothing but the clean-up when the note is empty;
//   2. a sale that went to a branch before: "send again?", saying what will
//      happen (No ends it);
//   3. the three confirmations ("E" is yes; Cancel on any of them ends the
//      transfer without sending);
//   4. ib3 connected to the note;
//   5. exactly one branch account whose name contains this shop's name
//      (none or several: the message, nothing written);
//   6. in the branch, as one unit on ibt3 (committed once, rolled back
//      whole on any failure): a sale sent there before first takes its
//      earlier invoice away (lines, stock, price history, account rows and
//      header), so the branch holds what the last send says; then the
//      purchase header, for each line the
//      product (created or updated), the purchase line, the stock entry
//      ("alış", kind "a") and the price-history row, then the supplier's
//      account rows ("Alış", "Borç" and for "PEŞİN"/"POS" "Alacak");
//   7. here, in one commit: the transfer mark (SSUBESEVK) and, when the
//      third answer was yes, the sale's amounts set to 0;
//   8. always last: ibt3 ended, ib3 disconnected and named back to ib1's
//      database.
// When the branch cannot be reached (4) or refuses what is written (6), the
// user reads which branch, that the sale is closed here and the branch got
// nothing, with the branch server's own words under the details, and is
// asked whether to send it again now (4 to 7 again, with the same answers);
// otherwise reopening and closing the sale sends it later. The branch's
// errors are its own: they never read as the program's connection being
// lost, and never start its reconnecting.
// Progress goes to the close log and the status label through TransferLink.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "platform/ib/ib.h"
#include "sales/wholesale_queries.h"

namespace sales {

// What the transfer needs from the wholesale screen and the main window.
struct TransferLink {
    std::function<void(const QString&)> log;    // a line of the close log (Memo2)
    std::function<void(const QString&)> status; // the status label (Label22)
    std::function<void()> loadRates;            // the main window's rates button
    std::function<double()> dollarRate;         // the main window's rates, 0 until loaded
    std::function<double()> euroRate;
};

enum class TransferResult {
    NoBranch,      // the note is empty
    NotSentAgain,  // sent before, the user said no
    Cancelled,     // a confirmation was cancelled
    ConnectFailed, // the branch database could not be reached (and no new try)
    NoSupplier,    // no or several matching accounts in the branch
    Failed,        // a database error (the branch's, and no new try, or this
                   // shop's); nothing of the sale stays in the branch
    Sent,          // written and committed in the branch
};

class BranchTransfer {
public:
    // local: this shop's connection (dm1->ib1/ibt1); branch: dm1->ib3/ibt3.
    BranchTransfer(ib::Database& local, ib::Transaction& localTr, ib::Database& branch, ib::Transaction& branchTr,
                   TransferLink link);

    // The sale by its key, the customer's note and this shop's name.
    TransferResult run(qint64 satid, const QString& note, const QString& shopName, const QDate& today);

    // The purchase invoice written by the last run that sent (0 otherwise).
    qint64 branchInvoice() const { return m_alid; }

private:
    struct Answers {
        bool stockActive = true;
        bool updateProducts = true;
        bool zeroPrices = true;
    };
    // The sale as this shop holds it: header, lines and each line's product
    // here (empty where it is gone).
    struct SaleData {
        QVariantMap header;
        QList<QVariantMap> lines;
        QList<QVariantMap> ownProducts;
    };
    // What the messages name.
    struct What {
        QString fatno, customer, branch;
    };
    bool confirm(Answers& answers);
    SaleData readSale(qint64 satid);
    TransferResult attempt(const SaleData& sale, const std::optional<wholesale::TransferMark>& earlier,
                           const QString& shopName, const Answers& answers, const QDate& today);
    void branchFailed(const ib::Error& e);
    bool offerRetry(TransferResult result);
    bool connect(const QString& note);
    void disconnect(bool told = true); // told: the close log says so
    void removeEarlier(qint64 alid, qint64 supplierId);
    void write(const SaleData& sale, qint64 supplierId, const QString& supplierName, const Answers& a,
               const QDate& today);
    qint64 writeHeader(const QVariantMap& saleHeader, qint64 supplierId, const QString& supplierName,
                       const QDate& today);
    qint64 branchProduct(const QVariantMap& line, const QVariantMap& ownProduct, bool branchByIndex,
                         const Answers& a, const QDate& today);
    void writeLine(const QVariantMap& line, qint64 alid, qint64 uid, const QString& supplierName,
                   const QDate& saleDate);
    double branchSalePrice(const QString& currency, double ownPrice, double linePrice);
    void log(const QString& text);
    void status(const QString& text);

    ib::Database& m_local;
    ib::Transaction& m_localTr;
    ib::Database& m_branch;
    ib::Transaction& m_branchTr;
    TransferLink m_link;
    qint64 m_alid = 0;
    What m_what;
    std::optional<ib::Error> m_error; // the branch's error of the last try
};

} // namespace sales
