// The business steps of the stock count (TForm18, stock_count.h), apart from
// its widgets. Each takes the session value (the shop connection and
// transaction, the logged-in user) and plain values, runs the statements of
// stock_queries.h as one business action (ib::inAction: one commit, or
// nothing of it on a failure, the ib::Error passed on to the screen's step
// runner) and returns what the screen shows.
//
// A step that changes a stocktake reads first, inside its action, whether
// the stocktake is finished ("E"): another PC may have finished it since the
// screen last looked. A finished stocktake is left as it is and the step
// answers Outcome::Finished; the screen tells it and locks the areas.
//
//   startStocktake(s, today)                  "Yeni Sayım" after "E"
//   isFinished(s, id)                          the check before a question
//   addLine(s, id, product)                    a scan of one product (or the finder's pick)
//   setLineQuantity(s, id, line, quantity)     "Adet:"
//   deleteLine(s, id, line)                    "-" after the question
//   computeLedgerStock(s, id)                  "Hesapla"
//   computeResults(s, id)                      "Sayım Sonucu"
//   equaliseStock(s, id, today)                "Stok Eşitle" after the question
//   keepOnClose(s, lines)                      the screen closing: the line being typed kept
#pragma once

#include "backoffice/stock_queries.h"
#include "common/session.h"

#include <QDate>

namespace backoffice::stock::count {

enum class Outcome {
    Done,
    Finished, // the stocktake is finished: nothing was changed
};

// A new open stocktake of today by the session's user; its id.
qint64 startStocktake(const kv::Session& s, const QDate& today);
bool isFinished(const kv::Session& s, qint64 stocktake);

// A count line of the product by the session's user, no count yet; `line`
// is its key (0 when refused).
struct Added {
    Outcome outcome = Outcome::Done;
    qint64 line = 0;
};
Added addLine(const kv::Session& s, qint64 stocktake, const products::ProductRow& product);
// The counted quantity of a line.
Outcome setLineQuantity(const kv::Session& s, qint64 stocktake, qint64 line, int quantity);
Outcome deleteLine(const kv::Session& s, qint64 stocktake, qint64 line);

// "Hesapla": each line's ledger stock and difference (computeLedgerStock).
Outcome computeLedgerStock(const kv::Session& s, qint64 stocktake);
// "Sayım Sonucu": the results anew (computeResults).
Outcome computeResults(const kv::Session& s, qint64 stocktake);
// "Stok Eşitle": the correcting ledger rows of the results, the stocktake
// finished (writeCorrections); `written` is the number of ledger rows.
struct Equalised {
    Outcome outcome = Outcome::Done;
    int written = 0;
};
Equalised equaliseStock(const kv::Session& s, qint64 stocktake, const QDate& today);

// The screen closes: a count line still in Edit is posted, and what the
// screen changed is committed, as one action.
void keepOnClose(const kv::Session& s, ib::Query& lines);

} // namespace backoffice::stock::count
