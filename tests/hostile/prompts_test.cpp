// The text prompts of the screens answered with hostile text: a number
// prompt refuses what is no number in Turkish and changes nothing, a name
// prompt saves the name exactly as typed or refuses it in Turkish.
#include "tests/hostile/hostile_env.h"

#include "backoffice/customers.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using hostile::HostileEnv;

QStringList saidSince(const HostileEnv& h, int from) {
    return h.dialogs.shown.mid(from);
}

void expectPlainTurkish(const QStringList& said) {
    for (const QString& m : said) {
        EXPECT_FALSE(hostile::isEngineText(m)) << m.toStdString();
        EXPECT_LT(m.size(), 300) << m.left(80).toStdString();
    }
}

// "Adet (F7)" on the till's line: what is no whole number leaves the line's
// quantity as it was.
TEST(HostilePrompts, TheTillsQuantityPromptTakesOnlyAWholeNumber) {
    HostileEnv h;
    ASSERT_TRUE(h.started);
    h.seedRows();
    ASSERT_NE(h.open("btnPerakende"), nullptr);
    Form12->Edit3->clear();
    QTest::keyClicks(Form12->Edit3, "8690000000011");
    QTest::keyClick(Form12->Edit3, Qt::Key_Return);
    ASSERT_EQ(Form12->ib2->recordCount(), 1);
    for (const hostile::Text& t : hostile::texts()) {
        SCOPED_TRACE(t.name.toStdString());
        const int from = int(h.dialogs.shown.size());
        h.dialogs.inputAnswers = {t.text};
        Form12->adetF7();
        EXPECT_EQ(Form12->ib2->fieldByName("SFATMIKTAR").asFloat(), 1.0);
        const QStringList said = saidSince(h, from);
        EXPECT_FALSE(said.filter("geçerli bir sayı değil").isEmpty()) << said.join("\n").toStdString();
        expectPlainTurkish(said);
    }
    EXPECT_EQ(h.env.db.scalar("select sum(SFATMIKTAR) from SFATDETAY").toDouble(), 1.0);
}

// "Ekle" on the customers' screen asks for the name: it is stored exactly as
// typed, quotes and Turkish letters included; a name longer than its column
// is refused in Turkish and nothing is added.
TEST(HostilePrompts, ANewAccountsNameIsStoredAsTypedOrRefused) {
    HostileEnv h;
    ASSERT_TRUE(h.started);
    ASSERT_NE(h.open("MusteriTanimi1"), nullptr);
    struct Case {
        const char* name;
        QString typed;
        bool stored;
    };
    const Case cases[] = {
        {"quotes and Turkish letters", QString::fromUtf8("O'NEİL & ŞÜKRÜ \"ĞÖÇ\""), true},
        {"SQL", QString::fromUtf8("X'; DELETE FROM CARI; --"), true},
        {"wildcards", QString::fromUtf8("%_ İĞNE %"), true},
        {"longer than its column", hostile::longText(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = h.env.db.scalar("select count(*) from CARI").toInt();
        const int from = int(h.dialogs.shown.size());
        h.dialogs.inputAnswers = {c.typed};
        Form7->ekle();
        if (Form7->ib1->state() != ib::DataSetState::Browse) Form7->kaydet();
        const QStringList said = saidSince(h, from);
        expectPlainTurkish(said);
        EXPECT_EQ(h.env.db.scalar("select count(*) from CARI").toInt(), before + (c.stored ? 1 : 0))
            << said.join("\n").toStdString();
        EXPECT_EQ(h.env.db.scalar("select count(*) from CARI where CFIRMAADI = :N", {{"N", c.typed.left(30)}})
                      .toInt(),
                  c.stored ? 1 : 0);
        if (!c.stored) {
            EXPECT_FALSE(said.filter("en fazla").isEmpty()) << said.join("\n").toStdString();
        }
    }
}

} // namespace
