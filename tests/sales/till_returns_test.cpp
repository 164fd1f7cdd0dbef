// Returns, discounts, return offsets and line corrections on the real till.
#include "tests/sales/till_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/customer_display.h"
#include "sales/retail_till.h"
#include "sales/till_returns.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/transaction_ends.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Ids of the four products that addProducts creates, each 0 until it runs; the trailing figures
// are their sale prices as the till shows them.
struct Shop {
    qint64 kalem = 0;  // 10,00
    qint64 defter = 0; // 100,00
    qint64 silgi = 0;  // 9,99
    qint64 kitap = 0;  // 5,00
};

// Adds KALEM, DEFTER, SİLGİ and KİTAP, each with a barcode, a sale price (USONSATFIY) and a
// purchase price (USONALFIYAT), and returns their ids. It is called before the till opens or any
// sale is rung up, so the sequence restart below governs every sale number the test sees.
Shop addProducts(TillEnv& env) {
    // Sale numbers from 101: "1" is the offset prompt's proposal, which stops it.
    env.db.exec("ALTER SEQUENCE GEN_SBASLIK_ID RESTART WITH 100");
    // Filled field by field from each env.addProduct call; tests that only need the products on
    // file ignore the returned value.
    Shop s;
    s.kalem = env.addProduct(
        {{"UBARKOD", "8690000000011"}, {"UAD", "KALEM"}, {"USONSATFIY", 10.0}, {"USONALFIYAT", 6.0}});
    s.defter = env.addProduct(
        {{"UBARKOD", "8690000000028"}, {"UAD", "DEFTER"}, {"USONSATFIY", 100.0}, {"USONALFIYAT", 70.0}});
    // SİLGİ alone gets an extra barcode (OBRK2), so the removal tests can find it by a code other
    // than its main barcode.
    s.silgi = env.addProduct({{"UBARKOD", "8690000000035"},
                              {"UAD", "SİLGİ"},
                              {"USONSATFIY", 9.99},
                              {"USONALFIYAT", 4.0},
                              {"OBRK2", "2000000000017"}});
    s.kitap = env.addProduct(
        {{"UBARKOD", "8690000000042"}, {"UAD", "KİTAP"}, {"USONSATFIY", 5.0}, {"USONALFIYAT", 3.0}});
    return s;
}

// Counts audit rows whose action and detail text both match exactly, so any change to a message's
// wording, spacing or number format makes the count 0.
int auditRows(TillEnv& env, const QString& islem, const QString& detail) {
    // Reads through the test's own connection, not through the till's datasets.
    return env.db
        .scalar("select count(*) from ISLEM_LOG where ISLEM = :I and ISLEM_DETAY = :D",
                {{"I", islem}, {"D", detail}})
        .toInt();
}

// Reads one header column of any sale by its SATID through the test's connection. The column name
// is pasted into the SQL, so callers pass fixed column names only.
QVariant headerOf(TillEnv& env, qint64 satId, const QString& column) {
    return env.db.scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", satId}});
}

// Rings up two KALEM (two lines of 10,00) and turns the sale into a return.
// Returns the return's SATID.
qint64 makeReturnOfTwo(TillEnv& env, TForm12* till, const QString& key = QStringLiteral("PEŞİN")) {
    // Two scans of the same barcode give two lines of one each, as the first return test checks: 2
    // × 10,00.
    env.scan("8690000000011");
    env.scan("8690000000011");
    // The id is taken before the return because afterwards the till opens the next sale, and
    // saleId() then names that one.
    const qint64 id = env.saleId();
    // With the setting at "HAYIR" the slip question is asked and answered no, so nothing is
    // printed.
    Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
    env.dialogs.expectQuestion(false, "Bilgi Fişi Yazılsınmı");
    sales::TillBinding b = sales::tillBinding(till);
    sales::iadeYap(b, key);
    return id;
}

// The database refuses a write of the program while it is told so
// (refusing): `on` is the trigger's table and event, `when` the condition on
// its row. The trigger is made before the till opens and stays: a connection
// that already ran the audit procedure does not see a trigger made on its
// table afterwards, nor one dropped.
struct Refusal {
    // Shown by SCOPED_TRACE, so a failing case names the refusal.
    const char* name;
    // Put after "for" in the trigger, e.g. "STOK before insert".
    QString on;
    // A condition on the trigger's row, written with new. and old.
    QString when;
};

// The trigger raises KV_HATA only while TEST_RED holds a row and `when` is true for the row. This
// keeps the trigger in place for the whole test, and refusing() turns it on and off by filling or
// emptying TEST_RED. Each environment calls this once, since the table is created here.
void refusable(TillEnv& env, const Refusal& r) {
    env.db.exec("create table TEST_RED (X integer)");
    // Position 30 orders this trigger among any others on the same table and event.
    env.db.exec(QStringLiteral("create trigger TEST_RED for %1 position 30 as begin "
                               "if (exists(select 1 from TEST_RED) and (%2)) then "
                               "exception KV_HATA 'test: yazilamadi'; end")
                    .arg(r.on, r.when));
}

// Turning it on adds one row; turning it off deletes every row, so off always ends the refusal,
// whatever number of times it was turned on.
void refusing(TillEnv& env, bool on) {
    env.db.exec(on ? "insert into TEST_RED values (1)" : "delete from TEST_RED");
}

// The audit row of the action `islem` refused.
Refusal auditRefused(const QString& islem) {
    // For example, auditRefused("İADE") refuses any ISLEM_LOG insert whose ISLEM is 'İADE', while
    // audit rows of other actions still go in.
    return {"the audit row", QStringLiteral("ISLEM_LOG before insert"),
            QStringLiteral("new.ISLEM = '%1'").arg(islem)};
}

// Unlike auditRows, matches the action only, for tests where the detail text is not the point.
int auditRowsOf(TillEnv& env, const QString& islem) {
    return env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = :I", {{"I", islem}}).toInt();
}

// The prices of the till's lines as the screen shows them.
QList<double> shownPrices(TForm12* till) {
    // Walks the till's line dataset from first to eof, so the dataset's cursor is left past the
    // last line; callers that edit a line afterwards position it again.
    QList<double> prices;
    for (till->ib2->first(); !till->ib2->eof(); till->ib2->next())
        prices << till->ib2->fieldByName("SFATTUTAR").asFloat();
    return prices;
}

// The same prices as stored, read through the test's connection; comparing these with shownPrices
// checks that the screen and the database agree.
QList<double> storedPrices(TillEnv& env) {
    QList<double> prices;
    for (const QVariantList& l : env.lines("SFATTUTAR")) prices << l[0].toDouble();
    return prices;
}

} // namespace

TEST(TillReturn, TwoItemsBecomeAClosedNegativeReturnWithItsStockRows) {
    // Each payment key runs in a fresh environment, and the key becomes the return's SATTIPI
    // (checked below).
    for (const QString& key : {QStringLiteral("PEŞİN"), QStringLiteral("POS")}) {
        SCOPED_TRACE(key.toStdString());
        TillEnv env;
        addProducts(env);
        TForm12* till = env.openTill();
        env.scan("8690000000011");
        env.scan("8690000000011");
        const qint64 id = env.saleId();
        // A note the sale carried and rows of this key that are not the sale's own.
        till->ib1->edit();
        till->ib1->fieldByName("SATALAN1").setAsString("Satışa %10 indirim uygulanmıştır.:2");
        till->ib1->post();
        // One sale row ('s') and one purchase row ('a') booked against this sale's id, so the test
        // can see which kinds the return replaces and which it leaves.
        env.db.exec(
            "insert into STOK (STUID, STADET, STASID, STGTUR, STTIP) values ('1', 7, :ID, 's', 'satış')",
            {{"ID", id}});
        env.db.exec(
            "insert into STOK (STUID, STADET, STASID, STGTUR, STTIP) values ('1', 5, :ID, 'a', 'alış')",
            {{"ID", id}});

        Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
        env.dialogs.expectQuestion(false, "Bilgi Fişi Yazılsınmı");
        sales::TillBinding b = sales::tillBinding(till);
        sales::iadeYap(b, key);

        // Each line is negated as follows: price -10 and line total -10, quantity still 1, cost -6
        // (the purchase price 6, negated), while SFATARATOPLAM stays at the positive 10.
        const QList<QVariantList> lines = env.db.rows(
            "select SFATTUTAR, SFATMIKTAR, SFATTOPLAM, SFATALMALIYET, SFATARATOPLAM from SFATDETAY "
            "where SFATBASID = :ID order by SFATID",
            {{"ID", id}});
        ASSERT_EQ(lines.size(), 2);
        for (const QVariantList& l : lines) {
            EXPECT_DOUBLE_EQ(l[0].toDouble(), -10);
            EXPECT_EQ(l[1].toInt(), 1);
            EXPECT_DOUBLE_EQ(l[2].toDouble(), -10);
            EXPECT_DOUBLE_EQ(l[3].toDouble(), -6);
            EXPECT_DOUBLE_EQ(l[4].toDouble(), 10);
        }
        // Two lines of -10 each give -20 for both the grand total and the total.
        EXPECT_DOUBLE_EQ(headerOf(env, id, "SATGENELTOP").toDouble(), -20);
        EXPECT_DOUBLE_EQ(headerOf(env, id, "SATTOPLAM").toDouble(), -20);
        EXPECT_EQ(headerOf(env, id, "SATTIPI").toString(), key);
        EXPECT_EQ(headerOf(env, id, "SATAK").toString(), "K");
        // The returns account's name followed by a time; the same time appears in the price
        // history's UFIRMA below.
        EXPECT_EQ(headerOf(env, id, "SATFIRMAADI").toString(), "SATIŞ İADESİ 10:00");
        // Account 2 is the returns account in this database; the refusal test below renames CID 2
        // to take it away.
        EXPECT_EQ(headerOf(env, id, "SATFIRMAID").toString(), "2");
        // The copied note is gone: the cash report must not count this return as an offset.
        EXPECT_TRUE(headerOf(env, id, "SATALAN1").isNull());

        // The sale's own stock rows are replaced by the return's; the purchase row stays.
        EXPECT_EQ(env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", id}})
                      .toInt(),
                  0);
        EXPECT_EQ(
            env.db.scalar("select sum(STADET) from STOK where STASID = :ID and STGTUR = 'i'", {{"ID", id}})
                .toInt(),
            2);
        EXPECT_EQ(env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 'a'", {{"ID", id}})
                      .toInt(),
                  1);

        const QString no = QString::number(id);
        // The audit detail is built from the sale number and the return's total, e.g. "101:nolu
        // iade yapılmıştır. İADE Tutarı:-20".
        EXPECT_EQ(auditRows(env, "İADE", no + ":nolu iade yapılmıştır. İADE Tutarı:-20"), 1);
        // The return's number is left on the clipboard.
        EXPECT_EQ(env.clipboard.text(), no);
        // The next sale is open.
        EXPECT_NE(env.saleId(), id);
        EXPECT_TRUE(till->satisAlaniAcik());
        EXPECT_EQ(env.header("SATAK").toString(), "A");
    }
}

TEST(TillReturn, SlipIsPrintedWhenTheSettingAsks) {
    TillEnv env;
    addProducts(env);
    // Print files for the "POS" printer are collected in the environment's folder, and the setting
    // below points the till at it.
    TestPrinters printers(env.folder(), {"POS"});
    TForm12* till = env.openTill();
    // With the setting at "EVET" no slip question is queued, and exactly one file must be written.
    Form3->FIS_DETAY_ONAY = QStringLiteral("EVET");
    Form3->POS_YAZICI = QStringLiteral("POS");
    Form3->FIS_BASLIGI = QStringLiteral("KAVRUN MAĞAZA");
    env.scan("8690000000011");
    sales::TillBinding b = sales::tillBinding(till);
    sales::iadeYap(b, "PEŞİN");
    ASSERT_EQ(printers.filesWritten().size(), 1);
    QProcess p;
    // The written file is turned into text by the external pdftotext tool, which must be
    // installed; the wait is at most 20 seconds.
    p.start("pdftotext", {printers.filesWritten().first(), "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("İade/Değişim Nüshasıdır")) << text.toStdString();
    EXPECT_TRUE(text.contains("Tel & İmza:")) << text.toStdString();
}

TEST(TillReturn, RefusedWithoutTheReturnsAccountAndWithoutStoredLines) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    sales::TillBinding b = sales::tillBinding(till);
    // No lines at all: nothing happens.
    sales::iadeYap(b, "PEŞİN");
    EXPECT_EQ(env.header("SATAK").toString(), "A");

    env.scan("8690000000011");
    // Renaming CID 2 is enough to make the returns account unknown, so the till looks the account
    // up by its name, not by its id.
    env.db.exec("update CARI set CFIRMAADI = 'ESKİ İADE' where CID = 2");
    sales::iadeYap(b, "PEŞİN");
    // The refused return leaves the line at 10 and the header total at 10, with the sale still
    // open.
    EXPECT_TRUE(env.dialogs.contains("cari hesabı bulunamadı"));
    EXPECT_EQ(env.header("SATAK").toString(), "A");
    EXPECT_DOUBLE_EQ(env.headerTotal(), 10);
    EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR").first()[0].toDouble(), 10);
}

// ---------------------------------------------------------------- offsets

TEST(TillOffset, ReturnIsOffsetAgainstASaleAndUsedOnlyOnce) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    // A closed return of -20 (two KALEM), made on the first sale; the till then opens the next
    // one.
    const qint64 iade = makeReturnOfTwo(env, till);
    const QString iadeNo = QString::number(iade);

    // The sale the return is offset against: one DEFTER at 100,00.
    env.scan("8690000000028"); // 100,00
    const qint64 sale = env.saleId();
    sales::TillBinding b = sales::tillBinding(till);
    // The prompt is answered with the return's number, then the -20 TL offset is confirmed.
    env.dialogs.expectInput(iadeNo, "İade Satış No Giriniz:")
        .expectQuestion(true, "Ekranda ki satışa: -20 TL indirim uygulanacaktır. Yüzde: -20");
    sales::iadeDus(b);

    // 100 + (-20) = 80, on the line's price, on its total and on the header.
    EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR").first()[0].toDouble(), 80);
    EXPECT_DOUBLE_EQ(env.lines("SFATTOPLAM").first()[0].toDouble(), 80);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 80);
    // The sale's note names the return and the amount offset; the first file's completion step
    // reads this same format to find the return.
    const QString saleNote = "İADE S.NO: " + iadeNo + " İSK.TUT.: -20";
    EXPECT_EQ(env.header("SATALAN1").toString(), saleNote);
    // The till keeps the offset's return number, its account ("2") and its amount for later steps.
    EXPECT_EQ(till->iade_sat_no, iadeNo);
    EXPECT_EQ(till->iade_firma_no, "2");
    EXPECT_DOUBLE_EQ(till->dusulecek_tutar, -20);
    EXPECT_EQ(auditRows(env, "İADE İSKONTO",
                        QString::number(sale) + ":SATIŞDAN " + iadeNo +
                            ":NOLU İADE İSKONTOSU YAPILMIŞTIR. İSKONTO TUTARI:-20"),
              1);
    // The return is marked as used at once, committed with the offset.
    const QString used = "DÜŞÜLEN FATURA NO : " + QString::number(sale);
    // The return is marked with the sale's number as soon as iadeDus runs, before the sale is
    // completed.
    EXPECT_EQ(headerOf(env, iade, "SATALAN1").toString(), used);

    // Offsetting it again, on this sale or another one, is refused.
    env.dialogs.clearLog();
    // Offsetting the same return again on this sale is refused with the return's note in the
    // message, and the total stays 80.
    env.dialogs.expectInput(iadeNo);
    sales::iadeDus(b);
    EXPECT_TRUE(
        env.dialogs.contains("Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: " + used));
    EXPECT_DOUBLE_EQ(env.headerTotal(), 80);

    // The sale completes: the return stays marked as used.
    env.db.exec("update SBASLIK set SATAK = 'K' where SATID = :ID", {{"ID", sale}});
    sales::iadeDusTamamla(*dm1->ib1, *dm1->ibt1, sale);
    EXPECT_EQ(headerOf(env, iade, "SATALAN1").toString(), used);

    // On a fresh sale the used return is refused the same way, and DEFTER stays at 100.
    till->yeniSatis();
    env.scan("8690000000028");
    env.dialogs.clearLog();
    env.dialogs.expectInput(iadeNo);
    sales::iadeDus(b);
    EXPECT_TRUE(env.dialogs.contains(
        "Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: DÜŞÜLEN FATURA NO : " +
        QString::number(sale)));
    EXPECT_DOUBLE_EQ(env.headerTotal(), 100);
}

TEST(TillOffset, ClearingTheSaleGivesTheReturnBack) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    const QString iadeNo = QString::number(makeReturnOfTwo(env, till));
    sales::TillBinding b = sales::tillBinding(till);

    env.scan("8690000000028");
    // Any answer to the confirmation is accepted here, as long as it is yes.
    env.dialogs.expectInput(iadeNo).expectQuestion(true);
    sales::iadeDus(b);
    ASSERT_FALSE(env.header("SATALAN1").toString().isEmpty());

    // Clearing the sale after its confirmation gives the return back: the sale's note is empty
    // again.
    env.dialogs.expectQuestion(true, "Okutulan Tüm Ürünler Silinsin mi??");
    till->temizle();
    EXPECT_TRUE(env.header("SATALAN1").toString().isEmpty());

    // The freed return can be offset again, and the new sale drops to 80.
    env.scan("8690000000028");
    env.dialogs.expectInput(iadeNo).expectQuestion(true);
    sales::iadeDus(b);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 80);
}

TEST(TillOffset, Refusals) {
    struct Case {
        const char* name;
        // A return total of -150 exceeds the 100,00 sale; a total of 20 is not negative.
        double returnTotal;            // of the return header on file
        // "1" is the prompt's proposal and ends the step without a message; nullopt is a cancelled
        // prompt.
        std::optional<QString> answer; // "#": that return's number
        // An empty message means the prompt must be the only dialog logged.
        QString message;               // "" = silent
    };
    const QList<Case> cases = {
        {"too large", -150, QStringLiteral("#"), "Düşülecek Tutar, Satış tutarından yüksek olamaz."},
        {"not negative", 20, QStringLiteral("#"), "Düşülecek Tutar 0 dan küçük olmalı.!"},
        {"unknown number", -20, QStringLiteral("99999"), "99999 numaralı Satış İadesi Satışı bulunamadı!"},
        {"the proposal", -20, QStringLiteral("1"), ""},
        {"cancelled", -20, std::nullopt, ""},
        {"empty", -20, QStringLiteral(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillEnv env;
        addProducts(env);
        TForm12* till = env.openTill();
        // The return's id is taken from the same generator as the till's sales, so it is not one
        // of their numbers; the header is written directly as a closed sale of account 2.
        const qint64 iade = env.db.scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        env.db.exec(
            "insert into SBASLIK (SATID, SATFATNO, SATFIRMAID, SATFIRMAADI, SATAK, SATGENELTOP, SATTARIHI) "
            "values (:ID, :NO, '2', 'SATIŞ İADESİ 09:00', 'K', :T, current_date)",
            {{"ID", iade}, {"NO", QString::number(iade)}, {"T", c.returnTotal}});
        env.scan("8690000000028");
        sales::TillBinding b = sales::tillBinding(till);
        env.dialogs.clearLog();
        std::optional<QString> answer = c.answer;
        // The return's number is known only once the generator has run, so "#" is replaced here.
        if (answer && *answer == QLatin1String("#")) answer = QString::number(iade);
        env.dialogs.expectInput(answer, "İade Satış No Giriniz:");
        sales::iadeDus(b);
        if (c.message.isEmpty()) {
            EXPECT_EQ(env.dialogs.log().size(), 1); // the prompt only
        } else {
            EXPECT_EQ(env.dialogs.lastText(), c.message);
        }
        // Whatever the refusal, the sale keeps 100 and gets no note.
        EXPECT_DOUBLE_EQ(env.headerTotal(), 100);
        EXPECT_TRUE(env.header("SATALAN1").toString().isEmpty());
    }
}

TEST(TillOffset, ASecondOffsetOnTheSameSaleIsRefused) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    // Each call rings up and returns two KALEM on the sale then open, so this gives two returns of
    // -20 on two different sales.
    const QString first = QString::number(makeReturnOfTwo(env, till));
    const QString second = QString::number(makeReturnOfTwo(env, till));
    sales::TillBinding b = sales::tillBinding(till);
    env.scan("8690000000028");
    env.dialogs.expectInput(first).expectQuestion(true);
    sales::iadeDus(b);
    env.dialogs.clearLog();
    // The second return is unused, yet the offset is refused because the sale already carries the
    // first offset's note; the total stays 80.
    env.dialogs.expectInput(second);
    sales::iadeDus(b);
    EXPECT_TRUE(env.dialogs.contains("Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış."));
    EXPECT_DOUBLE_EQ(env.headerTotal(), 80);
    EXPECT_EQ(env.header("SATALAN1").toString(), "İADE S.NO: " + first + " İSK.TUT.: -20");
}

TEST(TillOffset, DeclinedConfirmationChangesNothing) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    const QString iadeNo = QString::number(makeReturnOfTwo(env, till));
    sales::TillBinding b = sales::tillBinding(till);
    env.scan("8690000000028");
    // Declining the confirmation cancels with a message, and DEFTER stays at 100.
    env.dialogs.expectInput(iadeNo).expectQuestion(false);
    sales::iadeDus(b);
    EXPECT_TRUE(env.dialogs.contains("İADE İSKONTOSU işlemi İPTAL Edildi."));
    EXPECT_DOUBLE_EQ(env.headerTotal(), 100);
}

// ---------------------------------------------------------------- discount

TEST(TillDiscount, TenPercentOnTwoLines) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    till->cb1->setChecked(true);
    // SİLGİ once, then KİTAP twice; the lines check below expects two lines, KİTAP's with quantity
    // 2.
    env.scan("8690000000035"); // 9,99
    env.scan("8690000000042"); // 5,00
    env.scan("8690000000042"); // 5,00 x 2
    sales::TillBinding b = sales::tillBinding(till);
    env.dialogs.expectInput(QStringLiteral("10"), "İndirim Yüzde Kaç olacak:")
        .expectQuestion(true, "Ekranda ki satışa: %10 oranında indirim uygulanacaktır.");
    sales::indirimYap(b);

    const QList<QVariantList> l = env.lines("SFATTUTAR, SFATMIKTAR, SFATTOPLAM, SFATANATUTAR");
    ASSERT_EQ(l.size(), 2);
    // Here is a 10 % discount on each line: 9,99 less 0,999 is kept as 8,99; 5,00 becomes 4,50,
    // and 2 × 4,50 = 9. SFATANATUTAR keeps the amounts before the discount (9,99 and 10).
    EXPECT_DOUBLE_EQ(l[0][0].toDouble(), 8.99);
    EXPECT_DOUBLE_EQ(l[0][2].toDouble(), 8.99);
    EXPECT_DOUBLE_EQ(l[0][3].toDouble(), 9.99);
    EXPECT_DOUBLE_EQ(l[1][0].toDouble(), 4.5);
    EXPECT_EQ(l[1][1].toInt(), 2);
    EXPECT_DOUBLE_EQ(l[1][2].toDouble(), 9);
    EXPECT_DOUBLE_EQ(l[1][3].toDouble(), 10);
    // 8,99 + 9 = 17,99; the note's and the audit's ":2" is 19,99 − 17,99.
    EXPECT_NEAR(env.headerTotal(), 17.99, 1e-9);
    EXPECT_EQ(env.header("SATALAN1").toString(), "Satışa %10 indirim uygulanmıştır.:2");
    EXPECT_EQ(
        auditRows(env, "İNDİRİM",
                  QString::number(env.saleId()) + ":SATIŞDAN  %10 İNDİRİM YAPILMIŞTIR. İNDİRİM TUTARI:2"),
        1);

    // A second discount names the first.
    env.dialogs.clearLog();
    // A second discount is refused with the first one's note in the message, and the prices stay
    // reduced.
    sales::indirimYap(b);
    EXPECT_TRUE(
        env.dialogs.contains("Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış. Bir daha yapamazsınız. "
                             "Açıklama: Satışa %10 indirim uygulanmıştır.:2"));
    EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR").first()[0].toDouble(), 8.99);

    // The completion's negative-line check leaves the note of the reduced prices alone.
    till->ib2->first();
    till->ib2->edit();
    till->ib2->fieldByName("SFATTOPLAM").setAsFloat(-1);
    till->ib2->post();
    EXPECT_FALSE(sales::negatifSatirYok(*till->ib2));
    EXPECT_TRUE(env.dialogs.contains("Satış Tutarında NEGATİF (-) Tutar olamaz."));
    EXPECT_EQ(env.header("SATALAN1").toString(), "Satışa %10 indirim uygulanmıştır.:2");
}

TEST(TillDiscount, Answers) {
    struct Case {
        const char* name;
        std::optional<QString> answer;
        // Only a cancelled prompt goes on to the confirmation, proposing 10 %, which is declined
        // here.
        bool confirmAsked;
        QString message;
    };
    const QList<Case> cases = {
        {"letters", QStringLiteral("abc"), false, "Hatalı Değer girdiniz."},
        {"zero", QStringLiteral("0"), false, ""},
        {"empty", QStringLiteral(""), false, ""},
        {"above 100", QStringLiteral("150"), false,
         "Hatalı Değer girdiniz. İndirim Yüzdesi 100 den daha büyük olamaz."},
        // A negative discount would raise the prices.
        {"negative", QStringLiteral("-5"), false, "Hatalı Değer girdiniz."},
        {"cancelled: the proposal, declined", std::nullopt, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillEnv env;
        addProducts(env);
        TForm12* till = env.openTill();
        env.scan("8690000000028");
        sales::TillBinding b = sales::tillBinding(till);
        // No confirmation is queued for the other answers, and each one must leave the sale at 100
        // with no note.
        env.dialogs.expectInput(c.answer);
        if (c.confirmAsked) env.dialogs.expectQuestion(false, "%10 oranında");
        sales::indirimYap(b);
        // Cases without a message check only that nothing changed, not what was logged.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(env.dialogs.lastText(), c.message);
        }
        EXPECT_DOUBLE_EQ(env.headerTotal(), 100);
        EXPECT_TRUE(env.header("SATALAN1").toString().isEmpty());
    }
}

TEST(TillDiscount, NeedsASaleWithLines) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    sales::TillBinding b = sales::tillBinding(till);
    // With no lines, both the discount and the offset refuse with their own message.
    sales::indirimYap(b);
    EXPECT_TRUE(
        env.dialogs.contains("İndirim kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."));
    sales::iadeDus(b);
    EXPECT_TRUE(
        env.dialogs.contains("İade Düş kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."));
}

// ---------------------------------------------------------------- grid edits

TEST(TillPriceEdit, PriceOfAnUndefinedProductWithAndWithoutThePermanentChange) {
    for (const bool permanent : {true, false}) {
        SCOPED_TRACE(permanent ? "permanent" : "this line only");
        TillEnv env;
        TForm12* till = env.openTill();
        // A barcode no product has gives a line at price 0 for a new product, whose id is read
        // from the line.
        env.scan("8691234567890"); // no such product: a line at price 0
        const qint64 uid = env.lines("SFATUID").first()[0].toLongLong();
        sales::TillBinding b = sales::tillBinding(till);
        // The question asks whether the product's price changes for good; the loop answers yes
        // once and no once.
        env.dialogs.expectQuestion(permanent, "Ürünün Fiyatı Kalıcı olarak Güncellensin mi?");
        till->ib2->edit();
        till->ib2->fieldByName("SFATTUTAR").setAsFloat(12.5);
        sales::satirDegeriDegisti(b, "SFATTUTAR");

        // Typing 12,5 recomputes the whole line: total, SFATARATOPLAM and SFATANATUTAR all become
        // 12,5, with no discount, and the line is stored as 'P'.
        const QVariantList l =
            env.lines("SFATTUTAR, SFATTOPLAM, SFATARATOPLAM, SFATANATUTAR, SFATISKTOPLAM, SFATAK").first();
        EXPECT_DOUBLE_EQ(l[0].toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(l[1].toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(l[2].toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(l[3].toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(l[4].toDouble(), 0);
        EXPECT_EQ(l[5].toString(), "P");
        EXPECT_DOUBLE_EQ(env.headerTotal(), 12.5);
        // Only a permanent change writes the product's price and one price history row (UFIYDEG)
        // dated today; without it the product stays at 0.
        EXPECT_DOUBLE_EQ(
            env.db.scalar("select USONSATFIY from URUNLER where UID = :U", {{"U", uid}}).toDouble(),
            permanent ? 12.5 : 0);
        const QList<QVariantList> h =
            env.db.rows("select UFIRMA, USATFIY, UTARIH, UFATID from UFIYDEG where UID = :U", {{"U", uid}});
        if (permanent) {
            ASSERT_EQ(h.size(), 1);
            EXPECT_EQ(h[0][0].toString(), "ADMIN - 10:00");
            EXPECT_DOUBLE_EQ(h[0][1].toDouble(), 12.5);
            EXPECT_EQ(h[0][2].toDate(), env.today());
            EXPECT_EQ(h[0][3].toString(), "Par.Satış");
        } else {
            EXPECT_TRUE(h.isEmpty());
        }
        // The audit's first figure is 12,5 when the product's price was changed for good and 0
        // otherwise; amounts are written with a decimal comma.
        EXPECT_EQ(auditRows(env, "DEĞİŞTİRME",
                            permanent ? "ÜRÜN FİYATI DEĞİŞTİ:12,5 YENİ FİYAT:12,5"
                                      : "ÜRÜN FİYATI DEĞİŞTİ:0 YENİ FİYAT:12,5"),
                  1);
    }
}

TEST(TillPriceEdit, QuantityEditRecomputesTheLineWithoutAsking) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    sales::TillBinding b = sales::tillBinding(till);
    till->ib2->edit();
    // Setting the quantity to 3 asks nothing and recomputes the line: 3 × 10 = 30 for the total
    // and SFATANATUTAR, and 3 × 6 = 18 for the cost.
    till->ib2->fieldByName("SFATMIKTAR").setAsInteger(3);
    sales::satirDegeriDegisti(b, "SFATMIKTAR");
    const QVariantList l = env.lines("SFATMIKTAR, SFATTOPLAM, SFATANATUTAR, SFATALMALIYET").first();
    EXPECT_EQ(l[0].toInt(), 3);
    EXPECT_DOUBLE_EQ(l[1].toDouble(), 30);
    EXPECT_DOUBLE_EQ(l[2].toDouble(), 30);
    EXPECT_DOUBLE_EQ(l[3].toDouble(), 18); // the cost of the whole line
    EXPECT_DOUBLE_EQ(env.headerTotal(), 30);
    // The quantity change is still audited as a price change, with old and new price both 10.
    EXPECT_EQ(auditRows(env, "DEĞİŞTİRME", "ÜRÜN FİYATI DEĞİŞTİ:10 YENİ FİYAT:10"), 1);
}

TEST(TillRename, UndefinedProductIsNamedEverywhere) {
    TillEnv env;
    TForm12* till = env.openTill();
    env.scan("8691234567890");
    const QString uid = env.lines("SFATUID").first()[0].toString();
    // Stock and purchase detail rows under the old name, so the rename can be seen reaching them.
    env.db.exec("insert into STOK (STUID, STUAD, STADET, STGTUR) values (:U, 'ESKİ', 4, 'g')", {{"U", uid}});
    env.db.exec("insert into ALFATDETAY (ALFBASID, ALFATUID, ALFURUNAD) values (1, :U, 'ESKİ')",
                {{"U", uid}});
    sales::TillBinding b = sales::tillBinding(till);

    // "KALEM" has 5 characters and is refused for being under 8; the line keeps its "… BARKODLU
    // TANIMSIZ ÜRÜN" name.
    env.dialogs.expectInput(QStringLiteral("KALEM"), "Tanımsız Ürün Adı Girin:");
    sales::satirCiftTiklandi(b, "SFATURUNAD");
    EXPECT_TRUE(env.dialogs.contains("Ürün Adını Girin..(Min 8 karakter)"));
    EXPECT_TRUE(env.lines("SFATURUNAD").first()[0].toString().endsWith("BARKODLU TANIMSIZ ÜRÜN"));

    // Another column focused: no prompt.
    sales::satirCiftTiklandi(b, "SFATMIKTAR");

    // "KIRMIZI KALEM" has 13 characters and is taken by the product, its stock row, the sale line
    // and the purchase line.
    env.dialogs.expectInput(QStringLiteral("KIRMIZI KALEM"));
    sales::satirCiftTiklandi(b, "SFATURUNAD");
    EXPECT_EQ(env.db.scalar("select UAD from URUNLER where UID = :U", {{"U", uid}}).toString(),
              "KIRMIZI KALEM");
    EXPECT_EQ(env.db.scalar("select STUAD from STOK where STUID = :U", {{"U", uid}}).toString(),
              "KIRMIZI KALEM");
    EXPECT_EQ(env.lines("SFATURUNAD").first()[0].toString(), "KIRMIZI KALEM");
    EXPECT_EQ(env.db.scalar("select ALFURUNAD from ALFATDETAY where ALFATUID = :U", {{"U", uid}}).toString(),
              "KIRMIZI KALEM");

    // A named product is not offered again.
    sales::satirCiftTiklandi(b, "SFATURUNAD");
}

TEST(TillRemove, ScannedBarcodeTakesTheUpperLineOfItsProduct) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    env.scan("8690000000035"); // SİLGİ
    env.scan("8690000000011"); // KALEM
    // SİLGİ scanned after another product gets a line of its own, so there are three lines.
    env.scan("8690000000035"); // SİLGİ again, a line of its own
    const QList<QVariantList> before = env.lines("SFATID, SFATURUNAD");
    sales::TillBinding b = sales::tillBinding(till);

    // A code no product has removes nothing and returns false.
    EXPECT_FALSE(sales::urunCikar(b, "1111111111111")); // no product
    EXPECT_EQ(env.lineCount(), 3);
    // SİLGİ's extra barcode removes the upper of its two lines, and the remaining lines are the
    // old second and third: 10 + 9,99 = 19,99.
    EXPECT_TRUE(sales::urunCikar(b, "2000000000017")); // SİLGİ by its extra barcode
    const QList<QVariantList> after = env.lines("SFATID, SFATURUNAD");
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0][0], before[1][0]);
    EXPECT_EQ(after[1][0], before[2][0]);
    EXPECT_NEAR(env.headerTotal(), 19.99, 1e-9);
}

// The remove box's product: the code exactly first (main and extra
// barcodes), so a full code that also stands inside another product's
// extra barcode removes its own product; only a code no product has exactly
// is looked for inside the extra barcodes, its '%' and '_' taken literally.
TEST(TillRemove, AScannedCodeFindsItsOwnProductBeforeThoseContainingIt) {
    TillEnv env;
    const Shop s = addProducts(env);
    // İÇİNDE's extra barcode contains KALEM's main barcode, one digit after its start.
    const qint64 inside = env.addProduct({{"UBARKOD", "5550000000011"}, {"UAD", "İÇİNDE"}, {"OBRK2", "98690000000011"}});
    // YÜZDE's extra barcode holds '%' and '_', and DÜZ's has the same digits in their places.
    const qint64 wild = env.addProduct({{"UBARKOD", "5550000000028"}, {"UAD", "YÜZDE"}, {"OBRK2", "55%66_77"}});
    const qint64 flat = env.addProduct({{"UBARKOD", "5550000000035"}, {"UAD", "DÜZ"}, {"OBRK2", "55466177"}});
    struct Case {
        const char* name;
        QString code;
        QList<qint64> found;
    };
    const Case cases[] = {
        {"a code also inside another product's extra barcode", "8690000000011", {s.kalem}},
        {"an extra barcode", "2000000000017", {s.silgi}},
        {"no exact code: the one containing it", "8690000000", {inside}},
        {"no exact code: several containing it", "55", {wild, flat}},
        {"'%' and '_' literally", "5%66_7", {wild}},
        {"a part of a main barcode only", "869000000004", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> found;
        // The lookup runs on the program's connection and returns product ids as strings.
        for (const QString& uid : sales::productsToRemove(*dm1->ib1, *dm1->ibt1, c.code))
            found << uid.toLongLong();
        EXPECT_EQ(found, c.found);
    }
    // Through the box: KALEM's line goes although İÇİNDE holds its code too.
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    sales::TillBinding b = sales::tillBinding(till);
    EXPECT_TRUE(sales::urunCikar(b, "8690000000011"));
    EXPECT_EQ(env.lineCount(), 0);
}

TEST(TillExtras, NoCustomerDisplayWithOneMonitor) {
    TillEnv env;
    TForm12* till = env.openTill();
    // With the customer display switched on but the environment offering one screen, nothing opens
    // and Form44 stays unset.
    Form3->EKRAN2 = QStringLiteral("AÇIK");
    EXPECT_EQ(openCustomerDisplay(till->ib1, till->ib2, Form3), nullptr);
    EXPECT_EQ(Form44, nullptr);
}

// ---------------------------------------------------------------- through the till's own keys

TEST(TillExtras, KeysGridAndRemoveBoxRunTheSteps) {
    TillEnv env;
    addProducts(env);
    TForm12* till = env.openTill();
    env.scan("8690000000011");
    // The second line is an unknown product at price 0.
    env.scan("8691234567890"); // a line at price 0

    // "Ad.Fiy." typed into the grid.
    data::DataGrid* grid = till->cxGrid1DBTableView1;
    env.dialogs.expectQuestion(false, "Ürünün Fiyatı Kalıcı olarak Güncellensin mi?");
    // Row 1 is that line; the typed "2,50" uses the decimal comma. The permanent change is
    // declined, and the header becomes 10 + 2,5 = 12,5.
    ASSERT_TRUE(grid->dataSetModel()->editCell(1, grid->columnForField("SFATTUTAR"), QStringLiteral("2,50")));
    EXPECT_DOUBLE_EQ(env.lines("SFATTOPLAM")[1][0].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 12.5);

    // "İndirim".
    env.dialogs.expectInput(QStringLiteral("20")).expectQuestion(true);
    // The "İndirim" button at 20 %: KALEM 10 becomes 8 and the line at 2,5 becomes 2, for a total
    // of 10.
    till->cxButton10->click();
    EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR")[0][0].toDouble(), 8);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 10);

    // "Ürün Çıkar".
    QTest::keyClicks(till->Edit5, "8690000000011");
    QTest::keyClick(till->Edit5, Qt::Key_Return);
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_TRUE(till->Edit5->text().isEmpty());

    // "İade Pos".
    const qint64 id = env.saleId();
    Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
    env.dialogs.expectQuestion(false, "Bilgi Fişi Yazılsınmı");
    // The "İade Pos" button closes the remaining line as a POS return of -2 and opens a new sale.
    till->cxButton4->click();
    EXPECT_EQ(headerOf(env, id, "SATTIPI").toString(), "POS");
    EXPECT_EQ(headerOf(env, id, "SATAK").toString(), "K");
    EXPECT_DOUBLE_EQ(headerOf(env, id, "SATGENELTOP").toDouble(), -2);
    EXPECT_NE(env.saleId(), id);
}

TEST(TillPriceEdit, ATypedPriceIsKeptInWholeKurus) {
    struct Case {
        double typed, kept;
    };
    // A typed price is kept to two decimals: 12,3449 becomes 12,34, 7,126 becomes 7,13, and 3,5
    // stays 3,5. The header total follows the kept price.
    for (const Case c : {Case{12.3449, 12.34}, Case{7.126, 7.13}, Case{3.5, 3.5}}) {
        SCOPED_TRACE(c.typed);
        TillEnv env;
        TForm12* till = env.openTill();
        env.scan("8691234567890"); // no such product: a line at price 0
        sales::TillBinding b = sales::tillBinding(till);
        env.dialogs.expectQuestion(false, "Ürünün Fiyatı Kalıcı olarak Güncellensin mi?");
        till->ib2->edit();
        till->ib2->fieldByName("SFATTUTAR").setAsFloat(c.typed);
        sales::satirDegeriDegisti(b, "SFATTUTAR");
        EXPECT_DOUBLE_EQ(env.lines("SFATTUTAR").first()[0].toDouble(), c.kept);
        EXPECT_DOUBLE_EQ(env.headerTotal(), c.kept);
    }
}

// ---------------------------------------------------------------- one commit each

// A return is one commit with its audit row: refused anywhere on the way,
// the sale stays open as it was, on the screen too, and nothing of the
// return is written; once the database takes it again the return goes through.
TEST(TillReturn, ARefusalOnTheWayLeavesTheSaleAsItWas) {
    // The return is refused once at its stock row of kind 'i' and once at its audit row.
    const Refusal refusals[] = {
        {"the return's stock", QStringLiteral("STOK before insert"), QStringLiteral("new.STGTUR = 'i'")},
        auditRefused(QStringLiteral("İADE")),
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        TillEnv env;
        addProducts(env);
        // The trigger is made before the till opens, as the refusal's description requires.
        refusable(env, r);
        TForm12* till = env.openTill();
        env.scan("8690000000011");
        env.scan("8690000000011");
        const qint64 id = env.saleId();
        // The account fields before the return, to show that the refused return left them as they
        // were.
        const QVariantList account = env.db.rows("select SATFIRMAID, SATFIRMAADI from SBASLIK where SATID = :ID",
                                                 {{"ID", id}})
                                         .first();
        Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
        sales::TillBinding b = sales::tillBinding(till);
        // No slip question is queued for the refused attempt.
        refusing(env, true);
        sales::iadeYap(b, "PEŞİN");

        // The trigger's text reaches the cashier's dialogs.
        EXPECT_TRUE(env.dialogs.contains("test: yazilamadi")) << env.dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(headerOf(env, id, "SATAK").toString(), "A");
        EXPECT_EQ(env.db.rows("select SATFIRMAID, SATFIRMAADI from SBASLIK where SATID = :ID", {{"ID", id}}).first(),
                  account);
        EXPECT_DOUBLE_EQ(headerOf(env, id, "SATGENELTOP").toDouble(), 20);
        EXPECT_EQ(storedPrices(env), (QList<double>{10, 10}));
        // No stock row of any kind is left for the sale, and the clipboard gets no number.
        EXPECT_EQ(env.db.scalar("select count(*) from STOK where STASID = :ID", {{"ID", id}}).toInt(), 0);
        EXPECT_EQ(auditRowsOf(env, "İADE"), 0);
        EXPECT_TRUE(env.clipboard.text().isEmpty());
        // The screen shows the sale as stored, open for the next scan.
        EXPECT_EQ(env.saleId(), id);
        EXPECT_TRUE(till->satisAlaniAcik());
        EXPECT_EQ(till->ib1->fieldByName("SATAK").asString(), "A");
        EXPECT_DOUBLE_EQ(till->ib1->fieldByName("SATGENELTOP").asFloat(), 20);
        EXPECT_EQ(shownPrices(till), (QList<double>{10, 10}));

        // With the refusal off, the same sale goes through as an ordinary return of -20 and a new
        // sale opens.
        refusing(env, false);
        env.dialogs.expectQuestion(false, "Bilgi Fişi Yazılsınmı");
        sales::iadeYap(b, "PEŞİN");
        EXPECT_EQ(headerOf(env, id, "SATAK").toString(), "K");
        EXPECT_DOUBLE_EQ(headerOf(env, id, "SATGENELTOP").toDouble(), -20);
        EXPECT_EQ(auditRowsOf(env, "İADE"), 1);
        EXPECT_NE(env.saleId(), id);
    }
}

// A discount is one commit: every line, the note and the audit row, or none.
TEST(TillDiscount, ARefusalHalfWayLeavesEveryLineAtItsPrice) {
    const Refusal refusals[] = {
        {"the second line", QStringLiteral("SFATDETAY before update"),
         QStringLiteral("new.SFATURUNBARKOD = '8690000000042' and new.SFATTUTAR <> old.SFATTUTAR")},
        {"the header's note", QStringLiteral("SBASLIK before update"),
         QStringLiteral("new.SATALAN1 starting with 'Satışa'")},
        auditRefused(QStringLiteral("İNDİRİM")),
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        TillEnv env;
        addProducts(env);
        refusable(env, r);
        TForm12* till = env.openTill();
        env.scan("8690000000028"); // 100,00
        env.scan("8690000000042"); // 5,00
        sales::TillBinding b = sales::tillBinding(till);
        refusing(env, true);
        env.dialogs.expectInput(QStringLiteral("10")).expectQuestion(true, "%10 oranında");
        sales::indirimYap(b);

        EXPECT_TRUE(env.dialogs.contains("test: yazilamadi")) << env.dialogs.texts().join(" | ").toStdString();
        // DEFTER is still stored at 100, so that line's change is not kept: 100 + 5 = 105.
        EXPECT_EQ(storedPrices(env), (QList<double>{100, 5}));
        EXPECT_DOUBLE_EQ(env.headerTotal(), 105);
        EXPECT_TRUE(env.header("SATALAN1").isNull());
        EXPECT_EQ(auditRowsOf(env, "İNDİRİM"), 0);
        EXPECT_EQ(shownPrices(till), (QList<double>{100, 5}));
        EXPECT_TRUE(till->ib1->fieldByName("SATALAN1").isNull());
        EXPECT_TRUE(till->satisAlaniAcik());

        // Not refused: the discount is one commit, its audit row in it.
        refusing(env, false);
        // Counts the transaction ends on the program's connection from here on; the discount must
        // take exactly one commit.
        TransactionEnds ends(dm1->ib1);
        env.dialogs.expectInput(QStringLiteral("10")).expectQuestion(true);
        sales::indirimYap(b);
        EXPECT_EQ(ends.commits, 1) << env.dialogs.texts().join(" | ").toStdString();
        // At 10 %, 100 becomes 90 and 5 becomes 4,5.
        EXPECT_EQ(storedPrices(env), (QList<double>{90, 4.5}));
        EXPECT_EQ(auditRowsOf(env, "İNDİRİM"), 1);
    }
}

// After the return is claimed (committed at once, for the other tills), the
// offset on the sale and its audit row are one commit; refused, the sale is
// as it was and the return is free again.
TEST(TillOffset, ARefusalAfterTheClaimFreesTheReturnAndLeavesTheSale) {
    const Refusal refusals[] = {
        {"the header's note", QStringLiteral("SBASLIK before update"),
         QStringLiteral("new.SATALAN1 starting with 'İADE S.NO'")},
        auditRefused(QStringLiteral("İADE İSKONTO")),
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        TillEnv env;
        addProducts(env);
        refusable(env, r);
        TForm12* till = env.openTill();
        const qint64 iade = makeReturnOfTwo(env, till);
        const QString iadeNo = QString::number(iade);
        env.scan("8690000000028"); // 100,00
        sales::TillBinding b = sales::tillBinding(till);
        refusing(env, true);
        env.dialogs.expectInput(iadeNo).expectQuestion(true);
        sales::iadeDus(b);

        EXPECT_TRUE(env.dialogs.contains("test: yazilamadi")) << env.dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(storedPrices(env), (QList<double>{100}));
        EXPECT_DOUBLE_EQ(env.headerTotal(), 100);
        EXPECT_TRUE(env.header("SATALAN1").isNull());
        // The return's own note is empty again, so the claim was given back.
        EXPECT_TRUE(headerOf(env, iade, "SATALAN1").isNull());
        EXPECT_EQ(auditRowsOf(env, "İADE İSKONTO"), 0);
        EXPECT_EQ(shownPrices(till), (QList<double>{100}));
        EXPECT_TRUE(till->ib1->fieldByName("SATALAN1").isNull());

        // Not refused: the claim, then the offset with its audit row.
        refusing(env, false);
        TransactionEnds ends(dm1->ib1);
        env.dialogs.expectInput(iadeNo).expectQuestion(true);
        sales::iadeDus(b);
        // Two commits: the claim of the return, then the offset together with its audit row.
        EXPECT_EQ(ends.commits, 2);
        // 100 − 20 = 80.
        EXPECT_EQ(storedPrices(env), (QList<double>{80}));
        EXPECT_EQ(auditRowsOf(env, "İADE İSKONTO"), 1);
    }
}

// A price typed for a product without one: its permanent price change, the
// line and the audit row are one commit.
TEST(TillPriceEdit, ARefusalLeavesTheProductsPriceAndTheLineAsStored) {
    const Refusal refusals[] = {
        {"the line's second post", QStringLiteral("SFATDETAY before update"),
         QStringLiteral("new.SFATANATUTAR is distinct from old.SFATANATUTAR")},
        auditRefused(QStringLiteral("DEĞİŞTİRME")),
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        TillEnv env;
        refusable(env, r);
        TForm12* till = env.openTill();
        env.scan("8691234567890"); // no such product: a line at price 0
        const qint64 uid = env.lines("SFATUID").first()[0].toLongLong();
        sales::TillBinding b = sales::tillBinding(till);
        refusing(env, true);
        env.dialogs.expectQuestion(true, "Ürünün Fiyatı Kalıcı olarak Güncellensin mi?");
        till->ib2->edit();
        till->ib2->fieldByName("SFATTUTAR").setAsFloat(12.5);
        sales::satirDegeriDegisti(b, "SFATTUTAR");

        EXPECT_TRUE(env.dialogs.contains("test: yazilamadi")) << env.dialogs.texts().join(" | ").toStdString();
        // Refused, the product keeps price 0, no price history row is written, and the line stays
        // at 0, both stored and shown.
        EXPECT_DOUBLE_EQ(
            env.db.scalar("select USONSATFIY from URUNLER where UID = :U", {{"U", uid}}).toDouble(), 0);
        EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG where UID = :U", {{"U", uid}}).toInt(), 0);
        EXPECT_EQ(storedPrices(env), (QList<double>{0}));
        EXPECT_DOUBLE_EQ(env.headerTotal(), 0);
        EXPECT_EQ(auditRowsOf(env, "DEĞİŞTİRME"), 0);
        EXPECT_EQ(shownPrices(till), (QList<double>{0}));

        refusing(env, false);
        // Allowed, the permanent price, the line and the audit row are one commit.
        TransactionEnds ends(dm1->ib1);
        env.dialogs.expectQuestion(true, "Ürünün Fiyatı Kalıcı olarak Güncellensin mi?");
        till->ib2->edit();
        till->ib2->fieldByName("SFATTUTAR").setAsFloat(12.5);
        sales::satirDegeriDegisti(b, "SFATTUTAR");
        EXPECT_EQ(ends.commits, 1);
        EXPECT_DOUBLE_EQ(
            env.db.scalar("select USONSATFIY from URUNLER where UID = :U", {{"U", uid}}).toDouble(), 12.5);
        EXPECT_EQ(storedPrices(env), (QList<double>{12.5}));
        EXPECT_EQ(auditRowsOf(env, "DEĞİŞTİRME"), 1);
    }
}

// A rename whose line the database refuses leaves the product's name too:
// nothing of it is carried by the next commit (the next scan's).
TEST(TillRename, ARefusedLineLeavesTheProductsName) {
    TillEnv env;
    addProducts(env);
    // Refuses any change of a line's product name, while the product table itself stays writable.
    refusable(env, {"the line", QStringLiteral("SFATDETAY before update"),
                    QStringLiteral("new.SFATURUNAD <> old.SFATURUNAD")});
    TForm12* till = env.openTill();
    env.scan("8691234567890");
    const QString uid = env.lines("SFATUID").first()[0].toString();
    const QString name = env.db.scalar("select UAD from URUNLER where UID = :U", {{"U", uid}}).toString();
    sales::TillBinding b = sales::tillBinding(till);
    refusing(env, true);
    env.dialogs.expectInput(QStringLiteral("KIRMIZI KALEM"), "Tanımsız Ürün Adı Girin:");
    sales::satirCiftTiklandi(b, "SFATURUNAD");
    EXPECT_TRUE(env.dialogs.contains("test: yazilamadi")) << env.dialogs.texts().join(" | ").toStdString();
    // The line on the screen is put back to the product's stored name.
    EXPECT_EQ(till->ib2->fieldByName("SFATURUNAD").asString(), name);

    // The scan commits the sale; the product and its line must still carry the old name, so
    // nothing of the refused rename was left pending for it.
    env.scan("8690000000011");
    ASSERT_EQ(env.lineCount(), 2);
    EXPECT_EQ(env.db.scalar("select UAD from URUNLER where UID = :U", {{"U", uid}}).toString(), name);
    EXPECT_EQ(env.lines("SFATURUNAD").first()[0].toString(), name);

    // Allowed: the rename and its line in one commit.
    refusing(env, false);
    // The scan moved the line cursor, so it is put back on the undefined product's line, the first
    // one.
    till->ib2->first();
    TransactionEnds ends(dm1->ib1);
    env.dialogs.expectInput(QStringLiteral("KIRMIZI KALEM"));
    sales::satirCiftTiklandi(b, "SFATURUNAD");
    // Allowed, the product's rename and its line's name are written in one commit.
    EXPECT_EQ(ends.commits, 1);
    EXPECT_EQ(env.db.scalar("select UAD from URUNLER where UID = :U", {{"U", uid}}).toString(), "KIRMIZI KALEM");
    EXPECT_EQ(env.lines("SFATURUNAD").first()[0].toString(), "KIRMIZI KALEM");
}
