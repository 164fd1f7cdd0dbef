// The statements of the sales reports (TForm33, TForm29, TForm42, TForm22,
// Tpossat), each a named text or a function that builds it; values always
// go in as parameters.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace reports::sales {

// TForm29's till list for the administrator: every user name (KUL).
QStringList userNames(ib::Database& db, ib::Transaction& tr);

// TForm33: one row per product sold in :tar1..:tar2; return lines count
// negative; every row also holds the sums over all rows (TOPMIKTAR,
// TOPTOPLAM, TOPKALAN).
// byComplement reads the period as all time less the months and days around
// it, which productSalesByComplement tells is fewer rows (today: the last day
// with sales to count on).
QString productSalesSql(bool byComplement = false);
bool productSalesByComplement(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to,
                              const QDate& today);
// TForm33's close: the shared transaction it read in is committed, so the
// rows it read are let go.
void endProductSalesReading(ib::Database& db, ib::Transaction& tr);

// The rows of a table of sums kept per day (level 0, `day` the day) and per
// month (level 1, `day` the month's first day) that make up :tar1..:tar2:
// the whole months from the month rows, the days around them from the day
// rows.
QString keptPeriodCondition(const QString& level, const QString& day);

// TForm29: discounted lines (SFATISK below -0.1) of :tar1..:tar2 but returns;
// withTill adds SATKUL = :SATKUL.
QString discountLinesSql(bool withTill);

// TForm42: the first product (oldest) with the text as its barcode or as one
// of its further barcodes; when there is none, the first whose barcode or
// further barcodes contain it.
std::optional<qint64> productByBarcode(ib::Database& db, ib::Transaction& tr, const QString& text);
// TForm42: the product's lines with their headers in :tar1..:tar2 (:UID).
QString productLinesSql();
struct ProductFigures {
    QVariant listed; // Σ quantity of the lines in the range
    QVariant stock;  // Σ STADET
    QVariant sold;   // Σ quantity of every line, negated for return lines
};
ProductFigures productFigures(ib::Database& db, ib::Transaction& tr, qint64 uid, const QDate& from,
                              const QDate& to);

// TForm22: the returns of one day (:tar) and the lines of one sale (:SATID).
QString dayReturnsSql();
QString saleLinesSql();

// Tpossat: sales with a fiscal receipt total in :Tarih1..:Tarih2.
QString receiptedSalesSql();

} // namespace reports::sales
