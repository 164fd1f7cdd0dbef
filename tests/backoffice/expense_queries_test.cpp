// The expense statements on a shop database without a form: the date range
// with both ends, the text search over kind and note, and the list total.
#include "backoffice/expense_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDate>

namespace ex = backoffice::expenses;

namespace {

using ExpenseQueries = DbTest;

// Collects GACIKLAMA from every fetched record in the query's order, so each case checks both
// which rows came back and how they were ordered.
QStringList notes(ib::Query& q) {
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) out << q.rowValue(r, q.fieldByName("GACIKLAMA").index()).toString();
    return out;
}

// The rows sit on and just outside both ends of March, one has a null amount and one a null kind.
// Together they show inclusive bounds, that a null amount adds nothing to a total, and that a row
// with no kind is still found by its note.
TEST_F(ExpenseQueries, ListsByDatesAndTextWithTheirTotals) {
    run("insert into GIDER (GTAR, GACIKLAMA, GDURUM, GTUTAR) values ('2026-02-28', 'ŞUBAT KİRA', 'KİRA', 1000)");
    run("insert into GIDER (GTAR, GACIKLAMA, GDURUM, GTUTAR) values ('2026-03-01', 'ELEKTRİK', 'FATURA', 0.1)");
    run("insert into GIDER (GTAR, GACIKLAMA, GDURUM, GTUTAR) values ('2026-03-01', 'ÇAY OCAĞI', 'MUTFAK', 0.2)");
    run("insert into GIDER (GTAR, GACIKLAMA, GDURUM, GTUTAR) values ('2026-03-31', 'İNTERNET', 'FATURA', null)");
    run("insert into GIDER (GTAR, GACIKLAMA, GDURUM, GTUTAR) values ('2026-04-01', 'NİSAN KİRA', 'KİRA', 1000)");
    run("insert into GIDER (GTAR, GACIKLAMA, GDURUM, GTUTAR) values ('2026-03-15', '%100 İNDİRİM', null, 5)");
    struct Case {
        const char* name;
        QDate from, to;
        QString text; // when no dates
        QStringList notes;
        double total;
    };
    // Worked totals: March sums 0.1 + 0.2 + 5 plus the null amount, giving 5.3. "FATURA" finds two
    // rows but totals 0.1, because the other row's amount is null. "%1" finds only the row that
    // literally contains it.
    const QList<Case> cases = {
        {"March, both ends", {2026, 3, 1}, {2026, 3, 31}, {}, {"ÇAY OCAĞI", "ELEKTRİK", "%100 İNDİRİM", "İNTERNET"}, 5.3},
        {"one day", {2026, 3, 1}, {2026, 3, 1}, {}, {"ÇAY OCAĞI", "ELEKTRİK"}, 0.3},
        {"an empty range", {2026, 5, 1}, {2026, 5, 31}, {}, {}, 0},
        {"kind", {}, {}, "kira", {"ŞUBAT KİRA", "NİSAN KİRA"}, 2000},
        {"note, Turkish capitals", {}, {}, "ocağı", {"ÇAY OCAĞI"}, 0.2},
        {"a percent sign is a letter", {}, {}, "%1", {"%100 İNDİRİM"}, 5},
        {"kind and note both", {}, {}, "FATURA", {"ELEKTRİK", "İNTERNET"}, 0.1},
    };
    // One query is prepared once and reopened for each case, so each open must replace the
    // previous result rather than add to it.
    ib::Query q(&ib1, &ibt1);
    ex::prepareList(q);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.from.isValid())
            ex::openByDates(q, c.from, c.to);
        else
            ex::openContaining(q, c.text);
        EXPECT_EQ(notes(q), c.notes);
        EXPECT_EQ(ex::listTotal(q), c.total) << "summed as currency: 0.1 + 0.2 is 0.3";
    }
    q.close();
    EXPECT_EQ(ex::listTotal(q), 0) << "a closed list";
    EXPECT_EQ(ex::totalText(1234.5), "Toplam: 1234,5.-TL");
}

TEST_F(ExpenseQueries, AnEntryPostedThroughTheListIsNotCommittedByIt) {
    ib::Query q(&ib1, &ibt1);
    ex::prepareList(q);
    ex::openByDates(q, {2026, 3, 1}, {2026, 3, 31});
    q.append();
    q.fieldByName("GTAR").setAsDate({2026, 3, 2});
    q.fieldByName("GACIKLAMA").setAsString("SU");
    q.fieldByName("GTUTAR").setAsFloat(12.5);
    q.post();
    // The count sees no row right after post, because the list's post does not commit; the row
    // only appears once ibt1's commitRetaining runs.
    EXPECT_EQ(count("select count(*) from GIDER"), 0);
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select GTAR, GACIKLAMA, GTUTAR from GIDER"),
              (QList<QVariantList>{{QDate(2026, 3, 2), "SU", 12.5}}));
    EXPECT_GT(count("select GID from GIDER"), 0) << "the key comes from its generator";
}

} // namespace
