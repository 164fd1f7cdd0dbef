// The purchase screen's business steps (TForm9, purchases.h), apart from its
// widgets. Each takes the session value (the shop connection and
// transaction, the logged-in user, the settings), the screen's datasets
// where it works on the invoice they show, and plain values; it asks its
// questions through Questions, runs the statements of purchase_queries.h and
// commits once, as one ib::inAction: a failure leaves nothing of it and
// passes the ib::Error on to the screen's step runner. The screen reads its
// boxes, runs the step and shows what it returns.
//
//   addLine(s, view, product, duplicateOf, ask)  a product as the invoice's last line (a scan, the finder)
//   newProductColumns(code)                      the product a scan of an unknown code makes on the card
//   setQuantity(s, lines, quantity)              Enter in "Adet:"
//   setBuyPrice(s, lines, price)                 Enter in "Alış Fiy.:" (the product's price with it)
//   setSalePrice(s, lines, price)                Enter in "Sat.Fiy.:"
//   storeGridEdit(s, view)                       leaving a grid column of a line in edit
//   deleteLine(s, view, ask)                     "Sil"
//   saveHeader(s, headers)                       leaving a header field
//   saveEdits(s, view)                           what the user left in edit, before the close
//   closeInvoice(s, alid, ask, progress)         "Fatura Kapat (F10)"
//   reopenInvoice(s, view)                       "Fatura Aç (F4)"
//   cancelInvoice(s, alid, ask, confirmed)       "Fat.İptal (F12)" behind the report password
//   toShelfPool(s, alid)                         "Raf Hav.Ekle"
//   saleValueOf(s, alid, grandTotal)             "Sat.Değ.Hesapla": the message
//
// A line without a barcode is never stored: its post drops it (postLine).
#pragma once

#include "backoffice/product_steps.h"
#include "backoffice/purchase_queries.h"
#include "common/session.h"

#include <QString>

#include <functional>

namespace ib {
class Query;
}

namespace backoffice::purchases {

// The screen's datasets a step works on: the listed invoices on the current
// one (ib1, ALFATBASLIK) and its lines (ib2, ALFATDETAY).
struct InvoiceView {
    ib::Query& headers;
    ib::Query& lines;
};

// The screen's questions: a Yes/No question with its text, and the report
// password typed at the cancel's prompt.
struct Questions {
    std::function<bool(const QString& question)> ask;
    std::function<QString()> reportPassword;
};

// The questions' texts.
inline constexpr const char* kAddAgain = "Bu ürün eklenmiş Bir daha eklensin mi?";
inline constexpr const char* kDeleteLine = "Seçili Ürün Silinsinmi..?";
inline constexpr const char* kCloseQuestion =
    "Fatura Kapanacak...\rBu işlemi yaparsanız Faturayı birdaha Değiştiremezsiniz...!";
inline constexpr const char* kCancelQuestion = "Fatura ve Stok bilgisinin İptal Etmek İstediğinizden eminmisiniz?";

// What a step did and what the screen shows of it.
struct Outcome {
    bool done = false; // the step stored what it was for
    QString status;    // the status label's text (Label27); empty: unchanged
    QString message;   // a message to show (a refusal); empty: none
};

// Posts the line in edit; a line without a barcode is cancelled instead
// (false). No commit: the caller's action commits.
bool postLine(ib::Query& lines);

// ------------------------------------------------------------ lines

// What adding a line came to, with the product's prices for the buy and
// sale boxes.
enum class LineEntry {
    Added,
    Declined, // the product is on the invoice already, and another was refused
    NotAdded, // no product, no open invoice, or a line without a barcode
};
struct AddedLine {
    LineEntry entry = LineEntry::NotAdded;
    double buyPrice = 0;  // USONALFIYAT
    double salePrice = 0; // USONSATFIY
};
// The product at product's cursor as the invoice's last line: its copies,
// quantity 1, its buy price and taxes, no discounts, the line figures; one
// commit. When a line of the invoice has the barcode duplicateOf already
// (without regard to case), ask(kAddAgain) decides first. Only an invoice
// open ("A") on the dataset and in the database, with its own lines on
// v.lines, takes a line (else NotAdded).
AddedLine addLine(const kv::Session& s, InvoiceView v, ib::Query& product, const QString& duplicateOf,
                  const Questions& ask);

// The columns of the product a scan of a code no product has makes on the
// product card, in the order they are set.
products::Columns newProductColumns(const QString& code);

// The current line with the quantity (1 or more), recomputed, its net price
// the unit price; one commit. "Adet İşlendi".
Outcome setQuantity(const kv::Session& s, ib::Query& lines, int quantity);
// The current line at the unit price (4 decimals), recomputed, its net price
// the price, and the product's last buy price with it; one commit.
// "Al.Fiy.Ayarlandı". A failure leaves the line as it was stored.
Outcome setBuyPrice(const kv::Session& s, ib::Query& lines, double price);
// The current line's product's sale price; one commit. "Sat.Fiy.Ayarlandı".
Outcome setSalePrice(const kv::Session& s, const ib::Query& lines, double price);

// A line changed in the grid (in edit): its net price the unit price, empty
// discounts 0, posted, the lines and totals of the line's own invoice
// (ALFBASID, whichever header is current) recomputed by the database
// (ALF_HESAPLA, ALF_TOPLAM_HESAPLA), the lines read again and the line's net
// price what the first two discounts leave per unit; one commit. Nothing
// when the line is not in edit (false).
bool storeGridEdit(const kv::Session& s, InvoiceView v);

// The current line deleted once ask(kDeleteLine) says Yes; one commit.
bool deleteLine(const kv::Session& s, InvoiceView v, const Questions& ask);

// ------------------------------------------------------------ the header

// The header's pending edit posted with the user (ALFATKUL); one commit.
void saveHeader(const kv::Session& s, ib::Query& headers);
// What the user left in edit on the header and the current line (a line
// edited in the grid stored with its figures, as storeGridEdit); one commit.
void saveEdits(const kv::Session& s, InvoiceView v);

// What the close shows while it works (the status label, the line counter,
// the totals on the header while its question waits).
struct CloseProgress {
    std::function<void(const QString& text)> status;
    std::function<void(int line, int count)> line;
    std::function<void(const HeaderTotals& totals)> totals;
};

// Why a close may not start, or an empty text when it may: the invoice and
// stock dates are required, and every line needs a quantity other than 0.
QString closeRefusal(const InvoiceHeader& header, const QList<InvoiceLine>& lines);

enum class CloseResult {
    NotOpen,  // no such invoice, or not open ("A")
    Refused,  // closeRefusal: the message tells why
    Declined, // the question said No: only the totals are stored
    Closed,
};
struct Closed {
    CloseResult result = CloseResult::NotOpen;
    QString message;
    HeaderTotals totals;
};
// The open invoice as stored, its lines' figures as their prices and
// discounts make them (invoiceLines): refused (nothing written), or its totals shown
// (progress.totals) and ask(kCloseQuestion); No stores the totals alone, Yes
// books the invoice: the totals, the closed mark, the stock rows, the
// products' last buy price, supplier and active mark, the price-history rows
// and the supplier's account rows, replacing what an earlier close of it
// wrote. One commit either way; a failure stores nothing and the invoice
// stays open.
Closed closeInvoice(const kv::Session& s, qint64 alid, const Questions& ask, const CloseProgress& progress);

// The current invoice, when it is closed ("K"), open again ("A") with the
// user; one commit. Otherwise the message "Ekranda Açılmaya uygun
// Satış-Fatura kaydı yok..".
Outcome reopenInvoice(const kv::Session& s, InvoiceView v);

// The answer to the cancel's password prompt is the report password.
bool cancelAllowed(const kv::Settings& settings, const QString& answer);

enum class CancelResult { Declined, WrongPassword, Cancelled };
// ask(kCancelQuestion), then the report password; the invoice with its
// lines, stock, account and price-history rows deleted; one commit. The
// products' prices, supplier and active mark stay as the close left them.
// confirmed runs once both said yes, before anything is deleted (the screen
// gives up what is left in edit).
CancelResult cancelInvoice(const kv::Session& s, qint64 alid, const Questions& ask,
                           const std::function<void()>& confirmed = {});

// ------------------------------------------------------------ helpers

// The shelf-label pool rows of the source "Alış Fat." replaced by the
// invoice's lines; one commit.
void toShelfPool(const kv::Session& s, qint64 alid);
// "Sat.Değ.Hesapla": the sale value of the lines and the markup over the
// invoice's grand total, as the message shows them.
QString saleValueOf(const kv::Session& s, qint64 alid, double grandTotal);

} // namespace backoffice::purchases
