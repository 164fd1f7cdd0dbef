/*
 * Wraps the stock count's statements from stock_queries in business actions for the count screen.
 * Every changing step goes through unlessFinished, which reads the stocktake's flag inside the
 * same ib::inAction as the change, so the check and the write commit together. On a finished
 * stocktake the change is skipped, Outcome::Finished is returned, and a result struct keeps its
 * defaults. startStocktake and keepOnClose call inAction directly, and isFinished reads without an
 * action.
 */
#include "backoffice/stock_count_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"

namespace backoffice::stock::count {

namespace {

// Runs the change in one action unless the stocktake is finished.
Outcome unlessFinished(const kv::Session& s, qint64 stocktake, const std::function<void()>& change) {
    Outcome outcome = Outcome::Done;
    ib::inAction(*s.db, *s.tr, [&] {
        // Read inside the action, so a finish committed from another PC since the screen last
        // looked is seen before anything is written.
        if (stocktakeFinished(*s.db, *s.tr, stocktake)) {
            outcome = Outcome::Finished;
            return;
        }
        change();
    });
    return outcome;
}

} // namespace

qint64 startStocktake(const kv::Session& s, const QDate& today) {
    qint64 id = 0;
    // The id comes from the generator inside newStocktake and is returned after the action has
    // committed the insert.
    ib::inAction(*s.db, *s.tr, [&] { id = newStocktake(*s.db, *s.tr, s.user, today); });
    return id;
}

bool isFinished(const kv::Session& s, qint64 stocktake) {
    return stocktakeFinished(*s.db, *s.tr, stocktake);
}

Added addLine(const kv::Session& s, qint64 stocktake, const products::ProductRow& product) {
    Added a;
    a.outcome = unlessFinished(s, stocktake, [&] { a.line = insertScan(*s.db, *s.tr, stocktake, product, s.user); });
    return a;
}

Outcome setLineQuantity(const kv::Session& s, qint64 stocktake, qint64 line, int quantity) {
    return unlessFinished(s, stocktake, [&] { setScanQuantity(*s.db, *s.tr, stocktake, line, quantity); });
}

Outcome deleteLine(const kv::Session& s, qint64 stocktake, qint64 line) {
    return unlessFinished(s, stocktake, [&] { deleteScan(*s.db, *s.tr, stocktake, line); });
}

Outcome computeLedgerStock(const kv::Session& s, qint64 stocktake) {
    return unlessFinished(s, stocktake, [&] { stock::computeLedgerStock(*s.db, *s.tr, stocktake); });
}

Outcome computeResults(const kv::Session& s, qint64 stocktake) {
    return unlessFinished(s, stocktake, [&] { stock::computeResults(*s.db, *s.tr, stocktake); });
}

Equalised equaliseStock(const kv::Session& s, qint64 stocktake, const QDate& today) {
    Equalised e;
    e.outcome = unlessFinished(s, stocktake, [&] { e.written = writeCorrections(*s.db, *s.tr, stocktake, today); });
    return e;
}

void keepOnClose(const kv::Session& s, ib::Query& lines) {
    ib::inAction(*s.db, *s.tr, [&] {
        // Only a row still in Edit is posted; the action commits it together with whatever else
        // the screen's transaction holds.
        if (lines.state() == ib::DataSetState::Edit) ib::writeRecord(lines, ib::RecordWrite::Current);
    });
}

} // namespace backoffice::stock::count
