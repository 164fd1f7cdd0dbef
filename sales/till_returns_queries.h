// The statements of the till's returns, discounts, return offsets and line
// edits (till_returns.h), one named function each. Each runs on the given
// connection and transaction, binds every value as a parameter and never
// commits: the step that calls it commits once.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace sales::returns {

// Name of the built-in returns account (CARI.CFIRMAADI).
QString accountName();

struct Account {
    QString cid;
    QString name;
};
// The returns account, nullopt when the shop has none.
std::optional<Account> returnsAccount(ib::Database& db, ib::Transaction& tr);

// Lines the sale has stored.
int storedLineCount(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The sale's stock rows of a sale or a return ("s", "i").
void deleteSaleStock(ib::Database& db, ib::Transaction& tr, qint64 satId);
// ST_EKLE with "i": the return's lines back into stock.
void bookReturnStock(ib::Database& db, ib::Transaction& tr, const QString& satFatNo);

// A return sale of the returns account, found by its number.
struct ReturnSale {
    qint64 satId = 0;
    double total = 0; // SATGENELTOP (negative for a return)
    QString note;     // SATALAN1
};
std::optional<ReturnSale> findReturn(ib::Database& db, ib::Transaction& tr, const QString& satFatNo,
                                     const QString& cid);
// The note of some sale header that starts with prefix (empty when none).
QString noteStartingWith(ib::Database& db, ib::Transaction& tr, const QString& prefix);
// A header's note (SATALAN1; empty when none or no such header).
QString noteOf(ib::Database& db, ib::Transaction& tr, qint64 satId);
// Writes note into the header only while its note is empty; true when it did.
bool claimEmptyNote(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& note);
// Empties the header's note while it is still `note`.
void releaseNote(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& note);

// The number and note of a sale header, nullopt when it is gone.
struct SaleNote {
    QString satFatNo;
    QString note;
};
std::optional<SaleNote> saleNote(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The return numbered satFatNo of the account cid takes note while its note is empty.
void markReturnUsed(ib::Database& db, ib::Transaction& tr, const QString& satFatNo, const QString& cid,
                    const QString& note);
// The return numbered satFatNo of the account cid loses its note while it is `note`.
void releaseReturn(ib::Database& db, ib::Transaction& tr, const QString& satFatNo, const QString& cid,
                   const QString& note);

// A product's sale price made lasting, with its price-history row (UFIYDEG)
// of a till: `firma` the user and time, `source` the document kind.
void setSalePrice(ib::Database& db, ib::Transaction& tr, qint64 uid, double price);
void addSalePriceHistory(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& firma,
                         double price, const QDate& day, const QString& source);

// What a line takes of its product after a price edit.
struct LineProduct {
    QString activeFlag;  // UAKPAS
    double buyPrice = 0; // USONALFIYAT
};
std::optional<LineProduct> lineProduct(ib::Database& db, ib::Transaction& tr, qint64 uid);

// The products "Ürün Çıkar" finds for a code (their UIDs): the code exactly
// first, by index; only a code no product has exactly is looked for inside
// the extra barcodes of every product.
QStringList productsWithCode(ib::Database& db, ib::Transaction& tr, const QString& code);

} // namespace sales::returns
