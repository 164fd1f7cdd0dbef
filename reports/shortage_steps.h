// The business steps of the shortage list (TForm24, shortage_list.h), apart
// from its widgets: an entry added by the product or by a scanned barcode,
// an entry's done mark, supplier, description and staff, a product's
// entries deleted, and the list emptied. Each takes the session value (the
// shop connection and transaction, the logged-in user) and plain values,
// runs the statements of shortage_queries.h as one business action
// (ib::inAction: one commit, or nothing of it on a failure, the ib::Error
// passed on to the screen's step runner) and returns what the screen tells.
//
//   addProduct(s, uid, staff)                 urun_ekle: the product as an entry by the user
//   addByBarcode(s, code, staff)              a scan: the one product with the code, unless listed
//   markDone(s, ulid, done)                   "Alındı" / "Alınmadı"
//   changeSupplier(s, ulid, uid, text)        the supplier cell (the product's last supplier with it)
//   changeDescription(s, ulid, text)          the description cell
//   changeStaff(s, ulid, text)                the staff cell
//   removeProduct(s, uid)                     "Sil": every entry of the product
//   emptyTable(s)                             "Tabloyu Boşalt"
#pragma once

#include "common/session.h"

#include <QString>

namespace reports::shortage {

void addProduct(const kv::Session& s, qint64 uid, const QString& staff);

enum class BarcodeAdd {
    Added,
    NotFound, // no product has the code
    Several,  // more than one has it: nothing is added
    Listed,   // the product is on the list already
};
struct BarcodeAdded {
    BarcodeAdd outcome = BarcodeAdd::NotFound;
    qint64 uid = 0; // the product found (Added, Listed)
};
BarcodeAdded addByBarcode(const kv::Session& s, const QString& code, const QString& staff);

void markDone(const kv::Session& s, qint64 ulid, bool done);
void changeSupplier(const kv::Session& s, qint64 ulid, qint64 uid, const QString& supplier);
void changeDescription(const kv::Session& s, qint64 ulid, const QString& text);
void changeStaff(const kv::Session& s, qint64 ulid, const QString& text);
void removeProduct(const kv::Session& s, qint64 uid);

// Every entry deleted and committed; then, in a second commit, the keys
// start again at 1 if the table is still empty: a generator change is not
// undone by a rollback, so it follows the committed delete.
void emptyTable(const kv::Session& s);

} // namespace reports::shortage
