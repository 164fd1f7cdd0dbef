// The wholesale screen's steps on a private shop database, on datasets of
// their own as the screen binds them: no screen, no main form. What a step
// commits is read through the second connection, which sees only that.
#include "sales/wholesale_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "sales/sale_queries.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"
#include "tests/fixtures/failure_of.h"
#include "tests/fixtures/test_seams.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace W = sales::wholesale;

namespace {

const QDate kToday(2024, 3, 1);

// Each test drives the steps on ib1/ibt1 with the four datasets the screen would use: header and
// lines bound by the sales module, total and productRow plain. db() reads through the second
// connection, so each check sees only what a step committed.
class WholesaleSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session = sessionOn(ib1, ibt1, QStringLiteral("ADMIN"));
        // cancelAllowed compares the answer against this password.
        session.settings.raporsifre = 4321;
        sales::bindSaleHeader(header);
        sales::bindSaleLines(lines);
        cid = account("MARKET A");
        // ÇAY sells at 100 and costs 70; KAHVE sells at 50 and costs 30. Every figure in the tests
        // derives from these.
        tea = product("8690000000011", "ÇAY 1 KG", 100, 70);
        coffee = product("8690000000028", "KAHVE ÇEKİRDEK", 50, 30);
    }
    // The datasets are closed before the base teardown.
    void TearDown() override {
        lines.close();
        header.close();
        productRow.close();
        total.close();
        DbTest::TearDown();
    }

    qint64 account(const QString& name) {
        const qint64 id = db().scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO) values (:ID, 'MÜŞTERİ', :AD, 0)",
                  {{"ID", id}, {"AD", name}});
        return id;
    }
    qint64 product(const QString& barcode, const QString& name, double price, double cost,
                   const QString& currency = QStringLiteral("TL")) {
        const qint64 uid = db().scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database").toLongLong();
        // UPARTINO holds the currency (TL, EURO or DOLAR). VAT is 20, ÖTV is 0 and the state is A.
        db().exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONSATFIY, USONALFIYAT, UPARTINO, UAKPAS, UBIRIM, "
                  "UKDVMATRAH, UOTV) values (:ID, :ID, :B, :AD, :F, :AF, :P, 'A', 'ADET', 20, 0)",
                  {{"ID", uid}, {"B", barcode}, {"AD", name}, {"F", price}, {"AF", cost}, {"P", currency}});
        return uid;
    }
    // An open sale to the account, listed and shown as the screen shows it.
    qint64 openSale(qint64 firmaId, const QString& firma, const QString& type = QStringLiteral("VADELİ"),
                    int discount = 0) {
        const qint64 id = db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        // SATFATNO equals SATID, and SATAK 'A' marks the sale open. The due date is 30 days after
        // kToday; the close puts this date on the account rows. The firm id is stored as text.
        db().exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATVADETARIHI, SATAK, SATKUL, SATFIRMAID, "
                  "SATFIRMAADI, SATTIPI, SATEKISKYUZDE) values (:ID, :ID, :T, :V, 'A', 'ADMIN', :FID, :AD, :TIP, :ISK)",
                  {{"ID", id},
                   {"T", kToday},
                   {"V", kToday.addDays(30)},
                   {"FID", QString::number(firmaId)},
                   {"AD", firma},
                   {"TIP", type},
                   {"ISK", discount}});
        show(id);
        return id;
    }
    void show(qint64 id) {
        W::ListRequest r;
        // A Key list with admin set holds exactly this sale's header.
        r.kind = W::ListKind::Key;
        r.text = QString::number(id);
        r.admin = true;
        sales::openSelection(header, W::saleList(r));
        sales::openSelection(lines, W::saleLines(id));
    }
    // A product found as a scan finds it, made the sale's last line.
    void add(qint64 uid) {
        // The product is opened as a scan would find it. Texts that addLine tells the user are
        // collected in toldTexts.
        ib::open(productRow, "select * from URUNLER where UID = :ID", {{"ID", uid}});
        W::addLine(session, view(), productRow, [this](const QString& text) { toldTexts << text; });
        productRow.close();
    }
    W::SaleView view() { return {header, lines, total}; }
    qint64 satid() { return header.fieldByName("SATID").asLargeInt(); }
    QVariant stored(const QString& column) {
        return db().scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", satid()}});
    }
    QList<QVariantList> storedLines(const QString& columns) {
        return db().rows("select " + columns + " from SFATDETAY where SFATBASID = :ID order by SFATID",
                         {{"ID", satid()}});
    }
    int audits(const QString& islem, const QString& detail) {
        return count("select count(*) from ISLEM_LOG where ISLEM = :I and ISLEM_DETAY = :D", {{"I", islem}, {"D", detail}});
    }

    QStringList toldTexts; // what addLine told the user
    // The clock is fixed at 10:00 on kToday, and the line date SFATTAR takes that day.
    TestClock clock{QDateTime(kToday, QTime(10, 0))};
    kv::Session session;
    ib::Query header{&ib1, &ibt1};
    ib::Query lines{&ib1, &ibt1};
    ib::Query total{&ib1, &ibt1};
    ib::Query productRow{&ib1, &ibt1};
    qint64 cid = 0, tea = 0, coffee = 0;
};

} // namespace

// Every line step commits the line with the header total it makes; the
// current line takes what the user typed, then the line arithmetic.
TEST_F(WholesaleSteps, EachLineChangeIsCommittedWithTheHeaderTotal) {
    openSale(cid, "MARKET A");
    add(tea);
    add(coffee);
    ASSERT_EQ(storedLines("SFATID").size(), 2);
    // 100 + 50 = 150, and SATVERILEN mirrors the total.
    EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 150);
    EXPECT_DOUBLE_EQ(stored("SATVERILEN").toDouble(), 150);
    EXPECT_EQ(storedLines("SFATTAR")[0][0].toDate(), kToday);

    struct Case {
        const char* what;
        double p1, p2, p3; // left in the grid's edit before the step
        W::LineChange change;
        int quantity;
        double price, discount, lineTotal, cost, headerTotal;
    };
    W::LineChange two, forty, state;
    two.quantity = 2;
    forty.price = 40;
    state.stockState = QStringLiteral("P");
    // For the quantity case, 2 × 50 = 100 with cost 2 × 30 = 60, so the header is 100 + 100 = 200.
    // The price 40 gives 80 and a header of 180, and it stays for the next case. With the
    // discounts, 80 × 0.9 = 72, then × 0.9 = 64.8, and 12.6 counts as 12, so × 0.88 = 57.024. The
    // discount is 22.976 and the header 100 + 57.024 = 157.024.
    const Case cases[] = {
        {"the quantity, the cost following it", 0, 0, 0, two, 2, 50, 0, 100, 60, 200},
        {"the price", 0, 0, 0, forty, 2, 40, 0, 80, 60, 180},
        {"the grid's discounts, 10 / 10 / 12,6", 10, 10, 12.6, state, 2, 40, 22.976, 57.024, 60, 157.024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes the last line, the coffee.
        lines.last();
        // The percentages are written only when a case gives some. The edit is left pending so
        // that changeLine takes it in.
        if (c.p1 || c.p2 || c.p3) {
            lines.edit();
            lines.fieldByName("SFATIST1").setAsFloat(c.p1);
            lines.fieldByName("SFATISK2").setAsFloat(c.p2);
            lines.fieldByName("SFATISK3").setAsFloat(c.p3);
        }
        W::changeLine(session, view(), c.change);
        const QList<QVariantList> rows =
            storedLines("SFATMIKTAR, SFATTUTAR, SFATISKTOPLAM, SFATTOPLAM, SFATALMALIYET, SFATAK");
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1][0].toInt(), c.quantity);
        EXPECT_NEAR(rows[1][1].toDouble(), c.price, 1e-9);
        EXPECT_NEAR(rows[1][2].toDouble(), c.discount, 1e-9);
        EXPECT_NEAR(rows[1][3].toDouble(), c.lineTotal, 1e-9);
        EXPECT_NEAR(rows[1][4].toDouble(), c.cost, 1e-9);
        // SFATAK holds the stock state given in the change, or 'A' when none is given.
        EXPECT_EQ(rows[1][5].toString(), c.change.stockState.isEmpty() ? QStringLiteral("A") : c.change.stockState);
        EXPECT_NEAR(stored("SATGENELTOP").toDouble(), c.headerTotal, 1e-9);
    }
    // lineStockState reads the product's state, so the 'P' set on the line does not show.
    EXPECT_EQ(W::lineStockState(session, lines), "A") << "the product's own state, not the line's";

    // The lines at their purchase prices: 70 + 2 × 30, the discounts' figures left.
    W::purchasePrices(session, view());
    // The purchase prices are tea 70 and coffee 2 × 30, so the header is 130 although the line's
    // percentages are still set.
    EXPECT_NEAR(stored("SATGENELTOP").toDouble(), 130, 1e-9);
    // The header and lines are reloaded so that the recompute starts from the stored rows.
    show(satid());
    // Every line recomputed: the discounts count again.
    W::recomputeLines(session, view());
    // Coffee: 60 × 0.9 × 0.9 × 0.88 = 42.768; the header is 70 + 42.768.
    EXPECT_NEAR(storedLines("SFATTOPLAM")[1][0].toDouble(), 42.768, 1e-9);
    EXPECT_NEAR(stored("SATGENELTOP").toDouble(), 112.768, 1e-9);

    // The newest line goes first, leaving the tea at 70; the second delete leaves 0.
    W::deleteLastLine(session, view());
    EXPECT_EQ(storedLines("SFATID").size(), 1);
    EXPECT_NEAR(stored("SATGENELTOP").toDouble(), 70, 1e-9);
    W::deleteLastLine(session, view());
    EXPECT_EQ(storedLines("SFATID").size(), 0);
    EXPECT_EQ(stored("SATGENELTOP").toDouble(), 0) << "no lines, total 0";
}

// A foreign price is made lira at the session's rate; without that rate it
// is told and the line keeps the product's own number.
TEST_F(WholesaleSteps, AForeignPriceTakesTheSessionsRateOrStaysWhenItIsNotLoaded) {
    const qint64 euro = product("8690000000042", "İTHAL ÇİKOLATA", 3, 2, "EURO");
    const qint64 dollar = product("8690000000059", "İTHAL KAHVE", 2, 1, "DOLAR");
    struct Case {
        qint64 uid;
        kv::Rates rates;
        double price;
        const char* told; // nullptr: nothing
    };
    // The rates hold the dollar first and the euro second: 3 × 35.25 = 105.75 and 2 × 32.5 = 65. A
    // zero rate for the product's currency leaves the stored price and tells one message naming
    // the currency.
    const Case cases[] = {
        {euro, {32.5, 35.25}, 105.75, nullptr},
        {dollar, {32.5, 35.25}, 65, nullptr},
        {euro, {32.5, 0}, 3, "EURO kuru Yüklenemedi.."},
        {dollar, {0, 0}, 2, "DOLAR kuru Yüklenemedi.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // Each case opens a new sale, so the first stored line is that case's line.
        openSale(cid, "MARKET A");
        toldTexts.clear();
        session.rates = c.rates;
        add(c.uid);
        EXPECT_NEAR(storedLines("SFATTUTAR")[0][0].toDouble(), c.price, 1e-9);
        EXPECT_NEAR(stored("SATGENELTOP").toDouble(), c.price, 1e-9);
        EXPECT_EQ(toldTexts, c.told ? QStringList{c.told} : QStringList{});
    }
}

// The close books the stock, the cost and the account rows the sale type
// asks for, with its audit row, in one commit.
TEST_F(WholesaleSteps, TheCloseBooksWhatTheSaleTypeSaysInOneCommit) {
    struct Case {
        QString type;
        bool retail;
        QStringList sides; // the account rows, in order
    };
    // VADELİ and HAVALE give one Alacak row; POS, PEŞİN and KARMA give an Alacak row and then a
    // Borç row. A retail sale to account 1 gives none.
    const Case cases[] = {
        {"VADELİ", false, {"Alacak"}},
        {"HAVALE", false, {"Alacak"}},
        {"POS", false, {"Alacak", "Borç"}},
        {"PEŞİN", false, {"Alacak", "Borç"}},
        {"KARMA", false, {"Alacak", "Borç"}},
        {"PEŞİN", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString() + (c.retail ? " retail" : ""));
        // Customer sales carry an extra 10 % discount; the retail sale has none.
        const qint64 id = c.retail ? openSale(1, "PAREKENDE", c.type) : openSale(cid, "MARKET A", c.type, 10);
        add(tea);
        add(coffee);
        lines.last();
        W::LineChange three;
        three.quantity = 3;
        // The coffee becomes 3 × 50 = 150; with the tea, the sale is 250.
        W::changeLine(session, view(), three);
        // A header edit left pending belongs to the close.
        header.edit();
        header.fieldByName("SATALAN1").setAsString("NOT");

        // false means this is not a bulk close. For the retail sale, 14:05 is appended to the firm
        // name.
        const W::Closed closed = W::closeSale(session, view(), false, QTime(14, 5));
        // closeSale leaves the audit row to recordClose.
        EXPECT_EQ(audits("SATIŞ KAPAT", QString::number(id) + " NOLU SATIŞ KAPATILDI -TOPTAN"), 0)
            << "written when the whole close is over";
        W::recordClose(session, closed.fatno);
        EXPECT_EQ(closed.log.first(), " - Fatura satır ve dip toplamları hesaplanıyor.");
        EXPECT_EQ(closed.log.contains(" - Cari Karta ekleme yapıldı"), !c.retail);
        // 250 less 10 % is 225.
        const double genel = c.retail ? 250 : 225; // the extra 10 % off the customer's sale
        EXPECT_NEAR(closed.totals.genelToplam, genel, 1e-9);

        EXPECT_EQ(stored("SATAK").toString(), "K");
        EXPECT_EQ(stored("SATALAN1").toString(), "NOT");
        EXPECT_NEAR(stored("SATGENELTOP").toDouble(), genel, 1e-9);
        EXPECT_EQ(stored("SATFIRMAADI").toString(), c.retail ? "PAREKENDE 14:05" : "MARKET A");
        EXPECT_EQ(count("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}), 2);
        // The cost is 70 + 3 × 30 = 160.
        EXPECT_NEAR(num("select sum(SFATALMALIYET) from SFATDETAY where SFATBASID = :ID", {{"ID", id}}), 160, 1e-9);
        const QList<QVariantList> rows = db().rows(
            "select CKODTIP, CKTUTAR, CKTIP, CKAK, CKTARIH from CARIKART where CKASFID = :ID order by CKID",
            {{"ID", QString::number(id)}});
        ASSERT_EQ(rows.size(), c.sides.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0].toString(), c.sides[i]);
            EXPECT_NEAR(rows[i][1].toDouble(), genel, 1e-9);
            EXPECT_EQ(rows[i][2].toString(), "Satış");
            // Only the second row, the Borç, gets CKAK 'a'.
            EXPECT_EQ(rows[i][3].toString(), i == 1 ? "a" : "");
            EXPECT_EQ(rows[i][4].toDate(), kToday.addDays(30)) << "on the due date";
        }
        EXPECT_EQ(audits("SATIŞ KAPAT", QString::number(id) + " NOLU SATIŞ KAPATILDI -TOPTAN"), 1);
        // The close leaves no action open on ibt1.
        EXPECT_FALSE(ib::inAction(ibt1));
    }
}

// A close that fails half-way keeps nothing of itself, the edit it posted
// included, and the sale can be closed once the fault is gone.
TEST_F(WholesaleSteps, AFailedCloseKeepsNothingAndTheSaleClosesLater) {
    const qint64 id = openSale(cid, "MARKET A");
    add(tea);
    // The stock booking fails while the fault's generator stands above 0.
    db().exec("create exception KV_TEST 'stok yazılamadı'");
    db().exec("create sequence KV_TEST_FAULT");
    db().exec("create trigger STOK_TEST for STOK active before insert as begin "
              "if (gen_id(KV_TEST_FAULT, 0) > 0) then exception KV_TEST; end");
    db().disconnectHelper();
    db().scalar("select gen_id(KV_TEST_FAULT, 1) from rdb$database");
    // This pending edit must be lost together with the failed close.
    header.edit();
    header.fieldByName("SATTIPI").setAsString("POS");

    // failureOf runs the close and returns the ib::Error it threw.
    const ib::Error e = failureOf([&] { W::closeSale(session, view(), false, QTime(10, 0)); });
    EXPECT_TRUE(e.message().contains("stok yazılamadı")) << e.message().toStdString();
    // Whatever remained on ibt1 is committed here, so the checks below would see any row the
    // failed close had left.
    ibt1.commitRetaining(); // the next commit of the screen finds nothing of the close
    EXPECT_EQ(stored("SATAK").toString(), "A");
    EXPECT_EQ(stored("SATTIPI").toString(), "VADELİ");
    EXPECT_TRUE(stored("SATTOPLAM").isNull());
    EXPECT_EQ(count("select count(*) from CARIKART"), 0);
    EXPECT_EQ(count("select count(*) from STOK where STASID = :ID", {{"ID", id}}), 0);
    EXPECT_EQ(count("select count(*) from ISLEM_LOG where ISLEM = 'SATIŞ KAPAT'"), 0);

    db().scalar("select gen_id(KV_TEST_FAULT, -1) from rdb$database");
    // The sale is reloaded before the retry.
    show(id);
    W::closeSale(session, view(), false, QTime(10, 0));
    EXPECT_EQ(stored("SATAK").toString(), "K");
    // Only the tea was added, so there is one stock row.
    EXPECT_EQ(count("select count(*) from STOK where STASID = :ID", {{"ID", id}}), 1);
}

// A reopened sale closed again is booked once; a cancel removes the sale
// with its own rows only (a purchase may carry the same key).
TEST_F(WholesaleSteps, ReopenAndCancelCommitTheirRowsWithTheirAuditRows) {
    const qint64 id = openSale(cid, "MARKET A");
    const QString no = QString::number(id);
    add(tea);
    W::closeSale(session, view(), false, QTime(10, 0));

    // The reopen sets SATAK back to 'A' and writes two audit rows: opened for editing, and saved.
    W::reopenSale(session, id, no);
    EXPECT_EQ(stored("SATAK").toString(), "A");
    EXPECT_EQ(audits("DEĞİŞTİRME", no + " NOLU SATIŞ DÜZENLENME İÇİN AÇILDI"), 1);
    EXPECT_EQ(audits("KAYDETME", no + " NOLU SATIŞ KAYDEDİLDİ"), 1);
    show(id);
    add(coffee);
    W::closeSale(session, view(), false, QTime(10, 0));
    // The tea is booked once, not twice, so there are two stock rows. There is one account row for
    // 100 + 50 = 150.
    EXPECT_EQ(count("select count(*) from STOK where STASID = :ID", {{"ID", id}}), 2);
    EXPECT_EQ(count("select count(*) from CARIKART where CKASFID = :ID", {{"ID", no}}), 1);
    EXPECT_NEAR(num("select CKTUTAR from CARIKART where CKASFID = :ID", {{"ID", no}}), 150, 1e-9);

    // These are purchase rows under the same key: a Borç row of account 6 typed Alış, and a stock
    // row 'a'.
    db().exec("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP, CKASFID) values (6, 'Borç', 10, 'Alış', :ID)",
              {{"ID", no}});
    db().exec("insert into STOK (STUID, STADET, STTIP, STASID, STGTUR) values (:U, 5, 'alış', :ID, 'a')",
              {{"U", QString::number(tea)}, {"ID", id}});
    // The datasets are closed before the cancel deletes the rows they show.
    lines.close();
    header.close();
    W::cancelSale(session, id, no);
    EXPECT_EQ(count("select count(*) from SBASLIK where SATID = :ID", {{"ID", id}}), 0);
    EXPECT_EQ(count("select count(*) from SFATDETAY where SFATBASID = :ID", {{"ID", id}}), 0);
    EXPECT_EQ(count("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}}), 0);
    EXPECT_EQ(count("select count(*) from STOK where STASID = :ID and STGTUR = 'a'", {{"ID", id}}), 1);
    // The Satış rows are gone; the Alış row stays.
    EXPECT_EQ(count("select count(*) from CARIKART where CKTIP = 'Satış'"), 0);
    EXPECT_EQ(count("select count(*) from CARIKART where CKTIP = 'Alış'"), 1);
    EXPECT_EQ(audits("SATIŞ İPTAL", no + " NOLU SATIŞ İPTAL EDİLDİ"), 1);
}

// "A.Kapat": a bulk close gives the sale its cash part; the last step gives
// the retail sales without one theirs and writes the one audit row.
TEST_F(WholesaleSteps, TheBulkCloseFillsThePaymentPartsOnce) {
    const qint64 cash = openSale(1, "PAREKENDE", "PEŞİN");
    add(tea);
    // With true (bulk), the close puts the 100 total into SATTAHNAKIT. The value is then nulled,
    // so finishBulkClose has to fill it again.
    W::closeSale(session, view(), true, QTime(10, 0));
    EXPECT_NEAR(stored("SATTAHNAKIT").toDouble(), 100, 1e-9);
    db().exec("update SBASLIK set SATTAHNAKIT = null where SATID = :ID", {{"ID", cash}});
    const qint64 card = openSale(1, "PAREKENDE", "POS");
    add(coffee);
    // A normal close of a POS sale leaves SATTAHKART empty.
    W::closeSale(session, view(), false, QTime(10, 0));
    EXPECT_TRUE(stored("SATTAHKART").isNull());

    // This is given the card sale's number. It fills cash 100 on the first sale and card 50 on the
    // second, and writes one audit row.
    W::finishBulkClose(session, QString::number(card));
    EXPECT_NEAR(num("select SATTAHNAKIT from SBASLIK where SATID = :ID", {{"ID", cash}}), 100, 1e-9);
    EXPECT_NEAR(num("select SATTAHKART from SBASLIK where SATID = :ID", {{"ID", card}}), 50, 1e-9);
    EXPECT_EQ(audits("SATIŞ KAPAT", "AÇIK SATIŞLAR KAPATILDI -TOPTAN"), 1);
}

TEST_F(WholesaleSteps, TheHeaderIsSavedWithItsAuditRowAndTheProfitIsTold) {
    const qint64 id = openSale(cid, "MARKET A");
    add(tea);
    header.edit();
    header.fieldByName("SATTIPI").setAsString("HAVALE");
    // saveHeader posts the pending edit and writes the KAYDETME row.
    W::saveHeader(session, header);
    EXPECT_EQ(stored("SATTIPI").toString(), "HAVALE");
    EXPECT_EQ(audits("KAYDETME", QString::number(id) + " NOLU SATIŞ KAYDEDİLDİ"), 1);

    lines.last();
    W::LineChange three;
    three.quantity = 3;
    W::changeLine(session, view(), three);
    // The tea is now 3: the cost is 3 × 70 = 210, and against 300 the profit is 90.
    const QString profit = W::profitOf(session, id, 300);
    EXPECT_TRUE(profit.startsWith("Maliyet:210")) << profit.toStdString();
    EXPECT_TRUE(profit.contains("Kâr TL Olarak:90"));
}

TEST(WholesaleCancel, OnlyTheReportPasswordAllowsIt) {
    struct Case {
        int password;
        QString answer;
        bool allowed;
    };
    // The answer must equal the password's decimal text exactly. A leading space fails, and an
    // empty answer fails even when the password is 0.
    const Case cases[] = {
        {4321, "4321", true}, {4321, "9999", false}, {4321, "", false}, {4321, " 4321", false}, {0, "0", true},
        {0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        kv::Settings s;
        s.raporsifre = c.password;
        EXPECT_EQ(W::cancelAllowed(s, c.answer), c.allowed);
    }
}
