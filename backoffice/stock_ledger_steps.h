// The business steps of the initial stock ledger (TForm32, stock_ledger.h),
// apart from its widgets: a corrected row's audit and its commit, the save
// of the row being edited, and a row's delete with its audit row. They take
// the session value (connection, transaction, user), the row's values as
// read, and what must be done to the screen's own list (its post, its
// delete: the list's statements come from stock_queries.h); each is one
// business action with one commit, or nothing of it on a failure (the
// ib::Error goes on to the screen's step runner).
//
//   rowPosted(s, row, before, after)   after any post of a row: "STOK DÜZELTME" when the quantity changed
//   saveRow(s, post)                   "Kaydet (F5)"
//   deleteRow(s, row, remove)          "Sil" after the question: the row and "STOK SİLME"
#pragma once

#include "common/session.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace backoffice::stock::ledger {

// What the audit rows tell of a ledger row.
struct Row {
    QString uid;      // STUID
    QString barcode;  // STBARKOD
    QVariant quantity; // STADET as read (invalid for NULL)
};

// The quantity as the audit text writes it: the whole number, or nothing.
QString quantityText(const QVariant& quantity);

// After the post of a row whose quantity was `before` as read and is `after`
// now: the "STOK DÜZELTME" audit row when the two differ, then the commit of
// the post with it, unless an action runs (the action commits both). Returns
// whether the audit row was written.
bool rowPosted(const kv::Session& s, const Row& row, const QVariant& before, const QVariant& after);

// "Kaydet (F5)": the post of the row being edited (with its audit row, as
// rowPosted writes it) as one action.
void saveRow(const kv::Session& s, const std::function<void()>& post);

// "Sil": remove() deletes the row from the list and the ledger; with it the
// "STOK SİLME" audit row of the row's values as read, one commit.
void deleteRow(const kv::Session& s, const Row& row, const std::function<void()>& remove);

} // namespace backoffice::stock::ledger
