// The retail till's writes on its open sale as steps on its two datasets,
// the header (SBASLIK, the till's ib1) and its lines (SFATDETAY, ib2), apart
// from the till's widgets. A step takes the datasets and plain values, runs
// the statements of the sales query files and commits once per action of the
// cashier (one ib::Action: a failure leaves nothing of it and passes the
// ib::Error on to the screen's step runner). The till calls them through
// ui::runStep and keeps the focus and the look; a test binds datasets of its
// own the same way (bindTillSale) and needs no window.
//
//   bindTillSale(sale, events)         the datasets' own events: a header post commits, a line's
//                                      post stores the header total with it (the till's wiring)
//   saleTotal(header, linesTotal)      what the customer pays for lines adding up to linesTotal
//   storeHeaderTotal(header)           the header total of the stored lines, posted
//   appendNewSale(header, sale)        "Yeni - F2" when no empty sale is left: a new header
//   saveHeader(header)                 "Kaydet - F4": the header's pending edit posted
//   setLineQuantity(sale, quantity)    "Adet (F7)": the current line's quantity and amounts
//   deleteLine(sale)                   "Sil - F5", "Ürün Çıkar": the current line
//   clearSale(sale)                    "Temizle": every line
//   putCustomerOnSale(sale, ...)       F1's customer on the sale, the total following its discount
//
// A line change and the header's total are one change, committed once; an
// emptied sale (its last line deleted) is one change too: its amounts go to
// 0 and the return offset it named is free again, in the delete's commit.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace ib {
class Query;
}

namespace sales {

// The till's open sale: its header on the current row, its lines.
struct TillSale {
    ib::Query& header;
    ib::Query& lines;
};

// What the datasets' events do on the screen; each may be empty.
struct TillSaleEvents {
    std::function<QString()> user;       // the cashier a posted line carries (SFATKUL)
    std::function<void()> quantityReset; // a line posted with over 10000 pieces (a barcode typed
                                         // into the quantity) went to one piece
    std::function<void()> lineStored;    // a line's post is stored with the header total
    std::function<void()> changeUndone;  // a line's post was taken back with the total that failed:
                                         // the lines on the screen are no longer the stored ones
};

// The datasets' events as the till binds them: a post of the header commits
// (unless an action runs, which commits at its end); a line before its post
// takes the cashier and its header's key, and more than 10000 pieces go to
// one; a line's post stores the header total and commits with it, or (the
// total refused) is taken back with it and the error goes on to the post's
// caller.
void bindTillSale(TillSale sale, TillSaleEvents events);

// The line arithmetic of the current line in edit: the discounts SFATIST1,
// SFATISK2, SFATISK3 one after the other on price × quantity.
void setLineAmounts(ib::Query& lines);

// What the customer pays for lines adding up to linesTotal, as the payment
// keys, the change dialog, the receipt and the completion's totals reckon
// it: with the header's VAT and special tax, less the customer's discount
// percentage (SATEKISKYUZDE), taken to the kuruş.
double saleTotal(const ib::Query& header, double linesTotal);

// The header total (SATGENELTOP = SATVERILEN, SATPARAUSTU 0) of the lines
// the database holds for it, posted. Nothing without a header.
void storeHeaderTotal(ib::Query& header);

// The values of a new sale's header.
struct NewSale {
    QString user;      // SATKUL, SATSATAN
    QString accountId; // the retail account (SATFIRMAID)
    QString accountName;
    QString discount;  // the account's discount percentage; empty: none
    QDate today;
};
// A new open cash sale of the retail account, appended to header with
// today's number claimed under its key, and committed.
void appendNewSale(ib::Query& header, const NewSale& sale);

// The header's pending edit posted (and so committed); nothing without one.
void saveHeader(ib::Query& header);

// The current line at `quantity` pieces (a grid edit left in it posted
// first), its amounts recomputed; the amount before discounts follows the
// quantity, so the line's discount stays what it was. One commit with the
// header total.
void setLineQuantity(TillSale sale, qint64 quantity);

// The current line deleted (an edit of it given up) with the header total,
// or, when it was the last, the sale emptied; one commit.
void deleteLine(TillSale sale);

// Every line deleted and the sale emptied; one commit.
void clearSale(TillSale sale);

// The customer's account on the sale (SATFIRMAID, SATFIRMAADI, SATEKISKYUZDE)
// and the header total at its discount; one commit. Nothing without a header.
void putCustomerOnSale(ib::Query& header, qint64 accountId, const QString& name, const QVariant& discount);

} // namespace sales
