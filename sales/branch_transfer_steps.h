// The branch transfer's steps: a closed wholesale sale carried over into a
// branch's own database as a purchase invoice from this shop. They hold no
// widgets and never read the main window or the data module: the screen
// hands them the session value (this shop's connection and name), the
// branch connection (the data module's ib3/ibt3), the sale and a TransferLink through which they ask
// their questions, tell their progress and their errors, and read the rates
// and the clock.
//
// sendToBranch, in order:
//   1. nothing but the clean-up when the note is empty;
//   2. a sale that went to a branch before: "send again?", saying what will
//      happen (No ends it);
//   3. the three confirmations ("E" is yes; Cancel on any of them ends the
//      transfer without sending);
//   4. the branch connection connected to the note;
//   5. exactly one branch account whose name contains this shop's name
//      (none or several: the message, nothing written);
//   6. in the branch, as one action (committed once, undone whole on any
//      failure): a sale sent there before first takes its earlier invoice
//      away (lines, stock, price history, account rows and header), so the
//      branch holds what the last send says; then the purchase header, for
//      each line the product (created or updated), the purchase line, the
//      stock entry ("alış", kind "a") and the price-history row, then the
//      supplier's account rows ("Alış", "Borç" and for "PEŞİN"/"POS"
//      "Alacak");
//   7. here, in one commit: the transfer mark (SSUBESEVK) and, when the
//      third answer was yes, the sale's amounts set to 0;
//   8. always last: the branch transaction ended, the branch disconnected
//      and named back to this shop's database.
// When the branch cannot be reached (4) or refuses what is written (6), the
// user reads which branch, that the sale is closed here and the branch got
// nothing, with the branch server's own words under the details, and is
// asked whether to send it again now (4 to 7 again, with the same answers);
// otherwise reopening and closing the sale sends it later. The branch's
// errors are its own: they are told as the branch's (branchFailed), never as
// the program's connection being lost. The sale here stays as the close
// left it whatever the branch did: only a send that went through marks it.
#pragma once

#include "common/session.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ib {
class Database;
class Error;
class Transaction;
} // namespace ib

namespace sales {

// What the transfer needs of the screen that runs it. Left empty: nothing
// is logged or shown, a question is answered no (an input is cancelled), the
// rates are not loaded (0), the clock is the machine's.
struct TransferLink {
    std::function<void(const QString&)> log;    // a line of the close log (Memo2)
    std::function<void(const QString&)> status; // the status label (Label22)
    std::function<void()> loadRates;            // the main window's rates button
    std::function<double()> dollarRate;         // the main window's rates, 0 until loaded
    std::function<double()> euroRate;

    // The questions and messages.
    std::function<bool(const QString& text)> ask; // yes / no
    std::function<bool(const QString& text, const QString& details)>
        askWithDetails; // yes / no, details below
    std::function<std::optional<QString>(const QString& caption, const QString& prompt,
                                         const QString& preset)>
        input;                                       // the typed text, nullopt when cancelled
    std::function<void(const QString& text)> warn;   // a warning
    std::function<void(const QString& text)> inform; // an information message

    // Errors: this shop's database refused a step (told to the user); an
    // error of the branch (for the log only); the branch's error in the
    // user's words.
    std::function<void(const ib::Error&)> localFailed;
    std::function<void(const ib::Error&)> branchFailed;
    std::function<QString(const ib::Error&)> branchErrorText;

    std::function<QDateTime()> now; // the transfer mark's time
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

// The branch's connection: connected only while the transfer runs.
struct BranchConnection {
    ib::Database& db;
    ib::Transaction& tr;
};

// What is sent: the sale by its key, the customer's note naming the branch
// database ("server:path"), and today.
struct TransferOrder {
    qint64 satid = 0;
    QString note;
    QDate today;
};

struct TransferOutcome {
    TransferResult result = TransferResult::NoBranch;
    qint64 branchInvoice = 0; // the purchase invoice written in the branch (0 unless Sent)
};

// The transfer of the order's sale from the session's connection to the
// branch, found there by the session's firm name (this shop's name); the
// steps above.
TransferOutcome sendToBranch(const kv::Session& s, BranchConnection branch, const TransferOrder& order,
                             const TransferLink& link);

} // namespace sales
