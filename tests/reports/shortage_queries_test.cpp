// The shortage list statements on a shop database without a form: the
// entries completed from the product with their stock on hand, the barcode
// and name look-ups, the edits, and that none of them commits.
#include "reports/shortage_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace sh = reports::shortage;

namespace {

// Three products and a small stock ledger that every test starts from: product 61 carries each
// field an entry copies, 62 has two extra barcodes, and 63 has no stock rows.
class ShortageQueries : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, UGRUP1, USONALFIYAT, USONSATFIY, UFIRMA) "
            "values (61, 'ÇİĞ KÖFTE', '869061', null, 'GIDA', 20, 35, 'ÖZ GIDA')");
        // OBRK2 holds the extra barcodes one per line, separated by CR LF; the second one equals
        // 61's main barcode, so a search for 869061 finds both products.
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY) values (62, 'KÖFTE HARCI %10', '869062', "
            "'5550001' || ascii_char(13) || ascii_char(10) || '869061', 40)");
        run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY) values (63, 'IŞIK', '869063', null, 10)");
        // STUID is text. 61's two movements sum to 10 − 3 = 7, and the '611' row is there to show
        // that a product's stock is matched by the whole id, not by prefix.
        run("insert into STOK (STUID, STADET) values ('61', 10)");
        run("insert into STOK (STUID, STADET) values ('61', -3)");
        run("insert into STOK (STUID, STADET) values ('611', 100)");
    }
};

TEST_F(ShortageQueries, EntriesAreCompletedFromTheProductAndShowItsStock) {
    sh::addEntry(ib1, ibt1, 61, "AYŞE", "Ömer");
    sh::addEntry(ib1, ibt1, 61, "ADMIN", "");
    sh::addEntry(ib1, ibt1, 63, "ADMIN", "Işıl");
    EXPECT_TRUE(sh::isListed(ib1, ibt1, 61));
    EXPECT_FALSE(sh::isListed(ib1, ibt1, 62));
    // count reads through the fixture's connection, so a zero here shows that addEntry leaves its
    // rows in ibt1 uncommitted.
    EXPECT_EQ(count("select count(*) from URUNLISTESI"), 0) << "not committed";
    ibt1.commitRetaining();
    // Barcode, name, group, buying price, selling price and supplier are copied from URUNLER when
    // the entry is added; ULKUL is the user, and ULTAMAMLANDI starts as 'H'.
    EXPECT_EQ(db().rows("select UID, ULBARKOD, ULAD, ULGRUP1, ULALFIY, ULSATFIY, ULFIRMA, ULKUL, "
                        "coalesce(ULKULAD, ''), ULTAMAMLANDI from URUNLISTESI where UID = 61 order by ULID"),
              (QList<QVariantList>{{61LL, "869061", "ÇİĞ KÖFTE", "GIDA", 20.0, 35.0, "ÖZ GIDA", "AYŞE", "Ömer", "H"},
                                   {61LL, "869061", "ÇİĞ KÖFTE", "GIDA", 20.0, 35.0, "ÖZ GIDA", "ADMIN", "", "H"}}));
    ib::Query q(&ib1, &ibt1);
    sh::openList(q);
    ASSERT_EQ(q.recordCount(), 3);
    QList<QVariantList> got;
    for (int r = 0; r < q.recordCount(); ++r)
        got << QVariantList{q.rowValue(r, q.fieldByName("UID").index()), q.rowValue(r, q.fieldByName("ADET").index())};
    // ADET is the product's summed stock, one row per entry: 7 for each of 61's two entries, and 0
    // rather than null for 63, which has no STOK rows.
    EXPECT_EQ(got, (QList<QVariantList>{{61LL, 7LL}, {61LL, 7LL}, {63LL, 0LL}}))
        << "each entry its product's stock, not product 611's";
}

TEST_F(ShortageQueries, EditsReachTheEntryAndTheProductsSupplier) {
    sh::addEntry(ib1, ibt1, 61, "AYŞE", "Ömer");
    sh::addEntry(ib1, ibt1, 63, "AYŞE", "Ömer");
    ibt1.commitRetaining();
    const qint64 first = db().scalar("select ULID from URUNLISTESI where UID = 61").toLongLong();
    const qint64 second = db().scalar("select ULID from URUNLISTESI where UID = 63").toLongLong();
    // setDone(true) stores 'E'. setSupplier writes both the entry's ULFIRMA and product 61's
    // UFIRMA.
    sh::setDone(ib1, ibt1, first, true);
    sh::setSupplier(ib1, ibt1, first, 61, "İNCİ GIDA");
    sh::setDescription(ib1, ibt1, first, "2 koli, çarşamba");
    sh::setStaff(ib1, ibt1, second, "Şükrü");
    EXPECT_EQ(db().scalar("select UFIRMA from URUNLER where UID = 61").toString(), "ÖZ GIDA") << "not committed";
    ibt1.commitRetaining();
    // 63's product has no UFIRMA and its entry got no description, so both stay null; setStaff
    // replaced only its ULKULAD.
    EXPECT_EQ(db().rows("select UID, ULTAMAMLANDI, ULFIRMA, ULACIKLAMA, ULKULAD from URUNLISTESI order by ULID"),
              (QList<QVariantList>{{61LL, "E", "İNCİ GIDA", "2 koli, çarşamba", "Ömer"},
                                   {63LL, "H", QVariant(), QVariant(), "Şükrü"}}));
    EXPECT_EQ(db().scalar("select UFIRMA from URUNLER where UID = 61").toString(), "İNCİ GIDA");
    sh::setDone(ib1, ibt1, first, false);
    // setDone(false) puts 'H' back, and deleteEntriesOf removes every entry of product 63 by UID.
    sh::deleteEntriesOf(ib1, ibt1, 63);
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select UID, ULTAMAMLANDI from URUNLISTESI"), (QList<QVariantList>{{61LL, "H"}}));

    sh::emptyList(ib1, ibt1);
    // restartKeysWhenEmpty runs after emptyList in the same transaction, which already sees the
    // table empty; after the commit the next entry's ULID is 1.
    sh::restartKeysWhenEmpty(ib1, ibt1);
    ibt1.commitRetaining();
    sh::addEntry(ib1, ibt1, 63, "AYŞE", "");
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select ULID from URUNLISTESI"), (QList<QVariantList>{{1LL}})) << "keys from 1 again";
}

TEST_F(ShortageQueries, BarcodeAndNameLookUps) {
    struct Case {
        const char* name;
        QString code;
        QList<qint64> uids;
    };
    // The main barcode UBARKOD matches only by its whole value, while the extra barcodes in OBRK2
    // also match by any part, as '55500' and '86906' show next to '9063'.
    const QList<Case> cases = {
        {"a main barcode and the same code as an extra line", "869061", {61, 62}},
        {"an extra line", "5550001", {62}},
        {"only inside the extra barcodes", "55500", {62}},
        {"a part: the extra barcodes only", "86906", {62}},
        {"a main barcode's part is not searched", "9063", {}},
        {"nothing", "000000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sh::productsByBarcode(ib1, ibt1, c.code), c.uids);
    }
    struct Name {
        QString text;
        QList<qint64> uids;
    };
    // The name search matches a part of UAD. '%' and '_' count as plain characters, so '%' finds
    // only the name that contains it and '_' finds nothing.
    for (const Name& n : QList<Name>{{"KÖFTE", {61, 62}}, {"%10", {62}}, {"%", {62}}, {"_", {}}, {"IŞ", {63}}}) {
        SCOPED_TRACE(n.text.toStdString());
        EXPECT_EQ(sh::productsByName(ib1, ibt1, n.text), n.uids);
    }
}

} // namespace
