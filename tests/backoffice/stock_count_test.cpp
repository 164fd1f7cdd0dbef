// The stock count TForm18 on the product card's bench: stocktakes, scans,
// "Hesapla", "Sayım Sonucu" and "Stok Eşitle" checked by the committed rows;
// a finished stocktake is locked; a failing write leaves nothing behind.
#include "backoffice/stock_count.h"
#include "backoffice/stock_queries.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "tests/backoffice/product_env.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// A shop of three priced products with known ledger sums: ÇAY 4, SABUN 9 bought minus 2 sold = 7,
// and TUZ with no ledger rows, so each count below gives a worked difference.
struct CountEnv : ProductEnv {
    // The prepare callback is handed to ProductEnv, letting a test change the database, as the
    // failing-write test does with a trigger.
    explicit CountEnv(const std::function<void(TestDb&)>& prepare = {}) : ProductEnv(prepare) {
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONALFIYAT", 8}, {"USONSATFIY", 10}});
        soap = addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "SABUN"}, {"USONALFIYAT", 3}, {"USONSATFIY", 4.5}});
        salt = addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "TUZ"}, {"USONALFIYAT", 1.25}, {"USONSATFIY", 2}});
        addStock(tea, 4);
        addStock(soap, 9);
        addStock(soap, -2, QStringLiteral("satış"));
    }
    // Ledger sum for a product id, 0 when it has no rows.
    int stock(qint64 uid) {
        return db.scalar("select coalesce(sum(STADET), 0) from STOK where STUID = :U", {{"U", QString::number(uid)}})
            .toInt();
    }
    // A new stocktake, answered "E".
    qint64 open(TForm18& form) {
        // Answers the prompt with E so that yeniSayim opens a stocktake; the new id is then read
        // back from the form.
        dialogs.expectInput(QStringLiteral("E"), "Eminmisiniz(E/H)");
        EXPECT_TRUE(form.yeniSayim());
        return form.currentStocktake();
    }
    // An ASSERT failure here only returns from this helper, so the calling test goes on with the
    // line or quantity missing.
    void count(TForm18& form, const QString& code, const QString& quantity) {
        ASSERT_EQ(form.scan(code), TForm18::ScanResult::Added) << code.toStdString();
        ASSERT_TRUE(form.setQuantity(quantity));
    }
    qint64 tea = 0, soap = 0, salt = 0;
};

} // namespace

TEST(StockCount, CountsBecomeTheStockOnceAndTheFinishedStocktakeIsLocked) {
    CountEnv env;
    TForm18 form;
    form.show();
    const qint64 id = env.open(form);
    ASSERT_GT(id, 0);
    // A new stocktake's number equals its id.
    EXPECT_EQ(env.db.scalar("select STKSYMNO from STSYMTBL where STKSYMID = :S", {{"S", id}}).toLongLong(), id);
    // Starter ADMIN joined with the finished flag H, an open stocktake.
    EXPECT_EQ(env.db.scalar("select STKSYMYAPAN || STKSYMBITTIMI from STSYMTBL where STKSYMID = :S", {{"S", id}})
                  .toString(),
              "ADMINH");
    EXPECT_TRUE(form.gb3->isEnabled());

    env.count(form, "8690000000011", "3"); // ledger 4
    env.count(form, "8690000000011", "2");
    env.count(form, "8690000000028", "2"); // ledger 7
    env.count(form, "8690000000035", "5"); // no ledger rows
    // Label9 shows the current line number and the total: four scans make four lines, the last one
    // current.
    EXPECT_EQ(form.Label9->text(), "Satır No/Toplam:4/4");
    EXPECT_EQ(env.db.scalar("select count(*) from STKOKUNAN where STKSYMID = :S and STKOKUYAN = 'ADMIN'",
                            {{"S", id}}).toInt(),
              4);

    // Hesapla fills each line's ledger sum; the salt line has none and stays null, shown here as
    // -1.
    ASSERT_TRUE(form.Hesapla());
    EXPECT_EQ(env.db.scalar("select list(coalesce(STKDRM, -1), ',') from (select STKDRM from STKOKUNAN "
                            "where STKSYMID = :S order by STKOKID)",
                            {{"S", id}}).toString(),
              "4,4,7,-1");
    // Results group the lines per product: tea 3 + 2 - 4 = 1, soap 2 - 7 = -5, salt 5 - 0 = 5;
    // each is valued at purchase and sale price, e.g. soap -5 × 3 = -15 and -5 × 4.5 = -22.5.
    ASSERT_TRUE(form.sayimSonucu());
    EXPECT_TRUE(env.dialogs.contains("YENİ SONUÇ ÇIKACARILACAKTIR!!!.."));
    const auto results = env.db.rows("select STKUID, STKUAD, STKSNC, STKALFIYDEG, STKSATFIYDEG from STKSONUC "
                                     "where STKSYMID = :S order by STKSNCID",
                                     {{"S", id}});
    ASSERT_EQ(results.size(), 3);
    struct Expected {
        qint64 uid;
        const char* name;
        int result;
        double cost, sale;
    } expected[] = {{env.tea, "ÇAY", 1, 8, 10}, {env.soap, "SABUN", -5, -15, -22.5}, {env.salt, "TUZ", 5, 6.25, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i][0].toLongLong(), expected[i].uid);
        EXPECT_EQ(results[i][1].toString(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(results[i][2].toInt(), expected[i].result);
        EXPECT_DOUBLE_EQ(results[i][3].toDouble(), expected[i].cost);
        EXPECT_DOUBLE_EQ(results[i][4].toDouble(), expected[i].sale);
    }
    // Totals of those values, shown with decimal commas: cost 8 - 15 + 6.25 = -0.75, sale 10 -
    // 22.5 + 10 = -2.5.
    EXPECT_EQ(form.Label5->text(), "Maliyet Top: -0,75");
    EXPECT_EQ(form.Label6->text(), "Sat.Fiy.Top: -2,5");

    // The confirmation stokEsitle asks is answered yes in advance.
    env.dialogs.expectQuestion(true, "Stok Sayımları Sisteme İşlenecek");
    ASSERT_TRUE(form.stokEsitle());
    EXPECT_EQ(form.Label10->text(), "Stok Eşitleme BİTTİ");
    EXPECT_TRUE(env.dialogs.contains("Stok Sayımı Başarıyla İşlendi"));
    // Pressed again: refused, the corrections stay as written once.
    EXPECT_FALSE(form.stokEsitle());
    // The ledger after the single set of corrections: tea 4 + 1 = 5, soap 7 - 5 = 2, salt 0 + 5 =
    // 5; the refused second press added nothing.
    EXPECT_EQ(env.stock(env.tea), 5);
    EXPECT_EQ(env.stock(env.soap), 2);
    EXPECT_EQ(env.stock(env.salt), 5);
    // Correction rows are found by the stocktake's mark in STASFNO and read in insert order: tea,
    // soap, salt.
    const auto rows = env.db.rows("select STUID, STADET, STTIP, STASID, STISTARIH from STOK where STASFNO = :M "
                                  "order by STID",
                                  {{"M", backoffice::stock::countMark(id)}});
    ASSERT_EQ(rows.size(), 3);
    // Soap's -5 correction is written as alış and salt's +5 as satış.
    EXPECT_EQ(rows[1][1].toInt(), -5);
    EXPECT_EQ(rows[1][2].toString(), "alış");
    EXPECT_EQ(rows[2][2].toString(), "satış");
    EXPECT_TRUE(rows[0][3].isNull()) << "no document key a purchase or sale could share";
    EXPECT_EQ(rows[0][4].toDate(), env.today());
    EXPECT_EQ(env.db.scalar("select STKSYMBITTIMI from STSYMTBL where STKSYMID = :S", {{"S", id}}).toString(), "E");

    // Locked: the areas are off and no step changes the finished stocktake.
    EXPECT_FALSE(form.gb3->isEnabled());
    EXPECT_FALSE(form.gb4->isEnabled());
    // Steps that would write also answer false or Refused, and neither the ledger nor the four
    // lines change.
    EXPECT_FALSE(form.Hesapla());
    EXPECT_FALSE(form.sayimSonucu());
    EXPECT_EQ(form.scan("8690000000011"), TForm18::ScanResult::Refused);
    EXPECT_EQ(env.stock(env.tea), 5);
    EXPECT_EQ(env.db.scalar("select count(*) from STKOKUNAN where STKSYMID = :S", {{"S", id}}).toInt(), 4);
    EXPECT_TRUE(env.dialogs.contains("Bitmiş Sayım Değiştirilemez"));
}

TEST(StockCount, OnlyACapitalEOpensAStocktake) {
    CountEnv env;
    TForm18 form;
    form.show();
    // Three refused answers: H, a lowercase e and no answer at all, given as an empty optional.
    for (const std::optional<QString>& answer : {std::optional<QString>("H"), std::optional<QString>("e"),
                                                 std::optional<QString>()}) {
        env.dialogs.expectInput(answer, "Eminmisiniz(E/H)");
        EXPECT_FALSE(form.yeniSayim());
    }
    // No stocktake row was written and the count area stays disabled.
    EXPECT_EQ(env.db.scalar("select count(*) from STSYMTBL").toInt(), 0);
    EXPECT_FALSE(form.gb3->isEnabled());
}

TEST(StockCount, ScansThatFindNoneOrSeveralProducts) {
    CountEnv env;
    // EKMEK's extra barcodes are two lines separated by CRLF; each whole line is a code of its
    // own.
    env.addProduct({{"UBARKOD", "2000000000017"}, {"UAD", "EKMEK"}, {"OBRK2", "111222\r\n333444"}, {"USONSATFIY", 5}});
    TForm18 form;
    form.show();
    const qint64 id = env.open(form);

    // An unknown code answers NotFound and names the code in the dialog.
    EXPECT_EQ(form.scan("999888777"), TForm18::ScanResult::NotFound);
    EXPECT_EQ(env.dialogs.lastText(), "999888777: Bu Barkodda ürün yok..");

    // A line of the extra barcodes finds its product.
    ASSERT_EQ(form.scan("333444"), TForm18::ScanResult::Added);
    // The line stores the product's main barcode, not the scanned extra one, and the scan box is
    // emptied afterwards.
    EXPECT_EQ(env.db.scalar("select STKBARKOD from STKOKUNAN where STKSYMID = :S", {{"S", id}}).toString(),
              "2000000000017");
    EXPECT_TRUE(form.Edit1->text().isEmpty());

    // Several: the finder is asked on the priced products containing the text.
    backoffice::Selection asked;
    // The finder is replaced by a hook that keeps the selection it is given, so the test can run
    // that query itself.
    TForm18::openFinder = [&](TForm18&, const backoffice::Selection& s) { asked = s; };
    EXPECT_EQ(form.scan("869000"), TForm18::ScanResult::Choosing);
    TForm18::openFinder = nullptr;
    // The form stays disabled while a choice is pending; with no finder to answer, the test
    // enables it again by hand.
    EXPECT_FALSE(form.isEnabled());
    form.setEnabled(true);
    // Running the offered SQL with its parameters gives tea, soap and salt, the three main
    // barcodes containing 869000; EKMEK's 2000000000017 does not.
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(asked.sql);
    for (auto it = asked.params.cbegin(); it != asked.params.cend(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.open();
    EXPECT_EQ(q.recordCount(), 3);

    // A quantity that is no number keeps the scan's count.
    ASSERT_TRUE(form.setQuantity("4"));
    // 4a is no number, so setQuantity answers false and the line keeps 4.
    EXPECT_FALSE(form.setQuantity("4a"));
    EXPECT_EQ(env.db.scalar("select STKMIKTAR from STKOKUNAN where STKSYMID = :S", {{"S", id}}).toInt(), 4);
}

// A scanned code is looked for exactly first (main and extra barcodes): a
// full code that also stands inside a longer main barcode counts its own
// product. Only a code no product has exactly is looked for inside the main
// barcodes (or as a whole line of the extra barcodes); '%' and '_' are
// literal. Several products with the code exactly are offered alone.
TEST(StockCount, AScannedCodeFindsItsOwnProductBeforeThoseContainingIt) {
    CountEnv env;
    // ÇAY UZUN's barcode contains the tea code, so an exact tea scan must not also find it.
    env.addProduct({{"UBARKOD", "18690000000011"}, {"UAD", "ÇAY UZUN"}, {"USONSATFIY", 10}});
    const qint64 bread =
        env.addProduct({{"UBARKOD", "2000000000017"}, {"UAD", "EKMEK"}, {"OBRK2", "111222\r\n333444"}, {"USONSATFIY", 5}});
    const qint64 wild = env.addProduct({{"UBARKOD", "12%45_78"}, {"UAD", "YÜZDE"}, {"USONSATFIY", 7}});
    env.addProduct({{"UBARKOD", "12345678"}, {"UAD", "DÜZ"}, {"USONSATFIY", 7}});
    const qint64 twinA = env.addProduct({{"UBARKOD", "5550000000011"}, {"UAD", "İKİZ A"}, {"OBRK2", "777888"}, {"USONSATFIY", 3}});
    const qint64 twinB = env.addProduct({{"UBARKOD", "5550000000028"}, {"UAD", "İKİZ B"}, {"OBRK2", "777888"}, {"USONSATFIY", 3}});
    env.addProduct({{"UBARKOD", "5557778889"}, {"UAD", "İÇİNDE"}, {"USONSATFIY", 3}});
    const qint64 letters =
        env.addProduct({{"UBARKOD", "3000000000016"}, {"UAD", "HARFLİ"}, {"OBRK2", "AB-12\r\n"}, {"USONSATFIY", 4}});
    // The part-of-a-code search reads the main barcodes as they are now.
    const qint64 moved = env.addProduct({{"UBARKOD", "4000000000015"}, {"UAD", "YENİ KOD"}, {"USONSATFIY", 4}});
    env.db.exec("update URUNLER set UBARKOD = '4440000000019' where UID = :U", {{"U", moved}});
    const qint64 gone = env.addProduct({{"UBARKOD", "6000000000014"}, {"UAD", "SİLİNEN"}, {"USONSATFIY", 4}});
    env.db.exec("delete from URUNLER where UID = :U", {{"U", gone}});
    struct Case {
        const char* name;
        QString code;
        QList<qint64> found;
        bool exactly;
    };
    // Worked cases: 0000000017 ends only EKMEK's main barcode; 2%45_7 would also match DÜZ's
    // 12345678 if % and _ were wildcards; ab-12 differs in case from HARFLİ's line AB-12 yet finds
    // it, though not exactly; 777888 is both twins' extra code and also sits inside İÇİNDE's
    // 5557778889.
    const Case cases[] = {
        {"a code also inside a longer main barcode", "8690000000011", {env.tea}, true},
        {"an extra barcode", "333444", {bread}, true},
        {"no exact code: the one containing it", "0000000017", {bread}, false},
        {"'%' and '_' literally", "2%45_7", {wild}, false},
        {"a part of an extra barcode is no match", "1112", {}, false},
        {"two with the code exactly", "777888", {twinA, twinB}, true},
        {"an extra barcode's line in other letters", "ab-12", {letters}, false},
        {"part of a main barcode that was changed", "444000000001", {moved}, false},
        {"part of the barcode it had before", "400000000001", {}, false},
        {"part of a deleted product's barcode", "600000000001", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with the opposite of the expected flag, so the check below proves productsForScan
        // set it.
        bool exactly = !c.exactly;
        QList<qint64> found;
        for (const backoffice::products::ProductRow& p : backoffice::stock::productsForScan(*dm1->ib1, *dm1->ibt1, c.code, &exactly))
            found << p.uid;
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(exactly, c.exactly);
    }

    TForm18 form;
    form.show();
    const qint64 id = env.open(form);
    ASSERT_EQ(form.scan("8690000000011"), TForm18::ScanResult::Added);
    // The scanned tea code became a tea line, not one of ÇAY UZUN.
    EXPECT_EQ(env.db.scalar("select STKUID from STKOKUNAN where STKSYMID = :S", {{"S", id}}).toLongLong(), env.tea);
    // The twins: the finder is offered the two with the code, not İÇİNDE.
    backoffice::Selection asked;
    TForm18::openFinder = [&](TForm18&, const backoffice::Selection& s) { asked = s; };
    EXPECT_EQ(form.scan("777888"), TForm18::ScanResult::Choosing);
    TForm18::openFinder = nullptr;
    form.setEnabled(true);
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(asked.sql);
    for (auto it = asked.params.cbegin(); it != asked.params.cend(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.open();
    QList<qint64> offered;
    // Collects the offered UIDs and sorts them, so the order of the selection's rows does not
    // matter.
    for (; !q.eof(); q.next())
        offered << q.fieldByName("UID").asLargeInt();
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QList<qint64>{twinA, twinB}));
}

TEST(StockCount, AFailingWriteLeavesTheLedgerAndTheStocktakeAsTheyWere) {
    // The ledger refuses one of the corrections.
    CountEnv env([](TestDb& db) {
        // Only a ledger row of exactly -77 is refused; every other insert goes through.
        db.exec("create trigger T_STOK_REFUSE for STOK active before insert position 9 as begin "
                "if (new.STADET = -77) then exception KV_HATA 'refused'; end");
    });
    // Salt gets 78 on the ledger, so its count of 1 makes the refused correction 1 - 78 = -77,
    // while tea's 6 - 4 = +2 would be accepted on its own.
    env.addStock(env.salt, 78);
    TForm18 form;
    form.show();
    const qint64 id = env.open(form);
    env.count(form, "8690000000011", "6");
    env.count(form, "8690000000035", "1"); // 78 on the ledger: −77
    ASSERT_TRUE(form.Hesapla());
    ASSERT_TRUE(form.sayimSonucu());
    env.dialogs.expectQuestion(true, "Stok Eşitmeye");
    // stokEsitle answers false and leaves no marked row: tea stays at 4 rather than 6, the flag
    // stays H and the results area is still enabled, so corrections are written all together or
    // not at all.
    EXPECT_FALSE(form.stokEsitle());
    EXPECT_EQ(env.db.scalar("select count(*) from STOK where STASFNO = :M", {{"M", backoffice::stock::countMark(id)}})
                  .toInt(),
              0);
    EXPECT_EQ(env.stock(env.tea), 4);
    EXPECT_EQ(env.db.scalar("select STKSYMBITTIMI from STSYMTBL where STKSYMID = :S", {{"S", id}}).toString(), "H");
    EXPECT_TRUE(form.gb4->isEnabled());
}
