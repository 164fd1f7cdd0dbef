// The business steps of the Excel product import ("Data Al" of the product
// card, backoffice/product_import.h): the questions before it, the reading
// and cleaning of a sheet row, and the rows' writes. They hold no widgets and
// never read the main window: the card hands them the session value, the
// sheet as read, and an ImportLink through which a step asks its questions,
// shows its progress, hears of a cancel and reads the clock.
//
// The sheet: row 1 holds headings; data rows start at row 2. Columns:
//   1 "Barkod"  2 "2.Barkod"  3 "Ürün Adı"  4 "Firma"  5 "Al.Fiy."
//   6 "Sat.Fiy."  7-9 "Ü.Grup1".."Ü.Grup3"  10 "Stok Adeti"  11 "KDV"
//
//   askImportOptions(link)          the questions: the column notice, "E" to go
//                                   on, the row count, the duplicate update and
//                                   its five questions (the file is the card's)
//   readImportRow(table, r, ...)    one sheet row's cells, cleaned and converted
//   importRow(s, row, update, link) one row: create, update, count or skip (one commit)
//   runImport(s, table, options, link)
//                                   every row, in batches of rows with one commit
//                                   each, the progress and the cancel asked
//                                   before each row
//   cutNamesText(cuts)              the words on the texts cut to their columns
//
// A row finds its product by equality: the main barcode UBARKOD, or one
// whole line of the extra barcodes OBRK2. A row with an empty barcode, or
// whose barcode more than one product has, is skipped.
#pragma once

#include "common/session.h"
#include "platform/ib/ib.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sheet {
struct SheetTable;
}

namespace backoffice::import {

// The words of an import the user stopped.
inline const QString kCancelledText = QStringLiteral("Import işlemi İptal Edildi..");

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

// What the import needs of the screen that runs it. Every member may be
// left empty: no question is then answered yes (an input is cancelled), no
// progress is shown, nothing cancels, the clock is the machine's and an
// error that does not stop the import is not logged.
struct ImportLink {
    // The questions before the import, in their order.
    std::function<void(const QString& text)> inform; // an information message
    // An input box: the typed text, nullopt when cancelled.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt,
                                         const QString& preset)>
        input;
    std::function<bool(const QString& question)> ask; // yes / no
    // While the rows are written: before each row (and once at the end of a
    // run that went through) the sheet row and the products found so far;
    // cancelled() is asked before each row.
    std::function<void(int sheetRow, int found)> progress;
    std::function<bool()> cancelled;
    // Now, for the price-history rows (user and time) and the stock day.
    std::function<QDateTime()> now;
    // A database error that did not stop the import (the index statistics).
    std::function<void(const ib::Error&)> logError;
};

// The questions in their order, up to the file: nullopt when the user
// stopped at one (its refusal text told through link.inform). The options
// come back without a path.
std::optional<ImportOptions> askImportOptions(const ImportLink& link);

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
// (product, stock, price history) are one commit, the price-history rows
// in the session user's name. Throws ib::Error, leaving nothing of the row.
RowOutcome importRow(const kv::Session& s, const ImportRow& row, const DuplicateUpdate& update,
                     const ImportLink& link = {});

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
// Rows 2 .. options.rows + 1 of the table, written in batches of rows, each
// batch one action with one commit, on the session's connection and in its
// user's name. Shows nothing: a row that cannot be read or written ends the
// import with its reason in stoppedAt (and the database's error in dbError);
// the rows before it stay, as row by row (the rows of its batch before it
// are written again in an action of their own). A cancel stops before the
// row it was asked at and keeps every row before it. An import that wrote
// many rows recomputes the index statistics.
ImportSummary runImport(const kv::Session& s, const sheet::SheetTable& table, const ImportOptions& options,
                        const ImportLink& link = {});

} // namespace backoffice::import
