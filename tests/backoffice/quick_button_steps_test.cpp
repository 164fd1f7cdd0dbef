// The till's page titles moved over their HIZLI rows, on the shop database
// without a screen: what the second connection sees after the step.
#include "backoffice/quick_button_queries.h"
#include "backoffice/quick_button_steps.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace Q = backoffice::quick;

namespace {

class QuickButtonSteps : public DbTest {
protected:
    void addButtons(const QString& page, int n) {
        for (int i = 1; i <= n; ++i)
            db().exec("insert into HIZLI (HGRAD, HUAD, HUBUTONNO) values (:P, :A, :N)",
                      {{"P", page}, {"A", page + " " + QString::number(i)}, {"N", QString::number(i)}});
    }
    int on(const QString& page) {
        return count("select count(*) from HIZLI where HGRAD = :P", {{"P", page}});
    }
};
using QuickButtonQueries = QuickButtonSteps;

} // namespace

TEST_F(QuickButtonSteps, RetitlingMovesEachPagesOwnRowsOnly) {
    struct Case {
        const char* name;
        QStringList before, after;
        QString refused;                         // the title already carried by stray rows
        QList<std::pair<QString, int>> expected; // rows per title afterwards
    };
    // Pages A (1 row), B (2 rows); stray rows "ESKİ" (3) of a page without a title.
    const Case cases[] = {
        {"rename to a free title", {"A", "B"}, {"C", "B"}, {}, {{"A", 0}, {"C", 1}, {"B", 2}}},
        {"swap", {"A", "B"}, {"B", "A"}, {}, {{"A", 2}, {"B", 1}}},
        {"take over a released title", {"A", "B"}, {"B", "D"}, {}, {{"B", 1}, {"D", 2}, {"A", 0}}},
        {"stray rows carry it", {"A", "B"}, {"ESKİ", "B"}, "ESKİ", {{"A", 1}, {"B", 2}, {"ESKİ", 3}}},
        {"nothing changed", {"A", "B"}, {"A", "B"}, {}, {{"A", 1}, {"B", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on the same three pages again.
        db().exec("delete from HIZLI");
        addButtons("A", 1);
        addButtons("B", 2);
        addButtons("ESKİ", 3);
        EXPECT_EQ(Q::retitlePages(ib1, ibt1, c.before, c.after), c.refused);
        // Committed (or nothing written): the checking connection sees it.
        for (const auto& [title, rows] : c.expected)
            EXPECT_EQ(on(title), rows) << title.toStdString();
    }
}

TEST_F(QuickButtonQueries, AlignWithProductsCopiesNameAndBarcode) {
    const qint64 uid = db().scalar("select gen_id(GEN_URUNLER_ID, 1) from RDB$DATABASE").toLongLong();
    db().exec("insert into URUNLER (UID, UBARKOD, UAD) values (:U, '8690000000011', 'YENİ AD')",
              {{"U", uid}});
    db().exec(
        "insert into HIZLI (HGRAD, HUAD, HUBARKOD, HUBUTONNO, HURID) values ('A', 'ESKİ AD', '1', '1', :U)",
        {{"U", QString::number(uid)}});
    Q::alignWithProducts(ib1, ibt1);
    // No commit of its own: the caller's step commits.
    EXPECT_EQ(db().scalar("select HUAD from HIZLI").toString(), "ESKİ AD");
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select HUAD, HUBARKOD from HIZLI").value(0),
              (QVariantList{"YENİ AD", "8690000000011"}));
}
