/*
 * Builds the product lists of the bulk change screen and runs its writes against URUNLER. byGroup,
 * bySupplier and byNameInOrder return a Selection, which is SQL text plus named parameters.
 * openList runs a Selection and reads all of its rows. listedProducts then turns the open list
 * into UIDs and sale prices, changedPrice computes each new price, and setSalePrices or setColumn
 * write them row by row by UID. refusalOfProductQuery checks a typed query by preparing it only,
 * so a text it refuses is never executed. Nothing here commits: every write stays in the
 * transaction it is given.
 */
#include "backoffice/bulk_queries.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"

#include <cmath>

namespace backoffice::bulk {

namespace {

// Compared without regard to case with each result column's relation in refusalOfProductQuery.
const QString kProducts = QStringLiteral("URUNLER");

// The text as a LIKE pattern piece: its own '%', '_' and '\' match themselves.
QString likeLiteral(QString text) {
    // The backslash is doubled first. Done later, it would also double the backslashes added
    // before '%' and '_', and those would act as wildcards again. Example: "5%_x" becomes
    // "5\%\_x".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

// Only these fixed names ever reach the text of setColumn's update; the value itself is always
// bound as a parameter.
QString columnName(Column c) {
    switch (c) {
    case Column::SalePrice:
        return QStringLiteral("USONSATFIY");
    case Column::BuyPrice:
        return QStringLiteral("USONALFIYAT");
    case Column::Group1:
        return QStringLiteral("UGRUP1");
    case Column::Group2:
        return QStringLiteral("UGRUP2");
    case Column::Group3:
        return QStringLiteral("UGRUP3");
    case Column::Supplier:
        return QStringLiteral("UFIRMA");
    }
    // Reached only for a value outside the enumerators; it gives an empty name.
    return {};
}

// Heads every refusal text; the reason follows on a new line.
const QString kOnlyProductSelect =
    QStringLiteral("Burada yalnızca ürünleri listeleyen tek bir SELECT sorgusu çalıştırılabilir.");

} // namespace

Selection byGroup(const QString& levelColumn, const QString& group) {
    return products::byGroup(levelColumn, group, false);
}

Selection bySupplier(const QString& supplier) {
    return {QStringLiteral("select * from URUNLER where UFIRMA = :FIRMA"), {{"FIRMA", supplier}}};
}

// Example: "mavi kalem" gives "%mavi%kalem%", which matches names with "mavi" somewhere before
// "kalem". Two blanks in a row give an empty word and "%%", which matches like one '%'. Only ' '
// splits, so a tab stays inside its word.
Selection byNameInOrder(const QString& text) {
    QStringList pieces;
    for (const QString& word : text.split(QLatin1Char(' ')))
        pieces << likeLiteral(word);
    return {QStringLiteral(
                "select * from URUNLER where UAD like cast(:AD as varchar(250)) escape '\\' order by UAD"),
            {{"AD", QLatin1Char('%') + pieces.join(QLatin1Char('%')) + QLatin1Char('%')}}};
}

// The checks run in order (blank text, preparation, statement kind, each column's relation, UID
// present), and the first one that fails gives the reason.
QString refusalOfProductQuery(ib::Database& db, ib::Transaction& readOnly, const QString& sql) {
    // Blank or whitespace-only text is refused before anything is sent to the server.
    if (sql.trimmed().isEmpty()) return kOnlyProductSelect + QStringLiteral("\nSorgu boş.");
    ib::StatementDescription d;
    try {
        d = ib::describeStatement(db, readOnly, sql);
    } catch (const ib::Error& e) {
        // Two statements in one text end here too: the server prepares one only.
        ui::logDbError(e);
        return kOnlyProductSelect + QStringLiteral("\nSorgu hazırlanamadı, çalıştırılmadı:\n") +
               ui::dbErrorText(e);
    }
    if (d.kind != ib::StatementKind::Select)
        return kOnlyProductSelect + QStringLiteral("\nBu sorgu bir SELECT değil; çalıştırılmadı.");
    // Set when a column's origin is UID, so an aliased UID (e.g. "UID as K") still counts.
    bool hasUid = false;
    for (const ib::ResultColumn& c : d.columns) {
        if (c.relation.compare(kProducts, Qt::CaseInsensitive) != 0)
            return kOnlyProductSelect + QStringLiteral("\nSütun \"%1\" URUNLER tablosundan gelmiyor; sorgu "
                                                       "çalıştırılmadı.")
                                            .arg(c.name);
        if (c.origin.compare(QStringLiteral("UID"), Qt::CaseInsensitive) == 0) hasUid = true;
    }
    if (!hasUid)
        return kOnlyProductSelect + QStringLiteral("\nSorgu UID sütununu döndürmüyor; çalıştırılmadı.");
    return {};
}

// Closing first lets a list that is already open take the new text and parameters. fetchAll reads
// every row, so recordCount in listedProducts covers the whole list. last() leaves the cursor on
// the final row.
void openList(ib::Query& list, const Selection& selection) {
    list.close();
    ib::open(list, selection.sql, selection.params);
    list.fetchAll();
    list.last();
}

QStringList accountNames(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral("select CFIRMAADI from CARI"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(0).asString();
    return names;
}

// Rows are read by index through rowValue, so the list's cursor does not move. An inactive list,
// or one without a UID column, gives an empty result. Without a USONSATFIY column, each salePrice
// stays 0.
QList<ListedProduct> listedProducts(ib::Query& q) {
    QList<ListedProduct> out;
    if (!q.active()) return out;
    const ib::Field* uid = q.findField(QStringLiteral("UID"));
    const ib::Field* price = q.findField(QStringLiteral("USONSATFIY"));
    if (!uid) return out;
    const int n = q.recordCount();
    out.reserve(n);
    for (int r = 0; r < n; ++r) {
        ListedProduct p;
        p.uid = q.rowValue(r, uid->index()).toLongLong();
        if (price) p.salePrice = q.rowValue(r, price->index()).toDouble();
        out << p;
    }
    return out;
}

// Traces: 25 lowered by 10 % gives exact 22.5; whole is 22 and fraction is 0.5, and 22 is even, so
// the result is 22. 10 raised by 35 % gives 13.5; 13 is odd, so the result is 14. 12.5 raised by
// 10 % gives 13.75; the fraction is above 0.5, so the result is 14.
double changedPrice(double price, int percent, bool raise) {
    const double delta = price * percent / 100.0;
    const double exact = raise ? price + delta : price - delta;
    const double currency = std::round(exact * 10000.0) / 10000.0;
    const double whole = std::floor(currency);
    const double fraction = currency - whole;
    double rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) rounded = whole + 1;
    // A rounding that lands on zero returns positive zero.
    return rounded == 0 ? 0.0 : rounded; // no "-0"
}

void setSalePrices(ib::Database& db, ib::Transaction& tr, const QList<NewPrice>& prices,
                   const Progress& progress) {
    // One statement is set up once and reused, and each row rebinds P and UID. With 3 prices,
    // progress sees (1,3), (2,3), (3,3). An empty list executes nothing and never calls progress.
    ib::Statement st(&db, &tr);
    st.setSQL(QStringLiteral("update URUNLER set USONSATFIY = :P where UID = :UID"));
    const int total = int(prices.size());
    for (int i = 0; i < total; ++i) {
        ib::bindAll(st,
                    {{QStringLiteral("P"), prices.at(i).price}, {QStringLiteral("UID"), prices.at(i).uid}});
        st.execQuery();
        if (progress) progress(i + 1, total);
    }
}

void setColumn(ib::Database& db, ib::Transaction& tr, const QList<qint64>& uids, Column column,
               const QVariant& value, const Progress& progress) {
    ib::Statement st(&db, &tr);
    // The column name comes from columnName; the same value is bound for every UID, and only UID
    // changes per row.
    st.setSQL(QStringLiteral("update URUNLER set %1 = :V where UID = :UID").arg(columnName(column)));
    const int total = int(uids.size());
    for (int i = 0; i < total; ++i) {
        ib::bindAll(st, {{QStringLiteral("V"), value}, {QStringLiteral("UID"), uids.at(i)}});
        st.execQuery();
        if (progress) progress(i + 1, total);
    }
}

} // namespace backoffice::bulk
