// The business steps of the shelf-label pool (TForm38, THavuz_Islemler) and
// of the card's "Raf Hav. Ekle (F4)": each runs its statements
// (shelf_pool_queries.h) on the connection and transaction it is given as
// one business action and commits once; a database error rolls the action
// back to its savepoint and goes on to the caller as ib::Error. They hold
// no widgets and never read the main window: the screen passes the session
// value (shell::currentSession(): the connection, the user) and plain values,
// and shows the message that belongs to what a step returns.
//
//   addCardProduct(s, uid, barcode, kopya)   the card's F4: the row and its "EKLEME" audit row
//   addScannedProduct(s, product)            "+" (and a scan): refused when the barcode is listed
//   removeRow(db, tr, id)                    "-"
//   removeRowsOf(db, tr, kul)                "Kull.Sil"
//   emptyPool(db, tr)                        "DB Boşalt": keys from 1 again
//   raisePoolPrices(db, tr, percent)         the special operations' raise
//   pushPoolPrices(s, now)                   the special operations' push into the products
#pragma once

#include "backoffice/shelf_pool_queries.h"
#include "common/session.h"

#include <QDateTime>
#include <QString>

namespace backoffice::shelfpool {

// The product into the pool (unless the pool holds a row of it already)
// with its "EKLEME" audit row (the barcode and the card's label count
// kopya), one commit. False when the pool held it: nothing is written.
bool addCardProduct(const kv::Session& s, qint64 uid, const QString& barcode, int kopya);

// A scanned product with the barcode, name and price the screen shows,
// under the session's user, committed. False when a row of that barcode is
// in the pool already: nothing is written.
bool addScannedProduct(const kv::Session& s, const ScannedProduct& p);

// Deletions, each committed.
void removeRow(ib::Database& db, ib::Transaction& tr, qint64 id);
void removeRowsOf(ib::Database& db, ib::Transaction& tr, const QString& kul);
void emptyPool(ib::Database& db, ib::Transaction& tr);

// Every pool price raised by percent and rounded (raisePrices), both
// statements in one commit.
void raisePoolPrices(ib::Database& db, ib::Transaction& tr, int percent);

// The pool's prices into the products with their "Raf Havuzu" history rows
// (pushPrices, the session's user and now), one commit. Returns the number
// of history rows.
int pushPoolPrices(const kv::Session& s, const QDateTime& now);

} // namespace backoffice::shelfpool
