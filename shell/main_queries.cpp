/*
 * Query helpers for the firm row, the user row, the stored password and the price check. Each one
 * takes an ib::Query, or the database and transaction to build one. prepareFirmRow binds updates
 * for the FIRMABILGI row keyed by FIRMAID, using the columns in firmRowColumns.
 */
#include "shell/main_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "shell/barcode_queries.h"

namespace shell {

const QStringList& firmRowColumns() {
    static const QStringList cols = {"FIRMAADI",    "FIRMAYETKILI", "FIRMATEL", "FIRMAADRES",     "FIRMAIL",
                                     "FIRMAILCE",   "FIRMAYETTEL",  "TARIH",    "SAAT",           "DEPOIP",
                                     "ISLETMETURU", "YIL",          "VERSIYON", "SONYEDEKTARIHI", "SILSIFRE",
                                     "RAPORSIFRE",  "OZELSIFRE",    "BOLGE"};
    return cols;
}

void prepareFirmRow(ib::Query& q) {
    q.close();
    q.setSQL(QStringLiteral("select * from FIRMABILGI"));
    // The one firm row is made with the database; it is only ever changed.
    static const ib::Table firm{
        QStringLiteral("FIRMABILGI"), QStringLiteral("FIRMAID"), QString(), firmRowColumns(), {}};
    ib::bindUpdate(q, firm);
}

void openUserRow(ib::Query& q, const QString& user) {
    ib::open(q, QStringLiteral("select * from KUL where KULAD = :KULAD"), {{"KULAD", user}});
}

std::optional<QString> storedPassword(ib::Database& db, ib::Transaction& tr, const QString& user) {
    ib::Query q(&db, &tr);
    ib::open(q, QStringLiteral("select KULAD, KULSIFRE from KUL where KULAD = :KULAD"), {{"KULAD", user}});
    // An empty result means no user of that name; otherwise KULSIFRE is returned for the login's
    // password check.
    if (q.isEmpty()) return std::nullopt;
    return q.fieldByName("KULSIFRE").asString();
}

std::optional<PriceCheckProduct> priceCheckProduct(ib::Database& db, ib::Transaction& tr,
                                                   const QString& code) {
    ib::Query q(&db, &tr);
    barcodes::findByBarcode(
        q, code, false,
        {QStringLiteral(
             "select USONSATFIY, UAD from URUNLER where UBARKOD like cast(:B as varchar(5002)) escape '\\' "
             "or OBRK2 like cast(:B as varchar(5002)) escape '\\'"),
         {{QStringLiteral("B"), ib::containingPattern(code)}}});
    if (q.isEmpty()) return std::nullopt;
    return PriceCheckProduct{q.fieldByName("USONSATFIY").asFloat(), q.fieldByName("UAD").asString()};
}

} // namespace shell
