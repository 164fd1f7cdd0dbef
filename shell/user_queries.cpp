/*
 * Describes KUL once (its 24 columns, key KULID and generator GEN_KUL_ID) and builds on that
 * description the row binding, the list of right columns, the update that fills missing keys and
 * the select of every row.
 */
#include "shell/user_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"

namespace shell::users {

const ib::Table& userTable() {
    // In table order; the update writes them all.
    static const ib::Table t{
        QStringLiteral("KUL"),
        QStringLiteral("KULID"),
        QStringLiteral("GEN_KUL_ID"),
        {"KULID",           "KULAD",           "KULSIFRE",           "KULADI",          "KULSOYADI",
         "KULBIRIM",        "KULEKRAN",        "KULEKRANYETKI",      "CARIEKRAN",       "CARIEKRANYETKI",
         "URUNEKRAN",       "URUNEKRANYETKI",  "STOKEKRAN",          "STOKEKRANYETKI",  "SATISEKRAN",
         "SATISEKRANYETKI", "CEKSENETEKRAN",   "CEKSENETEKRANYETKI", "KASAEKRAN",       "KASAEKRANYETKI",
         "RAPOREKRAN",      "RAPOREKRANYETKI", "PARSATEKRAN",        "PARSATEKRANYETKI"},
        {}};
    return t;
}

QStringList rightColumns() {
    // Every column from KULEKRAN to the end; KULEKRAN sits at index 6 of 24, so this gives 18
    // columns.
    return userTable().columns.mid(userTable().columns.indexOf(QStringLiteral("KULEKRAN")));
}

void makeUserDataSet(ib::Query& q) {
    ib::bindTable(q, userTable());
}

int giveMissingKeys(ib::Database& db, ib::Transaction& tr) {
    // Rows that already have a KULID are untouched; each null one takes its own next generator
    // value.
    return ib::exec(db, tr,
                    QStringLiteral("update KUL set KULID = gen_id(GEN_KUL_ID, 1) where KULID is null"));
}

void openAll(ib::Query& q) {
    q.close();
    q.setSQL(QStringLiteral("select * from KUL"));
    q.open();
}

} // namespace shell::users
