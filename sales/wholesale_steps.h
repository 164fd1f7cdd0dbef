// The wholesale screen's business steps (TForm13, wholesale.h), apart from
// its widgets. Each takes the session (the shop connection and transaction,
// the logged-in user, the settings and rates the main window holds), the
// screen's datasets where it works on the sale they show, and plain values;
// it runs the statements of wholesale_queries.h and commits once, as one
// ib::inAction: a failure leaves nothing of it and passes the ib::Error on to
// the screen's step runner. The screen reads its edits, runs the step and
// shows what it returns.
//
//   addLine(s, view, product, tell)  a product as the sale's last line (a scan's one product, the finder's pick)
//   lineStockState(s, lines)         the current line's product's UAKPAS now
//   changeLine(s, view, change)      the current line's quantity, price or stock state, recomputed
//   recomputeLines(s, view)          Button4: every line by the line arithmetic
//   deleteLastLine(s, view)          "Sil"
//   saveHeader(s, header)            "Kaydet (F4)": the header posted with its audit row
//   purchasePrices(s, view)          "F.Değiş.": the lines at the purchase prices
//   profitOf(s, satid, total)        "Kâr": the message
//   closeSale(s, view, bulk, now)    "Satış Kapat(F10)": the close with its audit row
//   finishBulkClose(s, fatno)        "A.Kapat"'s last step
//   cancelAllowed(settings, answer)  the report password "Fat.İptali (F12)" asks for
//   cancelSale(s, satid, fatno)      "Fat.İptali (F12)"
//   reopenSale(s, satid, fatno)      "Satışı Aç"
//
// A line step changes the lines and, with them, the header total:
// SATGENELTOP = SATVERILEN = Σ SFATTOPLAM, SATPARAUSTU 0.
#pragma once

#include "common/session.h"
#include "sales/wholesale_queries.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

namespace ib {
class Query;
}

namespace sales::wholesale {

// The screen's datasets a step works on: the listed sales on the current
// one (ib1, SBASLIK), its lines (ib2, SFATDETAY) and the query kept prepared
// for the lines' total.
struct SaleView {
    ib::Query& header;
    ib::Query& lines;
    ib::Query& total;
};

// The line arithmetic on the record of `lines` in edit.
void setLineFigures(ib::Query& lines);

// The product (product's current row) as the sale's last line, priced in
// lira at the session's rates (a rate not loaded is told first, through
// tell, the price kept), and the header total; one commit. Without a
// product row or an open sale the step is abandoned (ui::abandonStep).
void addLine(const kv::Session& s, SaleView v, ib::Query& product, const std::function<void(const QString&)>& tell);

// The stock state (UAKPAS) of the current line's product; empty when the
// product is gone.
QString lineStockState(const kv::Session& s, const ib::Query& lines);

// What the user changed on the current line.
struct LineChange {
    std::optional<int> quantity; // "Adet:" (Edit6): SFATMIKTAR
    std::optional<double> price; // "Sat.Fiy" (Edit7): SFATTUTAR
    QString stockState;          // the product's UAKPAS for SFATAK (empty: the line keeps its own)
};
// The current line with the change, recomputed and posted (with what the
// grid left in its edit), every line's cost (MALIYET_HESAPLA) and the header
// total; one commit.
void changeLine(const kv::Session& s, SaleView v, const LineChange& change);

// Every line recomputed and posted, the header total; one commit.
void recomputeLines(const kv::Session& s, SaleView v);

// The sale's last line deleted (an edit of the grid given up), the header
// total; one commit.
void deleteLastLine(const kv::Session& s, SaleView v);

// The header's pending edit posted with the audit row "KAYDETME"; one commit.
void saveHeader(const kv::Session& s, ib::Query& header);

// The current sale's lines at their products' purchase prices, the header
// total; one commit.
void purchasePrices(const kv::Session& s, SaleView v);

// "Kâr": the sale's cost against its total (SATGENELTOP), the four lines of
// the message.
QString profitOf(const kv::Session& s, qint64 satid, double total);

// What the close did: the header totals it wrote and the close log's lines
// of its steps, in order (the screen shows them after the commit).
struct Closed {
    HeaderFigures totals;
    QStringList log;
    QString fatno; // SATFATNO
};
// The current sale closed: what the user left in the edits posted, the
// close's statements in order (closeSaleRows); one commit. bulk: "A.Kapat"
// (SATTAHNAKIT := SATGENELTOP). now: the time the retail customer's sale is
// renamed with.
Closed closeSale(const kv::Session& s, SaleView v, bool bulk, const QTime& now);
// The close's audit row "SATIŞ KAPAT", written once the close is over (after
// the branch transfer; not when the transfer stopped on a database error).
void recordClose(const kv::Session& s, const QString& fatno);

// After "A.Kapat" closed the open sales: the retail sales' payment parts
// and the audit row (fatno: the list's current sale); one commit.
void finishBulkClose(const kv::Session& s, const QString& fatno);

// The answer to the cancel's password prompt is the report password.
bool cancelAllowed(const kv::Settings& settings, const QString& answer);

// The sale removed with every row it booked, the audit row "SATIŞ İPTAL";
// one commit.
void cancelSale(const kv::Session& s, qint64 satid, const QString& fatno);

// A closed sale open again ("A") with the audit rows "DEĞİŞTİRME" and
// "KAYDETME"; one commit. Its stock and account rows stay until the next
// close replaces them.
void reopenSale(const kv::Session& s, qint64 satid, const QString& fatno);

} // namespace sales::wholesale
