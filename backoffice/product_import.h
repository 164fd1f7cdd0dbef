// The Excel product import, "Data Al" of the product card: a product list
// read row by row from the first worksheet of a workbook (.xls or .xlsx,
// read directly by platform/sheet) creates the products the shop does not
// have yet, with their initial stock and an "Excelden" price-history row,
// and on request updates the ones it has, field group by field group.
//
// The sheet: row 1 holds headings; data rows start at row 2. Columns:
//   1 "Barkod"  2 "2.Barkod"  3 "Ürün Adı"  4 "Firma"  5 "Al.Fiy."
//   6 "Sat.Fiy."  7-9 "Ü.Grup1".."Ü.Grup3"  10 "Stok Adeti"  11 "KDV"
//
// Steps:
//   askImportOptions()  the dialog sequence: the column notice, "E" to go
//                       on, the row count, the duplicate update and its
//                       five questions, the file
//   readImportRow()     one sheet row's cells, cleaned and converted
//   importRow()         one row: create, update, count or skip (one commit)
//   runImport()         every row, in batches of rows with one commit each,
//                       under the progress bar with its cancel
//   importProducts()    the card's "Data Al": all of the above
//
// A row finds its product by equality: the main barcode UBARKOD, or one
// whole line of the extra barcodes OBRK2. A row with an empty barcode, or
// whose barcode more than one product has, is skipped.
#pragma once

#include "platform/ib/ib.h"

#include <QString>

#include <functional>
#include <optional>

class TForm8;
class QWidget;

namespace sheet {
struct SheetTable;
}

namespace backoffice {

namespace import {

// The copy without any blank (U+0020): columns 1 and 2.
QString RemoveSpaces(const QString& text);
// Column 3: trimmed, each '*', '"' and '%' a blank, double blanks made one
// (three times over).
QString cleanName(const QString& text);

// The answers of "Mükerrer Kayıtlar" and its five questions.
struct DuplicateUpdate {
    bool on = false;
    bool name = false;      // "Ürün Adı Güncellensin mi?"
    bool buyPrice = false;  // "Alış Fiyatı Güncellensin mi?"
    bool salePrice = false; // "Satış Fiyatı Güncellensin mi?"
    bool groups = false;    // "Ürün Grupları Güncellensin mi?"
    bool supplier = false;  // "Alınan Firma Adı Güncellensin mi?"
};

struct ImportOptions {
    int rows = 0; // data rows: sheet rows 2 .. rows + 1
    DuplicateUpdate update;
    QString path;
};
// The dialogs in their order; nullopt when the user stopped at one (the
// refusal texts are shown, a cancelled file dialog ends silently).
std::optional<ImportOptions> askImportOptions();

// One data row as the import takes it (texts upper-cased where they are
// written so).
struct ImportRow {
    int sheetRow = 0;
    QString barcode;  // column 1 without blanks
    QString barcode2; // column 2 without blanks
    QString name;     // column 3 cleaned (not yet upper-cased)
    QString supplier; // column 4
    double buyPrice = 0;
    double salePrice = 0;
    QString group1, group2, group3;
    QString stockText; // column 10 as read
    int stock = 0;     // its quantity, 0 when empty or "0"
    int vat = 20;      // column 11; empty or 0 gives 20
};
// Reads sheet row `sheetRow` (2 for the first data row); false with a
// Turkish message naming the row when a price, the stock or the VAT is not
// a number of its kind.
bool readImportRow(const sheet::SheetTable& table, int sheetRow, ImportRow* row, QString* error);

enum class RowOutcome {
    Created, // a new product (with its stock and price history)
    Updated, // one product found and updated
    Found,   // one product found, the duplicate update off
    Skipped, // an empty barcode, or more than one product has it
};

// One row: look-up, then create, update, count or skip; its writes
// (product, stock, price history) are one commit. `user` is KULLANICI, for
// the price-history rows. Throws ib::Error, leaving nothing of the row.
RowOutcome importRow(const ImportRow& row, const DuplicateUpdate& update, const QString& user);

// A text longer than its column, stored cut to the column's size.
struct CutName {
    int sheetRow = 0;
    int column = 0; // the sheet's column: 3 the name, 4 the supplier, 7-9 the groups
    int length = 0; // characters in the cell (upper-cased)
    int size = 0;   // characters stored
    bool operator==(const CutName&) const = default;
};
// The end of an import's words on its cut texts: each column with its rows
// ("Sütun 3 (Ürün Adı, en çok 100 karakter), Excel satırı: 2, 5-9"); empty
// when nothing was cut.
QString cutNamesText(const QList<CutName>& cuts);

struct ImportSummary {
    int created = 0;
    int updated = 0;
    int found = 0; // rows whose one product existed (updated ones included)
    int skipped = 0;
    // Texts written cut to their column (new products, and updated names,
    // suppliers and groups), in the rows that stayed.
    QList<CutName> cutNames;
    // The user stopped the import before sheet row cancelledAt; the rows
    // before it stay.
    bool cancelled = false;
    int cancelledAt = 0;
    // Why the import stopped at a row (rows before it stay): a cell that is
    // not a number of its kind, or the database's refusal. Empty when it
    // went through.
    QString stoppedAt;
    std::optional<ib::Error> dbError;
};
// Rows 2 .. rows + 1 of the table, written in batches of rows, each batch one
// action with one commit; `progress(sheetRow, found)` before each row, and
// `cancelled()` asked there too: true stops before that row and keeps every
// row before it. Shows nothing: a row that cannot be read or written ends the
// import with its reason in stoppedAt (and the database's error in dbError);
// the rows before it stay, as row by row.
ImportSummary runImport(const sheet::SheetTable& table, const ImportOptions& options, const QString& user,
                        const std::function<void(int sheetRow, int found)>& progress = {},
                        const std::function<bool()>& cancelled = {});

} // namespace import

// The text under "Data Al".
QString productImportHint();
// "Data Al" of the product card.
void importProducts(TForm8& card);

} // namespace backoffice
