#include "shell/barcode_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace shell::barcodes {

namespace {

// The widest texts a code is looked for in: URUNBARKOD.BARKOD for an exact
// code, URUNLER.OBRK2 for a containing one.
constexpr int kExactWidth = 100;
constexpr int kContainingWidth = 2500;

void open(ib::Query& view, const Selection& s) {
    view.close();
    if (view.sql() != s.sql) view.setSQL(s.sql); // the same text stays prepared
    ib::bindAll(view, s.params);
    view.open();
}

} // namespace

bool exactCanMatch(const QString& code) {
    return !code.isEmpty() && code.size() <= kExactWidth;
}

bool wholeCode(const QString& code) {
    return exactCanMatch(code) && code.trimmed() == code && !code.contains(QLatin1Char('\n')) &&
           !code.contains(QLatin1Char('\r'));
}

QString exactKeys(const QString& param) {
    // Both halves read by index (IX_URUNLER_BARKOD, IX_URUNBARKOD_BARKOD); the
    // parameter is as wide as the extra-barcode column, wider than UBARKOD.
    return QStringLiteral("select UID from URUNLER where UBARKOD = cast(:%1 as varchar(100)) "
                          "union select UID from URUNBARKOD where BARKOD = cast(:%1 as varchar(100))")
        .arg(param);
}

Selection exact(const QString& code, const QString& columns, const QString& tail) {
    return {QStringLiteral("select ") + columns + QStringLiteral(" from (") + exactKeys(QStringLiteral("KOD")) +
                QStringLiteral(") h join URUNLER u on u.UID = h.UID ") + tail,
            {{QStringLiteral("KOD"), code}}};
}

Selection exact(const QString& code, bool pricedOnly) {
    return exact(code, QStringLiteral("u.*"),
                 (pricedOnly ? QStringLiteral("where u.USONSATFIY > 0 ") : QString()) +
                     QStringLiteral("order by u.USONSATFIY"));
}

Selection containing(const QString& code, bool pricedOnly) {
    // A code longer than OBRK2 is contained in no product's barcodes.
    if (code.size() > kContainingWidth)
        return {QStringLiteral("select * from URUNLER where UID is null"), {}};
    // The pattern (the code, its escapes and two '%') is cast wider than the
    // columns: described by UBARKOD, a 20-character code's pattern would not fit.
    return {
        QStringLiteral("select * from URUNLER where (UBARKOD like cast(:KOD as varchar(5002)) escape '\\' or "
                       "OBRK2 like cast(:KOD as varchar(5002)) escape '\\')") +
            (pricedOnly ? QStringLiteral(" and USONSATFIY > 0") : QString()) +
            QStringLiteral(" order by USONSATFIY"),
        {{QStringLiteral("KOD"), ib::containingPattern(code)}}};
}

Selection findByBarcode(ib::Query& view, const QString& code, bool pricedOnly) {
    return findByBarcode(view, code, pricedOnly, containing(code, pricedOnly));
}

Selection findByBarcode(ib::Query& view, const QString& code, bool pricedOnly, const Selection& fallback) {
    return findByBarcode(view, code, exact(code, pricedOnly), fallback);
}

Selection findByBarcode(ib::Query& view, const QString& code, const Selection& exactly, const Selection& fallback) {
    if (exactCanMatch(code)) {
        open(view, exactly);
        if (!view.isEmpty()) return exactly;
    }
    open(view, fallback);
    return fallback;
}

} // namespace shell::barcodes
