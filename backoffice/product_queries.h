// The statements of the product screens, one named function per look-up or
// change. Each runs on the given connection and transaction (the data
// module's ib1/ibt1 on the screens) and takes and returns plain values, or
// hands back the text and parameters of a selection that a list opens.
// Typed values reach SQL only as parameters.
//
// Changes that belong to one business action run inside ib::inAction
// (platform/ib/action.h): all of them become durable together with one
// commit-retaining, or none of them does (a savepoint on the shared
// transaction undoes a failed action).
#pragma once

#include "platform/ib/action.h"
#include "platform/ib/selection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice {

// ------------------------------------------------------------ selections

// A selection over URUNLER with every column: the text a list opens and its
// parameters.
using Selection = ib::Selection;

namespace products {

// The searches of the product card. `pricedOnly`: only products whose sale
// price is above 0 ("Fiyatı Girilenleri Göster").
Selection byBarcodeText(const QString& text, bool pricedOnly); // main or extra barcodes contain the text
Selection byNameWords(const QString& text, bool pricedOnly);   // the name contains every blank-separated word
Selection bySupplier(const QString& text, bool pricedOnly);
Selection byGroup(const QString& levelColumn, const QString& group, bool pricedOnly); // UGRUP1..UGRUP3
Selection all();                                                                      // "Tüm Ürünler"
Selection priced();                                                                   // "Fiyatlılar"
Selection systemBarcodes();                                                           // "Sist.Bar.Ürünler"
Selection passivePriced();                                                            // "Stoksuz"
Selection active();                                                                   // "Stoklular"
Selection priceChangedOn(const QDate& day); // "Fiyatı Değişenler"
Selection camel();                          // the fixed list of the name box's double-click
Selection byId(qint64 uid);
Selection byIds(const QList<qint64>& uids);
// The selection that finds nothing, on which a caller inserts a new product.
Selection none();
// Products that own the barcode: main barcode equal, or one line of the
// extra barcodes equal.
Selection owningBarcode(const QString& code);
// The list "Ekle (F2)" opens for a new system barcode: products whose
// barcode is "0" or that own the bare counter number.
Selection forNewSystemBarcode(qint64 counter);

// `current` restricted to a sale-price range (each bound only when given).
Selection withPriceRange(const Selection& current, std::optional<double> min, std::optional<double> max);
// `current` ordered ascending by a column of URUNLER.
Selection orderedBy(const Selection& current, const QString& column);

// ------------------------------------------------------------ look-ups

// Stock on hand: the sum of STADET over the product's STOK rows (0 without any).
int stockOnHand(ib::Database& db, ib::Transaction& tr, qint64 uid);
// Whether the product has any STOK row.
bool hasStockRows(ib::Database& db, ib::Transaction& tr, qint64 uid);
// Units sold: SFATDETAY quantities, return lines (negative SFATTUTAR) counted negatively.
int unitsSold(ib::Database& db, ib::Transaction& tr, qint64 uid);
// Group names of one level ("GRUP1", "GRUP2", "GRUP3").
QStringList groupNames(ib::Database& db, ib::Transaction& tr, const QString& level);
// Names of the accounts above the reserved rows, sorted.
QStringList supplierNames(ib::Database& db, ib::Transaction& tr);
// VAT of the first-level group, 20 when the group has no row.
int groupVat(ib::Database& db, ib::Transaction& tr, const QString& group1);

// One product as the screens read it from URUNLER: what a sale line (the
// till's scan, the finder's pick, the wholesale invoice), a barcode's owner
// and a pick of a list take of it. productRow reads it from a dataset's
// current record (a column the select lacks reads empty, as ib::text does).
// The values a sale line copies as they are, NULL kept, stay QVariants.
struct ProductRow {
    ProductRow() = default;
    // The columns a barcode's owner is read with where no dataset reads it
    // (the import's statement kept prepared), or a scan's product.
    ProductRow(qint64 uid, QString barcode, QString name, double salePrice = 0, QString extraBarcodes = {})
        : uid(uid), barcode(std::move(barcode)), name(std::move(name)), salePrice(salePrice),
          extraBarcodes(std::move(extraBarcodes)) {}

    qint64 uid = 0;                     // UID
    QString barcode;                    // UBARKOD
    QString name;                       // UAD
    double salePrice = 0;               // USONSATFIY, in its currency
    QString extraBarcodes;              // OBRK2: one extra barcode a line
    QString code;                       // UKOD
    QString currency;                   // UPARTINO: "DOLAR", "EURO" or lira
    QVariant active;                    // UAKPAS
    QVariant group1;                    // UGRUP1
    QVariant group2;                    // UGRUP2
    QVariant unit;                      // UBIRIM
    QVariant vat;                       // UKDVMATRAH
    QVariant buyPrice;                  // USONALFIYAT
    std::optional<QVariant> specialTax; // UOTV; nullopt when the select lacks the column
};
ProductRow productRow(const ib::Query& q);

// The products that own a barcode: as their main barcode or a line of their
// extra ones.
QList<ProductRow> barcodeOwners(ib::Database& db, ib::Transaction& tr, const QString& code);

// ------------------------------------------------------------ barcodes

// EAN-13 check digit of 12 digits (GS1 rule).
int ean13CheckDigit(const QString& twelveDigits);
// "Denetle": a barcode of fewer than 12 characters is padded to 11 digits,
// prefixed with "1" and completed with its check digit; one of 12 gets its
// check digit; any other stays as it is.
QString completeBarcode(const QString& barcode);
// The system barcode of a counter value (counter 27: 1000000000276).
QString systemBarcode(qint64 counter);
// Appends a BRKD row (BRKDNO := BRKDID) and returns the counter value.
qint64 nextBarcodeCounter(ib::Database& db, ib::Transaction& tr);
// The extra barcodes with one more line, empty lines dropped.
QString withExtraBarcode(const QString& extraBarcodes, const QString& code);
// Extra barcodes without empty lines ("\n\r" pairs removed), lines separated by CR LF.
QString withoutEmptyLines(const QString& extraBarcodes);

// ------------------------------------------------------------ changes

// One audit row through ISLEM_LOG_SP, without a commit of its own.
void auditRow(ib::Database& db, ib::Transaction& tr, const QString& user, const QString& action,
              const QString& detail, const QString& uid, const QString& barcode, const QString& table);

// A price-history row: "Sistem" for a change made on the card, "Excelden"
// for the Excel import.
void addPriceHistory(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& userAndTime,
                     double buyPrice, double salePrice, const QDate& day,
                     const QString& source = QStringLiteral("Sistem"));
// Number of the product's "ILK STOK" rows.
int initialStockRows(ib::Database& db, ib::Transaction& tr, qint64 uid);
// An "ILK STOK" row: "alış" for a positive quantity, "satış" otherwise.
void addInitialStock(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& name,
                     const QString& barcode, int quantity, const QDate& day);
// "Stok Onar": the product's name, barcode and first group into its stock
// rows, purchase and sale lines, then the quick buttons.
void propagateProductCopies(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& barcode,
                            const QString& name, const QString& group1);
// A product named anew outside the card (the till's naming of an undefined
// product): URUNLER.UAD, then the copies as "Stok Onar" writes them, with the
// product's stored barcode and first group. No commit: the caller's step
// commits.
void renameProduct(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& name);
// urun_birlestir moves every reference of `absorbed` to `kept`; then the
// absorbed product's row is deleted.
void mergeInto(ib::Database& db, ib::Transaction& tr, qint64 absorbed, qint64 kept,
               const QString& keptBarcode, const QString& keptName);
void deleteProduct(ib::Database& db, ib::Transaction& tr, qint64 uid);

// ------------------------------------------------------------ the product dataset

// Makes `q` the card's product dataset: editable, key UID from GEN_URUNLER_ID,
// every column written by UID.
void makeProductDataSet(ib::Query& q);
// The group list of TForm6 (URUNGRUP by number and name), editable, key UGID
// from GEN_URUNGRUP_ID; not opened.
void makeGroupDataSet(ib::Query& q);
// The first `count` products with a barcode and a sale price, by key (the
// label designer's sample products), opened on q.
void openSampleProducts(ib::Query& q, int count);
// How many rows the list's selection finds, counted by the server (the list
// itself may not have fetched them all).
int countRowsOf(ib::Database& db, ib::Transaction& tr, ib::Query& list);
// The price-history dataset of one product (newest first), editable.
void makePriceHistoryDataSet(ib::Query& q);
void openPriceHistory(ib::Query& q, qint64 uid);

} // namespace products
} // namespace backoffice
