// The business steps of the users screen TForm4, apart from its widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace shell::users {

// Opens the user list on q: rows written without a key (by hand or by an
// older version) get one first, committed once when there were any, so every
// listed row can be edited and deleted by its key.
void openList(ib::Database& db, ib::Transaction& tr, ib::Query& q);

// Why "Kaydet" refused a row: the message to show, and whether it is about
// the password (else the name), where the user types next.
struct Refusal {
    QString message;
    bool aboutPassword = false;
};

// "Kaydet": the row being inserted or edited on q in its stored shape (the
// name in Turkish capitals, the typed password as its salted hash, the right
// columns in capitals), posted and committed once. Returns the refusal when
// the row can not be saved so (nothing written, the edit stays open): an
// empty name, "ADMIN" renamed, a new user without a password. Nothing when
// it was saved.
std::optional<Refusal> saveRow(ib::Database& db, ib::Transaction& tr, ib::Query& q, const QString& typedPassword,
                               const QStringList& rightColumns);

// Whether "Sil" may take q's current row: a stored row that is not "ADMIN"
// (by its stored name or the one typed over it).
bool mayDelete(ib::Query& q);
// The current row deleted (a pending edit dropped first), committed once.
void deleteRow(ib::Database& db, ib::Transaction& tr, ib::Query& q);

} // namespace shell::users
