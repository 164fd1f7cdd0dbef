// The steps of the till's returns (till_returns.h) apart from the till's
// widgets: they take the till's datasets (TillSale) or the connection, the
// transaction and plain values, ask their questions through a callback
// struct and commit through ib::inAction.
//
//   offsetAgainstReturn(db, tr, returnId, note, offset)   the return reserved around an offset
//   offsetSale(sale, user, questions, outcome)            "İade Düş": an earlier return's amount off the sale
//   iadeDusTamamla(db, tr, satId)                         the close marks the return offset as used
//   iadeDusBirak(db, tr, satFatNo, note)                  an emptied sale gives its return back
//   makeReturn(sale, type, user, ...)                     "İade Nak." / "İade Pos"
//   discountSale(sale, user, questions, undone)           "İndirim"
//   storeLineEdit(sale, field, user, questions, undone)   a price or quantity typed into the grid
//   renameUnknownProduct(sale, questions, undone)         the name of a product made for a barcode
//   removeProductLine(sale, code)                         "Ürün Çıkar"
//
// An offset reserves its return by writing the return's own note
// ("DÜŞÜLEN FATURA NO : " + the sale's number) while that note is still empty,
// and commits it before the sale's prices change: every other till sees the
// return used at once. A return that carries a note, or that some sale names
// in its own note ("İADE S.NO: ..."), cannot be offset again.
#pragma once

#include "sales/till_steps.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace sales::returns {

// The notes of an offset: the sale's ("İADE S.NO: 12 İSK.TUT.: -20") and the
// used return's ("DÜŞÜLEN FATURA NO : " + the sale's number).
inline const QString kOffsetPrefix = QStringLiteral("İADE S.NO: ");
inline const QString kOffsetAmount = QStringLiteral(" İSK.TUT.: ");
inline const QString kUsedPrefix = QStringLiteral("DÜŞÜLEN FATURA NO : ");
// What a sale with a discount or an offset, and a used return, say.
inline const QString kAlreadyApplied =
    QStringLiteral("Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış. Bir daha yapamazsınız. Açıklama: ");
inline const QString kReturnUsed = QStringLiteral("Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: ");

// What the till says of a line below 0.
inline const QString kNegativeLineText = QStringLiteral("Satış Tutarında NEGATİF (-) Tutar olamaz.");
// The first line whose total is below 0 made the current one; false (the
// dataset on its end) when there is none.
bool toNegativeLine(ib::Query& lines);

// The return number an offset note names (empty for any other note).
QString returnNumberOf(const QString& note);

// "İade Düş": the return returnId is reserved for the sale first, its note
// (SATALAN1) written as usedNote while it is still empty, in a commit of its
// own: every other till sees the return used from this moment. Then offset
// runs (the sale's lines, header and audit row, an action of the caller's).
// An offset that fails gives the return back, its note emptied in a commit
// of its own, and its error goes on. False, and nothing done, when the
// return's note is not empty any more (another till took it first).
bool offsetAgainstReturn(ib::Database& db, ib::Transaction& tr, qint64 returnId, const QString& usedNote,
                         const std::function<void()>& offset);

// What "İade Düş" asks and tells the cashier.
struct OffsetQuestions {
    std::function<QString()> returnNumber;           // "İade Satış No Giriniz:" ("1" proposed: stops it)
    std::function<bool(const QString& question)> ask; // the offset's percentage, to agree to
    std::function<void(const QString& text)> tell;    // a refusal or the end, to read
};
// What an offset found, for the till's own fields and screen; filled as it
// goes, so it holds what was found when the offset failed.
struct OffsetOutcome {
    std::optional<QString> returnNo;   // the number typed
    std::optional<QString> accountId;  // the returns account's key
    std::optional<double> amount;      // the return's amount (negative)
    bool notFound = false;             // no such return: the barcode box is the cashier's again
    bool undone = false;               // the offset was taken back: the datasets show what it undid
};
// "İade Düş" on the till's open sale: the return the cashier names is found
// and checked (offsetRefusal), its percentage of the sale agreed to, then
// reserved (offsetAgainstReturn) and the sale's lines take the percentage,
// its header the note ("İADE S.NO: " + no + " İSK.TUT.: " + amount), with
// the audit row "İADE İSKONTO" of user, in one commit. A failure throws the
// database's error.
void offsetSale(TillSale sale, const QString& user, const OffsetQuestions& questions, OffsetOutcome& outcome);

// What the till's return, discount and line actions ask and tell; each may be empty.
struct TillQuestions {
    // A text to type (title, prompt, proposal); nullopt: cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& proposal)>
        input;
    std::function<bool(const QString& question)> ask;
    std::function<void(const QString& text)> tell; // to read (information)
    std::function<void(const QString& text)> warn; // a wrong value (warning)
};

// "İade Nak." / "İade Pos": the sale on the till becomes a return of the
// returns account, closed and typed satisTipi: its account rows go, its
// lines are negated, its stock rows go and the return's are booked ("i"), its
// header takes the negated totals and the name "SATIŞ İADESİ hh:mm", with the
// audit row "İADE" of user, in one commit. reloadLines reads the lines again
// once the account rows are gone, closeSaleArea takes the sale area's input
// away (the till's, inside the action). A failure sets undone and throws.
enum class ReturnMade { Made, NoStoredLines, NoReturnsAccount };
ReturnMade makeReturn(TillSale sale, const QString& satisTipi, const QString& user,
                      const std::function<void()>& reloadLines, const std::function<void()>& closeSaleArea,
                      bool& undone);

// "İndirim": a percentage the cashier types off every line's price, the
// header's note ("Satışa %10 indirim uygulanmıştır.:…") and the audit row
// "İNDİRİM", in one commit; refused for a sale without lines or with a note
// (a discount or an offset applied already), a percentage that is no whole
// number from 1 to 100, or a question not agreed to. A failure sets undone
// and throws.
void discountSale(TillSale sale, const QString& user, const TillQuestions& questions, bool& undone);

// A grid edit of "Adet" (SFATMIKTAR) or "Ad.Fiy." (SFATTUTAR) of the current
// line, the new value in its edit buffer: a typed price to whole kuruş; a
// line at price 0 that gets one may keep it as the product's sale price (the
// question), with its price history row; the line's amounts, cost and day
// and the audit row "DEĞİŞTİRME", in one commit. A failure sets undone and throws.
void storeLineEdit(TillSale sale, const QString& field, const QString& user, const TillQuestions& questions,
                   bool& undone);

// A double-click on the name of a line whose product was made for an unknown
// barcode: the name the cashier types (at least 8 characters) renames the
// product, its copies and the line in one commit. False when the line is no
// such line (nothing asked). A failure sets undone and throws.
bool renameUnknownProduct(TillSale sale, const TillQuestions& questions, bool& undone);

// "Ürün Çıkar": the first line of the one product the code names is deleted
// with the header total (or the sale emptied), one commit; true when a line
// went.
bool removeProductLine(TillSale sale, const QString& code);

} // namespace sales::returns

namespace sales {

// The lines' sums of a sale that becomes a return, as stored before their
// amounts are negated.
struct ReturnTotals {
    double subtotal = 0;   // SFATARATOPLAM
    double vat = 0;        // SFATKDVTOPLAM
    double specialTax = 0; // SFATOTVTOPLAM
};
// The return's header amounts: the negated sums less the header's discount
// percentage (SATEKISKYUZDE).
struct ReturnHeaderTotals {
    double total = 0;      // SATTOPLAM
    double discount = 0;   // SATEKISKONTO and SATISKTOPLAM
    double subtotal = 0;   // SATARATOPLAM
    double vat = 0;        // SATKDVTOP
    double specialTax = 0; // SATOTVTOP
    double grandTotal = 0; // SATGENELTOP
};
ReturnHeaderTotals returnHeaderTotals(const ReturnTotals& lines, double discountPercent);

// Name of the built-in returns account (CARI.CFIRMAADI).
QString iadeHesabiAdi();

// The products "Ürün Çıkar" finds for a code (their UIDs): one of them is
// removed, several or none remove nothing.
QStringList productsToRemove(ib::Database& db, ib::Transaction& tr, const QString& code);

// Marks the return that the closed sale satId was offset against as used
// ("DÜŞÜLEN FATURA NO : " + the sale's number). Nothing for a sale without an
// offset note. Does not commit: the close of the sale commits it with its own.
void iadeDusTamamla(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The sale satFatNo whose note was `note` lost its offset (its lines were all
// deleted): the return the note names is free again. Does not commit.
void iadeDusBirak(ib::Database& db, ib::Transaction& tr, const QString& satFatNo, const QString& note);

} // namespace sales
