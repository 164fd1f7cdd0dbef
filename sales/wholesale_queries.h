// The wholesale screen's statements and arithmetic, one named function each.
// They run on the given connection (the data module's ib1/ibt1 on the
// screen), bind every value as a parameter, never commit and never show
// anything: an ib::Error passes on to the step (wholesale_steps.h), which
// commits once.
//
//   lineFigures(...)                  the line arithmetic (three cascaded discounts)
//   headerFigures(s, d, percent)      the header totals of a close
//   saleList(request)                 the eleven selections of the sale list
//   listTotal(list)                   the sum of SATGENELTOP over a selection
//   productsByName(text)              products whose name contains the text, priced
//   stockOf(uid)                      the stock of a product (sum of STADET)
//   customerNote(cid) / balanceOf(cid) the account's note and balance
//   closeSaleRows(...)                the close's database steps (no commit)
//   deleteSale(satid)                 a sale with every row it booked
//   setSaleOpen(satid)                a closed sale open again
//   movementsOf(cid, uid)             one product's lines to one customer
//   purchasePricesIntoLines(satid)    "F.Değiş."
//   transferOf(satid) / markTransferred(...) the branch transfer's mark
#pragma once

#include "sales/sale_queries.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace sales::wholesale {

// --------------------------------------------------------------- arithmetic

// One line: gross = price × quantity; three discounts, each a whole
// percentage (the fraction dropped) of what the previous one left; VAT and
// ÖTV on the net; the line total is the net (taxes not added).
struct LineFigures {
    double gross = 0;    // SFATTUTAR × SFATMIKTAR
    double discount = 0; // SFATISKTOPLAM
    double net = 0;      // SFATARATOPLAM and SFATTOPLAM
    double vat = 0;      // SFATKDVTOPLAM
    double otv = 0;      // SFATOTVTOPLAM
};
LineFigures lineFigures(double price, double quantity, double p1, double p2, double p3, double vatRate,
                        double otvRate);

// The header totals of a close from the lines' subtotal s (price × quantity)
// and line-discount total d, with the header's extra discount percentage.
// SATARATOPLAM is (s − d) − SATISKTOPLAM: the line discounts are taken off
// once in the base and once more inside SATISKTOPLAM, so with line discounts
// it lies d below SATGENELTOP.
struct HeaderFigures {
    double toplam = 0;      // SATTOPLAM = s
    double ekIskonto = 0;   // SATEKISKONTO = percent × (s − d) / 100
    double iskToplam = 0;   // SATISKTOPLAM = d + SATEKISKONTO
    double araToplam = 0;   // SATARATOPLAM = (s − d) − SATISKTOPLAM
    double genelToplam = 0; // SATGENELTOP = SATTOPLAM − SATISKTOPLAM
};
HeaderFigures headerFigures(double s, double d, double percent);

// "Kâr": the four lines of the profit message ("\n\r" between them).
QString profitText(double cost, double total);

// ------------------------------------------------------------------- lists

enum class ListKind {
    Day,      // mc1 changed: sales of the day
    Range,    // mc2 changed, "Tümü": from .. to
    Open,     // "Sipariş", "Açık Satışlar": open sales from .. to
    Closed,   // "Satış": closed sales from .. to
    Today,    // "Bugün"
    Returns,  // "Satış İadeleri": returns (account 2) of the day, the user's own
    Cashier,  // ComboBox1: sales of the day of the chosen cashier (text)
    Customer, // ComboBox2: sales whose customer name contains the text, any date
    Number,   // Edit2: the sale whose SATFATNO is the text
    Key,      // the account card: the sale whose SATID is the text
};

struct ListRequest {
    ListKind kind = ListKind::Range;
    QDate from, to, today;
    QString text;  // cashier, customer name, number or key
    QString user;  // the logged-in user
    bool admin = false;
};

// The condition and its parameters; the screen's list and its total share them.
struct SaleListWhere {
    QString where;
    QVariantMap params;
};
SaleListWhere saleListWhere(const ListRequest& request);
// The list itself: every column of SBASLIK, ordered by SATFATNO descending.
Selection saleList(const ListRequest& request);
// Sum of SATGENELTOP over the list's rows (0 for none).
double listTotal(ib::Database& db, ib::Transaction& tr, const ListRequest& request);

// The lines of a sale as stored (SFATID order).
Selection saleLines(qint64 satid);

// Products whose name contains the text (CONTAINING, without regard to case)
// and whose sale price is above 0.
Selection productsByName(const QString& text);

// One product's lines to one customer (TForm36).
Selection movementsOf(qint64 customerId, qint64 uid);

// ------------------------------------------------------------------ values

// The stock and the line total are read on every scan: through a query the
// screen keeps, so each is prepared once.
double stockOf(ib::Query& q, qint64 uid);
QString customerNote(ib::Database& db, ib::Transaction& tr, qint64 cid);
// "Alacak" less "Borç" over the account's movements.
double balanceOf(ib::Database& db, ib::Transaction& tr, qint64 cid);
// Header total after a line change: SATGENELTOP = SATVERILEN = Σ SFATTOPLAM.
double lineTotal(ib::Query& q, qint64 satid);
// The cost of the sale: Σ SFATALMALIYET, each line's cost (MALIYET_HESAPLA
// keeps it as quantity × the product's last purchase price).
double saleCost(ib::Database& db, ib::Transaction& tr, qint64 satid);
// Cashier names (KUL.KULAD) and customer names (CARI.CFIRMAADI) for the drop-downs.
QStringList cashierNames(ib::Database& db, ib::Transaction& tr);
QStringList customerNames(ib::Database& db, ib::Transaction& tr);

// ----------------------------------------------------------------- changes

// What the close needs of the sale.
struct CloseInput {
    qint64 satid = 0;
    QString fatno;    // SATFATNO (ST_EKLE finds the sale by it)
    QString customerName;
    QString customerId;
    QString saleType; // SATTIPI
    QDate saleDate, dueDate;
    int extraDiscount = 0; // SATEKISKYUZDE
    bool bulk = false;     // "A.Kapat": SATTAHNAKIT := SATGENELTOP
    QString timeText;      // the current time, for the renamed retail customer
};

// The close's database steps in order: the lines recomputed, the sale
// closed, its account rows removed, SATIS_SATIR_HESAPLA, ARA_TOPLAM_HESAPLA,
// the lines dated, the header totals, ST_EKLE "s", MALIYET_HESAPLA and the
// account rows. Throws ib::Error (also when the sale is not open any more);
// the close step (wholesale_steps.h) runs it inside one commit. Returns
// the header totals written. step: told the close log's text after each step.
HeaderFigures closeSaleRows(ib::Database& db, ib::Transaction& tr, const CloseInput& sale,
                            const std::function<void(const QString&)>& step = {});

// "A.Kapat"'s last step: retail sales without a payment split get it.
void fillRetailPaymentParts(ib::Database& db, ib::Transaction& tr);

// The sale's stock rows of both kinds ("s" sale, "i" return), its lines, its
// "Satış" account rows and the header.
void deleteSale(ib::Database& db, ib::Transaction& tr, qint64 satid);

// SATAK := "A".
void setSaleOpen(ib::Database& db, ib::Transaction& tr, qint64 satid);

// "F.Değiş.": the lines at the products' purchase prices.
void purchasePricesIntoLines(ib::Database& db, ib::Transaction& tr, qint64 satid);

// The third confirmation of the branch transfer: the local sale's amounts 0.
void zeroSaleAmounts(ib::Database& db, ib::Transaction& tr, qint64 satid);

// The durable mark of a sale carried over to a branch (SSUBESEVK).
struct TransferMark {
    QString branch;  // the note it went to
    qint64 alid = 0; // the purchase invoice written there
    QDateTime when;
};
std::optional<TransferMark> transferOf(ib::Database& db, ib::Transaction& tr, qint64 satid);
void markTransferred(ib::Database& db, ib::Transaction& tr, qint64 satid, const TransferMark& mark);

// MALIYET_HESAPLA: each line's cost follows its quantity.
void computeCosts(ib::Database& db, ib::Transaction& tr, qint64 satid);
// The stock state (UAKPAS) of the product a line names by its id (text);
// empty when there is no such product.
QString productStockState(ib::Database& db, ib::Transaction& tr, const QString& uid);

} // namespace sales::wholesale
