// Returns, discounts, return offsets and line corrections of the retail till.
//
// Each step works on the till's two datasets (the header over SBASLIK and the
// lines over SFATDETAY) handed over in a TillBinding, so the till wires a key to
// a step with one line and tests run the steps on datasets of their own:
//
//   iadeYap(link, "PEŞİN")      "İade Nak." / "İade Pos": the sale on screen becomes a return
//   indirimYap(link)            "İndirim": a percentage off every line
//   iadeDus(link)               "İade Düş": an earlier return's amount off the sale
//                               (its rules and commits: returns::offsetSale)
//   iadeDusTamamla(db, tr, satId) the completion calls it when it closes a sale
//                               (in the close's commit): the return offset
//                               against it is marked as used (already so since
//                               the offset; kept for older sales)
// (the offset's steps and iadeDusTamamla/iadeDusBirak: till_returns_steps.h)
//   satirDegeriDegisti(link, f) a grid edit of "Adet" / "Ad.Fiy."
//   satirCiftTiklandi(link, f)  naming a product made for an unknown barcode
//   urunCikar(link, code)       "Ürün Çıkar": the first line of the scanned product goes
//
// The datasets' own events do the rest, as the till wires them: a line's post
// commits and recalculates the header total, a header's post commits.
//
// An offset reserves its return by writing the return's own note
// ("DÜŞÜLEN FATURA NO : " + the sale's number) while that note is still empty,
// and commits it before the sale's prices change: every other till sees the
// return used at once. A return that carries a note, or that some sale names
// in its own note ("İADE S.NO: ..."), cannot be offset again. Emptying the
// sale (all its lines deleted) gives the return back (iadeDusBirak).
#pragma once

#include "sales/till_binding.h"
#include "sales/till_returns_steps.h"

#include <QString>
#include <QStringList>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace sales {


// "İade Nak." (satisTipi "PEŞİN") and "İade Pos" ("POS").
void iadeYap(TillBinding& link, const QString& satisTipi);
// "İndirim".
void indirimYap(TillBinding& link);
// "İade Düş".
void iadeDus(TillBinding& link);

// False (after the message) when a line's total is negative; the sale's note
// and prices are left as they are.
bool negatifSatirYok(ib::Query& lines);

// A grid edit of "Adet" (SFATMIKTAR) or "Ad.Fiy." (SFATTUTAR) of the current line,
// while the new value is in the line's edit buffer.
void satirDegeriDegisti(TillBinding& link, const QString& field);
// A double-click on the current line with the column of `field` focused;
// true when it asked for a name (an undefined product), answered or not.
bool satirCiftTiklandi(TillBinding& link, const QString& field);
// Enter in the remove box; true when a line was removed.
bool urunCikar(TillBinding& link, const QString& code);

} // namespace sales
