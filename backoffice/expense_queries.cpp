/*
 * Builds the GIDER statements behind the expenses screen. prepareList binds the list to the table,
 * its key and generator, the open functions reopen it by dates or text, and listTotal with
 * totalText turn the open rows into the total line.
 */
#include "backoffice/expense_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/table.h"

#include <cmath>

namespace backoffice::expenses {

namespace {

// The trailing and leading spaces let kSelect, a where clause and kOrder join into one statement.
const QString kSelect = QStringLiteral("select GID, GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR from GIDER ");
const QString kOrder = QStringLiteral(" order by GTAR, GACIKLAMA");

} // namespace

void prepareList(ib::Query& q) {
    static const ib::Table expenses{QStringLiteral("GIDER"),
                                    QStringLiteral("GID"),
                                    QStringLiteral("GEN_GIDER_ID"),
                                    {"GTAR", "GACIKLAMA", "GCIKKASA", "GDURUM", "GTUTAR"},
                                    {}};
    ib::bindTable(q, expenses);
}

void openByDates(ib::Query& q, const QDate& from, const QDate& to) {
    ib::open(q, kSelect + QStringLiteral("where GTAR between :T1 and :T2") + kOrder,
             {{QStringLiteral("T1"), from}, {QStringLiteral("T2"), to}});
}

void openContaining(ib::Query& q, const QString& text) {
    // The single parameter T is tested against both columns.
    ib::open(q, kSelect + QStringLiteral("where GACIKLAMA containing :T or GDURUM containing :T") + kOrder,
             {{QStringLiteral("T"), text}});
}

double listTotal(const ib::Query& q) {
    // An inactive list, or one without GTUTAR, totals 0.
    if (!q.active()) return 0;
    const auto* field = const_cast<ib::Query&>(q).findField(QStringLiteral("GTUTAR"));
    if (!field) return 0;
    // Summed in ten-thousandths, as a currency value adds up.
    qint64 units = 0;
    // For example, 0.1 and 0.2 become 1000 and 2000 units, 3000 in all, returned as 0.3 without
    // the drift of adding the doubles.
    for (int row = 0; row < q.recordCount(); ++row)
        units += std::llround(q.rowValue(row, field->index()).toDouble() * 10000.0);
    return double(units) / 10000.0;
}

QString totalText(double total) {
    return QStringLiteral("Toplam: ") + TrFormat::floatToStr(total) + QStringLiteral(".-TL");
}

} // namespace backoffice::expenses
