// The retail till's statements, one named function each. A statement runs on
// the connection and transaction it is given (the till's: dm1->ib1 /
// dm1->ibt1); a selection is the text and parameters a dataset of the till
// opens. Every value is bound as a parameter; nothing here commits or shows
// anything: an ib::Error passes on to the step that called them, which
// commits once or shows the error.
//
//   productsWithBarcode(code, pricedOnly) the exact barcode look-up (barcode or one of the extra barcodes)
//   productsByBarcode(code, pricedOnly)  the containing look-up (barcode or second barcode contains the code)
//   openSelection(view, selection)       opens a dataset the till shows on a selection
//   saleHeader(satId), saleLines(satId)  the till's current sale and its lines
//   saleHeaders(...)                     the till's header lists (open, of a day, by number)
//   insertUnknownProduct(db, tr, code, today) the product made for an unknown barcode
//   claimDayNumber(db, tr, day, satId)   the day's sale number of a new header, unique across tills
//   bindSaleHeader(q) / bindSaleLines(q) whole-row writing of SBASLIK and SFATDETAY
//   containingPattern(text)              a LIKE pattern for "contains", wildcards literal
#pragma once

#include "shell/barcode_queries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace sales {

// A select with its parameters, for a dataset of the till or a list window
// (the product finder) to open.
using Selection = shell::Selection;

// A LIKE pattern (escape '\') that finds the text anywhere; the text's own
// '%', '_' and '\' stay literal.
QString containingPattern(const QString& text);

// The barcode look-ups of shell/barcode_queries.h, which every screen a
// barcode is typed into shares.
// Products whose barcode (UBARKOD) or one of whose extra barcodes (a line of
// OBRK2, kept in URUNBARKOD by the database) is exactly code, cheapest
// first; pricedOnly keeps those with a sale price above 0. Read by index.
Selection productsWithBarcode(const QString& code, bool pricedOnly);

// False for a code no product can have exactly (empty, or longer than an
// extra barcode is kept): the exact look-up is skipped for it.
bool exactBarcodeCanMatch(const QString& code);

// Products whose barcode (UBARKOD) or second barcode (OBRK2) contains code,
// cheapest first; pricedOnly keeps those with a sale price above 0. Reads
// every product: the fallback when no product has the exact code.
Selection productsByBarcode(const QString& code, bool pricedOnly);

// Closes view, gives it the selection and opens it.
void openSelection(ib::Query& view, const Selection& selection);

// ---- the till's datasets

// The sale header by its key, and its lines in the order they were rung up.
Selection saleHeader(qint64 satId);
Selection saleLines(qint64 satId);
// One line by its key (:SFATID), as a line dataset reads a posted line back.
QString saleLineRefresh();
// The count of a day's headers (:BUGUN).
QString dayHeaderCount();
// Header lists, ordered by key: of a day (only the open ones when openOnly),
// or by number; of the user's own sales (SATKUL), of every user's without one.
Selection saleHeadersOfDay(const QDate& day, bool openOnly, const std::optional<QString>& user);
Selection saleHeadersNumbered(const QString& satFatNo, const std::optional<QString>& user);
// A product by its key, every column.
Selection productById(qint64 uid);
// The search words of a typed name: runs of characters above the blank.
QStringList searchWords(const QString& text);
// The finder's name search ("Bul"): products with a sale price whose name
// contains every word of text, dearest first. Empty sql without words.
Selection productsByNameWords(const QString& text);
// The stock on hand of a product (:uid, its key as text): one row with the
// sum of its STOK quantities (TOPLAM), none without any.
QString productStockTotal();
// Products whose name contains every word, priced or not.
Selection productsWithNameWords(const QStringList& words);
// The user's rights row (KUL).
Selection userRights(const QString& user);

// ---- look-ups

// The lines' total (SFATTOPLAM) of a sale, 0 without lines.
double linesTotal(ib::Database& db, ib::Transaction& tr, qint64 satId);
// Whether a product with that key exists.
bool productExists(ib::Database& db, ib::Transaction& tr, qint64 uid);
// A product's special tax (UOTV), null when it has none or is gone.
QVariant productSpecialTax(ib::Database& db, ib::Transaction& tr, qint64 uid);
// The products on the quick buttons of a page (HIZLI by HGRAD), in the order
// they were placed.
struct QuickButtonRow {
    QString button;    // HUBUTONNO
    QString name;      // HUAD
    QString productId; // HURID
};
QList<QuickButtonRow> quickButtonsOfPage(ib::Database& db, ib::Transaction& tr, const QString& page);
// Lines of the product (SFATUID) on the sale.
int productLineCount(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& uid);
// The account a retail sale is written to: "PAREKENDE".
struct RetailAccount {
    QString cid;
    QString name;
    QString discount; // CISKONTO as the till shows it
};
std::optional<RetailAccount> retailAccount(ib::Database& db, ib::Transaction& tr);

// ---- changes

// Inserts the product the till makes for a barcode it does not know: named
// "<code> - BARKODLU TANIMSIZ ÜRÜN", passive, prices 0, unit "ADET", 20 % VAT,
// stock limits 2 and 50, dated today. Returns its UID (from GEN_URUNLER_ID).
qint64 insertUnknownProduct(ib::Database& db, ib::Transaction& tr, const QString& code, const QDate& today);

// The day's sale number (SATFATNOGUN) of the new header satId, claimed in
// SATGUNNO under its key (day, number): the count of the day's headers, or
// one above the highest number the day has given when that is higher. A
// number another till holds (its claim not yet committed, or committed
// meanwhile) is passed over for the next one, so two tills never get the
// same. The claim is committed with the header's own commit.
int claimDayNumber(ib::Database& db, ib::Transaction& tr, const QDate& day, qint64 satId);

// Name part of a product made for an unknown barcode.
QString unknownProductName();

// Every column of the rows the till writes whole.
const QStringList& saleHeaderColumns(); // SBASLIK
const QStringList& saleLineColumns();   // SFATDETAY (SFATSAAT and SFATISK are the database's own)

// Makes q write whole rows of SBASLIK (key SATID from GEN_SBASLIK_ID) or of
// SFATDETAY (key SFATID from GEN_SFATDETAY_ID) through its key. With
// readBack a line comes back from its insert as stored (every column, the
// triggers' SFATUID, SFATISK and SFATSAAT too), in the same round trip.
void bindSaleHeader(ib::Query& q);
void bindSaleLines(ib::Query& q, bool readBack = false);

} // namespace sales
