// The statements of the branch transfer (branch_transfer_steps.h), on either
// database: this shop's or the branch's. Each runs on the connection and
// transaction it is given and never commits: the transfer commits the
// branch's transaction once, when everything of the sale is written.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace sales::transfer {

// The rows come back as maps of their columns by name (in capitals), as the
// transfer copies them into the other database's rows.

// The products of a database with the barcode as main barcode or as one
// line of the extra barcodes, oldest first; none for an empty barcode.
// byIndex: the database keeps the extra barcodes' table (URUNBARKOD, schema
// version 2), so a plain code is found by index.
QList<QVariantMap> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& barcode,
                                       bool byIndex = true);

// ---- this shop

// The sale header and its lines (every column), the lines in their order.
std::optional<QVariantMap> saleHeader(ib::Database& db, ib::Transaction& tr, qint64 satid);
QList<QVariantMap> saleLines(ib::Database& db, ib::Transaction& tr, qint64 satid);
// A product by its id as a sale line keeps it (text); none for an empty id.
std::optional<QVariantMap> productById(ib::Database& db, ib::Transaction& tr, const QString& uid);

// ---- the branch

// Accounts whose name contains the text (LIKE, its wildcards literal).
QList<QVariantMap> accountsNamedLike(ib::Database& db, ib::Transaction& tr, const QString& text);
// The supplier (ALFATFIRMAID) of a purchase invoice; nullopt when there is none.
std::optional<QString> invoiceSupplier(ib::Database& db, ib::Transaction& tr, qint64 alid);
// A purchase invoice with everything the branch's purchase screens write
// with it: price history, stock entries ("alış"), account rows ("Alış"),
// lines and header.
void removePurchaseInvoice(ib::Database& db, ib::Transaction& tr, qint64 alid);

// The purchase header: the columns of ALFATBASLIK by name (ALID its key).
void insertPurchaseHeader(ib::Database& db, ib::Transaction& tr, const QVariantMap& columns);
// A product row of the columns given by name (UID its key).
void insertProduct(ib::Database& db, ib::Transaction& tr, const QVariantMap& columns);
// The columns given by name on the product uid; UPARTINO becomes 'TL'.
void updateProduct(ib::Database& db, ib::Transaction& tr, qint64 uid, const QVariantMap& columns);
// The product's stock state (UAKPAS "A"/"P") and its date.
void setStockState(ib::Database& db, ib::Transaction& tr, qint64 uid, bool active, const QDate& day);
// UID, UAD, UKOD, UBARKOD of a product (nullopt when it is gone).
std::optional<QVariantMap> productNames(ib::Database& db, ib::Transaction& tr, qint64 uid);
// A purchase line: the columns of ALFATDETAY by name.
void insertPurchaseLine(ib::Database& db, ib::Transaction& tr, const QVariantMap& columns);

struct PurchaseStock {
    QString invoiceNo; // STASFNO
    qint64 alid = 0;   // STASID
    qint64 uid = 0;
    QString name, barcode;
    QDate day;
    int quantity = 0;
};
// The stock entry of a purchase line ("alış", kind "a").
void insertPurchaseStock(ib::Database& db, ib::Transaction& tr, const PurchaseStock& row);
// The price-history row of a purchase line: its unit price from the supplier.
void insertPurchasePrice(ib::Database& db, ib::Transaction& tr, const QString& invoiceNo, qint64 uid,
                         const QString& supplier, double unitPrice, const QDate& day);

struct AccountRow {
    qint64 cid = 0;
    QString name;
    QDate day;
    double amount = 0;
    QString side;          // CKODTIP: "Borç" / "Alacak"
    QVariant detail, flag; // CKTIPDETAY, CKAK (null when not set)
    QString invoiceNo;     // CKASFID
};
// A supplier's account row of a purchase ("Alış").
void insertPurchaseAccountRow(ib::Database& db, ib::Transaction& tr, const AccountRow& row);

} // namespace sales::transfer
