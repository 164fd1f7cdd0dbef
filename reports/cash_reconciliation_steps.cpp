/*
 * Implements the reconciliation steps. reconcile is pure arithmetic on a Reconciliation value, and
 * enteredAmounts reads the current row's entered amounts into one. saveRow, recomputeRow and
 * deleteRow change the current row of the screen's query inside ib::inAction, using the session's
 * database and transaction. recomputeRow chains them: it posts, reads, reconciles, writes back and
 * posts again.
 */
#include "reports/cash_reconciliation_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"

namespace reports {

// With NAKIT 1000, BANKA1 200, BANKA2 300, BOZUK 50, CIKAN 100 and ANAPARA 500, POSTOPLAM is 500
// and KASATOPLAM is 1150. PCTOPLAM 1200 then gives SONUC 50 and EKSIK 50, while PCTOPLAM 1100
// gives SONUC −50 and FAZLA −50.
Reconciliation reconcile(Reconciliation r) {
    r.postoplam = r.banka[0] + r.banka[1] + r.banka[2] + r.banka[3] + r.banka[4];
    r.kasatoplam = r.nakit + r.postoplam + r.bozuk + r.cikan - r.anapara;
    r.sonuc = r.pctoplam - r.kasatoplam;
    // The compare with zero is exact, so any nonzero difference, however small, counts as short or
    // over.
    if (r.sonuc == 0) {
        r.eksik = 0;
        r.fazla = 0;
    } else if (r.sonuc > 0) {
        r.fazla = 0;
        r.eksik = r.sonuc;
    } else {
        r.eksik = 0;
        r.fazla = r.sonuc;
    }
    return r;
}

namespace cash {

namespace {

double amount(ib::Query& q, const QString& field) {
    return q.fieldByName(field).asFloat(); // empty counts as 0
}

} // namespace

Reconciliation enteredAmounts(ib::Query& rows) {
    Reconciliation r;
    r.nakit = amount(rows, QStringLiteral("NAKIT"));
    for (int i = 0; i < 5; ++i)
        r.banka[i] = amount(rows, QStringLiteral("BANKA%1").arg(i + 1));
    r.bozuk = amount(rows, QStringLiteral("BOZUK"));
    r.cikan = amount(rows, QStringLiteral("CIKAN"));
    r.anapara = amount(rows, QStringLiteral("ANAPARA"));
    r.pctoplam = amount(rows, QStringLiteral("PCTOPLAM"));
    return r;
}

void saveRow(const kv::Session& s, ib::Query& rows) {
    ib::inAction(*s.db, *s.tr, [&] {
        if (editing(rows)) rows.post();
    });
}

Reconciliation recomputeRow(const kv::Session& s, ib::Query& rows) {
    Reconciliation r;
    ib::inAction(*s.db, *s.tr, [&] {
        // The changed row first (a new row takes its key here), then the figures.
        if (editing(rows)) rows.post();
        r = reconcile(enteredAmounts(rows));
        // After the post the row is back in browse state, so it is put into edit again to take the
        // figures.
        rows.edit();
        rows.fieldByName(QStringLiteral("POSTOPLAM")).setAsFloat(r.postoplam);
        rows.fieldByName(QStringLiteral("KASATOPLAM")).setAsFloat(r.kasatoplam);
        rows.fieldByName(QStringLiteral("SONUC")).setAsFloat(r.sonuc);
        rows.fieldByName(QStringLiteral("EKSIK")).setAsFloat(r.eksik);
        rows.fieldByName(QStringLiteral("FAZLA")).setAsFloat(r.fazla);
        rows.post();
    });
    return r;
}

void deleteRow(const kv::Session& s, ib::Query& rows) {
    // A row that was never posted has nothing stored, so cancelling drops it without starting an
    // action.
    if (rows.state() == ib::DataSetState::Insert) {
        rows.cancel();
        return;
    }
    // An open edit is discarded first, so deleteRecord removes the stored row from browse state.
    if (rows.state() == ib::DataSetState::Edit) rows.cancel();
    ib::inAction(*s.db, *s.tr, [&] { rows.deleteRecord(); });
}

} // namespace cash

} // namespace reports
