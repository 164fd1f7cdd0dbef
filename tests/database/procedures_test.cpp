// The stored procedures against small hand-made documents.
#include "tests/fixtures/db_test.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Tolerance for EXPECT_NEAR: results such as 3 × 9.99 × 1% = 0.2997 come back as doubles that need
// not equal the decimal literal exactly.
constexpr double kEps = 1e-9;

} // namespace

class ProcedureTest : public DbTest {
protected:
    // Inserts a product whose code is its uid as text. Without a barcode, one is built from "869"
    // and the uid zero-padded to ten digits, so uid 12 gives 8690000000012. Every product gets
    // group GIDA and lower stock limit 2, which the stock-status test reads back.
    void product(int uid, const QString& name, double buy, double sell, const QString& barcode = {}) {
        db().exec("insert into urunler (uid, ukod, ubarkod, uad, usonalfiyat, usonsatfiy, ugrup1, udepoaltsinir) "
                  "values (:uid, :ukod, :bc, :ad, :al, :sat, 'GIDA', 2)",
                  {{"uid", uid},
                   {"ukod", QString::number(uid)},
                   {"bc", barcode.isEmpty() ? QString("869%1").arg(uid, 10, 10, QChar('0')) : barcode},
                   {"ad", name},
                   {"al", buy},
                   {"sat", sell}});
    }
    // Inserts a sale header whose invoice number is the id as text; the ISO string becomes a
    // QDate, so "2024-03-05" books on 5 March 2024.
    void sale(int satid, const QString& date = "2024-03-01") {
        db().exec("insert into sbaslik (satid, satfatno, sattarihi, satak, satfirmaid) values (:id, :no, :d, 'A', '1')",
                  {{"id", satid}, {"no", QString::number(satid)}, {"d", QDate::fromString(date, Qt::ISODate)}});
    }
    // Inserts one line with the product id as text, fixed name ÜRÜN and barcode B, and returns the
    // largest line id, which is the new line's as long as ids rise with each insert. p1..p3 are
    // discount percents; kdv and otv are tax rates.
    int line(int satid, int uid, int qty, double price, double p1 = 0, double p2 = 0, double p3 = 0, int kdv = 0,
             int otv = 0) {
        db().exec("insert into sfatdetay (sfatbasid, sfatuid, sfaturunad, sfaturunbarkod, sfatmiktar, sfattutar, "
                  "sfatist1, sfatisk2, sfatisk3, sfatkdv, sfatotv) values (:s, :u, 'ÜRÜN', 'B', :q, :p, :p1, :p2, "
                  ":p3, :k, :o)",
                  {{"s", satid}, {"u", QString::number(uid)}, {"q", qty}, {"p", price}, {"p1", p1}, {"p2", p2},
                   {"p3", p3}, {"k", kdv}, {"o", otv}});
        return count("select max(sfatid) from sfatdetay");
    }
    // Inserts a stock ledger row. An empty kind is stored as null, as initial stock is in the
    // status test, and asid ties the row to a document id.
    void stock(int uid, int qty, const QString& date, const QString& gtur = {}, qint64 asid = 0,
               const QString& tip = "alış") {
        db().exec("insert into stok (stuid, stadet, stistarih, stgtur, stasid, sttip) values (:u, :q, :d, :g, :a, :t)",
                  {{"u", QString::number(uid)},
                   {"q", qty},
                   {"d", QDate::fromString(date, Qt::ISODate)},
                   {"g", gtur.isEmpty() ? QVariant() : QVariant(gtur)},
                   {"a", asid},
                   {"t", tip}});
    }
};

// Line arithmetic: three cascaded whole-percent discounts on the gross,
// VAT and ÖTV on the net, the line total is the net.
TEST_F(ProcedureTest, SaleLineArithmetic) {
    // Each case holds a line's inputs and the amounts satis_satir_hesapla must write back.
    struct Case {
        int qty;
        double price, p1, p2, p3;
        int kdv, otv;
        double net, discount, vat, otvAmount;
    } cases[] = {
        {2, 100, 10, 10, 10, 20, 0, 145.8, 54.2, 29.16, 0},
        {3, 9.99, 0, 0, 0, 1, 0, 29.97, 0, 0.2997, 0},
        {1, 200, 10.9, 0, 0, 10, 0, 180, 20, 18, 0},  // fractions of a percent are dropped
        {4, 50, 0, 25, 0, 20, 10, 150, 50, 30, 15},
        {1, 80, 100, 0, 0, 20, 0, 0, 80, 0, 0},
        {0, 80, 10, 0, 0, 20, 0, 0, 0, 0, 0},
    };
    sale(1);
    product(1, "A", 1, 1);
    QList<int> ids;
    // ids keep the cases' order, so the check loop can pair each row with its case by index.
    for (const Case& c : cases) ids << line(1, 1, c.qty, c.price, c.p1, c.p2, c.p3, c.kdv, c.otv);
    // A line with empty amounts counts them as 0 instead of failing.
    db().exec("insert into sfatdetay (sfatbasid, sfatuid) values (1, '1')");

    // One call computes every line of sale 1, including the extra line with null amounts.
    call("execute procedure satis_satir_hesapla(:stid)", {{"stid", 1}});

    for (int i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        // Case 0: gross 2 × 100 = 200, and three 10% steps give 180, 162, 145.8, so the discount
        // is 54.2 and 20% VAT on 145.8 is 29.16. Case 2 drops 10.9 to 10: 200 becomes 180, with
        // VAT 18.
        const QVariantList r = db().rows("select sfataratoplam, sfatisktoplam, sfatkdvtoplam, sfatotvtoplam, sfattoplam "
                                         "from sfatdetay where sfatid = :id",
                                         {{"id", ids[i]}})
                                   .first();
        // Names the failing case's index in the output.
        SCOPED_TRACE(i);
        EXPECT_NEAR(r[0].toDouble(), c.net, kEps);
        EXPECT_NEAR(r[1].toDouble(), c.discount, kEps);
        EXPECT_NEAR(r[2].toDouble(), c.vat, kEps);
        EXPECT_NEAR(r[3].toDouble(), c.otvAmount, kEps);
        // The line total equals the net, without VAT or ÖTV added.
        EXPECT_NEAR(r[4].toDouble(), c.net, kEps);
    }
    // The line inserted with no amounts gets a total of 0 rather than null.
    EXPECT_EQ(count("select count(*) from sfatdetay where sfattoplam = 0 and sfatmiktar is null"), 1);
}

// Only lines of the sale passed in are computed; the other sale's line keeps its null total.
TEST_F(ProcedureTest, SaleLinesOfOtherSalesAreNotTouched) {
    sale(1);
    sale(2);
    line(1, 1, 2, 100, 10);
    const int other = line(2, 1, 2, 100, 10);
    call("execute procedure satis_satir_hesapla(:stid)", {{"stid", 1}});
    EXPECT_TRUE(db().scalar("select sfattoplam from sfatdetay where sfatid = :id", {{"id", other}}).isNull());
}

TEST_F(ProcedureTest, SubtotalsOfASale) {
    sale(1);
    sale(2);
    line(1, 1, 2, 100, 10, 10, 10, 20);  // gross 200, net 145.8
    line(1, 1, 1, 50, 0, 0, 0, 10, 5);   // gross 50
    line(2, 1, 9, 9, 0, 0, 0, 20);       // another sale
    // The expected subtotals are the computed line amounts, so the lines are computed before
    // ARA_TOPLAM_HESAPLA runs.
    call("execute procedure satis_satir_hesapla(:stid)", {{"stid", 1}});

    const QVariantList r = call("execute procedure ARA_TOPLAM_HESAPLA(:stid)", {{"stid", 1}});
    ASSERT_EQ(r.size(), 4);
    // 250 is both lines' gross, 200 + 50; sale 2's 9 × 9 = 81 is left out.
    EXPECT_NEAR(r[0].toDouble(), 250, kEps);           // subtotal before line discounts
    // The second line adds 10% of 50 = 5 to the first line's 29.16; its ÖTV is 5% of 50 = 2.5.
    EXPECT_NEAR(r[1].toDouble(), 29.16 + 5, kEps);     // VAT
    EXPECT_NEAR(r[2].toDouble(), 2.5, kEps);           // ÖTV
    EXPECT_NEAR(r[3].toDouble(), 54.2, kEps);          // line discounts

    sale(3);
    // A sale with no lines still yields four values, all zero rather than null.
    const QVariantList empty = call("execute procedure ARA_TOPLAM_HESAPLA(:stid)", {{"stid", 3}});
    ASSERT_EQ(empty.size(), 4);
    for (const QVariant& v : empty) {
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toDouble(), 0);
    }
}

// The cost of a line is the whole line's: quantity x the product's buy price.
TEST_F(ProcedureTest, LineCostIsQuantityTimesBuyPrice) {
    // The buy prices 7.5 and 3 are the ones multiplied; the sell prices play no part in the
    // expected costs.
    product(1, "A", 7.5, 10);
    product(2, "B", 3, 5);
    sale(1);
    const int a = line(1, 1, 4, 10);
    // The cost follows the line's sign: 1 × 3 gives -3 for the line priced -5.
    const int b = line(1, 2, 1, -5);  // a returned line carries negated amounts
    // Product 99 does not exist; its line's preset cost of 1 must come through the call unchanged.
    const int missing = line(1, 99, 2, 10);
    db().exec("update sfatdetay set sfatalmaliyet = 1 where sfatid = :id", {{"id", missing}});
    call("execute procedure MALIYET_HESAPLA(:stid)", {{"stid", 1}});
    // 4 × 7.5 = 30.
    EXPECT_NEAR(num("select sfatalmaliyet from sfatdetay where sfatid = :id", {{"id", a}}), 30, kEps);
    EXPECT_NEAR(num("select sfatalmaliyet from sfatdetay where sfatid = :id", {{"id", b}}), -3, kEps);
    EXPECT_NEAR(num("select sfatalmaliyet from sfatdetay where sfatid = :id", {{"id", missing}}), 1, kEps);
}

// Stock rows of a sale: out for a sale, back in for a return; booking the
// same document again replaces its rows.
TEST_F(ProcedureTest, StockBookingOfSalesAndReturns) {
    product(1, "A", 1, 2);
    product(2, "B", 1, 2);
    sale(7, "2024-03-05");
    line(7, 1, 3, 2);
    line(7, 2, 1, 2);
    // This purchase row shares document id 7 with the sale, so the test can see that booking the
    // sale leaves it alone.
    stock(1, 10, "2024-03-01", "a", 7);  // a purchase with the same key

    call("execute procedure ST_EKLE(:stid, :islem)", {{"stid", "7"}, {"islem", "s"}});
    // The second call rebooks sale 7; a count of 2 shows its rows were replaced, not added again.
    call("execute procedure ST_EKLE(:stid, :islem)", {{"stid", "7"}, {"islem", "s"}});

    EXPECT_EQ(count("select count(*) from stok where stasid = 7 and stgtur = 's'"), 2);
    // Product 1: 10 bought, 3 sold, 7 left; product 2 has only the sale's -1.
    EXPECT_EQ(count("select sum(stadet) from stok where stuid = '1'"), 7);
    EXPECT_EQ(count("select sum(stadet) from stok where stuid = '2'"), -1);
    // The row takes its document number from the header, its name from the line, its date from the
    // sale header and the type satış for kind s.
    const QVariantList r = db().rows("select stasfno, stuad, stistarih, sttip from stok where stgtur = 's' and stuid = '1'")
                               .first();
    EXPECT_EQ(r[0].toString(), "7");
    EXPECT_EQ(r[1].toString(), QString("ÜRÜN"));
    EXPECT_EQ(r[2].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(r[3].toString(), QString("satış"));

    // A return of the same header books positive rows of its own kind.
    call("execute procedure ST_EKLE(:stid, :islem)", {{"stid", "7"}, {"islem", "i"}});
    // Kind i books the same lines with positive quantities: 3 + 1 = 4.
    EXPECT_EQ(count("select sum(stadet) from stok where stasid = 7 and stgtur = 'i'"), 4);
    EXPECT_EQ(count("select count(*) from stok where stasid = 7 and stgtur = 'a'"), 1);
}

TEST_F(ProcedureTest, StockBookingRefusesUnknownSaleOrKind) {
    // An unknown sale id raises ib::Error through call.
    EXPECT_THROW(call("execute procedure ST_EKLE(:stid, :islem)", {{"stid", "404"}, {"islem", "s"}}), ib::Error);
    sale(1);
    // An existing sale with an unknown kind raises as well.
    EXPECT_THROW(call("execute procedure ST_EKLE(:stid, :islem)", {{"stid", "1"}, {"islem", "x"}}), ib::Error);
}

// A sale's account rows go; a purchase with the same key keeps its own.
TEST_F(ProcedureTest, AccountRowsOfASaleOnlyAreRemoved) {
    // Adds an account row of 10 on account 6 with the given type and document key.
    auto ck = [&](const QString& asfid, const QString& tip) {
        db().exec("insert into carikart (chmfid, cktutar, ckodtip, cktip, ckasfid) values (6, 10, 'Borç', :t, :a)",
                  {{"t", tip}, {"a", asfid}});
    };
    ck("5", "Satış");
    ck("5", "Satış");
    ck("5", "Alış");
    ck("6", "Satış");
    ck("", "Nakit");
    // Removes only the Satış rows with key 5, so two of the five rows go.
    call("execute procedure ck_SIL(:stid)", {{"stid", 5}});
    const QList<QVariantList> left = db().rows("select ckasfid, cktip from carikart order by ckid");
    ASSERT_EQ(left.size(), 3);
    EXPECT_EQ(left[0][0].toString(), "5");
    EXPECT_EQ(left[0][1].toString(), QString("Alış"));
    EXPECT_EQ(left[1][0].toString(), "6");
    // The third survivor is the cash row, whose key reads back as null.
    EXPECT_TRUE(left[2][0].isNull());
}

// Purchase line: cascaded discounts, the third not taken off the
// intermediate column; taxes on the gross less all discounts.
TEST_F(ProcedureTest, PurchaseLineArithmetic) {
    // Every line below belongs to header 3, which carries a header discount of 0.
    db().exec("insert into alfatbaslik (alid, alfatekiskyuzde) values (3, 0)");
    // Each case holds a purchase line's inputs and the discount, intermediate and total amounts
    // ALF_HESAPLA must write.
    struct Case {
        int qty;
        double price, p1, p2, p3;
        int kdv, otv;
        double disc, ara, total;
    } cases[] = {
        {2, 100, 10, 10, 10, 20, 0, 54.2, 162, 174.96},
        {10, 4.5, 0, 0, 0, 1, 0, 0, 45, 45.45},
        {1, 100, 0, 0, 0, 18, 10, 0, 100, 128},
        {3, 0, 50, 0, 0, 20, 0, 0, 0, 0},
    };
    QList<int> ids;
    for (const Case& c : cases) {
        db().exec("insert into alfatdetay (alfbasid, alfmiktar, alftutar, alfist1, alfisk2, alfisk3, alfkdv, alfotv) "
                  "values (3, :q, :p, :p1, :p2, :p3, :k, :o)",
                  {{"q", c.qty}, {"p", c.price}, {"p1", c.p1}, {"p2", c.p2}, {"p3", c.p3}, {"k", c.kdv}, {"o", c.otv}});
        // Pairs each case with its row through the largest id, as line() does for sales.
        ids << count("select max(alfid) from alfatdetay");
    }
    call("execute procedure ALF_HESAPLA(:stid)", {{"stid", 3}});
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantList r =
            db().rows("select alfisktoplam, alfataratoplam, alftoplam from alfatdetay where alfid = :id", {{"id", ids[i]}})
                .first();
        // Case 0: gross 200, and two 10% steps give the intermediate 162. The third 10% still
        // counts in the discount, 54.2, and 145.8 plus 20% VAT gives 174.96. Case 2: 100 + 18 + 10
        // = 128, both taxes taken on the same base.
        EXPECT_NEAR(r[0].toDouble(), cases[i].disc, kEps);
        EXPECT_NEAR(r[1].toDouble(), cases[i].ara, kEps);
        EXPECT_NEAR(r[2].toDouble(), cases[i].total, kEps);
    }
}

TEST_F(ProcedureTest, PurchaseHeaderTotals) {
    // Header 1 has a 10% header discount; header 2 has no lines and a preset total of 77.
    db().exec("insert into alfatbaslik (alid, alfatekiskyuzde) values (1, 10)");
    db().exec("insert into alfatbaslik (alid, alfatekiskyuzde, alfattoplam) values (2, 0, 77)");
    db().exec("insert into alfatdetay (alfbasid, alftoplam, alfkdvtoplam, alfotvtoplam, alfisktoplam, alfkdv) "
              "values (1, 100, 18, 0, 4, 18)");
    // This line's null discount counts as 0 in the header's discount sum.
    db().exec("insert into alfatdetay (alfbasid, alftoplam, alfkdvtoplam, alfotvtoplam, alfisktoplam, alfkdv) "
              "values (1, 50, 9, 2, null, 20)");
    call("execute procedure ALF_TOPLAM_HESAPLA(:stid)", {{"stid", 1}});
    const QVariantList h = db().rows("select alfattoplam, alfatekiskonto, alfatisktoplam, alfataratoplam, alfatkdvtop, "
                                     "alfatotvtop, alfatgeneltop from alfatbaslik where alid = 1")
                               .first();
    // Line totals 100 + 50.
    EXPECT_NEAR(h[0].toDouble(), 150, kEps);
    // 10% of 150.
    EXPECT_NEAR(h[1].toDouble(), 15, kEps);
    // Line discounts 4 + 0 plus the header's 15.
    EXPECT_NEAR(h[2].toDouble(), 19, kEps);
    // 150 - 19.
    EXPECT_NEAR(h[3].toDouble(), 131, kEps);
    // VAT 18 + 9 = 27 less 10% gives 24.3; ÖTV 2 less 10% gives 1.8.
    EXPECT_NEAR(h[4].toDouble(), 24.3, kEps);
    EXPECT_NEAR(h[5].toDouble(), 1.8, kEps);
    // 150 less the header's 15; the VAT and ÖTV above are not added in.
    EXPECT_NEAR(h[6].toDouble(), 135, kEps);
    // Only header 1 was computed, so header 2 keeps 77.
    EXPECT_NEAR(num("select alfattoplam from alfatbaslik where alid = 2"), 77, kEps);
}

// Stock status: one row per product with stock, entries and exits, values.
TEST_F(ProcedureTest, StockStatusRebuildsOneRowPerProduct) {
    product(1, "ÇAY", 10, 15);
    product(2, "ŞEKER", 4, 6);
    product(3, "STOKSUZ", 1, 2);
    stock(1, 20, "2024-01-10");                 // initial stock
    stock(1, 12, "2024-02-01", "a", 1);         // purchase
    stock(1, -5, "2024-02-03", "s", 1, "satış");
    stock(1, 1, "2024-02-04", "i", 2, "iade");  // returned
    stock(2, -3, "2024-02-05", "s", 1, "satış");
    // A status row for a product that does not exist, which the rebuild must drop.
    db().exec("insert into stokdrm (stdruid, stdrtoplam) values ('999', 42)");

    // The stock-status screen restarts the generator "at 1" before the call;
    // the rebuilt rows are keyed from 1 all the same.
    run("ALTER SEQUENCE GEN_STOKDRM_ID RESTART WITH 1");
    call("execute procedure STOK_SAY");

    // Three products give three rows: the stray 999 row is gone and product 3 is kept with 0.
    EXPECT_EQ(count("select count(*) from stokdrm"), 3);
    EXPECT_EQ(count("select min(stdrid) from stokdrm"), 1);
    EXPECT_EQ(count("select max(stdrid) from stokdrm"), 3);
    const QVariantList a = db().rows("select stdrtoplam, stdrtopal, stdrtopsat, stdrmaltop, stdrsattop, stdruad, "
                                     "stdrgrup1, stdraltsnr, stdrsatfiy from stokdrm where stdruid = '1'")
                               .first();
    // Product 1: 20 + 12 - 5 + 1 = 28.
    EXPECT_EQ(a[0].toInt(), 28);
    // Exits count kinds s and i, -5 + 1 = -4, and entries are the rest, 28 - (-4) = 32.
    EXPECT_EQ(a[1].toInt(), 32);
    EXPECT_EQ(a[2].toInt(), -4);
    // 28 × buy price 10 = 280, and 28 × sell price 15 = 420.
    EXPECT_NEAR(a[3].toDouble(), 280, kEps);
    EXPECT_NEAR(a[4].toDouble(), 420, kEps);
    EXPECT_EQ(a[5].toString(), QString("ÇAY"));
    EXPECT_EQ(a[6].toString(), "GIDA");
    EXPECT_EQ(a[7].toInt(), 2);
    EXPECT_NEAR(a[8].toDouble(), 15, kEps);
    EXPECT_EQ(count("select stdrtoplam from stokdrm where stdruid = '2'"), -3);
    EXPECT_EQ(count("select stdrtoplam from stokdrm where stdruid = '3'"), 0);

    // ST_TARIH fills the two date columns that STOK_SAY leaves empty.
    call("execute procedure ST_TARIH");
    const QVariantList d = db().rows("select stdrstgtar, stdrsonstciktar from stokdrm where stdruid = '1'").first();
    // The earliest ledger date of product 1.
    EXPECT_EQ(d[0].toDate(), QDate(2024, 1, 10));
    // The sale of 3 February; the return on the 4th is later but is not taken.
    EXPECT_EQ(d[1].toDate(), QDate(2024, 2, 3));
    const QVariantList none = db().rows("select stdrstgtar, stdrsonstciktar from stokdrm where stdruid = '3'").first();
    // A product with no ledger rows gets no dates.
    EXPECT_TRUE(none[0].isNull());
    EXPECT_TRUE(none[1].isNull());
}

TEST_F(ProcedureTest, ProductDeleteTakesItsStockAndReferences) {
    product(1, "A", 1, 2);
    product(2, "B", 1, 2);
    stock(1, 5, "2024-01-01");
    stock(2, 7, "2024-01-01");
    db().exec("insert into hizli (hgrad, hurid, hubutonno) values ('S1', '1', '1')");
    db().exec("insert into rafbarkodu (rfurid, kul) values ('1', 'ADMIN')");
    sale(1);
    line(1, 1, 1, 2);

    // Product 1's own rows in urunler, stok, hizli and rafbarkodu go together.
    call("execute procedure URUN_SIL(:s_id)", {{"s_id", "1"}});
    EXPECT_EQ(count("select count(*) from urunler where uid = 1"), 0);
    EXPECT_EQ(count("select count(*) from stok where stuid = '1'"), 0);
    EXPECT_EQ(count("select count(*) from hizli"), 0);
    EXPECT_EQ(count("select count(*) from rafbarkodu"), 0);
    EXPECT_EQ(count("select sum(stadet) from stok where stuid = '2'"), 7);
    EXPECT_EQ(count("select count(*) from sfatdetay"), 1);  // sale history stays

    // An empty or stray id deletes nothing and does not fail.
    call("execute procedure URUN_SIL(:s_id)", {{"s_id", ""}});
    // "x1" matches no product id.
    call("execute procedure URUN_SIL(:s_id)", {{"s_id", "x1"}});
    // Only product 2 remains after both stray calls.
    EXPECT_EQ(count("select count(*) from urunler"), 1);
}

TEST_F(ProcedureTest, MergeMovesEveryReference) {
    // References move from product 1 (euid) to product 2 (uid); each table below gets one row
    // pointing at product 1.
    product(1, "ESKİ", 1, 2, "111");
    product(2, "YENİ", 1, 2, "222");
    stock(1, 5, "2024-01-01");
    stock(2, 3, "2024-01-01");
    sale(1);
    line(1, 1, 1, 2);
    db().exec("insert into alfatdetay (alfbasid, alfatuid, alfurunad) values (1, '1', 'ESKİ')");
    db().exec("insert into hizli (hgrad, hurid, huad) values ('S1', '1', 'ESKİ')");
    db().exec("insert into ufiydeg (uid, usatfiy) values (1, 2)");
    db().exec("insert into urunlistesi (uid) values (1)");
    db().exec("insert into stkokunan (stkuid, stkmiktar) values ('1', 4)");

    call("execute procedure urun_birlestir(:euid,:uid,:ubarkod,:uad)",
         {{"euid", "1"}, {"uid", "2"}, {"ubarkod", "222"}, {"uad", QString("YENİ")}});

    // 5 + 3.
    EXPECT_EQ(count("select sum(stadet) from stok where stuid = '2'"), 8);
    // Only the moved row takes the kept name and barcode; product 2's own row, inserted without
    // them, does not match.
    EXPECT_EQ(count("select count(*) from stok where stuid = '2' and stuad = 'YENİ' and stbarkod = '222'"), 1);
    // The line now reads uid 2, barcode 222 and code 2, the kept product's ukod: "2" + "222" +
    // "2".
    EXPECT_EQ(db().scalar("select sfatuid || sfaturunbarkod || sfaturunkod from sfatdetay").toString(), "22222");
    EXPECT_EQ(db().scalar("select alfatuid from alfatdetay").toString(), "2");
    EXPECT_EQ(db().scalar("select hurid || huad from hizli").toString(), QString("2YENİ"));
    EXPECT_EQ(count("select uid from ufiydeg"), 2);
    EXPECT_EQ(count("select uid from urunlistesi"), 2);
    EXPECT_EQ(db().scalar("select stkuid from stkokunan").toString(), "2");
    // The absorbed product itself is left for the caller to delete.
    EXPECT_EQ(count("select count(*) from urunler"), 2);

    // Merging a product into itself changes nothing.
    call("execute procedure urun_birlestir(:euid,:uid,:ubarkod,:uad)",
         {{"euid", "2"}, {"uid", "2"}, {"ubarkod", "999"}, {"uad", "X"}});
    // With euid equal to uid, barcode 999 is written to no stock row.
    EXPECT_EQ(count("select count(*) from stok where stbarkod = '999'"), 0);
}

TEST_F(ProcedureTest, QuickButtonsAndStockRowsFollowRenamedProducts) {
    product(1, "ESKİ AD", 1, 2, "111");
    db().exec("insert into hizli (hgrad, hurid, huad, hubarkod) values ('S1', '1', 'ESKİ AD', '111')");
    // A button for product 55, which has no product row.
    db().exec("insert into hizli (hgrad, hurid, huad, hubarkod) values ('S1', '55', 'YOK', '555')");
    stock(1, 5, "2024-01-01");
    db().exec("update stok set stuad = 'ESKİ AD', stbarkod = '111'");
    // The product is renamed and rebarcoded in urunler only, leaving the old texts on the button
    // and the stock row.
    db().exec("update urunler set uad = 'YENİ AD', ubarkod = '112' where uid = 1");

    // HIZLI_DUZLET copies the current name and barcode from urunler onto matching buttons.
    call("execute procedure HIZLI_DUZLET");
    EXPECT_EQ(db().scalar("select huad || '/' || hubarkod from hizli where hurid = '1'").toString(), QString("YENİ AD/112"));
    // A button with no product keeps its texts.
    EXPECT_EQ(db().scalar("select huad from hizli where hurid = '55'").toString(), "YOK");

    // STOK_DUZELT does the same for stock rows.
    call("execute procedure STOK_DUZELT");
    EXPECT_EQ(db().scalar("select stuad || '/' || stbarkod from stok").toString(), QString("YENİ AD/112"));
}

TEST_F(ProcedureTest, AuditLogRowCarriesDateTimeAndTexts) {
    // 1500 characters, each outside ASCII.
    const QString longText(1500, QChar(u'Ş'));
    call("execute procedure ISLEM_LOG_SP(:KULLANICI, :ISLEM, :ISLEM_DETAY, :URUNNO, :BARKOD, :TABLO)",
         {{"KULLANICI", "ADMIN"},
          {"ISLEM", QString("EKRAN GİRİŞ")},
          {"ISLEM_DETAY", longText},
          {"URUNNO", "12"},
          {"BARKOD", "8690000000012"},
          {"TABLO", "KUL"}});
    const QVariantList r = db().rows("select islem_id, tarih, saat, kullanici, islem, islem_detay, urunno, barkod, tablo "
                                     "from islem_log")
                               .first();
    // The first log row of a fresh database gets id 1.
    EXPECT_EQ(r[0].toInt(), 1);
    EXPECT_EQ(r[1].toDate(), QDate::currentDate());
    EXPECT_FALSE(r[2].isNull());
    EXPECT_EQ(r[3].toString(), "ADMIN");
    EXPECT_EQ(r[4].toString(), QString("EKRAN GİRİŞ"));
    // Details longer than 1000 characters are cut to the first 1000 rather than refused.
    EXPECT_EQ(r[5].toString(), longText.left(1000));
    EXPECT_EQ(r[6].toString(), "12");
    EXPECT_EQ(r[7].toString(), "8690000000012");
    EXPECT_EQ(r[8].toString(), "KUL");
}

// STOK_SAY on a generated shop (a year of sales, purchases and the ledger of
// every movement) with the odd ledger rows a shop gathers: rows without a
// quantity, a product whose every row lost its quantity, rows of a deleted
// product and rows without a product. The rebuilt table holds exactly what
// the ledger summed by each product's own rows gives, in product order, keyed
// 1..n: after the first rebuild, after a second one on a changed shop (a
// product deleted in the middle, one added, stock moved, a price, a name's
// case and trailing spaces, a barcode changed, the dates added) and after one
// with nothing changed, which writes no row.
TEST(StockStatusRebuild, MatchesTheLedgerSummedPerProductOnAGeneratedShop) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/shop.fdb";
    QProcess createdb;
    // Builds a generated shop into a temporary file, allowing up to ten minutes, then opens it
    // embedded.
    createdb.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/createdb"), {path, "--large=100"});
    ASSERT_TRUE(createdb.waitForFinished(600000));
    ASSERT_EQ(createdb.exitCode(), 0) << createdb.readAllStandardError().toStdString();
    TestDb shop = TestDb::existing(path, TestDb::Embedded);
    // Products are picked by offset from the smallest uid, so the picks hold whatever value the
    // generator started at.
    const qint64 first = shop.scalar("select min(UID) from URUNLER").toLongLong();
    const QString emptied = QString::number(first + 11);
    const QString deleted = QString::number(first + 12);
    // Every 97th ledger row loses its quantity.
    shop.exec("update STOK set STADET = null where mod(STID, 97) = 0");
    shop.exec("update STOK set STADET = null where STUID = :U", {{"U", emptied}});
    shop.exec("delete from URUNLER where UID = :U", {{"U", deleted}});
    // Every 89th ledger row loses its product.
    shop.exec("update STOK set STUID = null where mod(STID, 89) = 0");

    const QString columns = "STDRUID, STDRTOPLAM, STDRUBARKOD, STDRALTSNR, STDRUSTSNR, STDRGRUP1, STDRGRUP2, "
                            "STDRGRUP3, STDRUAD, STDRALFIY, STDRSATFIY, STDRTOPSAT, STDRTOPAL, STDRFIRMA, "
                            "STDRMALTOP, STDRSATTOP, STDRSTGTAR, STDRSONSTCIKTAR";
    // row_number gives keys 1..n in uid order. T sums quantities with null as 0, and C sums kinds
    // s and i. Entries are T - C, values are T times each price with a null price as 0, and both
    // dates are null. The left join keeps products without rows; ledger rows with a null or
    // unknown product match no product and drop out.
    const QString expectedSql =
        "select row_number() over (order by U.UID), cast(U.UID as varchar(10)), coalesce(S.T, 0), U.UBARKOD, "
        "U.UDEPOALTSINIR, U.UDEPOUSTSINIR, U.UGRUP1, U.UGRUP2, U.UGRUP3, U.UAD, U.USONALFIYAT, U.USONSATFIY, "
        "coalesce(S.C, 0), coalesce(S.T, 0) - coalesce(S.C, 0), U.UFIRMA, "
        "coalesce(S.T, 0) * coalesce(U.USONALFIYAT, 0), coalesce(S.T, 0) * coalesce(U.USONSATFIY, 0), "
        "cast(null as date), cast(null as date) "
        "from URUNLER U left join (select STUID, sum(coalesce(STADET, 0)) as T, "
        "sum(iif(STGTUR in ('s', 'i'), coalesce(STADET, 0), 0)) as C from STOK group by STUID) S "
        "on S.STUID = cast(U.UID as varchar(10)) order by U.UID";
    const auto rebuildMatches = [&](const char* when) {
        SCOPED_TRACE(when);
        shop.exec("execute procedure STOK_SAY");
        // Both sides are ordered by key or uid, so rows pair by position and each value is
        // compared as a string.
        const QList<QVariantList> rebuilt = shop.rows("select STDRID, " + columns + " from STOKDRM order by STDRID");
        const QList<QVariantList> expected = shop.rows(expectedSql);
        // One row per product remaining, no more.
        ASSERT_EQ(rebuilt.size(), shop.scalar("select count(*) from URUNLER").toInt());
        ASSERT_EQ(rebuilt.size(), expected.size());
        for (int i = 0; i < rebuilt.size(); ++i) {
            ASSERT_EQ(rebuilt[i].size(), expected[i].size());
            for (int c = 0; c < rebuilt[i].size(); ++c)
                ASSERT_EQ(rebuilt[i][c].toString(), expected[i][c].toString()) << "row " << i << " column " << c;
        }
        // The next key the screen's own inserts would take follows the last row.
        EXPECT_EQ(shop.scalar("select gen_id(GEN_STOKDRM_ID, 0) from RDB$DATABASE").toInt(), rebuilt.size());
    };
    // A table left by the old rebuild: keys far from 1, rows of no product.
    shop.exec("insert into STOKDRM (STDRID, STDRUID, STDRTOPLAM) values (500000, '999999', 42)");
    // This rebuild must also drop the 500000 row and restart keys at 1.
    rebuildMatches("the first rebuild");
    // The product whose every row lost its quantity shows 0.
    EXPECT_EQ(shop.scalar("select STDRTOPLAM from STOKDRM where STDRUID = :U", {{"U", emptied}}).toInt(), 0);
    EXPECT_EQ(shop.scalar("select count(*) from STOKDRM where STDRUID = :U", {{"U", deleted}}).toInt(), 0);
    // Many products show negative exits, so the C column is checked on real values.
    EXPECT_GT(shop.scalar("select count(*) from STOKDRM where STDRTOPSAT < 0").toInt(), 900);

    // The expected query has null dates, so after the next rebuild these dates must be gone.
    shop.exec("execute procedure ST_TARIH");
    // Makes sure dates were really set, so that check is not empty.
    ASSERT_GT(shop.scalar("select count(*) from STOKDRM where STDRSTGTAR is not null").toInt(), 0);
    // A product in the middle goes, so the keys after it must close up to stay 1..n.
    shop.exec("delete from URUNLER where UID = :U", {{"U", first + 40}});
    // gen_id with step 1000 gives a uid above every existing one, so the new product sorts last.
    shop.exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, UAKPAS, UPARTINO, UBIRIM, USONSATFIY) "
              "values (gen_id(GEN_URUNLER_ID, 1000), 'YENI', '8690000099999', 'YENİ ÜRÜN', 'A', 'TL', 'ADET', 7)");
    shop.exec("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STGTUR, STADET, STASID) "
              "values ('X1', :U, 'X', 'X', current_date, 'satış', 's', -3, 7)",
              {{"U", QString::number(first + 5)}});
    // The changes below differ only in a price, letter case, trailing blanks and a barcode; the
    // string comparison requires the rebuild to carry each over exactly.
    shop.exec("update URUNLER set USONSATFIY = USONSATFIY + 1 where UID = :U", {{"U", first + 60}});
    shop.exec("update URUNLER set UAD = lower(UAD) where UID = :U", {{"U", first + 61}});
    shop.exec("update URUNLER set UAD = UAD || '  ' where UID = :U", {{"U", first + 62}});
    shop.exec("update URUNLER set UBARKOD = UBARKOD || '9' where UID = :U", {{"U", first + 63}});
    rebuildMatches("a rebuild on a changed shop");

    // RDB$RECORD_VERSION holds the transaction that last wrote a row; an unchanged maximum shows
    // that the third rebuild wrote nothing.
    const QVariant written = shop.scalar("select max(RDB$RECORD_VERSION) from STOKDRM");
    rebuildMatches("a rebuild with nothing changed");
    EXPECT_EQ(shop.scalar("select max(RDB$RECORD_VERSION) from STOKDRM"), written) << "no row written again";
}
