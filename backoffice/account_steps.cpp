#include "backoffice/account_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace backoffice::accounts {

qint64 addAccount(ib::Database& db, ib::Transaction& tr, const QString& name) {
    const qint64 cid = insertAccount(db, tr, name);
    tr.commitRetaining();
    return cid;
}

void renameAccount(ib::Database& db, ib::Transaction& tr, const std::function<void()>& postAccount,
                   qint64 cid, const QString& newName, const QString& oldName,
                   const std::function<void(const QString&)>& progress) {
    ib::inAction(db, tr, [&] {
        if (postAccount) postAccount();
        copyAccountName(db, tr, cid, newName, oldName, progress);
    });
}

qint64 recordPayment(ib::Database& db, ib::Transaction& tr, const Payment& p) {
    const qint64 ckid = insertPayment(db, tr, p);
    tr.commitRetaining();
    return ckid;
}

void correctMovementDate(ib::Database& db, ib::Transaction& tr, qint64 ckid, const QDate& date) {
    setMovementDate(db, tr, ckid, date);
    tr.commitRetaining();
}

void correctMovementAmount(ib::Database& db, ib::Transaction& tr, qint64 ckid, double amount) {
    setMovementAmount(db, tr, ckid, amount);
    tr.commitRetaining();
}

} // namespace backoffice::accounts
