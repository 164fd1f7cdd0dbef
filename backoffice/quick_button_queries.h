// Statements of the quick-product buttons (HIZLI): the only place that
// writes the table. Each runs on the given connection and transaction and
// leaves the commit to the step that called it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::quick {

// Products whose main barcode equals the code (extra barcodes are not
// searched): how many, and the id when exactly one.
struct BarcodeMatch {
    int count = 0;
    qint64 uid = 0;
};
BarcodeMatch findByMainBarcode(ib::Database& db, ib::Transaction& tr, const QString& code);

// Whether a page already has a product on that button.
bool slotTaken(ib::Database& db, ib::Transaction& tr, const QString& page, const QString& button);

// Puts the product on the page's button; returns its name and barcode as
// copied into the row, nullopt when the product is gone.
struct Placed {
    QString name, barcode;
};
std::optional<Placed> placeProduct(ib::Database& db, ib::Transaction& tr, const QString& page,
                                   const QString& button, qint64 uid);

// The keys of the rows of one page (HGRAD), in key order.
QList<qint64> rowsOnPage(ib::Database& db, ib::Transaction& tr, const QString& page);
// How many rows carry the page title.
int countOnPage(ib::Database& db, ib::Transaction& tr, const QString& page);
// The rows of the keys onto the page of that title.
void moveToPage(ib::Database& db, ib::Transaction& tr, const QList<qint64>& ids, const QString& page);

// The name and barcode copies of every button brought in line with its
// product (HIZLI_DUZLET), after a product was renamed or got another barcode.
void alignWithProducts(ib::Database& db, ib::Transaction& tr);

// A page title typed by hand (in the list, where the capitals may be
// forced): the till's page of that title, without regard to Turkish case or
// surrounding blanks, as its title is written ("sayfa10" is "Sayfa10");
// a title of no page stays as typed.
QString pageTitleAsWritten(const QString& typed, const QStringList& pageTitles);

// Makes q the editable list over HIZLI (key HIZLIID from GEN_HIZLI_ID).
void prepareList(ib::Query& q);
// Every definition, by page and then key.
void openAll(ib::Query& q);
// Definitions whose page, barcode or product name contains the text.
enum class SearchBy { Page, Barcode, Name };
void openContaining(ib::Query& q, SearchBy by, const QString& text);

} // namespace backoffice::quick
