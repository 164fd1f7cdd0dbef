/*
 * Runs each shortage-list step as one ib::inAction on the session's database and transaction, so
 * each function either commits its statements together or commits none of them. addByBarcode is
 * the only step that returns a value, which it fills inside the action.
 */
#include "reports/shortage_steps.h"

#include "platform/ib/action.h"
#include "reports/shortage_queries.h"

namespace reports::shortage {

namespace {

// Dereferences the session's db and tr, so both must be set.
void inAction(const kv::Session& s, const std::function<void()>& steps) {
    ib::inAction(*s.db, *s.tr, steps);
}

} // namespace

void addProduct(const kv::Session& s, qint64 uid, const QString& staff) {
    inAction(s, [&] { addEntry(*s.db, *s.tr, uid, s.user, staff); });
}

BarcodeAdded addByBarcode(const kv::Session& s, const QString& code, const QString& staff) {
    BarcodeAdded a;
    inAction(s, [&] {
        const QList<qint64> found = productsByBarcode(*s.db, *s.tr, code);
        // With no match the outcome is NotFound, and with two or more it is Several. In both cases
        // uid stays 0 and nothing is written.
        if (found.size() != 1) {
            a.outcome = found.isEmpty() ? BarcodeAdd::NotFound : BarcodeAdd::Several;
            return;
        }
        a.uid = found.first();
        // The found uid is kept, so the caller can tell which product is already listed.
        if (isListed(*s.db, *s.tr, a.uid)) {
            a.outcome = BarcodeAdd::Listed;
            return;
        }
        addEntry(*s.db, *s.tr, a.uid, s.user, staff);
        a.outcome = BarcodeAdd::Added;
    });
    return a;
}

void markDone(const kv::Session& s, qint64 ulid, bool done) {
    inAction(s, [&] { setDone(*s.db, *s.tr, ulid, done); });
}

void changeSupplier(const kv::Session& s, qint64 ulid, qint64 uid, const QString& supplier) {
    inAction(s, [&] { setSupplier(*s.db, *s.tr, ulid, uid, supplier); });
}

void changeDescription(const kv::Session& s, qint64 ulid, const QString& text) {
    inAction(s, [&] { setDescription(*s.db, *s.tr, ulid, text); });
}

void changeStaff(const kv::Session& s, qint64 ulid, const QString& text) {
    inAction(s, [&] { setStaff(*s.db, *s.tr, ulid, text); });
}

void removeProduct(const kv::Session& s, qint64 uid) {
    inAction(s, [&] { deleteEntriesOf(*s.db, *s.tr, uid); });
}

void emptyTable(const kv::Session& s) {
    // These run as two separate actions. If the delete fails, the error is passed on, so the key
    // restart never runs on a table that was not emptied.
    inAction(s, [&] { emptyList(*s.db, *s.tr); });
    inAction(s, [&] { restartKeysWhenEmpty(*s.db, *s.tr); });
}

} // namespace reports::shortage
