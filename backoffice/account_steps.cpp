/*
 * Runs each account, payment and movement statement inside ib::inAction on the connection and
 * transaction passed in. The lambdas capture by reference, so a key made inside the action (CID,
 * CKID) lands in a local that starts at 0 and is returned after the action ends.
 * storeRunningBalance works out every balance before its action begins. deleteMovement reads the
 * mark and asks its question before any action starts, so a refusal or a no writes nothing.
 */
#include "backoffice/account_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace backoffice::accounts {

qint64 addAccount(ib::Database& db, ib::Transaction& tr, const QString& name) {
    qint64 cid = 0;
    ib::inAction(db, tr, [&] { cid = insertAccount(db, tr, name); });
    return cid;
}

void renameAccount(ib::Database& db, ib::Transaction& tr, const std::function<void()>& postAccount,
                   qint64 cid, const QString& newName, const QString& oldName,
                   const std::function<void(const QString&)>& progress) {
    ib::inAction(db, tr, [&] {
        // An empty postAccount is skipped; otherwise the account's post runs before the name
        // copies, both inside the one action.
        if (postAccount) postAccount();
        copyAccountName(db, tr, cid, newName, oldName, progress);
    });
}

qint64 recordPayment(ib::Database& db, ib::Transaction& tr, const Payment& p) {
    qint64 ckid = 0;
    ib::inAction(db, tr, [&] { ckid = insertPayment(db, tr, p); });
    return ckid;
}

void correctMovementDate(ib::Database& db, ib::Transaction& tr, qint64 ckid, const QDate& date) {
    ib::inAction(db, tr, [&] { setMovementDate(db, tr, ckid, date); });
}

void correctMovementAmount(ib::Database& db, ib::Transaction& tr, qint64 ckid, double amount) {
    ib::inAction(db, tr, [&] { setMovementAmount(db, tr, ckid, amount); });
}

QList<double> storeRunningBalance(ib::Database& db, ib::Transaction& tr, const QList<ListedMovement>& rows) {
    QList<LedgerRow> ledger;
    ledger.reserve(rows.size());
    for (const ListedMovement& m : rows)
        ledger << LedgerRow{m.side, m.amount};
    const QList<double> balances = runningBalance(ledger);
    ib::inAction(db, tr, [&] {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ListedMovement& m = rows[i];
            if (m.ckid == 0) continue;
            // A stored value within 1e-9 is left as is: a stored 150.0 against a computed
            // 150.0000000001 writes nothing, while a NULL is always written.
            if (m.stored.isValid() && !m.stored.isNull() && qAbs(m.stored.toDouble() - balances[i]) <= 1e-9)
                continue;
            setMovementBalance(db, tr, m.ckid, balances[i]);
        }
    });
    return balances;
}

MovementDelete deleteMovement(ib::Database& db, ib::Transaction& tr, qint64 ckid,
                              const std::function<bool()>& confirm) {
    const std::optional<QString> mark = movementMark(db, tr, ckid);
    if (!mark) return MovementDelete::Gone;
    if (*mark != QLatin1String("a")) return MovementDelete::FromDocument;
    if (confirm && !confirm()) return MovementDelete::Declined;
    MovementDelete outcome = MovementDelete::Deleted;
    ib::inAction(db, tr, [&] {
        // No row deleted means the movement vanished after its mark was read, so the outcome
        // becomes Gone.
        if (deleteManualMovement(db, tr, ckid) == 0) outcome = MovementDelete::Gone;
    });
    return outcome;
}

} // namespace backoffice::accounts
