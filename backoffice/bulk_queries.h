// The statements of the bulk product changes (TForm17): the lists it opens,
// the check of a product query typed by the administrator, and the changes,
// each of which touches exactly the listed products (by their UID).
//
// The lists run in a read-only transaction of the screen's own; the changes
// run on the shared transaction and never commit (the screen's step commits
// once for the whole list).
#pragma once

#include "backoffice/product_queries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::bulk {

// ------------------------------------------------------------ lists

// Products whose group column of the level ("UGRUP1".."UGRUP3") equals the name.
Selection byGroup(const QString& levelColumn, const QString& group);
// Products whose UFIRMA equals the supplier.
Selection bySupplier(const QString& supplier);
// Products whose name holds the typed words in this order (blanks become
// "%"; the words' own wildcards match themselves), ordered by UAD.
Selection byNameInOrder(const QString& text);

// Why a typed list query cannot run, or "" when it may: it must be one
// SELECT (not FOR UPDATE) whose every result column is a column of URUNLER,
// UID among them. The text is prepared in `readOnly` and never executed.
QString refusalOfProductQuery(ib::Database& db, ib::Transaction& readOnly, const QString& sql);

// Closes the list, gives it the selection and opens it with every row read.
void openList(ib::Query& list, const Selection& selection);

// Every supplier name for the pick lists: CFIRMAADI of all CARI rows, in the
// table's order.
QStringList accountNames(ib::Database& db, ib::Transaction& tr);

// ------------------------------------------------------------ changes

struct ListedProduct {
    qint64 uid = 0;
    double salePrice = 0;
};
// UID and sale price of every row of an open list, first to last.
QList<ListedProduct> listedProducts(ib::Query& list);

// The sale price raised (or lowered) by a whole percentage, rounded to a
// whole currency unit with halves to the even unit: 12,50 + 10 % = 14,
// 25 - 10 % = 22. The price is taken to currency precision (4 decimals)
// before rounding, so 22,5 computed as 22,4999999 still counts as a half.
double changedPrice(double price, int percent, bool raise);

// Progress of a change: rows done and rows in all, after each row.
using Progress = std::function<void(int done, int total)>;

struct NewPrice {
    qint64 uid = 0;
    double price = 0;
};
// USONSATFIY of each product to its own new price.
void setSalePrices(ib::Database& db, ib::Transaction& tr, const QList<NewPrice>& prices,
                   const Progress& progress = {});

// The columns a bulk change sets to one value for every listed product.
enum class Column { SalePrice, BuyPrice, Group1, Group2, Group3, Supplier };
// Sets the column of exactly these products to the value.
void setColumn(ib::Database& db, ib::Transaction& tr, const QList<qint64>& uids, Column column,
               const QVariant& value, const Progress& progress = {});

} // namespace backoffice::bulk
