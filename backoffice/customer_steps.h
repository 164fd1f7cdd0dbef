// The business steps of the customer and supplier screen (TForm7's
// "Kaydet") and of the customer picker's choice (TForm10: the chosen
// account written into the calling screen's document header). They hold no
// widgets and never read the main window: the screen passes its record
// through a small struct of callbacks, or its header dataset, and plain
// values. Each step commits once (commit-retaining) when it wrote; a
// database error goes on to the caller as ib::Error with nothing of the
// step left for the next commit.
//
//   saveAccount(db, tr, record, renameCid, nameAtFocus)  TForm7's "Kaydet"
//   chooseForPurchase(header, yeni, account, today)      the picker's "alfat"
//   chooseForWholesale(header, yeni, account, today, user, admin)  the picker's "sat"
#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

// The chosen account as the picker's callers take it.
struct PickedAccount {
    qint64 cid = 0;
    QString name;     // CFIRMAADI
    int discount = 0; // CISKONTO
    QString address;  // CADRES
    QString note;     // CNOT
};

namespace backoffice::accounts {

// What the save needs of the account record the screen shows.
struct AccountRecord {
    std::function<bool()> editing;       // the record has edits to post (Edit or Insert)
    std::function<void()> post;          // posts them; its own commit waits for the step's
    std::function<QString()> name;       // CFIRMAADI as it stands now
    std::function<QString()> storedName; // CFIRMAADI as stored (the edit's old value)
};

enum class AccountSaved { Nothing, Posted, Renamed };

// "Kaydet". With renameCid (the account "Değiştir" marked, 0 for none) the
// record's post and every copy of its new name are one rename
// (renameAccount); the old name is the stored one while the record is being
// edited, nameAtFocus (the name when the box last got the focus) otherwise.
// Without it the record's edits are posted. One commit either way; Nothing
// when there was nothing to post.
AccountSaved saveAccount(ib::Database& db, ib::Transaction& tr, const AccountRecord& record, qint64 renameCid,
                         const QString& nameAtFocus,
                         const std::function<void(const QString&)>& progress = {});

// The chosen account (its key, name and discount) into a document header,
// posted and committed on the header's transaction; a failure cancels the
// header's edit before the error goes on. False when there was no header to
// write into.
//
// "alfat": with yeni, the header list reopened on the invoices dated today
// and a new header inserted (ALFATNO its key, the three dates today, open,
// "PEŞİN"); otherwise the current header.
bool chooseForPurchase(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today);
// "sat": with yeni, the header list reopened empty (today's, the user's own
// unless admin) and a new header appended (SATFATNO its key, "VADELİ", dated
// and due today, open, the user); otherwise the current header.
bool chooseForWholesale(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today,
                        const QString& user, bool admin);

} // namespace backoffice::accounts
