// The statements of the Excel product import (backoffice/product_import.h),
// each prepared once for a whole import and run again for every row: the
// barcode's owners, a new product with its stock and price-history rows
// (one round trip), a product's update with its price-history and
// initial-stock rows. Nothing here
// commits; the import runs its rows in actions of its own.
#pragma once

#include "backoffice/product_queries.h"

#include <QDate>
#include <QString>

#include <map>
#include <memory>

namespace ib {
class Database;
class Statement;
class Transaction;
} // namespace ib

namespace backoffice {

namespace products {

// A product row as the import writes it. Texts as they are stored (upper-
// cased and cut to their columns by the caller); a null text leaves the
// column of an updated product as it is.
struct ImportedProduct {
    QString barcode;
    QString name;
    QString supplier;
    std::optional<double> buyPrice; // an update leaves an absent price as it is
    std::optional<double> salePrice;
    QString group1, group2, group3;
    int vat = 20;
    QString active;        // "A" or "P"; null: an updated product keeps its mark
    QString extraBarcodes; // OBRK2 as it is to be stored; null: kept
    QDate stockDate;       // USTKGTAR of a new product
};

// What the database stored for the product (the history and stock rows
// copy these).
struct StoredProduct {
    qint64 uid = 0;
    QString barcode;
    QString name;
    double buyPrice = 0;
    double salePrice = 0;
};

class ImportStatements {
public:
    ImportStatements(ib::Database& db, ib::Transaction& tr);
    ~ImportStatements();
    ImportStatements(const ImportStatements&) = delete;
    ImportStatements& operator=(const ImportStatements&) = delete;

    // The products that own the code (as barcodeOwners).
    QList<ProductRow> owners(const QString& code);
    // A new product with its "ILK STOK" row (when quantity is not 0) and its
    // "Excelden" price-history row, in one statement.
    StoredProduct insertWithRows(const ImportedProduct& p, int quantity, const QString& userAndTime,
                                 const QDate& day);
    StoredProduct update(qint64 uid, const ImportedProduct& p);
    // An "Excelden" price-history row of the stored prices.
    void addHistory(const StoredProduct& p, const QString& userAndTime, const QDate& day);
    // An "ILK STOK" row (as addInitialStock).
    void addStock(const StoredProduct& p, int quantity, const QDate& day);

private:
    ib::Statement& statement(const QString& sql);
    StoredProduct stored(ib::Statement& s);
    ib::Database& m_db;
    ib::Transaction& m_tr;
    std::map<QString, std::unique_ptr<ib::Statement>> m_prepared;
};

} // namespace products

} // namespace backoffice
