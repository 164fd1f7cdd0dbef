// The purchase screen's steps on a private shop database, on datasets of
// their own as the screen binds them: no screen, no main form. What a step
// commits is read through the second connection, which sees only that; the
// commits of the program's connection are counted as they happen.
#include "backoffice/purchase_steps.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"
#include "tests/fixtures/failure_of.h"
#include "tests/fixtures/transaction_ends.h"

#include <QDate>

#include <gtest/gtest.h>

namespace P = backoffice::purchases;

namespace {

const QDate kDay(2026, 3, 10);

// The answers a test gives, and the questions it was asked.
struct Answers {
    QList<bool> yes;
    QString password;
    QStringList asked;
    P::Questions questions() {
        P::Questions q;
        q.ask = [this](const QString& text) {
            asked << text;
            return yes.isEmpty() ? false : yes.takeFirst();
        };
        q.reportPassword = [this] { return password; };
        return q;
    }
};

class PurchaseSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session = sessionOn(ib1, ibt1, QStringLiteral("DEPOCU1"));
        session.settings.raporsifre = 4321;
        P::prepareHeaders(headers);
        P::prepareLines(lines);
        supplier = db().scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into CARI (CID, CTIP, CFIRMAADI) values (:ID, 'FİRMA', 'ÖZ GIDA TOPTAN')", {{"ID", supplier}});
        tea = product("8690000000011", "ÇAY 1 KG", 70, 100, 20);
        sugar = product("8690000000028", "TOZ ŞEKER 5 KG", 120, 150, 1);
    }
    void TearDown() override {
        productRow.close();
        lines.close();
        headers.close();
        DbTest::TearDown();
    }

    qint64 product(const QString& barcode, const QString& name, double buy, double sale, int vat) {
        const qint64 uid = db().scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONALFIYAT, USONSATFIY, UAKPAS, UBIRIM, "
                  "UKDVMATRAH, UOTV, UFIRMA) values (:ID, :ID, :B, :AD, :AF, :SF, 'P', 'ADET', :KDV, 0, 'ESKİ FİRMA')",
                  {{"ID", uid}, {"B", barcode}, {"AD", name}, {"AF", buy}, {"SF", sale}, {"KDV", vat}});
        return uid;
    }
    // An open invoice of the supplier, listed and shown as the screen shows it.
    qint64 openInvoice(const QString& payment = QStringLiteral("PEŞİN"), int discount = 0) {
        const qint64 id = db().scalar("select gen_id(GEN_ALFATBASLIK_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATVADETARIHI, ALFSTOKTARIHI, ALFATTIPI, "
                  "ALFATFIRMAID, ALFATFIRMAADI, ALFATEKISKYUZDE, ALFATAK) "
                  "values (:ID, :NO, :T, :V, :T, :TIP, :FID, 'ÖZ GIDA TOPTAN', :ISK, 'A')",
                  {{"ID", id},
                   {"NO", QStringLiteral("F-%1").arg(id)},
                   {"T", kDay},
                   {"V", kDay.addDays(30)},
                   {"TIP", payment},
                   {"FID", QString::number(supplier)},
                   {"ISK", discount}});
        show(id);
        return id;
    }
    void show(qint64 alid) {
        P::openHeaderById(headers, alid);
        P::openLines(lines, alid);
    }
    P::AddedLine add(qint64 uid, const QString& duplicateOf = {}) {
        ib::open(productRow, "select * from URUNLER where UID = :ID", {{"ID", uid}});
        const P::AddedLine added = P::addLine(session, view(), productRow, duplicateOf, answers.questions());
        productRow.close();
        return added;
    }
    P::InvoiceView view() { return {headers, lines}; }
    QVariant header(const QString& column, qint64 alid) {
        return db().scalar("select " + column + " from ALFATBASLIK where ALID = :ID", {{"ID", alid}});
    }
    QList<QVariantList> storedLines(const QString& columns, qint64 alid) {
        return db().rows("select " + columns + " from ALFATDETAY where ALFBASID = :ID order by ALFID", {{"ID", alid}});
    }
    QVariant productColumn(const QString& column, qint64 uid) {
        return db().scalar("select " + column + " from URUNLER where UID = :ID", {{"ID", uid}});
    }
    int rowsOf(const char* table, const char* keyColumn, qint64 alid) {
        return count(QStringLiteral("select count(*) from %1 where %2 = :ID").arg(QLatin1String(table), QLatin1String(keyColumn)),
                     {{"ID", QString::number(alid)}});
    }
    // A trigger that refuses inserts into (or updates of) a table while the
    // fault's generator stands above 0.
    void faultOn(const char* table, const char* event) {
        db().exec("create exception KV_TEST 'yazılamadı'");
        db().exec("create sequence KV_TEST_FAULT");
        db().exec(QStringLiteral("create trigger KV_TEST_%1 for %1 active before %2 as begin "
                                 "if (gen_id(KV_TEST_FAULT, 0) > 0) then exception KV_TEST; end")
                      .arg(QLatin1String(table), QLatin1String(event)));
        db().disconnectHelper();
        db().scalar("select gen_id(KV_TEST_FAULT, 1) from rdb$database");
    }
    void faultOff() { db().scalar("select gen_id(KV_TEST_FAULT, -1) from rdb$database"); }

    kv::Session session;
    Answers answers;
    ib::Query headers{&ib1, &ibt1};
    ib::Query lines{&ib1, &ibt1};
    ib::Query productRow{&ib1, &ibt1};
    qint64 supplier = 0, tea = 0, sugar = 0;
};

} // namespace

// A scanned product becomes a line with its copies and figures, the Enter
// chain changes it, "Sil" removes it; each step is one commit of its own.
TEST_F(PurchaseSteps, EachLineStepStoresItsChangeWithOneCommit) {
    const qint64 alid = openInvoice();
    TransactionEnds ends(&ib1);

    const P::AddedLine added = add(tea);
    ASSERT_EQ(added.entry, P::LineEntry::Added);
    EXPECT_DOUBLE_EQ(added.buyPrice, 70);
    EXPECT_DOUBLE_EQ(added.salePrice, 100);
    EXPECT_EQ(ends.commits, 1);
    EXPECT_EQ(storedLines("ALFURUNAD, ALFURUNBARKOD, ALFATUID, ALFMIKTAR, ALFTUTAR, ALFKDV, ALFTOPLAM, ALFMALIYET, ALFATAK",
                          alid),
              (QList<QVariantList>{{"ÇAY 1 KG", "8690000000011", QString::number(tea), 1, 70.0, 20, 84.0, 70.0, "P"}}));

    P::Outcome o = P::setQuantity(session, lines, 3);
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.status, "Adet İşlendi");
    EXPECT_EQ(ends.commits, 2);
    EXPECT_EQ(storedLines("ALFMIKTAR, ALFATARATOPLAM, ALFTOPLAM", alid), (QList<QVariantList>{{3, 210.0, 252.0}}));

    o = P::setBuyPrice(session, lines, 60);
    EXPECT_EQ(o.status, "Al.Fiy.Ayarlandı");
    EXPECT_EQ(ends.commits, 3) << "the line and the product's buy price in one commit";
    EXPECT_EQ(storedLines("ALFTUTAR, ALFMALIYET, ALFTOPLAM", alid), (QList<QVariantList>{{60.0, 60.0, 216.0}}));
    EXPECT_DOUBLE_EQ(productColumn("USONALFIYAT", tea).toDouble(), 60);

    o = P::setSalePrice(session, lines, 95);
    EXPECT_EQ(o.status, "Sat.Fiy.Ayarlandı");
    EXPECT_EQ(ends.commits, 4);
    EXPECT_DOUBLE_EQ(productColumn("USONSATFIY", tea).toDouble(), 95);

    // A quantity below 1 is no change.
    EXPECT_FALSE(P::setQuantity(session, lines, 0).done);
    EXPECT_EQ(ends.commits, 4);

    answers.yes = {false, true};
    EXPECT_FALSE(P::deleteLine(session, view(), answers.questions()));
    EXPECT_EQ(storedLines("ALFID", alid).size(), 1);
    EXPECT_TRUE(P::deleteLine(session, view(), answers.questions()));
    EXPECT_EQ(answers.asked, QStringList({P::kDeleteLine, P::kDeleteLine}));
    EXPECT_EQ(ends.commits, 5);
    EXPECT_TRUE(storedLines("ALFID", alid).isEmpty());
}

// A product already on the invoice asks first; a line without a barcode is
// never stored; a closed line list or no product adds nothing.
TEST_F(PurchaseSteps, ASecondLineOfAProductIsAskedForAndALineWithoutBarcodeIsNotStored) {
    const qint64 alid = openInvoice();
    ASSERT_EQ(add(tea, "8690000000011").entry, P::LineEntry::Added);
    EXPECT_TRUE(answers.asked.isEmpty()) << "the first line asks nothing";

    answers.yes = {false};
    EXPECT_EQ(add(tea, "8690000000011").entry, P::LineEntry::Declined);
    answers.yes = {true};
    EXPECT_EQ(add(tea, "8690000000011").entry, P::LineEntry::Added);
    EXPECT_EQ(answers.asked, QStringList({P::kAddAgain, P::kAddAgain}));
    // Asked again with the code in any case; the other product is not.
    answers.yes = {false};
    EXPECT_EQ(add(sugar, "8690000000011").entry, P::LineEntry::Declined);
    EXPECT_EQ(add(sugar, "8690000000028").entry, P::LineEntry::Added);
    EXPECT_EQ(storedLines("ALFATUID", alid),
              (QList<QVariantList>{{QString::number(tea)}, {QString::number(tea)}, {QString::number(sugar)}}));

    const qint64 noCode = product(QString(), "BARKODSUZ", 5, 8, 20);
    EXPECT_EQ(add(noCode).entry, P::LineEntry::NotAdded);
    EXPECT_EQ(storedLines("ALFID", alid).size(), 3);
    EXPECT_NE(lines.state(), ib::DataSetState::Insert);

    lines.close();
    EXPECT_EQ(add(tea).entry, P::LineEntry::NotAdded);
}

// A line changed in the grid is posted and recomputed by the database's
// procedures: the line's figures, the header's totals, the net unit price.
TEST_F(PurchaseSteps, AGridEditIsRecomputedByTheDatabaseInOneCommit) {
    const qint64 alid = openInvoice();
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    P::setQuantity(session, lines, 10);
    EXPECT_FALSE(P::storeGridEdit(session, view())) << "no line in edit";

    lines.edit();
    lines.fieldByName("ALFIST1").setAsFloat(10);
    lines.fieldByName("ALFISK2").clear();
    TransactionEnds ends(&ib1);
    ASSERT_TRUE(P::storeGridEdit(session, view()));
    EXPECT_EQ(ends.commits, 1);
    // 10 x 70 less 10 %: 630, VAT 20 % on it.
    const QList<QVariantList> stored = storedLines("ALFISK2, ALFATARATOPLAM, ALFMALIYET", alid);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored[0][0].toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 630);
    EXPECT_DOUBLE_EQ(stored[0][2].toDouble(), 63) << "what the two discounts leave, per unit";
    EXPECT_DOUBLE_EQ(header("ALFATGENELTOP", alid).toDouble(), 756);
    EXPECT_EQ(lines.state(), ib::DataSetState::Browse);
}

// A failing write of a line step leaves the line and the product as stored.
TEST_F(PurchaseSteps, AFailingBuyPriceLeavesTheLineAndTheProductAsTheyWere) {
    // Product updates fail from here on (the trigger made before the
    // program's connection uses the table).
    faultOn("URUNLER", "update");
    const qint64 alid = openInvoice();
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    const ib::Error e = failureOf([&] { P::setBuyPrice(session, lines, 55); });
    EXPECT_TRUE(e.message().contains("yazılamadı")) << e.message().toStdString();
    ibt1.commitRetaining(); // the screen's next commit finds nothing of it
    EXPECT_EQ(storedLines("ALFTUTAR, ALFMALIYET", alid), (QList<QVariantList>{{70.0, 70.0}}));
    EXPECT_DOUBLE_EQ(productColumn("USONALFIYAT", tea).toDouble(), 70);
    EXPECT_EQ(lines.state(), ib::DataSetState::Browse) << "no half-set line waits for the next post";
    faultOff();
}

// The header's edits are posted with the user who made them.
TEST_F(PurchaseSteps, TheHeaderAndTheLinesEditsAreSavedWithTheUser) {
    const qint64 alid = openInvoice();
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    headers.edit();
    headers.fieldByName("ALFATTIPI").setAsString("HAVALE");
    P::saveHeader(session, headers);
    EXPECT_EQ(header("ALFATTIPI", alid).toString(), "HAVALE");
    EXPECT_EQ(header("ALFATKUL", alid).toString(), "DEPOC") << "the column holds five characters";

    headers.edit();
    headers.fieldByName("ALFATNO").setAsString("A-900");
    lines.edit();
    lines.fieldByName("ALFISK3").setAsFloat(2);
    TransactionEnds ends(&ib1);
    P::saveEdits(session, view());
    EXPECT_EQ(ends.commits, 1);
    EXPECT_EQ(header("ALFATNO", alid).toString(), "A-900");
    EXPECT_DOUBLE_EQ(storedLines("ALFISK3", alid)[0][0].toDouble(), 2);
    P::saveEdits(session, view());
    EXPECT_EQ(ends.commits, 1) << "nothing in edit, nothing to commit";
}

// A close that may not start writes nothing; a declined one stores the
// totals alone; a confirmed one books the invoice, all in one commit.
TEST_F(PurchaseSteps, TheCloseIsRefusedDeclinedOrBookedInOneCommit) {
    const qint64 alid = openInvoice(QStringLiteral("PEŞİN"), 10);
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    P::setQuantity(session, lines, 5);
    ASSERT_EQ(add(sugar).entry, P::LineEntry::Added);
    lines.edit();
    lines.fieldByName("ALFMIKTAR").setAsInteger(0);
    P::saveEdits(session, view()); // stored as a grid edit is, the totals with it
    const QVariant totalBefore = header("ALFATGENELTOP", alid);

    QStringList shown;
    QList<P::HeaderTotals> totals;
    P::CloseProgress progress;
    progress.status = [&](const QString& text) { shown << text; };
    progress.totals = [&](const P::HeaderTotals& t) { totals << t; };
    TransactionEnds ends(&ib1);
    P::Closed closed = P::closeInvoice(session, alid, answers.questions(), progress);
    EXPECT_EQ(closed.result, P::CloseResult::Refused);
    EXPECT_EQ(closed.message, "Adedi 0 olan ürün var: TOZ ŞEKER 5 KG\rAdedini girmeden Fatura Kapatılamaz..");
    EXPECT_TRUE(answers.asked.isEmpty());
    EXPECT_EQ(ends.commits, 0);
    EXPECT_EQ(header("ALFATGENELTOP", alid), totalBefore);

    P::setQuantity(session, lines, 2);
    ends.commits = 0;
    answers.yes = {false};
    closed = P::closeInvoice(session, alid, answers.questions(), progress);
    EXPECT_EQ(closed.result, P::CloseResult::Declined);
    EXPECT_EQ(answers.asked, QStringList({P::kCloseQuestion}));
    ASSERT_EQ(totals.size(), 1) << "shown while the question waits";
    // 5 x 70 x 1.20 = 420 and 2 x 120 x 1.01 = 242.4; 10 % off the invoice.
    EXPECT_DOUBLE_EQ(totals[0].subtotal, 662.4);
    EXPECT_NEAR(totals[0].grandTotal, 596.16, 1e-9);
    EXPECT_EQ(ends.commits, 1);
    EXPECT_NEAR(header("ALFATGENELTOP", alid).toDouble(), 596.16, 1e-9);
    EXPECT_EQ(header("ALFATAK", alid).toString(), "A");
    EXPECT_EQ(rowsOf("STOK", "STASID", alid) + rowsOf("CARIKART", "CKASFID", alid) + rowsOf("UFIYDEG", "UFATID", alid), 0);

    ends.commits = 0;
    shown.clear();
    answers.yes = {true};
    closed = P::closeInvoice(session, alid, answers.questions(), progress);
    EXPECT_EQ(closed.result, P::CloseResult::Closed);
    EXPECT_EQ(ends.commits, 1);
    EXPECT_EQ(shown, QStringList({"Fat.Top.Hazırlanıyor", "Toplam Hazırlandı", "Stok Hazırlanıyor", "Stok Hazırlandı",
                                  "Cari Hazırlandı"}));
    EXPECT_EQ(header("ALFATAK", alid).toString(), "K");
    EXPECT_EQ(header("ALFATKUL", alid).toString(), "DEPOC");
    EXPECT_EQ(db().rows("select STUID, STADET, STTIP from STOK where STASID = :ID order by STID", {{"ID", alid}}),
              (QList<QVariantList>{{QString::number(tea), 5, "alış"}, {QString::number(sugar), 2, "alış"}}));
    EXPECT_EQ(productColumn("UFIRMA", tea).toString(), "ÖZ GIDA TOPTAN");
    EXPECT_EQ(productColumn("UAKPAS", sugar).toString(), "A");
    EXPECT_EQ(rowsOf("UFIYDEG", "UFATID", alid), 2);
    EXPECT_EQ(rowsOf("CARIKART", "CKASFID", alid), 2) << "a cash invoice is paid at once";

    EXPECT_EQ(P::closeInvoice(session, alid, answers.questions(), progress).result, P::CloseResult::NotOpen);
}

// A close that fails on the way stores nothing of itself: the invoice stays
// open and closes whole once the fault is gone.
TEST_F(PurchaseSteps, AFailingCloseLeavesTheInvoiceOpenAndClosesLater) {
    // The price history's rows fail from here on.
    faultOn("UFIYDEG", "insert");
    const qint64 alid = openInvoice(QStringLiteral("VADELİ"));
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    P::setQuantity(session, lines, 4);
    answers.yes = {true};
    const ib::Error e = failureOf([&] { P::closeInvoice(session, alid, answers.questions(), {}); });
    EXPECT_TRUE(e.message().contains("yazılamadı")) << e.message().toStdString();
    ibt1.commitRetaining();
    EXPECT_EQ(header("ALFATAK", alid).toString(), "A");
    EXPECT_TRUE(header("ALFATGENELTOP", alid).isNull());
    EXPECT_EQ(rowsOf("STOK", "STASID", alid) + rowsOf("CARIKART", "CKASFID", alid), 0);
    EXPECT_EQ(productColumn("UAKPAS", tea).toString(), "P");
    EXPECT_EQ(productColumn("UFIRMA", tea).toString(), "ESKİ FİRMA");

    faultOff();
    answers.yes = {true};
    EXPECT_EQ(P::closeInvoice(session, alid, answers.questions(), {}).result, P::CloseResult::Closed);
    EXPECT_EQ(rowsOf("STOK", "STASID", alid), 1);
    EXPECT_EQ(rowsOf("CARIKART", "CKASFID", alid), 1) << "an invoice on account owes its total";
}

// A closed invoice opens again with the user; the cancel asks, wants the
// report password and then removes the invoice with every row it booked.
TEST_F(PurchaseSteps, ReopenAndTheCancelBehindItsQuestionAndThePassword) {
    const qint64 alid = openInvoice();
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    P::Outcome o = P::reopenInvoice(session, view());
    EXPECT_FALSE(o.done);
    EXPECT_EQ(o.message, "Ekranda Açılmaya uygun Satış-Fatura kaydı yok..");

    answers.yes = {true};
    ASSERT_EQ(P::closeInvoice(session, alid, answers.questions(), {}).result, P::CloseResult::Closed);
    show(alid);
    session.user = QStringLiteral("ADMIN");
    o = P::reopenInvoice(session, view());
    EXPECT_TRUE(o.done);
    EXPECT_EQ(header("ALFATAK", alid).toString(), "A");
    EXPECT_EQ(header("ALFATKUL", alid).toString(), "ADMIN");
    EXPECT_EQ(rowsOf("STOK", "STASID", alid), 1) << "the stock stays until the next close replaces it";

    int confirmed = 0;
    auto cancel = [&] { return P::cancelInvoice(session, alid, answers.questions(), [&] { ++confirmed; }); };
    answers.yes = {false};
    EXPECT_EQ(cancel(), P::CancelResult::Declined);
    answers.yes = {true};
    answers.password = QStringLiteral("1234");
    EXPECT_EQ(cancel(), P::CancelResult::WrongPassword);
    answers.yes = {true};
    answers.password.clear();
    EXPECT_EQ(cancel(), P::CancelResult::WrongPassword);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(storedLines("ALFID", alid).size(), 1);

    answers.yes = {true};
    answers.password = QStringLiteral("4321");
    TransactionEnds ends(&ib1);
    EXPECT_EQ(cancel(), P::CancelResult::Cancelled);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(ends.commits, 1);
    EXPECT_TRUE(header("ALID", alid).isNull());
    EXPECT_EQ(storedLines("ALFID", alid).size() + rowsOf("STOK", "STASID", alid) +
                  rowsOf("CARIKART", "CKASFID", alid) + rowsOf("UFIYDEG", "UFATID", alid),
              0);
}

// The helpers: the shelf-label pool's rows and the sale value's message.
TEST_F(PurchaseSteps, TheShelfPoolRowsAndTheSaleValue) {
    const qint64 alid = openInvoice();
    ASSERT_EQ(add(tea).entry, P::LineEntry::Added);
    P::setQuantity(session, lines, 2);
    ASSERT_EQ(add(sugar).entry, P::LineEntry::Added);
    TransactionEnds ends(&ib1);
    P::toShelfPool(session, alid);
    EXPECT_EQ(ends.commits, 1);
    EXPECT_EQ(db().rows("select RFURID from RAFBARKODU where KUL = :K order by RFURID", {{"K", P::kShelfPoolSource}}),
              (QList<QVariantList>{{QString::number(tea)}, {QString::number(sugar)}}));
    // 2 x 100 + 1 x 150 against a grand total of 280.
    EXPECT_EQ(P::saleValueOf(session, alid, 280), "Ürünlerin Satış Fiyatı Toplamı:  350\n\rOrtalama Kar Oranı: %25");
}
