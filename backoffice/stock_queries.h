// Statements of the stock area: the ledger STOK as the initial stock ledger
// lists and corrects it, the stocktakes (STSYMTBL, STKOKUNAN, STKSONUC) and
// their corrections in the ledger, and the stock status work table STOKDRM.
// Every function runs on the given connection, binds typed values as
// parameters and never commits: the calling step commits once.
#pragma once

#include "backoffice/product_queries.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::stock {

// ------------------------------------------------------------ the ledger

// Makes q the ledger list: editable, rows written back by STID.
void makeLedgerDataSet(ib::Query& q);
// The lists of the ledger; `initialOnly`: only "ILK STOK" rows.
Selection ledgerByName(const QString& text, bool initialOnly);
Selection ledgerByBarcode(const QString& text, bool initialOnly);
Selection ledgerAll(bool initialOnly);
Selection ledgerAdjustments(); // "STKDZN" rows
Selection ledgerBetween(const QDate& from, const QDate& to);
Selection ledgerOfProduct(qint64 uid); // one product's rows by date
// Opens a list, ordered by a column of STOK when `orderBy` names one.
void openLedger(ib::Query& q, const Selection& s, const QString& orderBy = {});
// True when `column` is a column of the ledger list (a header the list sorts by).
bool isLedgerColumn(const QString& column);

// ------------------------------------------------------------ stocktakes

// "St.Sy:" and the stocktake's id: the document mark of its ledger rows.
QString countMark(qint64 stocktake);
// A new open stocktake of today by the user (STKSYMNO = STKSYMID); its id.
qint64 newStocktake(ib::Database& db, ib::Transaction& tr, const QString& user, const QDate& today);
bool stocktakeFinished(ib::Database& db, ib::Transaction& tr, qint64 stocktake);
void openStocktakes(ib::Query& q);
// The scans of a stocktake, editable (only STKMIKTAR is changed by the screen).
void makeScanDataSet(ib::Query& q);
void openScans(ib::Query& q, qint64 stocktake);
void openResults(ib::Query& q, qint64 stocktake);

// A count line of the stocktake: the product scanned by the user, no count
// yet. Returns its key STKOKID.
qint64 insertScan(ib::Database& db, ib::Transaction& tr, qint64 stocktake, const products::ProductRow& product,
                  const QString& user);
// The counted quantity of a line of the stocktake; returns the rows changed.
int setScanQuantity(ib::Database& db, ib::Transaction& tr, qint64 stocktake, qint64 line, int quantity);
// Removes a line of the stocktake; returns the rows removed.
int deleteScan(ib::Database& db, ib::Transaction& tr, qint64 stocktake, qint64 line);
// The products a scan finds: those with the text exactly (main barcode or a
// line of the extra barcodes, by index); when there is none, those whose
// main barcode contains the text or one line of whose extra barcodes equals
// it (their UID, UBARKOD and UAD). exactly, when given, tells whether the
// exact look-up found them.
QList<products::ProductRow> productsForScan(ib::Database& db, ib::Transaction& tr, const QString& text,
                                   bool* exactly = nullptr);
// The finder's list of an ambiguous scan, sale price not 0: the products
// with the text exactly when the scan found several of those (exactly),
// else those whose main or extra barcodes contain the text.
Selection scanChoices(const QString& text, bool exactly = false);

// "Hesapla": the stocktake's ledger rows removed, each scan's ledger stock
// (STKDRM) and difference (STKFARK) computed anew.
void computeLedgerStock(ib::Database& db, ib::Transaction& tr, qint64 stocktake);
// "Sayım Sonucu": the results replaced by one row per product (counted sum
// minus ledger stock, valued at the buying and sale prices).
void computeResults(ib::Database& db, ib::Transaction& tr, qint64 stocktake);
struct ResultTotals {
    double cost = 0; // Σ STKALFIYDEG
    double sale = 0; // Σ STKSATFIYDEG
    int rows = 0;
};
ResultTotals resultTotals(ib::Database& db, ib::Transaction& tr, qint64 stocktake);
// "Stok Eşitle": the stocktake's ledger rows replaced by one row per result
// (shortage "alış", surplus "satış"), the stocktake marked finished. Returns
// the number of rows written.
int writeCorrections(ib::Database& db, ib::Transaction& tr, qint64 stocktake, const QDate& today);

// ------------------------------------------------------------ stock status

// "Stok Say": STOKDRM rebuilt from the ledger (keys from 1).
void rebuildStatus(ib::Database& db, ib::Transaction& tr);
// "İlk/Son Stok Tarihleri Ekle".
void addStatusDates(ib::Database& db, ib::Transaction& tr);

struct StatusFilter {
    enum class Kind { All, Group, Name, Supplier, LastExitBefore };
    Kind kind = Kind::All;
    QString group;     // "" = any group
    QString text;      // name or supplier text (contains)
    bool belowMinimum = false;
    QDate date;        // LastExitBefore: on or before
};
// The list of STOKDRM for a filter, ordered by a column when `orderBy` names one.
Selection statusList(const StatusFilter& f, const QString& orderBy = {});
bool isStatusColumn(const QString& column);

struct StatusValues {
    QVariant sale;     // Σ stock × USONSATFIY
    QVariant cost;     // Σ stock × USONALFIYAT
    QVariant entries;  // Σ STDRTOPAL × USONALFIYAT
    QVariant exits;    // −Σ STDRTOPSAT × USONSATFIY
};
// The value figures over the whole of STOKDRM (products with positive stock).
StatusValues statusValues(ib::Database& db, ib::Transaction& tr);
// "Kâr Marjı: % " and sale × 100 / cost rounded half to even, minus 100; the
// number stays empty when the cost sum is empty or 0.
QString marginText(const QVariant& cost, const QVariant& sale);
// A list's number of rows, and its Σ STDRMALTOP and Σ STDRSATTOP (the grid's footer).
struct StatusListFigures {
    int rows = 0;
    QVariant cost, sale; // sums of STDRMALTOP and STDRSATTOP
};
StatusListFigures statusListFigures(ib::Database& db, ib::Transaction& tr, const Selection& list);
int countRows(ib::Database& db, ib::Transaction& tr, const Selection& list);
QStringList statusSuppliers(ib::Database& db, ib::Transaction& tr);
QStringList statusGroups(ib::Database& db, ib::Transaction& tr); // group names of levels 1 and 2

// "Ürün/Stok Sil": URUN_SIL, then the STOKDRM row.
void deleteProductWithStock(ib::Database& db, ib::Transaction& tr, const QString& uid, qint64 statusRow);
// "Stoğu Sil": every ledger row of the product removed, the product passive.
void deleteStockOf(ib::Database& db, ib::Transaction& tr, const QString& uid);
// "Stok Onar": the ledger's copied names and barcodes, then the sale lines' groups.
void repairStock(ib::Database& db, ib::Transaction& tr);

} // namespace backoffice::stock
