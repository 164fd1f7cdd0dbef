// Statements of the expenses (GIDER): the list views and their total.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace ib {
class Query;
}

namespace backoffice::expenses {

// Makes q the editable list over GIDER (key GID from GEN_GIDER_ID).
void prepareList(ib::Query& q);
// Opens the list on the expenses dated from .. to (both included).
void openByDates(ib::Query& q, const QDate& from, const QDate& to);
// Opens the list on the expenses whose kind or note contains the text.
void openContaining(ib::Query& q, const QString& text);
// Sum of GTUTAR over the rows of an open list, as a currency (4 decimals).
double listTotal(const ib::Query& q);
// "Toplam: " + the total in general number format + ".-TL".
QString totalText(double total);

} // namespace backoffice::expenses
