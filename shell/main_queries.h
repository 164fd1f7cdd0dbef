// The statements of the main window and the login: the firm row, the
// logged-in user's rights row, the user's stored password and the price
// check's product. Each takes the connection and transaction (or the
// dataset that keeps the row), binds every value as a parameter and never
// commits.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace shell {

// The columns of FIRMABILGI that its update statement writes.
const QStringList& firmRowColumns();
// Gives q the firm row's select and an update statement for every column
// (the main window's IBQuery1, the firm panel's ib1); q is not opened.
void prepareFirmRow(ib::Query& q);

// Opens q on the KUL row of the user (his "E"/"H" right columns); a row
// opened before is read again with the user given.
void openUserRow(ib::Query& q, const QString& user);

// The stored password of a user (KULSIFRE); nullopt when no user has the name.
std::optional<QString> storedPassword(ib::Database& db, ib::Transaction& tr, const QString& user);

// The product the price check shows for a typed code: one with the code
// exactly (main or extra barcode), else the first whose barcodes contain it
// ('%', '_' and '\' taken literally). nullopt when there is none.
struct PriceCheckProduct {
    double price = 0; // USONSATFIY as stored, without currency conversion
    QString name;     // UAD
};
std::optional<PriceCheckProduct> priceCheckProduct(ib::Database& db, ib::Transaction& tr,
                                                   const QString& code);

} // namespace shell
