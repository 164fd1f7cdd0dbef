// Rows the database completes or records by itself.
#include "tests/fixtures/db_test.h"

#include <QDate>

using TriggerTest = DbTest;

namespace {

// Inserts product 5 with known barcode, name, prices, group, firm, origin and a price-change date
// of 29 February 2024. The tests below expect these exact values to be copied into other tables'
// rows.
void addProduct(TestDb& db) {
    db.exec("insert into urunler (uid, ubarkod, uad, usonalfiyat, usonsatfiy, ugrup1, ufirma, umensei, usfiydegtar) "
            "values (5, '8690000000050', 'ŞEFTALİ SUYU 1 L', 12.5, 19.99, 'İÇECEK', 'EGE İÇECEK', 'YERLİ', "
            "'2024-02-29')");
}

} // namespace

// Sale 9 gets one line with its own cashier and one without. A third line points at sale 404,
// which has no header.
TEST_F(TriggerTest, EveryRemovedSaleLineIsRecorded) {
    db().exec("insert into sbaslik (satid, satfatno, satkul) values (9, '9', 'KASA1')");
    db().exec("insert into sfatdetay (sfatbasid, sfaturunbarkod, sfaturunad, sfattutar, sfatmiktar, sfatkul) "
              "values (9, '111', 'ÇİKOLATA', 12.5, 2, 'AYSE')");
    db().exec("insert into sfatdetay (sfatbasid, sfaturunbarkod, sfaturunad, sfattutar, sfatmiktar) "
              "values (9, '222', 'GOFRET', 5, 1)");
    db().exec("insert into sfatdetay (sfatbasid, sfaturunad, sfattutar, sfatmiktar) values (404, 'SAHİPSİZ', 1, 1)");

    // Removes the '111' line first, so it gets the lowest ssid. The second delete then records the
    // other two lines.
    run("delete from sfatdetay where sfaturunbarkod = '111'");
    run("delete from sfatdetay");

    const QList<QVariantList> r =
        db().rows("select sstarih, sssaat, sskasiyer, ssbarkod, ssuad, ssfiyat, ssadet, sssatno from satis_silinen "
                  "order by ssid");
    // One row comes from the first delete and two from the second: nothing is recorded twice.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][0].toDate(), QDate::currentDate());
    EXPECT_FALSE(r[0][1].isNull());
    EXPECT_EQ(r[0][2].toString(), "AYSE");  // who added the line
    EXPECT_EQ(r[0][3].toString(), "111");
    EXPECT_EQ(r[0][4].toString(), QString("ÇİKOLATA"));
    EXPECT_DOUBLE_EQ(r[0][5].toDouble(), 12.5);
    EXPECT_EQ(r[0][6].toInt(), 2);
    EXPECT_EQ(r[0][7].toString(), "9");
    // The '222' line was inserted without sfatkul, so the cashier comes from header 9's satkul.
    EXPECT_EQ(r[1][2].toString(), "KASA1");  // else the sale's cashier
    EXPECT_EQ(r[2][7].toString(), "404");    // header already gone: the sale id
}

// Only the product id and user columns are given; every other column must come from product 5.
TEST_F(TriggerTest, ShortageListRowIsCompletedFromProduct) {
    addProduct(db());
    run("insert into URUNLISTESI (UID, ULKUL, ULKULAD) values ( :UID, :ULKUL, :ULKULAD)",
        {{"UID", 5}, {"ULKUL", "ADMIN"}, {"ULKULAD", QString("YÖNETİCİ")}});
    // Product 777 does not exist, yet the row must still be stored.
    run("insert into URUNLISTESI (UID, ULKUL, ULKULAD) values (777, 'ADMIN', '')");
    // first() takes the row with the lowest ulid, which is the product-5 row.
    const QVariantList r = db().rows("select ulid, ultarih, ulsaat, ulbarkod, ulad, ulgrup1, ulalfiy, ulsatfiy, ulfirma, "
                                     "ultamamlandi, ulkul from urunlistesi order by ulid")
                               .first();
    EXPECT_EQ(r[0].toInt(), 1);
    EXPECT_EQ(r[1].toDate(), QDate::currentDate());
    EXPECT_FALSE(r[2].isNull());
    EXPECT_EQ(r[3].toString(), "8690000000050");
    EXPECT_EQ(r[4].toString(), QString("ŞEFTALİ SUYU 1 L"));
    EXPECT_EQ(r[5].toString(), QString("İÇECEK"));
    EXPECT_DOUBLE_EQ(r[6].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(r[7].toDouble(), 19.99);
    EXPECT_EQ(r[8].toString(), QString("EGE İÇECEK"));
    // A newly listed row starts as not completed, stored as "H".
    EXPECT_EQ(r[9].toString(), "H");
    EXPECT_EQ(r[10].toString(), "ADMIN");
    // An unknown product is listed without product columns rather than refused.
    EXPECT_EQ(count("select count(*) from urunlistesi where uid = 777 and ulad is null"), 1);
}

// RFURID is passed as the text '5' and still finds product 5.
TEST_F(TriggerTest, ShelfLabelRowIsCompletedFromProduct) {
    addProduct(db());
    run("insert into RAFBARKODU (RFURID, kul) values (:RFURID, :kul)", {{"RFURID", "5"}, {"kul", "ADMIN"}});
    // The pool screen gives the label texts itself; only origin and date are added.
    run("insert into RAFBARKODU (RFURID, RFBRKDNO, RFBRKDURAD, RFSATFIY, KUL) values ('5', '999', 'ELLE', 7, 'AYSE')");
    const QList<QVariantList> r =
        db().rows("select rfbrkdno, rfbrkdurad, rfsatfiy, umensei, rffiydegtar, kul from rafbarkodu order by rfbrkid");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][0].toString(), "8690000000050");
    EXPECT_EQ(r[0][1].toString(), QString("ŞEFTALİ SUYU 1 L"));
    EXPECT_DOUBLE_EQ(r[0][2].toDouble(), 19.99);
    EXPECT_EQ(r[0][3].toString(), QString("YERLİ"));
    // The stored '2024-02-29' comes back as day.month.year text.
    EXPECT_EQ(r[0][4].toString(), "29.02.2024");
    EXPECT_EQ(r[0][5].toString(), "ADMIN");
    EXPECT_EQ(r[1][0].toString(), "999");
    EXPECT_EQ(r[1][1].toString(), "ELLE");
    EXPECT_DOUBLE_EQ(r[1][2].toDouble(), 7);
    // Even with the label texts given by hand, the origin is still filled from the product.
    EXPECT_EQ(r[1][3].toString(), QString("YERLİ"));
}

// The date of the last sale-price change moves only when the sale price does.
TEST_F(TriggerTest, PriceChangeDateFollowsSalePrice) {
    addProduct(db());
    const QDate old(2024, 2, 29);
    struct Step {
        const char* sql;
        bool moves;
    } steps[] = {
        {"update urunler set uad = 'YENİ AD' where uid = 5", false},
        {"update urunler set usonalfiyat = 13 where uid = 5", false},
        {"update urunler set usonsatfiy = 19.99 where uid = 5", false},
        {"update urunler set usonsatfiy = 21.5 where uid = 5", true},
    };
    // The steps run in order on the same row. Setting the sale price to its current value 19.99
    // must keep the old date, and only 21.5 moves it to today.
    for (const Step& s : steps) {
        run(s.sql);
        EXPECT_EQ(db().scalar("select usfiydegtar from urunler where uid = 5").toDate(),
                  s.moves ? QDate::currentDate() : old)
            << s.sql;
    }
    // Resets the date first so the next check can tell that a change to null also counts as a
    // change.
    run("update urunler set usfiydegtar = '2024-01-01' where uid = 5");
    run("update urunler set usonsatfiy = null where uid = 5");
    EXPECT_EQ(db().scalar("select usfiydegtar from urunler where uid = 5").toDate(), QDate::currentDate());
    // A new product with a sale price but no date gets today's date.
    run("insert into urunler (uad, usonsatfiy) values ('YENİ ÜRÜN', 5)");
    EXPECT_EQ(db().scalar("select usfiydegtar from urunler where uad = 'YENİ ÜRÜN'").toDate(), QDate::currentDate());
}

// The discount of a line against its amount before discounts.
TEST_F(TriggerTest, LineDiscountAgainstUndiscountedAmount) {
    // Each case expects sfatisk = sfattoplam − sfatanatutar. For example, 17.98 − 19.98 = −2, and
    // a return line gives −18 − (−20) = 2. A null amount before discounts gives 0.
    struct Case {
        QVariant anatutar;
        double toplam;
        double isk;
    } cases[] = {{19.98, 17.98, -2.0}, {10.0, 10.0, 0.0}, {QVariant(), 50.0, 0.0}, {-20.0, -18.0, 2.0}};
    for (const Case& c : cases) {
        run("insert into sfatdetay (sfatbasid, sfatanatutar, sfattoplam) values (1, :a, :t)",
            {{"a", c.anatutar}, {"t", c.toplam}});
        EXPECT_NEAR(num("select sfatisk from sfatdetay where sfatid = (select max(sfatid) from sfatdetay)"), c.isk, 1e-9);
    }
    // An update recomputes the discount: 15 − 19.98 = −4.98.
    run("update sfatdetay set sfattoplam = 15 where sfatanatutar = 19.98");
    EXPECT_NEAR(num("select sfatisk from sfatdetay where sfatanatutar = 19.98"), -4.98, 1e-9);
    // Every line inserted above also got a time, though none gave one.
    EXPECT_EQ(count("select count(*) from sfatdetay where sfatsaat is null"), 0);
}

// URUNBARKOD holds each product's extra barcodes (the lines of OBRK2) after
// every write of URUNLER, whoever writes it.
TEST_F(TriggerTest, ExtraBarcodeTableFollowsEveryWriteOfTheProduct) {
    // Returns the product's extra barcodes, sorted and joined by commas; it returns "" when there
    // are none.
    auto codes = [this](int uid) {
        QStringList c;
        for (const QVariantList& r :
             db().rows("select BARKOD from URUNBARKOD where UID = :u order by BARKOD", {{"u", uid}}))
            c << r[0].toString();
        return c.join(',');
    };
    const QString crlf = QStringLiteral("\r\n");
    struct Case {
        const char* what;
        QString obrk2;
        const char* codes;
    };
    // Each case overwrites OBRK2 of product 7. URUNBARKOD must then hold exactly the trimmed,
    // non-blank, distinct lines. A 101-character line is left out of the table.
    const Case cases[] = {
        {"one code", "8690000000111", "8690000000111"},
        {"CR LF lines as the product card writes them", "111" + crlf + "222" + crlf + "333", "111,222,333"},
        {"lone LF and CR, blank lines and spaces", "111\n\n 222 \r" + crlf + "  ", "111,222"},
        {"a code twice", "111" + crlf + "111", "111"},
        {"a line longer than the table keeps is left to the containing search",
         "111" + crlf + QString(101, QLatin1Char('9')), "111"},
        {"emptied", "", ""},
    };
    // The insert alone must already fill URUNBARKOD.
    run("insert into URUNLER (UID, UAD, OBRK2) values (7, 'ÜRÜN', '8690000000999')");
    EXPECT_EQ(codes(7), "8690000000999") << "insert";
    for (const Case& c : cases) {
        run("update URUNLER set OBRK2 = :k where UID = 7", {{"k", c.obrk2}});
        EXPECT_EQ(codes(7), c.codes) << c.what;
    }
    run("update URUNLER set OBRK2 = null where UID = 7");
    EXPECT_EQ(codes(7), "") << "null";

    // Changing only UAD must keep the barcode rows as they are.
    run("update URUNLER set OBRK2 = '555' where UID = 7");
    run("update URUNLER set UAD = 'BAŞKA' where UID = 7");
    EXPECT_EQ(codes(7), "555") << "another column changed";
    // Changing the key moves the rows from UID 7 to UID 8.
    run("update URUNLER set UID = 8 where UID = 7");
    EXPECT_EQ(codes(7), "") << "key changed";
    EXPECT_EQ(codes(8), "555") << "key changed";

    // The product merge and the product delete procedure write URUNLER too.
    run("insert into URUNLER (UID, UAD, OBRK2) values (9, 'ESKİ', '777')");
    // The procedure removes product 9, and its barcode rows go with it.
    run("execute procedure URUN_SIL('9')");
    EXPECT_EQ(codes(9), "") << "URUN_SIL";
    // After product 8 is deleted, no barcode rows remain for any product.
    run("delete from URUNLER where UID = 8");
    EXPECT_EQ(db().scalar("select count(*) from URUNBARKOD").toInt(), 0) << "delete";
}
