// The product finder: the word search, the caller's list, the pick into the
// retail till as caller "par", re-sorting, closing and a caller that is gone.
#include "tests/sales/completion_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/product_finder.h"
#include "shell/mainform.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Six products cover the word search, the extra barcode, the zero price and two foreign
// currencies; each test starts on a new till sale registered as caller "par".
class CompletionFinderTest : public ::testing::Test {
protected:
    CompletionEnv env;
    // Ids of the seeded products, used to locate rows and to check the written sale lines.
    qint64 kalemMavi = 0, maviKalem = 0, kirmizi = 0, bedava = 0, euro = 0, dolar = 0;

    void SetUp() override {
        // This product carries the cost, ÖTV, code and group that the single-hit test expects on
        // the sale line.
        kalemMavi = env.addProduct({{"UBARKOD", "8690000000011"},
                                    {"UAD", "KALEM MAVİ TÜKENMEZ"},
                                    {"USONSATFIY", 10.0},
                                    {"USONALFIYAT", 4.0},
                                    {"UOTV", 5},
                                    {"UKOD", "K1"},
                                    {"UGRUP1", "KIRTASIYE"}});
        // Besides matching in either case and word order, this product has an extra barcode in
        // OBRK2.
        maviKalem = env.addProduct({{"UBARKOD", "8690000000028"},
                                    {"UAD", "Mavi Kalem Kurşun"},
                                    {"USONSATFIY", 20.0},
                                    {"OBRK2", "2000000000017"}});
        kirmizi =
            env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "KALEM KIRMIZI"}, {"USONSATFIY", 5.0}});
        // Priced 0, so it is left out of both the barcode list and the word search results.
        bedava =
            env.addProduct({{"UBARKOD", "8690000000042"}, {"UAD", "KALEM MAVİ NUMUNE"}, {"USONSATFIY", 0.0}});
        // UPARTINO names the currency of the price; the foreign-currency tests convert or refuse
        // on it.
        euro = env.addProduct({{"UBARKOD", "4000000000017"},
                               {"UAD", "EURO ÇİKOLATA"},
                               {"USONSATFIY", 2.0},
                               {"UPARTINO", "EURO"},
                               {"USONALFIYAT", 1.0}});
        dolar = env.addProduct({{"UBARKOD", "5000000000014"},
                                {"UAD", "DOLAR KAHVE"},
                                {"USONSATFIY", 10.0},
                                {"UPARTINO", "DOLAR"},
                                {"USONALFIYAT", 6.0}});
        env.newSale();
        registerTillAsFinderCaller(env.till.get(), env.till->ib1, env.till->ib2, env.till->Edit3);
    }
    // Unregistering keeps the "par" caller from leaking into later tests.
    void TearDown() override { TForm30::unregisterCaller("par"); }

    // Reads UAD from every row in order through rowValue with the field's index.
    QStringList names(TForm30* f) {
        QStringList out;
        for (int r = 0; r < f->ib1->recordCount(); ++r)
            out << f->ib1->rowValue(r, f->ib1->fieldByName("UAD").index()).toString();
        return out;
    }
    // The caller's list of products whose barcodes contain the code.
    void listBarcode(TForm30* f, const QString& code) {
        // The code is wrapped in '%' on both sides, so any main or extra barcode containing it
        // matches; only priced products are listed, cheapest first. For "869000000" four products
        // match, but the one priced 0 drops out and three remain.
        f->openSelection(
            "select * from URUNLER where (UBARKOD like :KOD or OBRK2 like :KOD) and USONSATFIY > 0 "
            "order by USONSATFIY",
            {{"KOD", "%" + code + "%"}});
    }
    QList<QVariantList> lines(const QString& cols) {
        // cols is pasted into the SQL, so callers pass only column lists; rows come back in SFATID
        // order, the order the lines were written.
        return env.db.rows("select " + cols + " from SFATDETAY where SFATBASID = :ID order by SFATID",
                           {{"ID", env.till->saleId()}});
    }
};

TEST_F(CompletionFinderTest, WordSearchFindsEveryWordInAnyOrderAndCaseMostExpensiveFirst) {
    TForm30* f = TForm30::openFor("sat"); // no such caller registered: nothing is written anywhere
    EXPECT_EQ(f->windowTitle(), "Ürün Bul");
    EXPECT_EQ(f->Edit1->text(), "Ürün Adını Girin");
    // Leading, trailing and doubled spaces are ignored, and both words must appear in any order
    // and case; the priced 20 product comes before the priced 10 one, and the priced 0 one is not
    // found.
    EXPECT_TRUE(f->search("  kalem   MAVİ "));
    EXPECT_EQ(names(f), QStringList({"Mavi Kalem Kurşun", "KALEM MAVİ TÜKENMEZ"}));
    // Label2 shows the current row over the row count.
    EXPECT_EQ(f->Label2->text(), "1/2");
    EXPECT_FALSE(f->Label3->isVisible());

    // A title click keeps the searched products and orders them by that column.
    f->DBGrid1->horizontalHeader()->sectionClicked(f->DBGrid1->columnForField("UAD"));
    // Sorting by name puts the upper-case "KALEM" name before "Mavi"; sorting by price ascending
    // gives the same order, 10 before 20.
    EXPECT_EQ(names(f), QStringList({"KALEM MAVİ TÜKENMEZ", "Mavi Kalem Kurşun"}));
    f->DBGrid1->horizontalHeader()->sectionClicked(f->DBGrid1->columnForField("USONSATFIY"));
    EXPECT_EQ(names(f), QStringList({"KALEM MAVİ TÜKENMEZ", "Mavi Kalem Kurşun"}));
    f->ib1->next();
    EXPECT_EQ(f->Label2->text(), "2/2");

    // Nothing found, and too short a text.
    EXPECT_FALSE(f->search("kalem yeşil"));
    // No product has both words, so Label3 shows the empty-result text and the query is closed;
    // three characters are too few to search at all.
    EXPECT_TRUE(f->Label3->isVisible());
    EXPECT_EQ(f->Label3->text(), "Bu kritere uygun kayıt yok..");
    EXPECT_FALSE(f->ib1->active());
    EXPECT_FALSE(f->search("kal"));
    EXPECT_FALSE(f->ib1->active());
    // Button1 closes the finder; "sat" has no registered caller, so nothing is written.
    f->Button1->click();
}

TEST_F(CompletionFinderTest, SeveralBarcodeHitsArePickedFromTheList) {
    TForm30* f = TForm30::openFor("par");
    // Opening for a caller disables that caller until the finder closes.
    EXPECT_FALSE(env.till->isEnabled());
    EXPECT_EQ(f->Edit2->text(), "par");
    listBarcode(f, "869000000");
    // Three rows remain, so the finder waits for a pick instead of choosing one itself.
    ASSERT_EQ(f->ib1->recordCount(), 3); // the one at price 0 is not listed
    EXPECT_FALSE(f->Edit3->text().isEmpty());
    ASSERT_TRUE(f->ib1->locate("UID", {maviKalem}));
    // Return in the grid picks the current row, so the finder closes and deletes itself and the
    // till is enabled again.
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);

    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(env.till->isEnabled());
    const auto rows =
        lines("SFATURUNAD, SFATUID, SFATMIKTAR, SFATTUTAR, SFATTOPLAM, SFATARATOPLAM, SFATANATUTAR");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "Mavi Kalem Kurşun");
    EXPECT_EQ(rows[0][1].toString(), QString::number(maviKalem));
    EXPECT_EQ(rows[0][2].toInt(), 1);
    // Quantity 1 at price 20 fills all four amount columns with 20.
    for (int c = 3; c <= 6; ++c)
        EXPECT_DOUBLE_EQ(rows[0][c].toDouble(), 20) << c;
    EXPECT_DOUBLE_EQ(env.header("SATGENELTOP").toDouble(), 20); // the till's own line post
}

TEST_F(CompletionFinderTest, ASingleHitIsPickedAtOnceWithTheProductsValues) {
    TForm30* f = TForm30::openFor("par");
    listBarcode(f, "8690000000011");
    // With exactly one row the pick happens at once, without Return, and the finder closes.
    EXPECT_EQ(Form30, nullptr);
    EXPECT_TRUE(env.till->isEnabled());
    const auto rows =
        lines("SFATURUNAD, SFATURUNKOD, SFATURUNBARKOD, SFATKDV, SFATOTV, SFATALMALIYET, SFATAK, "
              "SFATUGR1, SFATTAR, SFATBIRIM, SFATKUL");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "KALEM MAVİ TÜKENMEZ");
    EXPECT_EQ(rows[0][1].toString(), "K1");
    EXPECT_EQ(rows[0][2].toString(), "8690000000011");
    EXPECT_EQ(rows[0][3].toInt(), 20);
    // SFATOTV takes the product's UOTV of 5, and SFATALMALIYET its cost price of 4.
    EXPECT_EQ(rows[0][4].toInt(), 5); // the product's ÖTV
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 4);
    EXPECT_EQ(rows[0][6].toString(), "A");
    EXPECT_EQ(rows[0][7].toString(), "KIRTASIYE");
    EXPECT_EQ(rows[0][8].toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(rows[0][9].toString(), "ADET");
    EXPECT_EQ(rows[0][10].toString(), "ADMIN");

    // The same through the word search.
    f = TForm30::openFor("par");
    // A word search with a single hit is picked at once too, adding a second line for the red pen.
    EXPECT_TRUE(f->search("KALEM KIRMIZI"));
    EXPECT_EQ(Form30, nullptr);
    EXPECT_EQ(lines("SFATUID").size(), 2);
    EXPECT_EQ(lines("SFATUID").last()[0].toString(), QString::number(kirmizi));
}

// A foreign price is sold in lira at its rate, the cost with it; without the
// rate the product is refused, as the till's scan and quick buttons refuse
// it (selling the foreign number as lira would undercharge).
TEST_F(CompletionFinderTest, ForeignCurrencyPricesUseTheRatesOrAreRefusedWithoutThem) {
    // Only the first rate is set: the DOLAR product sells at 10 × 30.5 = 305 with cost 6 × 30.5 =
    // 183, while the EURO one, with a rate of 0, is refused with the message checked below.
    Form3->setExchangeRates(30.5, 0);
    TForm30::openFor("par");
    listBarcode(Form30, "5000000000014");
    TForm30::openFor("par");
    listBarcode(Form30, "4000000000017");
    const auto rows = lines("SFATUID, SFATTUTAR, SFATALMALIYET, SFATTOPLAM");
    // Only the DOLAR line is written; the refused EURO pick adds nothing.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 305);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 183);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 305);
    EXPECT_EQ(env.dialogs.texts(), QStringList({"EURO kuru Yüklenemedi.. Ürün satışa eklenmedi."}));
    // A refused pick still enables the till again.
    EXPECT_TRUE(env.till->isEnabled());
}

// The list shows a foreign price with its currency, a lira price with "₺".
TEST_F(CompletionFinderTest, PricesAreShownWithTheirCurrency) {
    // The grid's third column shows prices to two decimals with a comma: a foreign price followed
    // by a space and its currency, a lira price with "₺" attached directly.
    TForm30* f = TForm30::openFor("par");
    f->openSelection("select * from URUNLER where UID in (:A, :B, :C) order by USONSATFIY",
                     {{"A", euro}, {"B", dolar}, {"C", kirmizi}});
    ASSERT_EQ(f->ib1->recordCount(), 3);
    QAbstractItemModel* m = f->DBGrid1->model();
    QStringList shown;
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, 2).data().toString();
    EXPECT_EQ(shown, QStringList({"2,00 EURO", "5,00₺", "10,00 DOLAR"}));
    f->Button1->click(); // "İptal"
}

// Each way of closing, whether by the button or Escape in the grid or in the words box, deletes
// the finder and enables the till without writing a line.
TEST_F(CompletionFinderTest, ClosingEnablesTheCallerAndAddsNothing) {
    struct Case {
        const char* name;
        std::function<void(TForm30*)> close;
    } cases[] = {
        {"İptal", [](TForm30* f) { f->Button1->click(); }},
        {"Escape in the grid", [](TForm30* f) { QTest::keyClick(f->DBGrid1, Qt::Key_Escape); }},
        {"Escape in the words", [](TForm30* f) { QTest::keyClick(f->Edit1, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm30* f = TForm30::openFor("par");
        listBarcode(f, "869000000");
        ASSERT_EQ(f->ib1->recordCount(), 3);
        EXPECT_FALSE(env.till->isEnabled());
        c.close(f);
        EXPECT_EQ(Form30, nullptr);
        EXPECT_TRUE(env.till->isEnabled());
    }
    EXPECT_TRUE(lines("SFATID").isEmpty());
}

// With no rows, pick and Return do nothing and the finder stays open.
TEST_F(CompletionFinderTest, AnEmptyListAddsNothingOnAPick) {
    TForm30* f = TForm30::openFor("par");
    listBarcode(f, "999999");
    EXPECT_TRUE(f->ib1->isEmpty());
    f->pick();
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(Form30, f);
    EXPECT_TRUE(lines("SFATID").isEmpty());
    f->close();
}

TEST_F(CompletionFinderTest, AnOpenFinderIsReusedAndEnterInTheWordsSearches) {
    TForm30* f = TForm30::openFor("par");
    // A second openFor returns the finder that is already open.
    EXPECT_EQ(TForm30::openFor("par"), f);
    f->Edit1->setText("kalem");
    // Return in the words box runs the word search; "kalem" matches three priced products.
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->ib1->recordCount(), 3);
    f->close();
}

// The caller widget is deleted while the finder is open: pick skips the callback and close has
// nothing to enable, yet the finder still closes.
TEST_F(CompletionFinderTest, ACallerThatIsGoneIsSkipped) {
    auto* other = new QWidget;
    bool picked = false;
    TForm30::registerCaller("eksik", other, [&](TForm30&, ib::Query&) {
        picked = true;
        return true;
    });
    TForm30* f = TForm30::openFor("eksik");
    EXPECT_FALSE(other->isEnabled());
    listBarcode(f, "869000000");
    delete other;
    f->pick(); // nobody to write into
    EXPECT_FALSE(picked);
    f->close(); // nobody to enable
    EXPECT_EQ(Form30, nullptr);
    TForm30::unregisterCaller("eksik");
}

TEST_F(CompletionFinderTest, OtherCallersGetThePickByTheirTag) {
    QWidget purchase;
    qint64 got = 0;
    bool closeFinder = false;
    // The callback receives the products query on the picked row, and its return value decides
    // whether the finder closes.
    TForm30::registerCaller("al", &purchase, [&](TForm30&, ib::Query& product) {
        got = product.fieldByName("UID").asLargeInt();
        return closeFinder; // "Bu ürün eklenmiş..." answered No: the finder stays open
    });
    TForm30* f = TForm30::openFor("al");
    listBarcode(f, "869000000");
    f->ib1->locate("UID", {kirmizi});
    f->pick();
    EXPECT_EQ(got, kirmizi);
    // The callback returned false, so the finder stays open.
    EXPECT_EQ(Form30, f);
    closeFinder = true;
    f->pick();
    EXPECT_EQ(Form30, nullptr);
    // A true return closes the finder and enables this caller.
    EXPECT_TRUE(purchase.isEnabled());
    EXPECT_TRUE(lines("SFATID").isEmpty()); // not the till's
    TForm30::unregisterCaller("al");
}

} // namespace
