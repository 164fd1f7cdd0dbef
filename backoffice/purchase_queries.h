// Statements of the purchase invoices (ALFATBASLIK headers, ALFATDETAY
// lines) and of what their close writes (STOK, URUNLER, UFIYDEG, CARIKART),
// one named function each. They run on the connection and transaction they
// are given (a list on its Query's own), bind every value as a parameter,
// never commit and never show anything: an ib::Error passes on to the step.
//
// Sale keys (SATID) and purchase keys (ALID) come from different generators
// and overlap; both land in STOK.STASID and CARIKART.CKASFID. Every delete
// here names the key together with the purchase's kind ("alış", "Alış"), so
// a sale with the same key keeps its rows.
#pragma once

#include "backoffice/product_queries.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::purchases {

// The payment types of an invoice, in the order the combo box offers them.
QStringList paymentTypes();

// ------------------------------------------------------------ lists

// Makes q the editable header list (key ALID from GEN_ALFATBASLIK_ID, every
// column written by ALID).
void prepareHeaders(ib::Query& q);
// Makes q the editable line list (key ALFID from GEN_ALFATDETAY_ID).
void prepareLines(ib::Query& q);

// The header searches; each lists the newest invoice date first.
void openHeadersByNumber(ib::Query& q, const QString& number);     // ALFATNO equal
void openHeadersBySupplier(ib::Query& q, const QString& nameText); // ALFATFIRMAADI containing
void openHeadersByDates(ib::Query& q, const QDate& from, const QDate& to);
void openHeadersByState(ib::Query& q, const QString& state); // "A" open, "K" closed
void openHeaderById(ib::Query& q, qint64 alid);
// The open invoices (ALFATAK "A") as the list's text, not opened.
void selectOpenHeaders(ib::Query& q);
// The supplier list import's staging table ALFEXCEL, every row.
void openSupplierSheet(ib::Query& q);
// The lines of one invoice, in the order they were entered.
void openLines(ib::Query& q, qint64 alid);

// The sum of ALFATGENELTOP the list total shows for the search word islem
// ("fatura", "açık", "kapalı", "firma", "tarih2"); nullopt for any other word.
struct ListTotalQuery {
    QString islem;
    QString number;   // "fatura": the invoice number
    QString supplier; // "firma": the supplier's name, matched exactly
    QDate from, to;   // "tarih2"
};
std::optional<double> listTotal(ib::Database& db, ib::Transaction& tr, const ListTotalQuery& q);
// The total rounded to 2 decimals (ties to even), decimal comma, no
// thousands separator.
QString listTotalText(double total);

// Names of every account, for the supplier filter.
QStringList accountNames(ib::Database& db, ib::Transaction& tr);

// ------------------------------------------------------------ line arithmetic

struct LineFigures {
    double discount = 0; // ALFISKTOPLAM
    double subtotal = 0; // ALFATARATOPLAM: after the first two discounts
    double vat = 0;      // ALFKDVTOPLAM
    double otv = 0;      // ALFOTVTOPLAM
    double total = 0;    // ALFTOPLAM
};
// Three cascaded discounts on price x quantity; VAT and ÖTV on what the three
// leave; double precision, no rounding.
LineFigures lineFigures(double price, int quantity, double disc1, double disc2, double disc3, int vat, int otv);
// Computes the current row of the line list (in edit or insert) from its own
// price, quantity, discounts and taxes and writes the five figures into it.
void applyLineFigures(ib::Query& lines);

// ------------------------------------------------------------ products

void setProductBuyPrice(ib::Database& db, ib::Transaction& tr, qint64 uid, double price);
void setProductSalePrice(ib::Database& db, ib::Transaction& tr, qint64 uid, double price);
double productSalePrice(ib::Database& db, ib::Transaction& tr, qint64 uid);

// ------------------------------------------------------------ the invoice as stored

struct InvoiceHeader {
    qint64 alid = 0;
    QString number;   // ALFATNO
    QDate date;       // ALFATTARIHI
    QDate dueDate;    // ALFATVADETARIHI
    QDate stockDate;  // ALFSTOKTARIHI
    QString payment;  // ALFATTIPI
    QString supplierId;
    QString supplier; // ALFATFIRMAADI
    int extraDiscount = 0;
    QString state; // ALFATAK
    double grandTotal = 0;
};
std::optional<InvoiceHeader> invoiceHeader(ib::Database& db, ib::Transaction& tr, qint64 alid);

struct InvoiceLine {
    qint64 alfid = 0;
    QString uid; // ALFATUID
    QString name;
    QString barcode;
    int quantity = 0;
    double total = 0;    // ALFTOPLAM
    double vat = 0;      // ALFKDVTOPLAM
    double otv = 0;      // ALFOTVTOPLAM
    double discount = 0; // ALFISKTOPLAM
    double netPrice = 0; // ALFMALIYET
    bool quantityMissing = false; // ALFMIKTAR empty
};
// The invoice's lines in order; total, vat, otv and discount as lineFigures
// makes them from each line's price, quantity, discounts and taxes (what
// ALF_HESAPLA stores), whatever figures an edit left stored.
QList<InvoiceLine> invoiceLines(ib::Database& db, ib::Transaction& tr, qint64 alid);

struct HeaderTotals {
    double subtotal = 0;      // ALFATTOPLAM
    double extraDiscount = 0; // ALFATEKISKONTO
    double discount = 0;      // ALFATISKTOPLAM
    double intermediate = 0;  // ALFATARATOPLAM
    double vat = 0;           // ALFATKDVTOP
    double otv = 0;           // ALFATOTVTOP
    double grandTotal = 0;    // ALFATGENELTOP
};
// The header totals of the close from the lines and the invoice discount p.
HeaderTotals headerTotals(const QList<InvoiceLine>& lines, int extraDiscountPercent);

// ------------------------------------------------------------ writes of the close, reopen and cancel

void writeHeaderTotals(ib::Database& db, ib::Transaction& tr, qint64 alid, const HeaderTotals& t,
                       const QString& user);
void setInvoiceState(ib::Database& db, ib::Transaction& tr, qint64 alid, const QString& state,
                     const QString& user);
void recomputeLines(ib::Database& db, ib::Transaction& tr, qint64 alid);  // ALF_HESAPLA
void recomputeTotals(ib::Database& db, ib::Transaction& tr, qint64 alid); // ALF_TOPLAM_HESAPLA
void deleteStockRows(ib::Database& db, ib::Transaction& tr,
                     qint64 alid); // STOK: STASID = ALID and STTIP "alış"
void deleteAccountRows(ib::Database& db, ib::Transaction& tr,
                       qint64 alid); // CARIKART: CKASFID = ALID and CKTIP "Alış"
void deletePriceHistory(ib::Database& db, ib::Transaction& tr, qint64 alid); // UFIYDEG: UFATID = ALID
void deleteLines(ib::Database& db, ib::Transaction& tr, qint64 alid);
void deleteHeader(ib::Database& db, ib::Transaction& tr, qint64 alid);
// Every product on the invoice's lines marked active.
void markProductsActive(ib::Database& db, ib::Transaction& tr, qint64 alid);
void addStockRow(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h, const InvoiceLine& line);
// USONALFIYAT := the line's net unit price, UFIRMA := the supplier.
void updateProductFromLine(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h,
                           const InvoiceLine& line);
// The price-history row of the line: buy price = line total / quantity (4
// decimals, ties to even), sale price = the product's current one.
void addPriceHistoryRow(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h,
                        const InvoiceLine& line);
// The supplier's debit row, and for "PEŞİN" and "POS" the payment row.
void addAccountRows(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h);

// ------------------------------------------------------------ helpers of the screen

// The products whose main barcode, or whose whole extra-barcode text, is the
// code (the code is compared as it is: no character of it is a wildcard).
QList<qint64> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& code);

// The barcode box of the lines: opens view on the products with the code
// exactly (main barcode or a line of the extra barcodes), or, when there is
// none, on those whose main or extra barcodes contain it; returns the
// selection that is open (the finder's list when there are several).
Selection openProductsByBarcode(ib::Query& view, const QString& code);

// Sum over the lines of quantity x the product's current sale price.
double saleValue(ib::Database& db, ib::Transaction& tr, qint64 alid);
// "Ürünlerin Satış Fiyatı Toplamı:  " sum "\n\r" "Ortalama Kar Oranı: %" markup.
QString saleValueText(double saleValue, double grandTotal);

// The shelf-label pool rows of the source "Alış Fat." replaced by one row
// per line of the invoice (RFURID the product, KUL the source).
void replaceShelfPoolRows(ib::Database& db, ib::Transaction& tr, qint64 alid);
inline constexpr const char* kShelfPoolSource = "Alış Fat.";

} // namespace backoffice::purchases
