// The branch transfer as the wholesale screen runs it: a closed wholesale
// sale carried over into a branch's own database as a purchase invoice from
// this shop (TForm13's hidden Button5 "Transfer", run by the close when the
// customer's note names the branch database as "server:path").
//
// BranchTransfer runs the transfer's steps (branch_transfer_steps.h, where
// the order of what it does is told) with this program's dialogs for the
// questions and messages a TransferLink leaves empty, the database errors
// shown and logged as the program's are, and the test clock; progress goes
// to the close log and the status label through the link.
#pragma once

#include "sales/branch_transfer_steps.h"

#include <QDate>
#include <QString>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace sales {

class BranchTransfer {
public:
    // local: this shop's connection (the session's); branch: dm1->ib3/ibt3.
    BranchTransfer(ib::Database& local, ib::Transaction& localTr, ib::Database& branch,
                   ib::Transaction& branchTr, TransferLink link);

    // The sale by its key, the customer's note and this shop's name.
    TransferResult run(qint64 satid, const QString& note, const QString& shopName, const QDate& today);

    // The purchase invoice written by the last run that sent (0 otherwise).
    qint64 branchInvoice() const { return m_alid; }

private:
    ib::Database& m_local;
    ib::Transaction& m_localTr;
    ib::Database& m_branch;
    ib::Transaction& m_branchTr;
    TransferLink m_link;
    qint64 m_alid = 0;
};

} // namespace sales
