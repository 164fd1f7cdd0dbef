// The business steps of the quick-product buttons: the definitions
// screen's (TForm35) and the page retitling the settings screen runs. They
// take the session value or the connection and transaction (or the
// screen's list) and plain values, ask nothing, write HIZLI only through
// quick_button_queries.h, and commit once when they wrote.
//
//   placeOnButton(s, page, button, uid)   TForm35's "Ekle", with its audit row
//   saveDefinition(list)                  TForm35's "Kaydet" (a row edited in the grid)
//   deleteDefinition(list)                TForm35's "Seçileni Sil"
//   retitlePages(db, tr, before, after)   the settings screen's "Hızlı Ekran Güncelle"
#pragma once

#include "common/session.h"

#include <QString>
#include <QStringList>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::quick {

// What "Ekle" did: the product put on the button (its barcode as copied
// into the row), the button already holding a product of that page, or the
// product gone meanwhile. Only Placed wrote anything.
struct Placement {
    enum class Kind { Placed, Taken, Gone } kind = Kind::Gone;
    QString barcode;
};
// The product on the page's button with its "EKLEME" audit row under the
// session's user, one commit; nothing when the button is taken or the
// product gone.
Placement placeOnButton(const kv::Session& s, const QString& page, const QString& button, qint64 uid);

// The list's record being edited posted, one commit. False when no record
// is being edited.
bool saveDefinition(ib::Query& list);
// The current definition deleted (its unsaved edits dropped first), one commit.
void deleteDefinition(ib::Query& list);

// Gives the till's pages the titles `after` in place of `before` (one title
// per page, by position): the rows of each renamed page, taken by key before
// anything moves, go to its new title, so a page taking over the title
// another page gives up (or two pages swapping titles) never carries the
// other page's rows along. A new title that rows of no page already carry
// would join them to the page: then nothing is written and that title is
// returned. Otherwise the moves are committed and the result is empty.
QString retitlePages(ib::Database& db, ib::Transaction& tr, const QStringList& before,
                     const QStringList& after);

} // namespace backoffice::quick
