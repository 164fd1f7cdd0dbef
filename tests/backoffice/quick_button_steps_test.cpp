// The till's page titles moved over their HIZLI rows, on the shop database
// without a screen: what the second connection sees after the step.
#include "backoffice/quick_button_queries.h"
#include "backoffice/quick_button_steps.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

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

namespace {

class QuickDefinitionSteps : public QuickButtonSteps {
protected:
    void SetUp() override {
        QuickButtonSteps::SetUp();
        session = sessionOn(ib1, ibt1, "AYŞE");
        run("insert into URUNLER (UID, UAD, UBARKOD) values (7, 'ÇAY', '8690000000012')");
    }
    QList<QVariantList> buttons() {
        return db().rows("select HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD from HIZLI order by HIZLIID");
    }
    QList<QVariantList> audit() {
        return db().rows(
            "select KULLANICI, ISLEM_DETAY, URUNNO, BARKOD, TABLO from ISLEM_LOG where ISLEM = 'EKLEME'");
    }
    kv::Session session;
};

} // namespace

// "Ekle": the product on a free button with its audit row in one commit; a
// taken button or a product gone writes nothing; a refused audit row takes
// the button's row back with it.
TEST_F(QuickDefinitionSteps, APlacedProductAndItsAuditRow) {
    using Kind = Q::Placement::Kind;
    const Q::Placement placed = Q::placeOnButton(session, "Sayfa1", "3", 7);
    EXPECT_EQ(placed.kind, Kind::Placed);
    EXPECT_EQ(placed.barcode, "8690000000012");
    const QList<QVariantList> one{{"Sayfa1", "3", "7", "ÇAY", "8690000000012"}};
    EXPECT_EQ(buttons(), one);
    const QList<QVariantList> row{
        {"AYŞE", "8690000000012 : HIZLI ÜRÜN EKLENDİ Sayfa:Sayfa1 Buton:3", "7", "8690000000012", "HIZLI"}};
    EXPECT_EQ(audit(), row);

    EXPECT_EQ(Q::placeOnButton(session, "Sayfa1", "3", 7).kind, Kind::Taken);
    EXPECT_EQ(Q::placeOnButton(session, "Sayfa1", "4", 999).kind, Kind::Gone);
    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger ISLEM_LOG_RED for ISLEM_LOG before insert as begin exception KV_TEST_RED; end");
    EXPECT_THROW(Q::placeOnButton(session, "Sayfa2", "1", 7), ib::Error);
    ibt1.commitRetaining();
    EXPECT_EQ(buttons(), one);
    EXPECT_EQ(audit(), row);
}

// A row edited in the grid saved, the selected one deleted, each committed.
TEST_F(QuickDefinitionSteps, EditedAndDeletedDefinitions) {
    addButtons("A", 2);
    ib::Query list(&ib1, &ibt1);
    Q::prepareList(list);
    Q::openAll(list);
    EXPECT_FALSE(Q::saveDefinition(list)) << "nothing edited";
    list.edit();
    list.fieldByName("HGRAD").setAsString("B");
    EXPECT_TRUE(Q::saveDefinition(list));
    EXPECT_EQ(on("B"), 1);
    list.edit();
    list.fieldByName("HUAD").setAsString("KAYDEDİLMEYEN");
    Q::deleteDefinition(list);
    EXPECT_EQ(on("A") + on("B"), 1);
    EXPECT_EQ(count("select count(*) from HIZLI where HUAD = 'KAYDEDİLMEYEN'"), 0);
}
