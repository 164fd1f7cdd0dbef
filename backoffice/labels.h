// Barcode and shelf labels: the seven label kinds the product card prints
// (5-up and 3-up stickers, the ring label, shelf labels 1 to 4), their
// designs and templates, what each prints per product, and the three
// layouts of the shelf-label pool.
//
// A card label is printed in these steps (printFromCard runs them):
//   1. the print dialog TForm34 (label_dialog.h) asks the number of labels,
//      the printer and the price/date options; cancel stops;
//   2. loadDesign(report, kind): the template report/<name>.fr3 over the
//      built-in design (bar52 always from its file);
//   3. fill(report, kind, product, options): the named objects;
//   4. report.printTo(printer, copiesFor(kind, n)) without a dialog (the
//      system's default printer is never changed);
//   5. the "BARKOD YAZDIRMA" audit row, only when the print system took the
//      job (shell/printed.h decides it for every printed document).
//
// Barcodes: EAN-13 for 12-13 digits, EAN-8 for 7-8 digits, Code 128 for
// anything else (report::barcodeTypeFor); a wrong check digit prints nothing
// and the message says why.
#pragma once

#include "common/session.h"
#include "platform/report/report.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class TForm8;
namespace ib {
class Query;
}

namespace backoffice::labels {

enum class Kind { Five, Three, Ring, Shelf1, Shelf2, Shelf3, Shelf4 };

struct KindInfo {
    Kind kind;
    QString cardKey;      // the card's label command key: "5", "3", "yuzuk", "r1".."r4"
    QString command;      // "5li (F9)"
    QString bartipi;      // the dialog's label-type tag: picks the printer setting
    QString templateName; // report/<templateName>.fr3
    QString component;    // the card's report component
    QString auditText;    // " : 5Lİ ETİKET YAZDIRILDI ADET:"
    int perPage;          // labels on one printed page (copies = n / perPage rounded up)
    bool alwaysFromFile;  // bar52: no file, empty label
    bool dateOption;      // "Tarihi Göster" shown in the dialog
    bool shelf;
};

const QList<KindInfo>& kinds();
const KindInfo& info(Kind kind);
std::optional<Kind> kindForKey(const QString& cardKey);

// Copies sent to the printer for n labels: n / 5 and n / 3 rounded up for
// the 5-up and 3-up stickers, n for the others.
int copiesFor(Kind kind, int labels);
// The printer setting of a label-type tag ("5" BESLI, "3" UCLU, "r1".."r4"
// RAF1..RAF4); "" for any other tag or an empty setting.
QString printerForTag(const kv::Settings& settings, const QString& bartipi);
// The dialog's check boxes at open (BARKOD_FIYAT, BARKOD_TARIH "E").
bool priceTickedAtOpen(const kv::Settings& settings, Kind kind);
bool dateTickedAtOpen(const kv::Settings& settings, Kind kind);

// The built-in design of a kind, and its template path under the current
// directory.
report::Report builtinDesign(Kind kind);
QString templatePath(const QString& templateName);
// Back to the built-in design, then the template over it (bar52: the file
// or nothing). False (errorText() says why) when a template is broken.
bool loadDesign(report::Report& r, Kind kind);

// What a label prints of a product.
struct Product {
    qint64 uid = 0;
    QString barcode;
    QString name;
    double price = 0;   // USONSATFIY, in the product's currency
    QString currency;   // UPARTINO: "TL", "DOLAR", "EURO"
    QString origin;     // UMENSEI
    QDate priceChanged; // USFIYDEGTAR
};
struct Options {
    bool showPrice = true;
    bool showDate = true;
    QString firmName;  // BARKOD_FIRMA_ADI
    QString instagram; // INSTAGRAM_ADRES
    QDate today;
    // The main window's rates; nullopt while not loaded.
    std::optional<double> dollarRate, euroRate;
};
// The options the session's settings and rates give (price and date ticked
// as the dialog gives them).
Options optionsFromSettings(const kv::Session& session, bool showPrice, bool showDate);
// The product at the dataset's current row.
Product productOf(ib::Query& q);

// The price as a label prints it: lira in the currency format ("1.234,50₺");
// a DOLAR or EURO price at the main window's rate, or in its own currency
// ("12,50$", "12,50€") while that rate is not loaded.
QString priceText(const Product& p, const Options& o);
// "* YERLİ ÜRÜN *" for the origin "YERLİ", "* İTHAL ÜRÜN *" otherwise.
QString originText(const QString& origin);
// The barcode objects a kind fills with the product's barcode.
QStringList barcodeObjects(Kind kind);
// Fills the kind's named objects (a name the design lacks is skipped) and
// gives its barcodes the type the code needs.
void fill(report::Report& r, Kind kind, const Product& p, const Options& o);
// Why the product's barcode cannot be printed ("" when it can).
QString barcodeProblem(const QString& barcode);

// Prints one product's labels from the card (the steps above); the card's
// kopya, yazici, fiyatgoster and tarihgoster take the dialog's answers.
// False when nothing was printed.
bool printFromCard(TForm8& card, Kind kind);
// The report component of a kind on the card (created with its built-in
// design on first use).
report::Report& cardReport(TForm8& card, Kind kind);

// ---- the shelf-label pool's layouts (1 "Raf-1 (8cm)" rafbrkyan, 2
// "Raf-2 (10cm)" rafbrk, 3 "Raf-3 (6cm)" rafbrk6), one label per pool row
report::Report poolDesign(int layout);
QString poolTemplateName(int layout);
QString poolPrinter(const kv::Settings& settings, int layout); // RAF1, RAF2, RAF3
// Template over the built-in design, the pool rows bound (the price of a
// DOLAR or EURO product in lira: rateOfRow gives the rate by the row's key,
// rows not in it are in lira), the social-media text, the date objects
// hidden unless showDate, the barcode type per row.
bool preparePoolReport(report::Report& r, int layout, ib::Query& rows, const QString& instagram,
                       bool showDate, const QMap<qint64, double>& rateOfRow = {});
// The rates of the pool's foreign-priced rows (key -> currency); nullopt
// (and the currency in *missing) while a rate they need is not loaded.
std::optional<QMap<qint64, double>> poolRates(const QMap<qint64, QString>& currencyOfRow, const Options& o,
                                              QString* missing);

// The report-design entries of the label templates: the designer works on
// the card's and the pool's own report components (creating the screen)
// and previews them on a real product of the shop.
void registerDesigns();
// The products a design preview shows: the card's current product, else the
// shop's first products with a barcode (at most `count`).
QList<Product> previewProducts(int count);

} // namespace backoffice::labels
