/*
 * Wraps the pool statements of shelf_pool_queries.h as business steps on the connection and
 * transaction they are given. Each step opens one action, runs its statements inside it and
 * commits once, so a step's rows are written together. Only the card's step adds an audit row, and
 * only the two adding steps can return false before anything is written.
 */
#include "backoffice/shelf_pool_steps.h"

#include "backoffice/product_queries.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"

namespace backoffice::shelfpool {

bool addCardProduct(const kv::Session& s, qint64 uid, const QString& barcode, int kopya) {
    ib::Action action(*s.db, *s.tr);
    // When the pool already holds the product, nothing has been written, so the step returns
    // before the audit row and the commit.
    if (!addProduct(*s.db, *s.tr, uid, s.user)) return false;
    // The audit row goes into the same action as the pool row, so the single commit below writes
    // both; its text joins the barcode and the label count kopya.
    products::auditRow(*s.db, *s.tr, s.user, QStringLiteral("EKLEME"),
                       barcode + QStringLiteral(" : RAF HAVUZUNA EKLENDİ:") + QString::number(kopya),
                       QString::number(uid), barcode, QStringLiteral("RAFBARKODU"));
    action.commit();
    return true;
}

bool addScannedProduct(const kv::Session& s, const ScannedProduct& p) {
    // The barcode check runs before any action is opened, so a listed barcode is refused with
    // nothing written.
    if (holdsBarcode(*s.db, *s.tr, p.barcode)) return false;
    ib::inAction(*s.db, *s.tr, [&] { addScanned(*s.db, *s.tr, p, s.user); });
    return true;
}

void removeRow(ib::Database& db, ib::Transaction& tr, qint64 id) {
    ib::inAction(db, tr, [&] { deleteRow(db, tr, id); });
}

void removeRowsOf(ib::Database& db, ib::Transaction& tr, const QString& kul) {
    ib::inAction(db, tr, [&] { deleteRowsOf(db, tr, kul); });
}

void emptyPool(ib::Database& db, ib::Transaction& tr) {
    ib::inAction(db, tr, [&] { empty(db, tr); });
}

void raisePoolPrices(ib::Database& db, ib::Transaction& tr, int percent) {
    ib::inAction(db, tr, [&] { raisePrices(db, tr, percent); });
}

int pushPoolPrices(const kv::Session& s, const QDateTime& now) {
    int rows = 0;
    // rows is captured by reference so the count from pushPrices can leave the lambda.
    ib::inAction(*s.db, *s.tr, [&] { rows = pushPrices(*s.db, *s.tr, s.user, now); });
    return rows;
}

} // namespace backoffice::shelfpool
