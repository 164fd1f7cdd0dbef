// The stock statements on a shop database without a form: a stocktake from
// its scans to the ledger corrections, the status list's filters, its value
// figures, the ledger's lists, and that none of them commits.
#include "backoffice/stock_queries.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDate>

namespace st = backoffice::stock;

namespace {

using StockQueries = DbTest;

// A fixed day, so that expected dates and values compare exactly.
const QDate kToday(2026, 3, 12);

// Returns one field's values for every record of the open query, in list order.
QList<QVariant> column(ib::Query& q, const char* field) {
    QList<QVariant> out;
    for (int r = 0; r < q.recordCount(); ++r) out << q.rowValue(r, q.fieldByName(field).index());
    return out;
}

class StockCountQueries : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // ÇAY: ledger 6 - 2 = 4; SABUN: no ledger row; TUZ: ledger 7.
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (901, 'ÇAY', '901', 2.5, 4)");
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (902, 'SABUN', '902', 1.2, 2)");
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (903, 'TUZ', '903', 0.5, 1)");
        run("insert into STOK (STUID, STTIP, STADET) values ('901', 'alış', 6)");
        run("insert into STOK (STUID, STTIP, STADET) values ('901', 'satış', -2)");
        run("insert into STOK (STUID, STTIP, STADET) values ('903', 'alış', 7)");
    }
    // Adds one scan to a stocktake; the product number goes into both STKBARKOD and STKUID, and
    // the reader is ADMİN.
    void scan(qint64 stocktake, const char* uid, int quantity) {
        run("insert into STKOKUNAN (STKSYMID, STKBARKOD, STKMIKTAR, STKOKUYAN, STKUID) values (:S, :U, :N, 'ADMİN', :U)",
            {{"S", stocktake}, {"U", uid}, {"N", quantity}});
    }
    // Sums the product's ledger quantities; coalesce turns "no rows" into 0.
    int stock(const char* uid) { return count("select coalesce(sum(STADET), 0) from STOK where STUID = :U", {{"U", uid}}); }
};

TEST_F(StockCountQueries, FromScansToCorrectionsThatBringTheLedgerToTheCount) {
    const qint64 s = st::newStocktake(ib1, ibt1, "ADMİN", kToday);
    // A second stocktake with scans of its own, to check that work on s leaves it alone.
    const qint64 other = st::newStocktake(ib1, ibt1, "AYŞE", kToday);
    // newStocktake does not commit, so before commitRetaining the connection used by count() sees
    // no row.
    EXPECT_EQ(count("select count(*) from STSYMTBL"), 0) << "not committed";
    ibt1.commitRetaining();
    // The stocktake row holds its number (equal to its id), the day, who made it and the finished
    // flag "H".
    EXPECT_EQ(db().rows("select STKSYMNO, STKSYMTAR, STKSYMYAPAN, STKSYMBITTIMI from STSYMTBL where STKSYMID = :S",
                        {{"S", s}}),
              (QList<QVariantList>{{s, kToday, "ADMİN", "H"}}));
    EXPECT_FALSE(st::stocktakeFinished(ib1, ibt1, s));
    scan(s, "901", 3);
    scan(s, "901", 2);
    scan(s, "902", 5);
    scan(s, "903", 2);
    scan(other, "901", 10);
    // A correction left by an earlier "Stok Eşitle" of this stocktake.
    run("insert into STOK (STASFNO, STUID, STTIP, STADET) values (:M, '901', 'satış', 100)", {{"M", st::countMark(s)}});

    st::computeLedgerStock(ib1, ibt1, s);
    ibt1.commitRetaining();
    EXPECT_EQ(stock("901"), 4) << "the earlier correction is gone";
    const auto scans = db().rows("select STKUID, STKMIKTAR, STKDRM, STKFARK from STKOKUNAN where STKSYMID = :S "
                                 "order by STKOKID",
                                 {{"S", s}});
    // Each scan gets the product's ledger stock in STKDRM and scanned minus ledger in STKFARK: 3 -
    // 4 = -1, 2 - 4 = -2, 2 - 7 = -5; 902 has no ledger row, so both fields are null.
    EXPECT_EQ(scans, (QList<QVariantList>{{"901", 3, 4, -1}, {"901", 2, 4, -2}, {"902", 5, QVariant(), QVariant()},
                                          {"903", 2, 7, -5}}));
    EXPECT_TRUE(db().scalar("select STKDRM from STKOKUNAN where STKSYMID = :S", {{"S", other}}).isNull())
        << "another stocktake's scans are not computed";

    // The results are per product: STKSNC is the total scanned minus the ledger (901: 3 + 2 - 4 =
    // 1; 902: 5 - 0 = 5; 903: 2 - 7 = -5), and the value fields are STKSNC times the cost price
    // and the sale price (902: 5 × 1.2 = 6 and 5 × 2 = 10).
    st::computeResults(ib1, ibt1, s);
    EXPECT_EQ(count("select count(*) from STKSONUC"), 0) << "not committed";
    ibt1.commitRetaining();
    const auto results = db().rows("select STKUID, STKUAD, STKBARKOD, STKSNC, STKALFIYDEG, STKSATFIYDEG from STKSONUC "
                                   "where STKSYMID = :S order by STKUID",
                                   {{"S", s}});
    EXPECT_EQ(results, (QList<QVariantList>{{"901", "ÇAY", "901", 1, 2.5, 4.0},
                                            {"902", "SABUN", "902", 5, 6.0, 10.0},
                                            {"903", "TUZ", "903", -5, -2.5, -5.0}}));
    // The totals add up the result rows: cost 2.5 + 6 - 2.5 = 6 and sale 4 + 10 - 5 = 9, over 3
    // rows.
    const st::ResultTotals t = st::resultTotals(ib1, ibt1, s);
    EXPECT_DOUBLE_EQ(t.cost, 6);
    EXPECT_DOUBLE_EQ(t.sale, 9);
    EXPECT_EQ(t.rows, 3);
    st::computeResults(ib1, ibt1, s);
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from STKSONUC where STKSYMID = :S", {{"S", s}}), 3) << "replaced, not added";

    // writeCorrections runs twice and writes 3 rows each time, yet the stock stays at 5, 5 and 2,
    // so a second run takes the place of the first run's corrections.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(st::writeCorrections(ib1, ibt1, s, kToday), 3);
        // Only in the first round is the finished flag still "H" before the commit:
        // writeCorrections sets it without committing.
        if (round == 0) {
            EXPECT_EQ(db().scalar("select STKSYMBITTIMI from STSYMTBL where STKSYMID = :S", {{"S", s}}), "H")
                << "not committed";
        }
        ibt1.commitRetaining();
        EXPECT_TRUE(st::stocktakeFinished(ib1, ibt1, s));
        // Each ledger now matches the count: 4 + 1 = 5, 0 + 5 = 5 and 7 - 5 = 2.
        EXPECT_EQ(stock("901"), 5);
        EXPECT_EQ(stock("902"), 5);
        EXPECT_EQ(stock("903"), 2);
    }
    const auto rows = db().rows("select STUID, STUAD, STBARKOD, STISTARIH, STADET, STTIP, STASID from STOK "
                                "where STASFNO = :M order by STUID",
                                {{"M", st::countMark(s)}});
    // Each correction carries the difference as its quantity, dated on the given day under
    // countMark(s); the positive ones are 'satış' and the -5 is 'alış', with STASID null.
    EXPECT_EQ(rows, (QList<QVariantList>{{"901", "ÇAY", "901", kToday, 1, "satış", QVariant()},
                                         {"902", "SABUN", "902", kToday, 5, "satış", QVariant()},
                                         {"903", "TUZ", "903", kToday, -5, "alış", QVariant()}}));
    EXPECT_FALSE(st::stocktakeFinished(ib1, ibt1, other));
}

TEST_F(StockCountQueries, ScanFindsTheCodeExactlyBeforeAnyCodeContainingIt) {
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY) values (904, 'ÇAY BÜYÜK', '9011', null, 8)");
    // 905's OBRK2 holds two extra barcodes on lines split by CR LF.
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY) values (905, 'ÇAY KÜÇÜK', '5555', '7777' || ascii_char(13) || ascii_char(10) || '9012', 0)");
    struct Case {
        const char* text;
        QList<qint64> uids;
        bool exactly;
    };
    // An exact main barcode wins over barcodes that contain the text; an extra barcode matches
    // only as a whole line; "01" is only contained in the main barcodes 901 and 9011; "1%" finds
    // nothing, so the % is not taken as a wildcard.
    const QList<Case> cases = {
        {"901", {901}, true},           // not also 9011
        {"9012", {905}, true},          // a line of the extra barcodes
        {"01", {901, 904}, false},      // contained in main barcodes only
        {"777", {}, false},             // an extra barcode only whole
        {"1%", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // exactly starts at the opposite of the expected value, so the check proves
        // productsForScan set it; it is checked only when some product was found.
        bool exactly = !c.exactly;
        QList<qint64> got;
        for (const backoffice::products::ProductRow& p : st::productsForScan(ib1, ibt1, c.text, &exactly)) got << p.uid;
        EXPECT_EQ(got, c.uids);
        if (!c.uids.isEmpty()) {
            EXPECT_EQ(exactly, c.exactly);
        }
    }
    ib::Query q(&ib1, &ibt1);
    // Unlike the exact find for "901", the choices list also takes 904, whose barcode 9011
    // contains the text.
    const ib::Selection choices = st::scanChoices("901");
    ib::open(q, choices.sql + " order by UID", choices.params);
    EXPECT_EQ(column(q, "UID"), (QList<QVariant>{901LL, 904LL})) << "905 has no sale price";
}

TEST_F(StockQueries, StatusListFiltersAndTheirFigures) {
    run("insert into STOKDRM (STDRUID, STDRUAD, STDRGRUP1, STDRGRUP2, STDRGRUP3, STDRTOPLAM, STDRALTSNR, STDRFIRMA, "
        "STDRSONSTCIKTAR, STDRMALTOP, STDRSATTOP) values ('1', 'ÇAY', 'İÇECEK', 'SICAK', null, 3, 5, 'ÖZ GIDA', "
        "'2026-03-10', 7.5, 12)");
    run("insert into STOKDRM (STDRUID, STDRUAD, STDRGRUP1, STDRGRUP2, STDRGRUP3, STDRTOPLAM, STDRALTSNR, STDRFIRMA, "
        "STDRSONSTCIKTAR, STDRMALTOP, STDRSATTOP) values ('2', 'ŞEKER', 'GIDA', null, null, 10, 5, 'ÖZ GIDA LTD', "
        "'2026-03-11', 20, 30)");
    run("insert into STOKDRM (STDRUID, STDRUAD, STDRGRUP1, STDRGRUP2, STDRGRUP3, STDRTOPLAM, STDRALTSNR, STDRFIRMA, "
        "STDRSONSTCIKTAR, STDRMALTOP, STDRSATTOP) values ('3', 'ÇAYDANLIK', 'EV', null, 'İÇECEK', 0, 0, 'İNCİ', "
        "null, null, null)");
    using K = st::StatusFilter::Kind;
    struct Case {
        const char* name;
        st::StatusFilter f;
        QString orderBy;
        QList<QVariant> uids;
        QVariant cost, sale;
    };
    // Row 1 (total 3, minimum 5) is the only one below its minimum, since row 3 has 0 against 0;
    // group İÇECEK is row 1's first group and row 3's third; name "ÇAY" is contained in ÇAY and
    // ÇAYDANLIK; the last exit is taken as on or before the day, and row 3 has none; ordered by
    // name gives ÇAY, ÇAYDANLIK, ŞEKER; an order that is no column leaves the list in its default
    // order.
    const QList<Case> cases = {
        {"all", {K::All, {}, {}, false, {}}, {}, {"1", "2", "3"}, 27.5, 42.0},
        {"a group at any level", {K::Group, "İÇECEK", {}, false, {}}, {}, {"1", "3"}, 7.5, 12.0},
        {"a group below its minimum", {K::Group, "İÇECEK", {}, true, {}}, {}, {"1"}, 7.5, 12.0},
        {"below the minimum, any group", {K::Group, {}, {}, true, {}}, {}, {"1"}, 7.5, 12.0},
        {"name containing, Turkish capitals", {K::Name, {}, "ÇAY", false, {}}, {}, {"1", "3"}, 7.5, 12.0},
        {"name and group", {K::Name, "EV", "ÇAY", false, {}}, {}, {"3"}, QVariant(), QVariant()},
        {"supplier containing", {K::Supplier, {}, "ÖZ", false, {}}, {}, {"1", "2"}, 27.5, 42.0},
        {"supplier below minimum", {K::Supplier, {}, "ÖZ", true, {}}, {}, {"1"}, 7.5, 12.0},
        {"last exit on the day", {K::LastExitBefore, {}, {}, false, QDate(2026, 3, 10)}, {}, {"1"}, 7.5, 12.0},
        {"last exit before any", {K::LastExitBefore, {}, {}, false, QDate(2026, 3, 9)}, {}, {}, QVariant(), QVariant()},
        {"ordered by a column", {K::All, {}, {}, false, {}}, "stdruad", {"1", "3", "2"}, 27.5, 42.0},
        {"an order that is no column", {K::All, {}, {}, false, {}}, "1; delete", {"1", "2", "3"}, 27.5, 42.0},
    };
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ib::Selection s = st::statusList(c.f, c.orderBy);
        ib::open(q, s.sql, s.params);
        EXPECT_EQ(column(q, "STDRUID"), c.uids);
        const st::StatusListFigures fig = st::statusListFigures(ib1, ibt1, s);
        EXPECT_EQ(fig.rows, c.uids.size());
        EXPECT_EQ(st::countRows(ib1, ibt1, s), c.uids.size());
        EXPECT_EQ(fig.cost.isNull(), c.cost.isNull());
        EXPECT_DOUBLE_EQ(fig.cost.toDouble(), c.cost.toDouble());
        EXPECT_DOUBLE_EQ(fig.sale.toDouble(), c.sale.toDouble());
        q.close();
    }
    // The status rows name three different suppliers.
    EXPECT_EQ(st::statusSuppliers(ib1, ibt1).size(), 3);
}

TEST_F(StockQueries, StatusValuesOverPositiveStockAndTheMargin) {
    run("insert into URUNLER (UID, UAD, USONALFIYAT, USONSATFIY) values (1, 'A', 2.5, 4)");
    run("insert into URUNLER (UID, UAD, USONALFIYAT, USONSATFIY) values (2, 'B', 1.2, 2)");
    run("insert into URUNLER (UID, UAD, USONALFIYAT, USONSATFIY) values (3, 'C', 100, 100)");
    run("insert into STOKDRM (STDRUID, STDRTOPLAM, STDRTOPAL, STDRTOPSAT) values ('1', 3, 6, 3)");
    run("insert into STOKDRM (STDRUID, STDRTOPLAM, STDRTOPAL, STDRTOPSAT) values ('2', 10, 10, 0)");
    run("insert into STOKDRM (STDRUID, STDRTOPLAM, STDRTOPAL, STDRTOPSAT) values ('3', 0, 5, 5)");
    run("insert into STOKDRM (STDRUID, STDRTOPLAM, STDRTOPAL, STDRTOPSAT) values ('3', -2, 1, 3)");
    const st::StatusValues v = st::statusValues(ib1, ibt1);
    // The sale and cost values count only positive totals: 3 × 4 + 10 × 2 = 32 and 3 × 2.5 + 10 ×
    // 1.2 = 19.5; product 3's rows, with 0 and -2, add nothing.
    EXPECT_DOUBLE_EQ(v.sale.toDouble(), 32);
    EXPECT_DOUBLE_EQ(v.cost.toDouble(), 19.5);
    EXPECT_DOUBLE_EQ(v.entries.toDouble(), 27);
    EXPECT_DOUBLE_EQ(v.exits.toDouble(), -12);
    struct Case {
        QVariant cost, sale;
        QString text;
    };
    // The margin is (sale - cost) / cost as a whole percent: 12.5 / 19.5 is about 64.1, shown as
    // 64; a zero or null cost leaves the number empty.
    for (const Case& c : QList<Case>{{19.5, 32.0, "Kâr Marjı: % 64"},
                                     {8.0, 10.0, "Kâr Marjı: % 25"},
                                     {10.0, 5.0, "Kâr Marjı: % -50"},
                                     {0.0, 5.0, "Kâr Marjı: % "},
                                     {QVariant(), QVariant(), "Kâr Marjı: % "}}) {
        EXPECT_EQ(st::marginText(c.cost, c.sale), c.text);
    }
}

TEST_F(StockQueries, LedgerListsByDateEndsAndInitialStock) {
    run("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET) "
        "values ('ILK STOK', '1', 'ÇİÇEK', '111', '2026-03-01', 'alış', 5)");
    run("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET) "
        "values ('F-1', '1', 'ÇİÇEK', '111', '2026-03-31', 'alış', 2)");
    run("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET) "
        "values ('STKDZN', '2', 'SU', '222', '2026-04-01', 'satış', 1)");
    run("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET) "
        "values ('ILK STOK', '12', 'SU BÜYÜK', '2221', '2026-02-28', 'alış', 1)");
    struct Case {
        const char* name;
        ib::Selection s;
        QList<QVariant> marks;
    };
    // The month takes both 03-01 and 03-31 but not 02-28 or 04-01; the lower-case "çiçek" finds
    // ÇİÇEK; "222" is contained in 222 and 2221; product 1 matches STUID '1' exactly, so '12' is
    // left out.
    const QList<Case> cases = {
        {"a month, both ends", st::ledgerBetween({2026, 3, 1}, {2026, 3, 31}), {"ILK STOK", "F-1"}},
        {"by name", st::ledgerByName("çiçek", false), {"ILK STOK", "F-1"}},
        {"by name, initial only", st::ledgerByName("ÇİÇEK", true), {"ILK STOK"}},
        {"by barcode containing", st::ledgerByBarcode("222", false), {"STKDZN", "ILK STOK"}},
        {"all initial", st::ledgerAll(true), {"ILK STOK", "ILK STOK"}},
        {"adjustments", st::ledgerAdjustments(), {"STKDZN"}},
        {"one product, not 12", st::ledgerOfProduct(1), {"ILK STOK", "F-1"}},
    };
    ib::Query q(&ib1, &ibt1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // STID order is insert order, which sets the order of the expected marks.
        st::openLedger(q, c.s, "STID");
        EXPECT_EQ(column(q, "STASFNO"), c.marks);
    }
}

TEST_F(StockQueries, DeleteStockOfOneProductLeavesTheOthers) {
    run("insert into URUNLER (UID, UAD, UAKPAS) values (1, 'A', 'A')");
    run("insert into URUNLER (UID, UAD, UAKPAS) values (11, 'B', 'A')");
    run("insert into STOK (STUID, STADET) values ('1', 5)");
    run("insert into STOK (STUID, STADET) values ('11', 7)");
    // Deletes the ledger rows of STUID '1' only and sets that product's UAKPAS to "P"; product
    // 11's rows stay as they are.
    st::deleteStockOf(ib1, ibt1, "1");
    EXPECT_EQ(count("select count(*) from STOK"), 2) << "not committed";
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select STUID from STOK"), (QList<QVariantList>{{"11"}}));
    EXPECT_EQ(db().rows("select UID, UAKPAS from URUNLER where UID in (1, 11) order by UID"),
              (QList<QVariantList>{{1LL, "P"}, {11LL, "A"}}));
}

} // namespace
