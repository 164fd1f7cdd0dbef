// The business steps of the cash reconciliation (TForm45,
// cash_reconciliation.h), apart from its widgets: the arithmetic of a day's
// row, the save of the row being edited, the row recomputed and saved after
// a cell changed, and a row's delete. They take the session value and the
// screen's list of KASIYER rows (made by cash_queries.h's
// makeReconciliationDataSet, so its statements are that file's); each is one
// business action (ib::inAction) with one commit, or nothing of it on a
// failure, the ib::Error passed on to the screen's step runner.
//
//   reconcile(amounts)       the arithmetic of one row (no database)
//   saveRow(s, rows)         "Kaydet (F4)": the row being edited or added
//   recomputeRow(s, rows)    after any cell changed: the row with its figures
//   deleteRow(s, rows)       "Sil (F12)": a new row is dropped, a stored one deleted
#pragma once

#include "common/session.h"

namespace ib {
class Query;
}

namespace reports {

struct Reconciliation {
    // Entered (empty cells count as 0).
    double nakit = 0, banka[5] = {0, 0, 0, 0, 0}, bozuk = 0, cikan = 0, anapara = 0, pctoplam = 0;
    // Computed.
    double postoplam = 0, kasatoplam = 0, sonuc = 0, eksik = 0, fazla = 0;
};
// POSTOPLAM = Σ BANKA; KASATOPLAM = NAKIT + POSTOPLAM + BOZUK + CIKAN − ANAPARA;
// SONUC = PCTOPLAM − KASATOPLAM; a positive SONUC is a shortage (EKSIK), a
// negative one a surplus (FAZLA, kept negative). Never rounded.
Reconciliation reconcile(Reconciliation r);

namespace cash {

// The entered amounts of the current row of rows (empty cells as 0).
Reconciliation enteredAmounts(ib::Query& rows);

// The current row posted when it is being edited or added; one commit.
void saveRow(const kv::Session& s, ib::Query& rows);
// The current row posted (a new row takes its key), its figures computed
// from what is entered and posted with it; one commit for both. Returns the
// figures.
Reconciliation recomputeRow(const kv::Session& s, ib::Query& rows);
// A row being added is dropped (nothing to commit); a stored one, its edit
// discarded, is deleted with one commit.
void deleteRow(const kv::Session& s, ib::Query& rows);

} // namespace cash

} // namespace reports
