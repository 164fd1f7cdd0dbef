// The purchase invoice statements on a shop database without a form: the
// close's writes, the deletes of a reopen or cancel that reach only the
// purchase's own rows when a sale or a stocktake has the same key, the list
// totals, and that none of them commits.
#include "backoffice/purchase_queries.h"
#include "backoffice/stock_queries.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDate>

namespace pur = backoffice::purchases;

namespace {

using PurchaseQueries = DbTest;

// A fixed day used as invoice, due and stock date, with offsets where the test needs to tell them
// apart.
const QDate kDay(2026, 3, 10);

// Counts by the checking connection: only what was committed.
struct Left {
    // One count for each table that a cancel of key 7 touches: the purchase's stock rows, "Alış"
    // account rows, price history, lines and header.
    int stock, account, prices, lines, header;
};

// Key 7 is used at once by purchase 7, sale 7 and stocktake 7. The stocktake's correction is also
// an "alış" stock row, so only the purchase's own markers may select what gets deleted.
TEST_F(PurchaseQueries, CancelDeletesOnlyThePurchaseRowsOfAKeyASaleAndAStocktakeShare) {
    const qint64 key = 7;
    run("insert into URUNLER (UID, UAD, UBARKOD, USONSATFIY, USONALFIYAT) values (501, 'ŞEKER', '8690001', 30, 20)");
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATAK) values (7, 'A-7', 'K')");
    run("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD, ALFMIKTAR) values (7, '501', 'ŞEKER', 4)");
    // The purchase's own rows.
    run("insert into STOK (STASFNO, STUID, STASID, STTIP, STADET, STGTUR) values ('A-7', '501', 7, 'alış', 4, 'a')");
    run("insert into CARIKART (CKMFAD, CKTUTAR, CKODTIP, CKTIP, CKASFID) values ('ÖZ GIDA', 80, 'Borç', 'Alış', '7')");
    run("insert into UFIYDEG (UID, UALFIY, UFATID) values (501, 20, '7')");
    // Sale 7: its stock and account rows carry the same key.
    run("insert into STOK (STASFNO, STUID, STASID, STTIP, STADET, STGTUR) values ('S-7', '501', 7, 'satış', -1, 's')");
    run("insert into CARIKART (CKMFAD, CKTUTAR, CKODTIP, CKTIP, CKASFID) values ('ÇİĞDEM', 30, 'Alacak', 'Satış', '7')");
    // The sale's price row is keyed 'Sistem' rather than '7', so a delete keyed by the invoice
    // must leave it.
    run("insert into UFIYDEG (UID, USATFIY, UFATID) values (501, 30, 'Sistem')");
    // Stocktake 7 with a shortage: its correction is an "alış" row of -1.
    run("insert into STSYMTBL (STKSYMID, STKSYMNO, STKSYMBITTIMI) values (7, 7, 'H')");
    run("insert into STKSONUC (STKSYMID, STKUID, STKUAD, STKSNC) values (7, '501', 'ŞEKER', -1)");
    // One correction row for the single shortage of -1. It is committed so that it stands among
    // the rows the deletes could reach.
    EXPECT_EQ(backoffice::stock::writeCorrections(ib1, ibt1, 7, kDay), 1);
    ibt1.commitRetaining();

    auto left = [&] {
        return Left{count("select count(*) from STOK where STASID = 7 and STTIP = 'alış' and STGTUR = 'a'"),
                    count("select count(*) from CARIKART where CKTIP = 'Alış'"),
                    count("select count(*) from UFIYDEG where UFATID = '7'"),
                    count("select count(*) from ALFATDETAY where ALFBASID = 7"),
                    count("select count(*) from ALFATBASLIK where ALID = 7")};
    };
    // The five deletes of a cancel. None of them commits, which is why every count taken right
    // after is still 1.
    pur::deleteStockRows(ib1, ibt1, key);
    pur::deleteLines(ib1, ibt1, key);
    pur::deleteAccountRows(ib1, ibt1, key);
    pur::deletePriceHistory(ib1, ibt1, key);
    pur::deleteHeader(ib1, ibt1, key);
    const Left during = left();
    EXPECT_EQ(during.stock, 1) << "not committed yet";
    EXPECT_EQ(during.account, 1);
    EXPECT_EQ(during.prices, 1);
    EXPECT_EQ(during.lines, 1);
    EXPECT_EQ(during.header, 1);
    ibt1.commitRetaining();
    const Left after = left();
    EXPECT_EQ(after.stock + after.account + after.prices + after.lines + after.header, 0);

    EXPECT_EQ(count("select count(*) from STOK where STASFNO = 'S-7' and STASID = 7"), 1) << "the sale's stock row";
    EXPECT_EQ(count("select count(*) from CARIKART where CKTIP = 'Satış' and CKASFID = '7'"), 1);
    EXPECT_EQ(count("select count(*) from UFIYDEG where UFATID = 'Sistem'"), 1);
    EXPECT_EQ(count("select count(*) from STOK where STASFNO = 'St.Sy:7' and STADET = -1"), 1)
        << "the stocktake's correction";
    // The sale's -1 plus the correction's -1 gives -2; the purchase's +4 is gone.
    EXPECT_EQ(count("select sum(STADET) from STOK where STUID = '501'"), -2);
}

// The close's writes for one line, then the account rows under four payment types, each under an
// ALID of its own.
TEST_F(PurchaseQueries, CloseWritesStockPriceHistoryAndAccountRowsByPaymentType) {
    run("insert into URUNLER (UID, UAD, UBARKOD, USONSATFIY, USONALFIYAT, UAKPAS, UFIRMA) "
        "values (601, 'ÇAY İNCE', '8690601', 12.5, 8, 'P', 'ESKİ')");
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATAK) values (9, 'F-9', 'A')");
    run("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD, ALFMIKTAR) values (9, '601', 'ÇAY İNCE', 3)");
    pur::InvoiceHeader h;
    h.alid = 9;
    h.number = "F-9";
    h.date = kDay;
    h.dueDate = kDay.addDays(30);
    h.stockDate = kDay.addDays(1);
    h.supplierId = "44";
    h.supplier = "ÖZGÜR GIDA";
    h.grandTotal = 110.25;
    pur::InvoiceLine line;
    line.uid = "601";
    line.name = "ÇAY İNCE";
    line.barcode = "8690601";
    line.quantity = 3;
    // The unit price in the price history is total over quantity rounded to four places: 10 / 3
    // gives 3.3333 (checked below). The product's buy price takes netPrice, 3.25, instead.
    line.total = 10;      // 10 / 3 = 3.33333.. -> 3.3333
    line.netPrice = 3.25;

    pur::addStockRow(ib1, ibt1, h, line);
    pur::updateProductFromLine(ib1, ibt1, h, line);
    pur::addPriceHistoryRow(ib1, ibt1, h, line);
    // Invoice 9's line for product 601 makes that product active: UAKPAS goes from 'P' to 'A'.
    pur::markProductsActive(ib1, ibt1, 9);
    struct Pay {
        const char* type;
        qint64 alid;
        QList<QVariantList> rows; // CKODTIP, CKTUTAR, CKTIPDETAY, CKAK
    };
    // PEŞİN and POS each write the debit and a matching paid credit. VADELİ and an empty payment
    // type write only the debit.
    const QList<Pay> pays = {
        {"PEŞİN", 11, {{"Borç", 110.25, QVariant(), QVariant()}, {"Alacak", 110.25, "Peşin/Pos Tah.Verildi", "a"}}},
        {"POS", 12, {{"Borç", 110.25, QVariant(), QVariant()}, {"Alacak", 110.25, "Peşin/Pos Tah.Verildi", "a"}}},
        {"VADELİ", 13, {{"Borç", 110.25, QVariant(), QVariant()}}},
        {"", 14, {{"Borç", 110.25, QVariant(), QVariant()}}},
    };
    for (const Pay& p : pays) {
        pur::InvoiceHeader ph = h;
        ph.alid = p.alid;
        ph.payment = p.type;
        pur::addAccountRows(ib1, ibt1, ph);
    }
    EXPECT_EQ(count("select count(*) from STOK"), 0) << "not committed";
    EXPECT_EQ(count("select count(*) from CARIKART"), 0);
    ibt1.commitRetaining();

    const auto stock = db().rows("select STASFNO, STUID, STUAD, STISTARIH, STASID, STBARKOD, STTIP, STADET, STGTUR "
                                 "from STOK");
    ASSERT_EQ(stock.size(), 1);
    // STISTARIH is the header's stock date, kDay + 1, not the invoice date.
    EXPECT_EQ(stock[0], (QVariantList{"F-9", "601", "ÇAY İNCE", kDay.addDays(1), 9LL, "8690601", "alış", 3, "a"}));
    const auto product = db().rows("select USONALFIYAT, UFIRMA, UAKPAS, USONSATFIY from URUNLER where UID = 601");
    // The sale price 12.5 is left unchanged, and the supplier's name replaces 'ESKİ'.
    EXPECT_EQ(product[0], (QVariantList{3.25, "ÖZGÜR GIDA", "A", 12.5}));
    const auto price = db().rows("select UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID from UFIYDEG");
    ASSERT_EQ(price.size(), 1);
    EXPECT_EQ(price[0], (QVariantList{601LL, "ÖZGÜR GIDA", 3.3333, 12.5, kDay, "9"}));
    for (const Pay& p : pays) {
        SCOPED_TRACE(p.type);
        // nullif turns empty texts into nulls, so an empty column and a null column both compare
        // equal to QVariant().
        const auto rows = db().rows("select CKODTIP, CKTUTAR, nullif(CKTIPDETAY, ''), nullif(CKAK, ''), "
                                    "CHMFID, CKMFAD, CKTARIH, CKTIP from CARIKART where CKASFID = :K order by CKID",
                                    {{"K", QString::number(p.alid)}});
        ASSERT_EQ(rows.size(), p.rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].mid(0, 4), p.rows[i]);
            // Every account row carries the supplier id 44, read back as an integer, and the due
            // date kDay + 30 as CKTARIH.
            EXPECT_EQ(rows[i].mid(4), (QVariantList{44, "ÖZGÜR GIDA", kDay.addDays(30), "Alış"}));
        }
    }
}

// A line without a uid leaves STUID and the price row's UID null. A quantity of 0 gives a unit
// price of 0. An empty supplier id leaves CHMFID null.
TEST_F(PurchaseQueries, LineWithoutProductWritesNoProductAndNoKey) {
    pur::InvoiceHeader h;
    h.alid = 21;
    h.number = "F-21";
    h.date = h.dueDate = h.stockDate = kDay;
    h.supplier = "X";
    pur::InvoiceLine line;
    line.name = "TANIMSIZ";
    line.quantity = 0;
    line.total = 5;
    pur::addStockRow(ib1, ibt1, h, line);
    pur::updateProductFromLine(ib1, ibt1, h, line);
    pur::addPriceHistoryRow(ib1, ibt1, h, line);
    pur::addAccountRows(ib1, ibt1, h); // no supplier id
    ibt1.commitRetaining();
    EXPECT_TRUE(db().scalar("select STUID from STOK where STASID = 21").isNull());
    const auto price = db().rows("select UID, UALFIY from UFIYDEG where UFATID = '21'");
    ASSERT_EQ(price.size(), 1);
    EXPECT_TRUE(price[0][0].isNull());
    EXPECT_DOUBLE_EQ(price[0][1].toDouble(), 0) << "a quantity of 0 divides nothing";
    EXPECT_TRUE(db().scalar("select CHMFID from CARIKART where CKASFID = '21'").isNull());
}

TEST_F(PurchaseQueries, ListTotalsBySearchWordAndTheDateRangeEnds) {
    const QDate d1(2026, 2, 1), d2(2026, 2, 28);
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATFIRMAADI, ALFATAK, ALFATGENELTOP) "
        "values (1, 'A1', '2026-01-31', 'ÖZ GIDA', 'K', 1000)");
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATFIRMAADI, ALFATAK, ALFATGENELTOP) "
        "values (2, 'A2', '2026-02-01', 'ÖZ GIDA', 'K', 100)");
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATFIRMAADI, ALFATAK, ALFATGENELTOP) "
        "values (3, 'A3', '2026-02-28', 'ÖZ GIDA LTD', 'A', 20.5)");
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATFIRMAADI, ALFATAK, ALFATGENELTOP) "
        "values (4, 'A3', '2026-02-28', 'İNCİ', 'A', 20.5)");
    run("insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATFIRMAADI, ALFATAK, ALFATGENELTOP) "
        "values (5, 'A5', '2026-03-01', 'İNCİ', 'A', 3)");
    struct Case {
        const char* name;
        pur::ListTotalQuery q;
        std::optional<double> total;
    };
    // Sums of ALFATGENELTOP. Number A3 is invoices 3 and 4, 20.5 + 20.5 = 41. Closed 'K' is 1000 +
    // 100 = 1100; open 'A' is 20.5 + 20.5 + 3 = 44. "ÖZ GIDA" matches exactly, so 'ÖZ GIDA LTD' is
    // left out. The February range includes both ends and leaves out January 31 and March 1: 100 +
    // 20.5 + 20.5 = 141. Equal totals on the same day are both counted.
    const QList<Case> cases = {
        {"one number, two invoices", {"fatura", "A3", {}, {}, {}}, 41},
        {"a number nobody has", {"fatura", "A9", {}, {}, {}}, 0},
        {"closed", {"kapalı", {}, {}, {}, {}}, 1100},
        {"open", {"açık", {}, {}, {}, {}}, 44},
        {"supplier exactly, not containing", {"firma", {}, "ÖZ GIDA", {}, {}}, 1100},
        {"supplier with Turkish letters", {"firma", {}, "İNCİ", {}, {}}, 23.5},
        {"a month: both ends, two equal totals of one day", {"tarih2", {}, {}, d1, d2}, 141},
        {"one day", {"tarih2", {}, {}, d2, d2}, 41},
        {"an unknown word", {"hepsi", {}, {}, {}, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pur::listTotal(ib1, ibt1, c.q), c.total);
    }
    // The text uses a decimal comma, at most two decimals, and drops trailing zeros: 2.345 gives
    // "2,34" and 1234.5 gives "1234,5".
    EXPECT_EQ(pur::listTotalText(2.345), "2,34");
    EXPECT_EQ(pur::listTotalText(1234.5), "1234,5");
}

TEST_F(PurchaseQueries, HeaderTotalsFromTheLinesAndTheInvoiceDiscount) {
    const QList<pur::InvoiceLine> lines = {
        {1, "1", "A", "", 2, 118, 18, 0, 2, 0, false},
        {2, "2", "B", "", 1, 82, 12, 5, 3, 0, false},
    };
    // An invoice discount of 10 takes 10 % of the 200 subtotal, which is 20, and leaves a grand
    // total of 180. The intermediate 175 is the subtotal less the whole discount of 25.
    const pur::HeaderTotals t = pur::headerTotals(lines, 10);
    EXPECT_DOUBLE_EQ(t.subtotal, 200);
    EXPECT_DOUBLE_EQ(t.extraDiscount, 20);
    EXPECT_DOUBLE_EQ(t.discount, 25);
    EXPECT_DOUBLE_EQ(t.intermediate, 175);
    EXPECT_DOUBLE_EQ(t.vat, 27);
    EXPECT_DOUBLE_EQ(t.otv, 4.5);
    EXPECT_DOUBLE_EQ(t.grandTotal, 180);
    // 10 x 4 = 40; -10% = 36; -5% = 34.2; -50% = 17.1; discounts 4 + 1.8 + 17.1.
    const pur::LineFigures f = pur::lineFigures(10, 4, 10, 5, 50, 18, 10);
    EXPECT_NEAR(f.discount, 22.9, 1e-9);
    EXPECT_NEAR(f.subtotal, 34.2, 1e-9);
    // VAT of 18 and ÖTV of 10 are both taken on the 17.1 left after all three discounts, so the
    // total is 17.1 × 1.28. The reported subtotal, 34.2, stands before the third discount.
    EXPECT_NEAR(f.vat, 17.1 * 0.18, 1e-9);
    EXPECT_NEAR(f.otv, 1.71, 1e-9);
    EXPECT_NEAR(f.total, 17.1 * 1.28, 1e-9);
}

TEST_F(PurchaseQueries, SaleValueAndShelfPoolRowsOfTheInvoice) {
    run("insert into URUNLER (UID, UAD, UBARKOD, USONSATFIY) values (701, 'ÜZÜM', '701', 4.5)");
    run("insert into URUNLER (UID, UAD, UBARKOD, USONSATFIY) values (702, 'IŞIK', '702', null)");
    run("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFMIKTAR) values (30, '701', 2)");
    run("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFMIKTAR) values (30, '702', 5)");
    run("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFMIKTAR) values (30, null, 9)");
    run("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFMIKTAR) values (31, '701', 100)");
    // Invoice 30: 2 × 4.5 = 9. The product with a null sale price adds 0, the line without a
    // product adds nothing, and invoice 31 is not counted. An invoice with no lines gives 0.
    EXPECT_DOUBLE_EQ(pur::saleValue(ib1, ibt1, 30), 9);
    EXPECT_DOUBLE_EQ(pur::saleValue(ib1, ibt1, 99), 0);
    // The margin is (9 - 6) / 6 = 50 %. With a cost of 0 it is shown as "%-".
    EXPECT_EQ(pur::saleValueText(9, 6), "Ürünlerin Satış Fiyatı Toplamı:  9\n\rOrtalama Kar Oranı: %50");
    EXPECT_EQ(pur::saleValueText(9, 0), "Ürünlerin Satış Fiyatı Toplamı:  9\n\rOrtalama Kar Oranı: %-");

    // The pool's 'Alış Fat.' rows are replaced by one row per invoice line, the null uid included
    // (shown as '-'). The 'ADMIN' row stays, and it comes first because it was inserted first.
    run("insert into RAFBARKODU (RFURID, KUL) values ('701', 'Alış Fat.')");
    run("insert into RAFBARKODU (RFURID, KUL) values ('702', 'ADMIN')");
    pur::replaceShelfPoolRows(ib1, ibt1, 30);
    EXPECT_EQ(count("select count(*) from RAFBARKODU"), 2) << "not committed";
    ibt1.commitRetaining();
    const auto pool = db().rows("select coalesce(RFURID, '-'), KUL from RAFBARKODU order by RFBRKID");
    EXPECT_EQ(pool, (QList<QVariantList>{{"702", "ADMIN"}, {"701", "Alış Fat."}, {"702", "Alış Fat."},
                                         {"-", "Alış Fat."}}));
}

// '86%1' finds 801 by its main barcode and 802 by its extra barcode, but not 803's '8611', which a
// pattern would match. '86_1' and an empty code find nothing.
TEST_F(PurchaseQueries, BarcodeLookUpTakesTheCodeLiterally) {
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2) values (801, 'A', '86%1', null)");
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2) values (802, 'B', '8601', '86%1')");
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2) values (803, 'C', '8611', null)");
    struct Case {
        const char* code;
        QList<qint64> uids;
    };
    for (const Case& c : QList<Case>{{"86%1", {801, 802}}, {"8601", {802}}, {"86_1", {}}, {"", {}}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(pur::productsWithBarcode(ib1, ibt1, c.code), c.uids);
    }
}

} // namespace
