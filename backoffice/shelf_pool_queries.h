// Statements of the shelf-label pool (RAFBARKODU, key RFBRKID from
// GEN_RAFBARKODU_ID): the products whose shelf labels are due. Rows added
// with only RFURID and KUL are completed by the database from the product
// (barcode, name, sale price, origin, price-change date).
//
// Every function runs on the given connection and transaction, binds each
// value as a parameter, never commits and never shows anything: the calling
// step commits once (dm1->commit()) or shows the ib::Error.
//
// Other screens hand products to the pool through these:
//   backoffice::shelfpool::addProduct(db, tr, uid, user)     one product, once (the card's F4)
//   backoffice::shelfpool::replaceRows(db, tr, kul, uids)    a screen's own rows, replaced
//                                                           (the purchase invoice: "Alış Fat.")
// then TForm38::showRowsOf(kul) (shelf_pool.h) brings the pool screen up on them.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::shelfpool {

// KUL of the rows a purchase invoice puts into the pool.
inline const QString kPurchaseUser = QStringLiteral("Alış Fat.");

// A product as the pool screen's scan finds it.
struct ScannedProduct {
    qint64 uid = 0;
    QString name;
    QString barcode;
    double price = 0;
};

// ---- lists
// Opens the pool list: the rows of that KUL, or every row when kul is
// empty; always in key order.
void openList(ib::Query& q, const QString& kul);
// The distinct KUL values of the pool, for the user choice.
QStringList users(ib::Database& db, ib::Transaction& tr);

// ---- look-ups
// Products with the code exactly (main barcode or a line of the extra
// barcodes); when there is none, those whose main barcode equals it or whose
// extra barcodes contain it. Oldest first.
QList<ScannedProduct> productsForScan(ib::Database& db, ib::Transaction& tr, const QString& code);
bool holdsProduct(ib::Database& db, ib::Transaction& tr, qint64 uid);          // a row with RFURID = uid
bool holdsBarcode(ib::Database& db, ib::Transaction& tr, const QString& code); // a row with RFBRKDNO = code
int rowCount(ib::Database& db, ib::Transaction& tr);
// The pool rows (RFBRKID) of products priced in "DOLAR" or "EURO", with
// that currency: their RFSATFIY is in that currency.
QMap<qint64, QString> foreignPricedRows(ib::Database& db, ib::Transaction& tr);

// ---- changes (no commit)
// Adds the product (RFURID and KUL only; the database fills the rest) unless
// the pool already holds a row of it. True when a row was added.
bool addProduct(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& user);
// A scanned product with the barcode, name and price the screen shows.
void addScanned(ib::Database& db, ib::Transaction& tr, const ScannedProduct& p, const QString& user);
// Replaces the rows of that KUL by one row per product (in the given order).
void replaceRows(ib::Database& db, ib::Transaction& tr, const QString& kul, const QList<qint64>& uids);
void deleteRow(ib::Database& db, ib::Transaction& tr, qint64 id);
void deleteRowsOf(ib::Database& db, ib::Transaction& tr, const QString& kul);
// Empties the pool; the next row added gets key 1.
void empty(ib::Database& db, ib::Transaction& tr);

// Raises every pool price by percent and rounds it to a whole amount the
// way the database rounds (halves away from zero).
void raisePrices(ib::Database& db, ib::Transaction& tr, int percent);
// Every product in the pool gets the pool's price as its sale price (a
// product listed twice takes its latest row's price), and each pool row of a
// product that exists gets a "Raf Havuzu" price-history row (UFIRMA: user,
// " - " and the time). Returns the number of history rows written.
int pushPrices(ib::Database& db, ib::Transaction& tr, const QString& user, const QDateTime& now);

} // namespace backoffice::shelfpool
