// The product card on a small shop: its searches, the list it opens, the
// opener contract, the stock figures, deletion and the web search.
#include "backoffice/product_card.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/backoffice/product_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace P = backoffice::products;

namespace {

// Nine products: priced and unpriced, active and passive, system and shop barcodes.
struct Shop {
    // Seeds the shared shop for the search table: nine products, one stock row each, price-change
    // rows for two of them and two group rows. The expected lists in the Searches cases are worked
    // out from exactly these rows.
    explicit Shop(ProductEnv& env) {
        // Maps one product onto its URUNLER columns; the optional last argument goes to OBRK2, the
        // extra barcode that the five-digit search also looks in.
        auto add = [&](const char* barcode, const char* name, double price, const char* active,
                       const char* firm, const char* group, const char* extra = "") {
            return env.addProduct({{"UBARKOD", barcode},
                                   {"UAD", QString::fromUtf8(name)},
                                   {"USONSATFIY", price},
                                   {"UAKPAS", active},
                                   {"UFIRMA", QString::fromUtf8(firm)},
                                   {"UGRUP1", group},
                                   {"OBRK2", extra}});
        };
        add("8690000000011", "SÜT 1L TAM", 25, "A", "PINAR GIDA", "SUT");
        // The only product with an extra barcode. The "12345" and "4012345" searches find it only
        // through 4012345000019, not through its main barcode.
        add("8690000000028", "1L SÜT YARIM", 24, "P", "PINAR GIDA", "SUT", "4012345000019");
        // Price 0 makes this product unpriced, so Fiyatlılar and the ticked CheckBox1 leave it
        // out.
        add("8690000000035", "SÜT TOZU", 0, "A", "NESTLE", "SUT");
        // This one and the next are the two barcodes the system-barcodes case expects to list.
        add("1000000000276", "POŞET", 1, "A", "", "DIGER");
        add("1000000000283", "ŞEKER 1 KG", 40, "P", "TORKU", "TEMEL");
        add("8691234500017", "CAMEL MAVİ", 80, "A", "JTI", "SIGARA");
        add("8691234500024", "ÇAY 1 KG", 0, "P", "ÇAYKUR", "TEMEL");
        add("4012345000026", "KAHVE", 12.5, "A", "NESTLE", "TEMEL");
        add("8690000123457", "SU 5L", 10, "A", "ERİKLİ", "SU");
        // Every product has stock rows, so none turns passive as it becomes current.
        env.db.exec("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STTIP, STADET, STASID) "
                    "select 'X1', cast(UID as varchar(10)), UAD, UBARKOD, 'alış', 1, 7 from URUNLER");
        // Price-change rows for SÜT TOZU and KAHVE only, on the day the date prompt of the "price
        // changed on a day" case answers with.
        env.db.exec(
            "insert into UFIYDEG (UID, UFIRMA, UTARIH, UFATID) select UID, 'X', '2024-02-20', 'Sistem' "
            "from URUNLER where UBARKOD in ('8690000000035', '4012345000026')");
        // With these group rows, selecting UGRUP1 and TEMEL lists KAHVE and ŞEKER 1 KG. ÇAY 1 KG
        // is also in TEMEL but is unpriced, so the ticked box leaves it out.
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP1', 'SUT', 1)");
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP1', 'TEMEL', 10)");
    }
};

// Returns the sorted names of every row in ib1, or an empty list while ib1 is closed. The first
// case relies on that empty result because no list is open yet.
QStringList listed(TForm8* card) {
    QStringList out;
    if (!card->ib1->active()) return out;
    // recordCount counts only the rows read so far, as LongListIsReadAsShown shows, so the whole
    // list is fetched before counting.
    card->ib1->fetchAll();
    for (int r = 0; r < card->ib1->recordCount(); ++r)
        out << card->ib1->rowValue(r, card->ib1->fieldByName("UAD").index()).toString();
    // Sorting makes the comparison independent of the order the card lists in.
    out.sort();
    return out;
}

} // namespace

// Every search of the card, as one table: what the user does and the names listed.
TEST(ProductCard, Searches) {
    ProductEnv env;
    Shop shop(env);
    TForm8* card = env.openCard();

    // One step of the table: a description used in the failure message, the user action, and the
    // sorted names expected afterwards.
    struct Case {
        const char* what;
        std::function<void()> act;
        QStringList names;
    };
    // All cases act on one card in order, so state carries over. "two letters are too few" expects
    // the list of the previous case to remain, and a re-ticked box changes nothing until the next
    // search.
    const std::vector<Case> cases = {
        {"four digits list nothing new", [&] { env.typeEnter(card->Edit1, "8690"); }, {}},
        {"five digits: main and extra barcodes contain them",
         [&] { env.typeEnter(card->Edit1, "12345"); },
         {"1L SÜT YARIM", "CAMEL MAVİ", "KAHVE", "SU 5L"}},
        {"Yapıştır: the clipboard's code into the box, then its search", [&] {
             // Ctrl+V in Edit1 both fills the box from the clipboard and runs the search.
             // "4012345" matches KAHVE's main barcode and 1L SÜT YARIM's extra one.
             env.clipboard.setText("4012345");
             QTest::keyClick(card->Edit1, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(card->Edit1->text(), "4012345");
         },
         {"1L SÜT YARIM", "KAHVE"}},
        {"name words in any order, case-insensitive",
         [&] { env.typeEnter(card->Edit3, "süt 1l"); },
         {"1L SÜT YARIM", "SÜT 1L TAM"}},
        {"two letters are too few",
         [&] { env.typeEnter(card->Edit3, "SU"); },
         {"1L SÜT YARIM", "SÜT 1L TAM"}},
        {"supplier", [&] { env.typeEnter(card->Edit2, "NESTLE"); }, {"KAHVE"}},
        {"group",
         [&] {
             // Choosing the group field and then a value runs the search with no Enter key.
             card->ComboBox2->setCurrentText("UGRUP1");
             card->ComboBox1->setCurrentText("TEMEL");
         },
         {"KAHVE", "ŞEKER 1 KG"}},
        {"Tüm Ürünler shows unpriced products too",
         [&] { card->cxButton11->click(); },
         {"1L SÜT YARIM", "CAMEL MAVİ", "KAHVE", "POŞET", "SU 5L", "SÜT 1L TAM", "SÜT TOZU", "ÇAY 1 KG",
          "ŞEKER 1 KG"}},
        {"Fiyatlılar",
         [&] { card->cxButton2->click(); },
         {"1L SÜT YARIM", "CAMEL MAVİ", "KAHVE", "POŞET", "SU 5L", "SÜT 1L TAM", "ŞEKER 1 KG"}},
        {"system barcodes", [&] { card->cxButton12->click(); }, {"POŞET", "ŞEKER 1 KG"}},
        {"Stoksuz: priced passive products",
         [&] { card->cxButton13->click(); },
         {"1L SÜT YARIM", "ŞEKER 1 KG"}},
        {"Stoklular: active products",
         [&] { card->cxButton9->click(); },
         {"CAMEL MAVİ", "KAHVE", "POŞET", "SU 5L", "SÜT 1L TAM", "SÜT TOZU"}},
        {"price changed on a day",
         [&] {
             // Scripts the answer to the date prompt and checks its title before the button asks.
             env.dialogs.expectDate(QDate(2024, 2, 20), "Tarih Giriniz:");
             card->cxButton17->click();
         },
         {"KAHVE", "SÜT TOZU"}},
        {"double-click on the name box",
         [&] { QTest::mouseDClick(card->Edit3, Qt::LeftButton); },
         {"CAMEL MAVİ"}},
        {"unpriced products are left out while the box is ticked",
         [&] {
             // With the box unticked the SÜT search also lists the unpriced SÜT TOZU. Re-ticking
             // it does not re-run the search, so SÜT TOZU is still expected here.
             card->CheckBox1->setChecked(false);
             env.typeEnter(card->Edit3, "SÜT");
             card->CheckBox1->setChecked(true);
         },
         {"1L SÜT YARIM", "SÜT 1L TAM", "SÜT TOZU"}},
        {"ticked again", [&] { env.typeEnter(card->Edit3, "SÜT"); }, {"1L SÜT YARIM", "SÜT 1L TAM"}},
        {"a minimum price narrows the current list",
         [&] {
             // The minimum applies to the fresh SÜT list: 25 keeps SÜT 1L TAM (25) and drops 1L
             // SÜT YARIM (24).
             env.typeEnter(card->Edit3, "SÜT");
             env.typeEnter(card->Edit8, "25");
         },
         {"SÜT 1L TAM"}},
        {"ranges do not accumulate",
         [&] {
             // With the minimum cleared, 24 in Edit9 keeps the product priced 24 and drops the one
             // priced 25. The range is applied to the SÜT list, not to the list the previous
             // minimum had narrowed.
             card->Edit8->clear();
             env.typeEnter(card->Edit9, "24");
         },
         {"1L SÜT YARIM"}},
        {"after Tüm Ürünler a minimum of 10 lists every product priced 10 or more",
         [&] {
             // A minimum of 10 on the full list keeps prices 24, 80, 12.5, 10, 25 and 40, so a
             // price equal to the minimum is kept. POŞET (1) and the two unpriced products drop
             // out.
             card->Edit9->clear();
             card->cxButton11->click();
             env.typeEnter(card->Edit8, "10");
         },
         {"1L SÜT YARIM", "CAMEL MAVİ", "KAHVE", "SU 5L", "SÜT 1L TAM", "ŞEKER 1 KG"}},
    };
    // Order matters here: each case starts from the card state the previous one left.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(listed(card), c.names) << c.what;
    }
    // A search that finds nothing says so and leaves the detail panel disabled.
    env.dialogs.clearLog();
    // Five digits that match no barcode take the search path and end in the "no record" message.
    env.clipboard.setText("99999");
    card->pasteBarcode();
    EXPECT_EQ(env.dialogs.lastText(), "Bu kritere uygun kayıt yok..");
    env.dialogs.clearLog();
    // A group value with no products gives the same message, an empty count and a disabled detail
    // panel.
    card->ComboBox2->setCurrentText("UGRUP1");
    card->ComboBox1->setCurrentText("YOK");
    EXPECT_TRUE(env.dialogs.contains("Bu kritere uygun kayıt yok.."));
    EXPECT_FALSE(card->Panel3->isEnabled());
    EXPECT_EQ(card->kayitsayisi, 0);
}

TEST(ProductCard, ListOpenSortAndPosition) {
    ProductEnv env;
    // Names run opposite to barcodes. For example, i = 1 gives barcode 8690000000101, name "ÜRÜN
    // 12" and price 11, so the name order differs from the insertion order.
    for (int i = 1; i <= 12; ++i)
        env.addProduct({{"UBARKOD", QString("86900000001%1").arg(i, 2, 10, QChar('0'))},
                        {"UAD", QString("ÜRÜN %1").arg(13 - i, 2, 10, QChar('0'))},
                        {"USONSATFIY", 10 + i}});
    TForm8* card = env.openCard();
    card->cxButton11->click();
    // The label reads current record / total; after Tüm Ürünler this card stands on the last of
    // the 12.
    EXPECT_EQ(card->Label28->text(), "12 / 12");
    EXPECT_EQ(card->ib1->recNo(), 12);
    EXPECT_TRUE(card->Panel3->isEnabled());
    EXPECT_NE(card->kayitsayisi, 0);
    // Every product without stock rows has become passive as it became current.
    EXPECT_EQ(env.db.scalar("select UAKPAS from URUNLER where UAD = 'ÜRÜN 01'").toString(), "P");

    // A click on a column title re-opens the list ordered by it; the range still applies to the list query.
    card->resort("UAD");
    // After resorting by name the first row is ÜRÜN 01, the last one inserted, so the insertion
    // order no longer holds.
    card->ib1->first();
    EXPECT_EQ(card->ib1->fieldByName("UAD").asString(), "ÜRÜN 01");
    // Resorting keeps the recorded list query, so later range filters still start from Tüm
    // Ürünler.
    EXPECT_EQ(card->currentListSql(), P::all().sql);
}

// A long list opens at once: only the first rows are read, the rest follow as they are shown.
TEST(ProductCard, LongListIsReadAsShown) {
    ProductEnv env;
    // Inserts 2000 active products priced 5 in one server-side block, with barcodes 8690000000000
    // to 8690000001999 and names 'Ü' followed by the counter.
    env.db.exec("execute block as declare i integer = 0; begin while (i < 2000) do begin "
                "insert into URUNLER (UBARKOD, UAD, USONSATFIY, UAKPAS) values (8690000000000 + :i, 'Ü' || "
                ":i, 5, 'A'); "
                "i = i + 1; end end");
    TForm8* card = env.openCard();
    card->cxButton11->click();
    // Only one packet is read when the list opens.
    EXPECT_EQ(card->ib1->recordCount(), TForm8::kFetchPacket);
    // The total of 2000 is shown although fewer rows were read, so the label does not take it from
    // recordCount.
    EXPECT_EQ(card->Label28->text(), "1 / 2000");
    card->DBGrid1->scrollToBottom();
    // Scrolling alone is followed by an explicit fetchMore on the root index, after which more
    // than one packet must be present.
    card->DBGrid1->model()->fetchMore({});
    EXPECT_GT(card->ib1->recordCount(), TForm8::kFetchPacket);
}

// Other screens open the card on products of their choosing.
TEST(ProductCard, OpenerContract) {
    ProductEnv env;
    const qint64 a = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 5}});
    const qint64 b = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"USONSATFIY", 6}});
    env.addStock(b, 4);
    // openOn creates the card when none exists and publishes it as Form8; Label31 shows the stock
    // of 4 added to the product.
    TForm8* card = TForm8::openOn(P::byId(b));
    EXPECT_EQ(Form8, card);
    EXPECT_EQ(card->ib1->fieldByName("UAD").asString(), "ŞEKER");
    EXPECT_EQ(card->Label31->text(), "4");
    EXPECT_TRUE(card->currentListSql().isEmpty()); // an opener's selection is not the card's list query

    // A second openOn reuses the existing card and replaces its list with the two requested
    // products.
    EXPECT_EQ(TForm8::openOn(P::byIds({a, b})), card); // brought to the front, not created again
    EXPECT_EQ(card->ib1->recordCount(), 2);

    // "yokad" finds nothing; the opener inserts a product through ib1.
    TForm8::openOn(P::none());
    EXPECT_TRUE(card->ib1->isEmpty());
    EXPECT_EQ(card->kayitsayisi, 0);
    // Appending to an empty list raises the count to 1, enables the detail panel and fills UKOD
    // with the new UID.
    card->ib1->append();
    EXPECT_EQ(card->kayitsayisi, 1);
    EXPECT_TRUE(card->Panel3->isEnabled());
    EXPECT_EQ(card->ib1->fieldByName("UKOD").asString(), card->ib1->fieldByName("UID").asString());
    card->ib1->fieldByName("UBARKOD").setAsString("8690000000035");
    // The surrounding spaces are trimmed when the product is posted.
    card->ib1->fieldByName("UAD").setAsString("  YENİ ÜRÜN ");
    EXPECT_TRUE(card->postProduct());
    EXPECT_EQ(env.db.scalar("select UAD from URUNLER where UBARKOD = '8690000000035'").toString(),
              "YENİ ÜRÜN");

    // A product without a barcode is not posted: the new-product dialog is asked instead.
    card->ib1->append();
    card->ib1->fieldByName("UAD").setAsString("BARKODSUZ");
    // runStep returns false here: the post does not complete when the barcode is empty.
    EXPECT_FALSE(ui::runStep([&] { card->postProduct(); }));
    QCoreApplication::processEvents();
    // The count is read after pending events are processed. One new-product question is asked, and
    // no row is written.
    EXPECT_EQ(env.barcodeQuestions, 1);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER where UAD = 'BARKODSUZ'").toInt(), 0);
}

TEST(ProductCard, ToolbarOpensTheCard) {
    ProductEnv env;
    backoffice::registerProductCard();
    // Registration makes the main window provide the toolbar entry this test clicks.
    ASSERT_TRUE(shell::isProvided("btnUrunler"));
    auto* button = Form3->findChild<QWidget*>("btnUrunler");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(Form8, nullptr);
    EXPECT_EQ(Form8->windowTitle(), "Ürün Tanımı");
    EXPECT_EQ(env.audit("EKRAN GİRİŞ"), QStringList{"ÜRÜNLER|||KUL"});
    Form8->close();
    // Deleting the card after closing it writes the matching exit audit row.
    delete Form8;
    EXPECT_EQ(env.audit("EKRAN ÇIKIŞ"), QStringList{"ÜRÜNLER|||KUL"});
    // Undoes the registration, so later tests start without the provided entry.
    shell::clearProvided();
}

// Delete: refused with stock on hand (either sign), refused with a wrong
// password, done with the right one, with its audit row.
TEST(ProductCard, Delete) {
    ProductEnv env;
    const qint64 plus = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ARTI"}});
    const qint64 minus = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "EKSİ"}});
    const qint64 none = env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "STOKSUZ"}});
    env.addStock(plus, 2);
    env.addStock(minus, -2, "satış");
    TForm8* card = env.openCard();
    // Both a positive and a negative stock balance block deletion before any password is asked.
    for (qint64 uid : {plus, minus}) {
        card->openList(P::byId(uid));
        EXPECT_FALSE(card->Sil());
        EXPECT_EQ(env.dialogs.lastText(), "Stok Bilgisi Girilmiş bir ürünü SİLEMEZSİNİZ..!");
    }
    card->openList(P::byId(none));
    env.dialogs.expectPassword(QString("1111"), "Şifre Giriniz(E/H)");
    EXPECT_FALSE(card->Sil());
    EXPECT_EQ(env.dialogs.lastText(), "Silme şifresi Hatalı");
    // A cancelled prompt is treated as the preset text and refused like a wrong password; all
    // three products remain.
    env.dialogs.expectPassword(std::nullopt); // cancelled: the preset text, refused as wrong
    EXPECT_FALSE(card->Sil());
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 3);

    env.dialogs.expectPassword(QString("1234"));
    // F7 on the grid runs the same delete; with the accepted password the row goes.
    QTest::keyClick(card->DBGrid1, Qt::Key_F7);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER where UID = :U", {{"U", none}}).toInt(), 0);
    // The audit row carries the barcode in its text, then the UID, the barcode and the screen
    // name.
    EXPECT_EQ(env.audit("SİLME"), QStringList{"8690000000035 : ÜRÜN SİLİNDİ|" + QString::number(none) +
                                              "|8690000000035|ÜRÜNLER"});
    // Deleting the only listed product leaves the count at zero.
    EXPECT_EQ(card->kayitsayisi, 0);
}

TEST(ProductCard, WebSearchAndClipboard) {
    ProductEnv env;
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY \"RİZE\" 1 KG"}});
    TForm8* card = env.openCard();
    // With no list open, the web search opens nothing.
    card->webSearch(); // no list: nothing
    EXPECT_TRUE(env.processes.opened().isEmpty());
    card->cxButton11->click();
    QTest::keyClick(card->DBGrid1, Qt::Key_F1);
    ASSERT_EQ(env.processes.opened().size(), 1);
    const QString url = env.processes.opened().first();
    // The quotes in the name reach the URL only percent-encoded, and there are no spaces. Decoded,
    // the query is the barcode in single quotes followed by the name.
    EXPECT_TRUE(url.contains("/search?q=")) << url.toStdString();
    EXPECT_TRUE(url.contains("%22")) << url.toStdString();
    EXPECT_FALSE(url.contains('"'));
    EXPECT_FALSE(url.contains(' '));
    EXPECT_EQ(QUrlQuery(QUrl(url)).queryItemValue("q", QUrl::FullyDecoded),
              "'8690000000011' ÇAY \"RİZE\" 1 KG");
    card->copyBarcode();
    EXPECT_EQ(env.clipboard.text(), "8690000000011");
}

// The stock figures and the price-history delete.
TEST(ProductCard, StockFiguresAndPriceHistory) {
    ProductEnv env;
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 5}});
    // Stock of 10 in and 3 out gives the 7 expected in Label31.
    env.addStock(uid, 10);
    env.addStock(uid, -3, "satış");
    const QString u = QString::number(uid);
    // Two sales-detail rows: quantity 4 with a positive amount and quantity 1 with a negative
    // amount. The expected 3 in Label16 fits 4 less 1.
    env.db.exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, "
                ":U, 'ÇAY', 4, 5)",
                {{"U", u}});
    env.db.exec("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (2, "
                ":U, 'ÇAY', 1, -5)",
                {{"U", u}});
    env.db.exec("insert into UFIYDEG (UID, UFIRMA, UTARIH, UFATID, USATFIY) values (:U, 'A', '2024-01-01', "
                "'Sistem', 4)",
                {{"U", uid}});
    env.db.exec("insert into UFIYDEG (UID, UFIRMA, UTARIH, UFATID, USATFIY) values (:U, 'B', '2024-02-01', "
                "'Sistem', 5)",
                {{"U", uid}});
    TForm8* card = env.openCard();
    card->cxButton11->click();
    EXPECT_EQ(card->Label31->text(), "7");
    EXPECT_EQ(card->Label16->text(), "3");
    // ib2 lists price history newest first, so the later B row is current.
    EXPECT_EQ(card->ib2->fieldByName("UFIRMA").asString(), "B"); // newest first
    // Answering no keeps the history; the second call, answered yes, deletes the current B row and
    // leaves only A.
    env.dialogs.expectQuestion(false, "Fiyat Değişim silinsinmi?");
    card->fdsSil();
    env.dialogs.expectQuestion(true, "Fiyat Değişim silinsinmi?");
    card->fdsSil();
    EXPECT_EQ(env.db.rows("select UFIRMA from UFIYDEG where UID = :U", {{"U", uid}}),
              (QList<QVariantList>{{"A"}}));

    // The stock refresh follows a change made elsewhere.
    env.addStock(uid, 5);
    // Button5 re-reads the stock: 7 plus the new 5 gives 12.
    card->Button5->click();
    EXPECT_EQ(card->Label31->text(), "12");
}
