// The business steps of the account screens that change rows: each runs its
// statements (account_queries.h) on the connection and transaction given and
// commits once, with commit-retaining, when it is done; on a database error
// it throws ib::Error and leaves nothing of itself for the next commit.
#pragma once

#include "backoffice/account_queries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace backoffice::accounts {

// "Ekle": a new account "MÜŞTERİ" with the name as typed. Returns its CID.
qint64 addAccount(ib::Database& db, ib::Transaction& tr, const QString& name);

// The account row's pending post (postAccount) and the copies of its new
// name (copyAccountName), all in one commit: a second connection sees either
// all of it or none. A failure undoes this rename only, not what another
// screen left for the next commit.
void renameAccount(ib::Database& db, ib::Transaction& tr, const std::function<void()>& postAccount,
                   qint64 cid, const QString& newName, const QString& oldName,
                   const std::function<void(const QString&)>& progress = {});

// "Ödeme Yap" / "Ödeme Al": the payment row. Returns its CKID.
qint64 recordPayment(ib::Database& db, ib::Transaction& tr, const Payment& p);

// The corrections of a manual movement.
void correctMovementDate(ib::Database& db, ib::Transaction& tr, qint64 ckid, const QDate& date);
void correctMovementAmount(ib::Database& db, ib::Transaction& tr, qint64 ckid, double amount);

// One movement of the card's list as the running balance reads it.
struct ListedMovement {
    qint64 ckid = 0;  // 0 for a row without a key yet: counted, not written
    QString side;     // CKODTIP
    double amount = 0; // CKTUTAR
    QVariant stored;  // CKBAKIYE as read; invalid for NULL
};
// The running balance (runningBalance) of the movements in the order given,
// written into CKBAKIYE of each row whose stored value differs, in one
// commit; a failure leaves none of them. Returns the balances, one per row.
QList<double> storeRunningBalance(ib::Database& db, ib::Transaction& tr, const QList<ListedMovement>& rows);

// "Sil" on the card's movements.
enum class MovementDelete {
    Deleted,
    FromDocument, // a row of a sale or purchase: refused before the question
    Declined,     // the question answered no
    Gone,         // no such movement (another PC removed it)
};
// Deletes a manual movement (a payment, a row of the Enter chain: CKAK "a")
// once confirm() says yes; one commit.
MovementDelete deleteMovement(ib::Database& db, ib::Transaction& tr, qint64 ckid,
                              const std::function<bool()>& confirm);

} // namespace backoffice::accounts
