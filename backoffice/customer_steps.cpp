/*
 * Writes account choices into document headers and saves account edits, each as one ib::inAction
 * business action. chooseForPurchase and chooseForWholesale pass writeAccountChoice the column
 * names of their header. For a new document they also pass a function that reopens the header
 * list, adds a row and fills its key, number, dates and state. writeAccountChoice then sets the
 * account fields and posts. saveAccount renames through renameAccount when given a cid; otherwise
 * it posts a record being edited.
 */
#include "backoffice/customer_steps.h"

#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"

#include <QScopeGuard>

namespace backoffice::accounts {

namespace {

// The account columns of a header.
struct AccountColumns {
    const char* id;
    const char* name;
    const char* discount;
};
// The id, name and discount columns written by writeAccountChoice, one set for each header kind.
const AccountColumns kSaleAccount{"SATFIRMAID", "SATFIRMAADI", "SATEKISKYUZDE"};
const AccountColumns kPurchaseAccount{"ALFATFIRMAID", "ALFATFIRMAADI", "ALFATEKISKYUZDE"};

// The new row's key: from the dataset's generator, else taken here.
qint64 keyOf(ib::Query& q, const char* keyField, const char* generator) {
    // A key already filled in is kept. Only a null key takes a new value from genId, on the
    // query's own database and transaction.
    ib::Field& key = q.fieldByName(QLatin1String(keyField));
    if (key.isNull()) key.setValue(ib::genId(*q.database(), *q.transaction(), QLatin1String(generator)));
    return key.asLargeInt();
}

// The chosen account into a header, posted and committed: into a new one
// that newHeader opens and inserts, or (without it) into the current one.
bool writeAccountChoice(ib::Query& header, const AccountColumns& columns, const PickedAccount& account,
                        const std::function<void(ib::Query&)>& newHeader) {
    // Without newHeader there must be a current row; an inactive or empty header gives false and
    // changes nothing.
    if (!newHeader && (!header.active() || header.isEmpty())) return false;
    // A failed write leaves no half-chosen header behind, before the message.
    auto cancel = qScopeGuard([&] {
        if (editing(header)) header.cancel();
    });
    if (newHeader)
        newHeader(header);
    else if (!editing(header))
        header.edit();
    // The cid is written as text.
    ib::set(header, columns.id, QString::number(account.cid));
    ib::set(header, columns.name, account.name);
    ib::set(header, columns.discount, account.discount);
    ib::inAction(*header.database(), *header.transaction(), [&] { header.post(); });
    cancel.dismiss();
    return true;
}

} // namespace

AccountSaved saveAccount(ib::Database& db, ib::Transaction& tr, const AccountRecord& record, qint64 renameCid,
                         const QString& nameAtFocus, const std::function<void(const QString&)>& progress) {
    // A nonzero renameCid takes the rename path. The record's post runs inside renameAccount
    // through the callback, and only if the record is being edited. The result is Renamed either
    // way.
    if (renameCid != 0) {
        // The old name as stored, whatever the box showed when it got the focus.
        const QString oldName = record.editing() ? record.storedName() : nameAtFocus;
        const QString newName = record.name();
        renameAccount(
            db, tr,
            [&] {
                if (record.editing()) record.post();
            },
            renameCid, newName, oldName, progress);
        return AccountSaved::Renamed;
    }
    // Nothing being edited means no action runs.
    if (!record.editing()) return AccountSaved::Nothing;
    ib::inAction(db, tr, [&] { record.post(); });
    return AccountSaved::Posted;
}

bool chooseForPurchase(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today) {
    if (!yeni) return writeAccountChoice(header, kPurchaseAccount, account, {});
    return writeAccountChoice(header, kPurchaseAccount, account, [&today](ib::Query& h) {
        openPurchaseHeadersOn(h, today);
        h.insert();
        // Example: a key of 1234 gives ALFATNO "1234"; the document number is the key as text.
        const qint64 alid = keyOf(h, "ALID", "GEN_ALFATBASLIK_ID");
        ib::set(h, "ALFATNO", QString::number(alid));
        ib::set(h, "ALFATTARIHI", today);
        ib::set(h, "ALFATVADETARIHI", today);
        ib::set(h, "ALFSTOKTARIHI", today);
        ib::set(h, "ALFATAK", QStringLiteral("A"));
        ib::set(h, "ALFATTIPI", QStringLiteral("PEŞİN"));
    });
}

bool chooseForWholesale(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today,
                        const QString& user, bool admin) {
    if (!yeni) return writeAccountChoice(header, kSaleAccount, account, {});
    return writeAccountChoice(header, kSaleAccount, account, [&](ib::Query& h) {
        openNoWholesaleHeader(h, today, user, admin);
        h.append();
        // SATFATNO is likewise the new SATID as text.
        const qint64 satid = keyOf(h, "SATID", "GEN_SBASLIK_ID");
        ib::set(h, "SATFATNO", QString::number(satid));
        ib::set(h, "SATTIPI", QStringLiteral("VADELİ"));
        ib::set(h, "SATTARIHI", today);
        ib::set(h, "SATVADETARIHI", today);
        ib::set(h, "SATAK", QStringLiteral("A"));
        ib::set(h, "SATKUL", user);
    });
}

} // namespace backoffice::accounts
