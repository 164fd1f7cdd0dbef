// The business steps of the product card (TForm8): a new product and its
// barcode, the barcode check, a new system barcode, the extra barcodes and
// the merge, a price change with its history, the initial stock, a rename
// with its copies, and a delete. They hold no widgets and never read the
// main window: the card calls them with the session value (connection,
// transaction, user, settings), the values it remembers, and a Card, the
// small struct through which a step reads and stores the product record the
// card shows and asks its questions. Each step runs its statements
// (product_queries.h) and the record's post as one business action
// (ib::inAction): one commit, or nothing of it on a failure. The outcome
// comes back as a value; the card shows the message that belongs to it.
//
//   enterProduct(s, "8690000000011", groups, today, card)  "Ekle (F2)" after the barcode dialog
//   checkBarcode(s, card)                                  "Denetle"
//   renewBarcode(s, card)                                  "YB" once the access code matched
//   storeBarcodeChange(s, card)                            leaving the unlocked barcode field
//   addExtraBarcode(s, code, card)                         "+" beside the extra barcodes
//   storePrice(s, PriceField::Sale, before, now, card)     leaving a price field
//   bookInitialStock(s, quantity, today, card)             Enter in "İlk Stok:"
//   nameLeft(s, before, card)                              leaving the name field
//   repairCopies(s, card)                                  "Stok Onar"
//   deleteProduct(s, card)                                 "Sil (F7)"
//   deletePriceChange(s, history)                          "Fiyat Değişim" deleted
//   recordCardExit(s)                                      the card closed
//   postRules(product)                                     before every post of the record
//   bindProductList(list, events)                          the list's own events: the post rules, a
//                                                          post and the close committed
//   stockFigures(db, tr, uid), markPassiveWithoutStock(s, ...) the stock refresh
//   pickLists(db, tr)                                      the card's pick lists
#pragma once

#include "backoffice/product_queries.h"
#include "common/session.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace backoffice::products {

// Prices above this are refused.
constexpr double kMaxPrice = 300000;
// An initial stock above this is refused.
constexpr int kMaxInitialStock = 99999;

// The rules of every post of the product record, the card's own edits
// included: the name is stored without its outer blanks, and a product
// without a barcode is not posted (the card asks for one as "Ekle (F2)" does).
struct PostRules {
    QString name;              // UAD as it is stored
    bool needsBarcode = false; // UBARKOD is blank
};
PostRules postRules(const ProductRow& p);

// What the product list's own events tell the screen that shows it.
struct ListEvents {
    // A post refused for want of a barcode (the record cancelled, the post
    // abandoned without a text): the screen asks for one as "Ekle (F2)" does.
    std::function<void()> needsBarcode;
    // A post went through; the record as stored.
    std::function<void(const ProductRow&)> posted;
    // The list closes (after the commit).
    std::function<void()> closing;
};
// The rules of the product list's own events (the list made by
// makeProductDataSet): a new record's UKOD is its UID, every post follows
// postRules, and a post, like the list's close, is committed at once unless
// an action runs on the transaction (the action commits it).
void bindProductList(ib::Query& list, ListEvents events);

// The card closed: its "EKRAN ÇIKIŞ" audit row in the session user's name,
// one commit.
void recordCardExit(const kv::Session& s);

// "Fiyat Değişim silinsinmi?" answered yes: the price history's current row
// (history as makePriceHistoryDataSet made it) deleted, in one commit.
void deletePriceChange(const kv::Session& s, ib::Query& history);

// Columns of the record to set, in the order they are set.
using Columns = QList<std::pair<QString, QVariant>>;
// Sets the columns on q's record (in Edit or Insert), text as text (never
// NULL), whole numbers, prices and dates as their kind.
void setColumns(ib::Query& q, const Columns& columns);

// What a step needs of the screen that shows the product record: the record
// itself and the screen's questions. The product card fills one over its
// list ib1; a test fills one over a dataset of its own.
struct Card {
    // The record as it stands now, edits included (productRow of it).
    std::function<ProductRow()> current;
    // The record is being edited or inserted, not posted yet.
    std::function<bool()> editing;
    // Posts the record when it is being edited or inserted; nothing otherwise.
    std::function<void()> post;
    // Puts the record into edit (unless it is being edited already), sets
    // the columns and posts it.
    std::function<void(const Columns&)> store;
    // A new record with the columns, posted; returns its UID.
    std::function<qint64(const Columns&)> insert;
    // Deletes the record (its row goes with it).
    std::function<void()> remove;
    // Drops the edits of a record being edited.
    std::function<void()> dropEdits;
    // Opens the screen's list on a selection: the number of products it
    // holds, or nullopt when the list could not be opened (the error told).
    std::function<std::optional<int>(const Selection&)> open;

    // Questions.
    std::function<QString()> deletePassword;            // the typed delete password
    std::function<bool(const ProductRow&)> mergeWith; // absorb the product that owns the code?
    std::function<bool()> deleteUnnamed;                // delete the product left without a name?
};

// ------------------------------------------------------------ new products

// The columns of a new product: the defaults, the groups of the last product
// saved on the card, the group's VAT; the stock entry date for a system
// barcode only.
Columns newProductColumns(ib::Database& db, ib::Transaction& tr, const QString& group1, const QString& group2,
                          bool systemBarcode, const QDate& today);

// Appends a BRKD row and commits it at once (a number once issued is never
// issued again); returns the counter value.
qint64 issueBarcodeCounter(ib::Database& db, ib::Transaction& tr);

// What "Ekle (F2)" found for the barcode dialog's answer.
enum class Entry {
    NotListed, // the list could not be opened
    Added,     // a new product, current on the list
    Found,     // the code's product is current on the list
};
// "Ekle (F2)" once the dialog answered: "0" a new product with the next
// system barcode, any other code the product that owns it or, when none
// does, a new product with the code (the "ÜRÜN EKLEME" audit row with it).
// `placed` runs once the product is current, before the closing commit.
Entry enterProduct(const kv::Session& s, const QString& answer, const QString& group1, const QString& group2,
                   const QDate& today, const Card& card, const std::function<void(Entry)>& placed = {});

// "Denetle": a barcode of up to 12 characters completed to its EAN-13 form
// and stored; any other is left as it is.
void checkBarcode(const kv::Session& s, const Card& card);
// "YB": the product gets the next system barcode (no audit row, the copies
// of the old one stay).
void renewBarcode(const kv::Session& s, const Card& card);
// The unlocked barcode field left: the product posted with the copies of
// its barcode and name rewritten, one commit.
void storeBarcodeChange(const kv::Session& s, const Card& card);

// What adding an extra barcode did.
enum class ExtraBarcode {
    NotListed,     // the product could not be read again
    OnThisProduct, // the product owns the code already
    SeveralOwners, // more than one other product owns it: nothing done
    Added,         // a new line of OBRK2
    Merged,        // the other product absorbed into this one
    Cancelled,     // the merge was declined
};
// "+": the code as an extra barcode of the current product. When one other
// product owns it, the card is asked whether to absorb that product: its
// references move here (urun_birlestir), its row goes, its barcodes become
// lines of this product's extra barcodes and this product becomes active.
ExtraBarcode addExtraBarcode(const kv::Session& s, const QString& code, const Card& card);

// ------------------------------------------------------------ prices

enum class PriceField { Buy, Sale };
// The prices as they were when their fields were entered.
struct Remembered {
    double buy = 0;
    double sale = 0;
};
struct PriceResult {
    bool refused = false;  // above kMaxPrice: the remembered price is back
    bool changed = false;  // a price-history row and an audit row were written
    bool belowBuy = false; // a sale price (not 0) below the buy price: a warning, the price stays
};
// A price field left: the sale price is always stored, the buy price when
// the record is being edited; a change against the remembered price writes
// the history row (user and time) and the audit row, in the post's commit. A
// buy price changes no history while the product has no sale price.
PriceResult storePrice(const kv::Session& s, PriceField field, const Remembered& before, const QDateTime& now,
                       const Card& card);
// The audit detail of a price change.
QString priceAuditText(const Remembered& before, double buy, double sale);
// The calculators beside the prices: b + b × p / 100, 2 decimals, halves to
// even; nothing for an empty or non-positive price or an empty percentage. A
// percentage that is no integer raises the conversion error.
std::optional<double> withPercent(const QString& priceText, double price, const QString& percentText);

// ------------------------------------------------------------ initial stock

// An "ILK STOK" row of the quantity; the product becomes active, and gets
// today as its stock entry date with its first such row.
void bookInitialStock(const kv::Session& s, int quantity, const QDate& today, const Card& card);

// ------------------------------------------------------------ rename

enum class NameChange {
    Unchanged,  // nothing to do (pending edits posted)
    Restored,   // a named product emptied: its name is back
    Renamed,    // stored with its copies and the audit row
    KeepNaming, // an unnamed product, and the user goes on to name it
    HasStock,   // an unnamed product the user would delete has stock: kept
    Deleted,    // the unnamed product is gone
};
// The name field left; `before`: the name when the field was entered.
NameChange nameLeft(const kv::Session& s, const QString& before, const Card& card);
// "Stok Onar": pending edits posted, then the product's name, barcode and
// first group written into its copies (stock rows, sale and purchase lines,
// quick buttons), left for the caller's commit.
void repairCopies(const kv::Session& s, const Card& card);

// ------------------------------------------------------------ delete

enum class Deletion { Deleted, HasStock, WrongPassword };
// "Sil (F7)": refused while the product has stock on hand (either sign);
// asks for the delete password; deletes the product with its audit row.
Deletion deleteProduct(const kv::Session& s, const Card& card);

// ------------------------------------------------------------ what the card shows

struct StockFigures {
    int unitsSold = 0;
    int onHand = 0;
    bool hasStockRows = false;
};
StockFigures stockFigures(ib::Database& db, ib::Transaction& tr, qint64 uid);
// The end of the stock refresh: a product without any stock row is marked
// passive ("P") and stored.
void markPassiveWithoutStock(const kv::Session& s, const StockFigures& figures, const Card& card);

struct PickLists {
    QStringList group1, group2, group3, suppliers;
};
PickLists pickLists(ib::Database& db, ib::Transaction& tr);

} // namespace backoffice::products
