// The close, reopen and cancel of a purchase invoice as business actions.
//
// A confirmed close books the invoice in one piece: the header totals, the
// closed mark, the stock rows, the products' last buy price and supplier and
// active mark, the price-history rows and the supplier's account rows are
// written under one savepoint and made durable by one commit; a failing step
// undoes all of them and the invoice stays open. The rows an earlier close of
// the same invoice wrote are replaced, never added to, and only the
// purchase's own rows are touched (key together with "alış" / "Alış"), so a
// sale with the same key keeps its rows.
#pragma once

#include "backoffice/purchase_queries.h"

#include <QString>

#include <functional>

namespace backoffice::purchases {

// What the close shows while it books (the screen's status and line labels).
struct CloseProgress {
    std::function<void(const QString& text)> status;
    std::function<void(int line, int count)> line;
};

// Why a close may not start, or an empty text when it may: the invoice and
// stock dates are required, and every line needs a quantity other than 0.
QString closeRefusal(const InvoiceHeader& header, const QList<InvoiceLine>& lines);

// Only the header totals, stored and committed (a close the user declined).
void storeTotals(ib::Database& db, ib::Transaction& tr, qint64 alid, const HeaderTotals& totals,
                 const QString& user);

// The confirmed close as one action (one commit); throws on a failure, after
// which nothing of it is stored.
void closeInvoice(ib::Database& db, ib::Transaction& tr, qint64 alid, const HeaderTotals& totals,
                  const QString& user, const CloseProgress& progress);

// The invoice with its lines, stock, account and price-history rows deleted
// as one action (one commit). The products' prices, supplier and active mark
// stay as the close left them.
void cancelInvoice(ib::Database& db, ib::Transaction& tr, qint64 alid);

} // namespace backoffice::purchases
