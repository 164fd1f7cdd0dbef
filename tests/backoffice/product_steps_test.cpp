// The product card's steps on the shop database without the card or the main
// window: a product dataset of the test's own stands for the card's list, its
// questions are answered from fields, and what each step committed is read
// through the second connection.
#include "backoffice/product_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

namespace P = backoffice::products;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QDate kToday(2024, 3, 1);
const QDateTime kNow(kToday, QTime(10, 30));

class ProductSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        list = std::make_unique<ib::Query>(&ib1, &ibt1);
        P::makeProductDataSet(*list);
        // As on the card: a post or a delete outside an action is committed.
        list->AfterPost = [this](ib::Query&) { ib::commitUnlessInAction(ibt1); };
        list->AfterDelete = [this](ib::Query&) { ib::commitUnlessInAction(ibt1); };
        session = sessionOn(ib1, ibt1, "ADMIN");
        session.settings.silmesifre = 1234;
    }
    void TearDown() override {
        list.reset();
        DbTest::TearDown();
    }

    // A product, committed; returns its UID.
    qint64 product(const QString& barcode, const QString& name, double buy = 0, double sale = 0,
                   const QString& extra = QString()) {
        const qint64 uid = ib::genId(ib1, ibt1, "GEN_URUNLER_ID");
        run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONALFIYAT, USONSATFIY, OBRK2, UAKPAS, UPARTINO, "
            "UBIRIM, UKDVMATRAH) values (:U, :U, :B, :A, :AL, :SAT, :O, 'P', 'TL', 'ADET', 20)",
            {{"U", uid}, {"B", barcode}, {"A", name}, {"AL", buy}, {"SAT", sale}, {"O", extra}});
        return uid;
    }
    void stock(qint64 uid, int quantity) {
        run("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) "
            "values ('X1', :U, 'X', 'X', :T, 'alış', :N, 7)",
            {{"U", QString::number(uid)}, {"T", kToday}, {"N", quantity}});
    }
    // The list on one product, as the card shows it.
    void show(qint64 uid) { ib::open(*list, P::byId(uid)); }
    void type(const QString& field, const QVariant& v) {
        list->edit();
        list->fieldByName(field).setValue(v);
    }

    P::Card card() {
        P::Card c;
        c.current = [this] { return P::productRow(*list); };
        c.editing = [this] { return ib::editing(*list); };
        c.post = [this] {
            if (list->state() == ib::DataSetState::Edit || list->state() == ib::DataSetState::Insert)
                list->post();
        };
        c.store = [this](const P::Columns& columns) {
            list->edit();
            P::setColumns(*list, columns);
            list->post();
        };
        c.insert = [this](const P::Columns& columns) {
            list->append();
            P::setColumns(*list, columns);
            list->post();
            return ib::integer(*list, "UID");
        };
        c.remove = [this] { list->deleteRecord(); };
        c.dropEdits = [this] {
            if (list->state() == ib::DataSetState::Edit) list->cancel();
        };
        c.open = [this](const backoffice::Selection& s) -> std::optional<int> {
            ib::open(*list, s);
            if (!list->isEmpty()) list->last();
            return list->recordCount();
        };
        c.deletePassword = [this] { return password; };
        c.mergeWith = [this](const P::ProductRow& other) {
            asked << other.name;
            return mergeAnswer;
        };
        c.deleteUnnamed = [this] {
            asked << "isimsiz";
            return deleteAnswer;
        };
        return c;
    }

    QVariant stored(qint64 uid, const QString& column) {
        return db().scalar("select " + column + " from URUNLER where UID = :U", {{"U", uid}});
    }
    QStringList audit(const QString& action) {
        QStringList out;
        for (const QVariantList& r :
             db().rows("select ISLEM_DETAY, URUNNO, BARKOD from ISLEM_LOG where ISLEM = :I order by ISLEM_ID",
                       {{"I", action}}))
            out << r.value(0).toString() + '|' + r.value(1).toString() + '|' + r.value(2).toString();
        return out;
    }

    kv::Session session;
    std::unique_ptr<ib::Query> list;
    QString password;
    bool mergeAnswer = true;
    bool deleteAnswer = true;
    QStringList asked;
};

} // namespace

// "Ekle (F2)" after the barcode dialog: a typed code no product has, a new
// system barcode, and a code a product owns as an extra barcode.
TEST_F(ProductSteps, ANewProductOrTheOneThatOwnsTheCode) {
    run("insert into URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) values (gen_id(GEN_URUNGRUP_ID, 1), "
        "'GRUP1', "
        "'SÜT', 1)");
    const qint64 owner = product("8690000000011", "ÇAY", 0, 0, "8690000000099\r\n8690000000105");
    const int before = count("select count(*) from URUNLER");

    std::vector<P::Entry> placed;
    const auto enter = [&](const QString& answer, const QString& group) {
        return P::enterProduct(session, answer, group, "KAHVALTI", kToday, card(),
                               [&](P::Entry e) { placed.push_back(e); });
    };

    EXPECT_EQ(enter("8690000000105", "SÜT"), P::Entry::Found);
    EXPECT_EQ(ib::integer(*list, "UID"), owner);
    EXPECT_EQ(count("select count(*) from URUNLER"), before);

    EXPECT_EQ(enter("4006381333931", "SÜT"), P::Entry::Added);
    const qint64 typed = ib::integer(*list, "UID");
    EXPECT_EQ(db().rows("select UBARKOD, UKDVDAHILMI, UAKPAS, UBIRIM, UPARTINO, UGRUP1, UGRUP2, UKDVMATRAH, "
                        "USONSATFIY, UDEPOALTSINIR, UDEPOUSTSINIR, USTKGTAR from URUNLER where UID = :U",
                        {{"U", typed}})
                  .value(0),
              (QVariantList{"4006381333931", "E", "P", "ADET", "TL", "SÜT", "KAHVALTI", 1, 0.0, 2, 50,
                            QVariant()}));
    EXPECT_EQ(audit("ÜRÜN EKLEME"),
              QStringList{"4006381333931 : ÜRÜN EKLENDİ|" + QString::number(typed) + "|4006381333931"});

    // A new system barcode: the counter row stays, the product gets the
    // 13-digit code of the counter, today as its stock entry date, and a
    // group without a row of its own gives 20 % VAT.
    EXPECT_EQ(enter("0", "YOK"), P::Entry::Added);
    const qint64 counter = db().scalar("select max(BRKDNO) from BRKD").toLongLong();
    const qint64 system = ib::integer(*list, "UID");
    EXPECT_EQ(stored(system, "UBARKOD").toString(), P::systemBarcode(counter));
    EXPECT_TRUE(stored(system, "UBARKOD").toString().startsWith("100"));
    EXPECT_EQ(stored(system, "USTKGTAR").toDate(), kToday);
    EXPECT_EQ(stored(system, "UKDVMATRAH").toInt(), 20);
    // The audit row names the bare counter number the product was added with.
    EXPECT_EQ(audit("ÜRÜN EKLEME").value(1), QString::number(counter) + " : ÜRÜN EKLENDİ|" +
                                                 QString::number(system) + "|" + QString::number(counter));
    EXPECT_EQ(placed, (std::vector<P::Entry>{P::Entry::Found, P::Entry::Added, P::Entry::Added}));
}

// "YB": the next system barcode replaces the product's; the counter stays
// issued even when the product's post fails.
TEST_F(ProductSteps, ANewSystemBarcodeForAProduct) {
    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger URUNLER_RED for URUNLER before update as begin if (new.UAD = 'KİLİTLİ') then "
        "exception KV_TEST_RED; end");
    const qint64 uid = product("8690000000011", "ÇAY");
    const qint64 locked = product("8690000000028", "KİLİTLİ");
    show(uid);
    P::renewBarcode(session, card());
    const qint64 counter = db().scalar("select max(BRKDNO) from BRKD").toLongLong();
    EXPECT_EQ(stored(uid, "UBARKOD").toString(), P::systemBarcode(counter));

    show(locked);
    EXPECT_THROW(P::renewBarcode(session, card()), ib::Error);
    list->cancel();
    ibt1.commitRetaining();
    EXPECT_EQ(db().scalar("select max(BRKDNO) from BRKD").toLongLong(), counter + 1);
    EXPECT_EQ(stored(locked, "UBARKOD").toString(), "8690000000028");
}

// A price field left, case by case on a product bought at 8 and sold at 10.
TEST_F(ProductSteps, PriceChanges) {
    struct Case {
        const char* what;
        P::PriceField field;
        double typed;
        double otherSale; // the sale price the product has (for a buy price)
        bool refused, changed, belowBuy;
        double storedBuy, storedSale;
    };
    const std::vector<Case> cases = {
        {"sale up", P::PriceField::Sale, 12, 10, false, true, false, 8, 12},
        {"sale unchanged", P::PriceField::Sale, 10, 10, false, false, false, 8, 10},
        {"sale at the limit", P::PriceField::Sale, 300000, 10, false, true, false, 8, 300000},
        {"sale above the limit", P::PriceField::Sale, 300000.01, 10, true, false, false, 8, 10},
        {"sale below buy", P::PriceField::Sale, 5, 10, false, true, true, 8, 5},
        {"buy up", P::PriceField::Buy, 9, 10, false, true, false, 9, 10},
        {"buy above sale", P::PriceField::Buy, 11, 10, false, true, true, 11, 10},
        {"buy above the limit", P::PriceField::Buy, 400000, 10, true, false, false, 8, 10},
        {"buy without a sale price", P::PriceField::Buy, 9, 0, false, false, false, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 uid =
            product("869" + QString::number(1000000000 + int(&c - cases.data())), "ÇAY", 8, c.otherSale);
        show(uid);
        const P::Remembered before{8, c.otherSale};
        type(c.field == P::PriceField::Sale ? "USONSATFIY" : "USONALFIYAT", c.typed);
        const P::PriceResult r = P::storePrice(session, c.field, before, kNow, card());
        EXPECT_EQ(r.refused, c.refused);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_EQ(r.belowBuy, c.belowBuy);
        EXPECT_DOUBLE_EQ(stored(uid, "USONALFIYAT").toDouble(), c.storedBuy);
        EXPECT_DOUBLE_EQ(stored(uid, "USONSATFIY").toDouble(), c.storedSale);
        const QList<QVariantList> history = db().rows(
            "select UALFIY, USATFIY, UFATID, UTARIH, UFIRMA from UFIYDEG where UID = :U", {{"U", uid}});
        ASSERT_EQ(history.size(), c.changed ? 1 : 0);
        if (c.changed) {
            EXPECT_EQ(history[0],
                      (QVariantList{c.storedBuy, c.storedSale, "Sistem", kToday, "ADMIN - 10:30:00"}));
        }
    }
    EXPECT_EQ(audit("DEĞİŞTİRME").value(0),
              "ÜRÜN FİYAT DEĞİŞİMİ ALIŞ/SATIŞ: 8-8 / 10-12|" +
                  db().scalar("select min(UID) from URUNLER where UAD = 'ÇAY'").toString() +
                  "|8691000000000");
}

// A failing history row leaves neither the price nor the audit row, and
// another screen's pending work stays pending.
TEST_F(ProductSteps, AFailedPriceChangeStoresNothing) {
    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger UFIYDEG_RED for UFIYDEG before insert as begin exception KV_TEST_RED; end");
    const qint64 uid = product("8690000000011", "ÇAY", 8, 10);
    ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
    show(uid);
    type("USONSATFIY", 12);
    EXPECT_THROW(P::storePrice(session, P::PriceField::Sale, {8, 10}, kNow, card()), ib::Error);
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 0);
    ibt1.commitRetaining();
    EXPECT_DOUBLE_EQ(stored(uid, "USONSATFIY").toDouble(), 10);
    EXPECT_TRUE(audit("DEĞİŞTİRME").isEmpty());
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1);
}

TEST(ProductStepsCalculators, WithPercent) {
    struct Case {
        const char* priceText;
        double price;
        const char* percent;
        std::optional<double> result;
    };
    const std::vector<Case> cases = {
        {"10", 10, "25", 12.5},         {"10", 10, "20", 12},         {"0,125", 0.125, "100", 0.25},
        {"", 10, "25", std::nullopt},   {"0", 0, "25", std::nullopt}, {"10", 10, "", std::nullopt},
        {"-4", -4, "25", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.priceText) + " " + c.percent);
        EXPECT_EQ(P::withPercent(c.priceText, c.price, c.percent), c.result);
    }
    EXPECT_THROW(P::withPercent("10", 10, "2,5"), ib::Error);
}

// Two initial stocks: each a row of its own; the first one sets the stock
// entry date, and the product becomes active.
TEST_F(ProductSteps, InitialStock) {
    const qint64 uid = product("8690000000011", "ÇAY");
    show(uid);
    P::bookInitialStock(session, -5, kToday, card());
    EXPECT_EQ(stored(uid, "UAKPAS").toString(), "A");
    EXPECT_EQ(stored(uid, "USTKGTAR").toDate(), kToday);
    P::bookInitialStock(session, 3, kToday.addDays(2), card());
    EXPECT_EQ(stored(uid, "USTKGTAR").toDate(), kToday);
    EXPECT_EQ(db().rows("select STASFNO, STTIP, STADET, STUAD, STBARKOD, STISTARIH, STASID from STOK "
                        "where STUID = :U order by STID",
                        {{"U", QString::number(uid)}}),
              (QList<QVariantList>{{"ILK STOK", "satış", -5, "ÇAY", "8690000000011", kToday, 0},
                                   {"ILK STOK", "alış", 3, "ÇAY", "8690000000011", kToday.addDays(2), 0}}));
}

// The name field left: a rename with its copies, a cleared name put back,
// and a product that never had a name kept or deleted.
TEST_F(ProductSteps, NameLeft) {
    const qint64 uid = product("8690000000011", "ÇAY");
    const QString u = QString::number(uid);
    run("update URUNLER set UGRUP1 = 'TEMEL' where UID = :U", {{"U", uid}});
    stock(uid, 4);
    run("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, :U, 'ÇAY', "
        "1, 2)",
        {{"U", u}});
    show(uid);
    type("UAD", "RİZE ÇAYI");
    EXPECT_EQ(P::nameLeft(session, "ÇAY", card()), P::NameChange::Renamed);
    EXPECT_EQ(stored(uid, "UAD").toString(), "RİZE ÇAYI");
    EXPECT_EQ(db().scalar("select STUAD from STOK where STUID = :U", {{"U", u}}).toString(), "RİZE ÇAYI");
    EXPECT_EQ(db().rows("select SFATURUNAD, SFATUGR1 from SFATDETAY where SFATUID = :U", {{"U", u}}).value(0),
              (QVariantList{"RİZE ÇAYI", "TEMEL"}));
    EXPECT_EQ(audit("DEĞİŞTİRME"),
              QStringList{"ÇAY : ÜRÜN ADI DEĞİŞTİRİLDİ : RİZE ÇAYI|" + u + "|8690000000011"});

    type("UAD", "");
    EXPECT_EQ(P::nameLeft(session, "RİZE ÇAYI", card()), P::NameChange::Restored);
    EXPECT_EQ(stored(uid, "UAD").toString(), "RİZE ÇAYI");
    EXPECT_EQ(P::nameLeft(session, "RİZE ÇAYI", card()), P::NameChange::Unchanged);
    EXPECT_TRUE(asked.isEmpty());

    struct Case {
        const char* what;
        bool answer;
        int stock;
        P::NameChange outcome;
        int productsLeft;
    };
    for (const Case& c : {Case{"kept for its name", false, 0, P::NameChange::KeepNaming, 1},
                          Case{"has stock", true, 2, P::NameChange::HasStock, 1},
                          Case{"has negative stock", true, -2, P::NameChange::HasStock, 1},
                          Case{"deleted", true, 0, P::NameChange::Deleted, 0}}) {
        SCOPED_TRACE(c.what);
        const qint64 bare = product("8690000000028", "");
        if (c.stock) stock(bare, c.stock);
        show(bare);
        deleteAnswer = c.answer;
        asked.clear();
        EXPECT_EQ(P::nameLeft(session, "", card()), c.outcome);
        EXPECT_EQ(asked, QStringList{"isimsiz"});
        EXPECT_EQ(count("select count(*) from URUNLER where UID = :U", {{"U", bare}}), c.productsLeft);
        if (c.outcome == P::NameChange::Deleted) {
            EXPECT_EQ(audit("SİLME"), QStringList{"8690000000028 : ÜRÜN SİLİNDİ|" + QString::number(bare) +
                                                  "|8690000000028"});
        }
        run("delete from STOK where STUID = :U", {{"U", QString::number(bare)}});
        run("delete from URUNLER where UID = :U", {{"U", bare}});
    }
}

// "+": a code of the product itself, of two other products, of no product,
// of one other product absorbed or not.
TEST_F(ProductSteps, ExtraBarcodes) {
    const qint64 uid = product("8690000000011", "ÇAY", 8, 10, "8690000000035");
    const qint64 other = product("8690000000042", "ESKİ ÇAY", 7, 9, "8690000000059");
    stock(other, 3);
    product("8690000000066", "BİR", 0, 0, "8690000000080");
    product("8690000000073", "İKİ", 0, 0, "8690000000080");
    struct Case {
        const char* code;
        bool answer;
        P::ExtraBarcode outcome;
    };
    for (const Case& c : {Case{"8690000000035", true, P::ExtraBarcode::OnThisProduct},
                          Case{"8690000000011", true, P::ExtraBarcode::OnThisProduct},
                          Case{"8690000000080", true, P::ExtraBarcode::SeveralOwners},
                          Case{"8690000000097", true, P::ExtraBarcode::Added},
                          Case{"8690000000042", false, P::ExtraBarcode::Cancelled}}) {
        SCOPED_TRACE(c.code);
        show(uid);
        mergeAnswer = c.answer;
        EXPECT_EQ(P::addExtraBarcode(session, c.code, card()), c.outcome);
    }
    EXPECT_EQ(stored(uid, "OBRK2").toString(), "8690000000035\r\n8690000000097");
    EXPECT_EQ(asked, QStringList{"ESKİ ÇAY"});
    EXPECT_EQ(count("select count(*) from URUNLER where UID = :U", {{"U", other}}), 1);

    show(uid);
    mergeAnswer = true;
    EXPECT_EQ(P::addExtraBarcode(session, "8690000000059", card()), P::ExtraBarcode::Merged);
    EXPECT_EQ(count("select count(*) from URUNLER where UID = :U", {{"U", other}}), 0);
    EXPECT_EQ(stored(uid, "OBRK2").toString(),
              "8690000000035\r\n8690000000097\r\n8690000000042\r\n8690000000059");
    EXPECT_EQ(stored(uid, "UAKPAS").toString(), "A");
    EXPECT_EQ(P::stockFigures(ib1, ibt1, uid).onHand, 3);
    const QString u = QString::number(uid);
    EXPECT_EQ(audit("ÜRÜN BİRLEŞTİRME"),
              (QStringList{"8690000000097 :ÜRÜN BİRLEŞTİRİLDİ: 8690000000011|" + u + "|8690000000011",
                           "8690000000042 :ÜRÜN BİRLEŞTİRİLDİ: 8690000000011|" + u + "|8690000000011"}));
    EXPECT_EQ(audit("SİLME"),
              QStringList{"8690000000011 : ÜRÜN BİRLEŞTİRME İÇİN SİLİNDİ|" + u + "|8690000000011"});
}

// "Sil (F7)": refused with stock on hand of either sign or a wrong password;
// otherwise the product goes with its audit row, and an edit left pending
// is dropped, not stored.
TEST_F(ProductSteps, Delete) {
    struct Case {
        const char* what;
        int stock;
        const char* password;
        P::Deletion outcome;
    };
    for (const Case& c : {Case{"stock", 2, "1234", P::Deletion::HasStock},
                          Case{"negative stock", -2, "1234", P::Deletion::HasStock},
                          Case{"wrong password", 0, "şifre", P::Deletion::WrongPassword},
                          Case{"deleted", 0, "1234", P::Deletion::Deleted}}) {
        SCOPED_TRACE(c.what);
        const qint64 uid = product("8690000000011", "ÇAY");
        if (c.stock) stock(uid, c.stock);
        show(uid);
        type("UBARKOD", "1111111111116");
        password = c.password;
        EXPECT_EQ(P::deleteProduct(session, card()), c.outcome);
        const bool gone = c.outcome == P::Deletion::Deleted;
        EXPECT_EQ(count("select count(*) from URUNLER where UID = :U", {{"U", uid}}), gone ? 0 : 1);
        if (gone) {
            EXPECT_EQ(audit("SİLME"),
                      QStringList{"8690000000011 : ÜRÜN SİLİNDİ|" + QString::number(uid) + "|8690000000011"});
        }
        if (list->state() == ib::DataSetState::Edit) list->cancel();
        run("delete from STOK where STUID = :U", {{"U", QString::number(uid)}});
        run("delete from URUNLER where UID = :U", {{"U", uid}});
    }
}

// The stock refresh: the figures, and a product without a stock row marked
// passive (committed by its post).
TEST_F(ProductSteps, StockFigures) {
    const qint64 uid = product("8690000000011", "ÇAY");
    run("update URUNLER set UAKPAS = 'A' where UID = :U", {{"U", uid}});
    const QString u = QString::number(uid);
    run("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, :U, 'ÇAY', "
        "3, 2)",
        {{"U", u}});
    run("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR) values (1, :U, 'ÇAY', "
        "1, -2)",
        {{"U", u}});
    show(uid);
    const P::StockFigures none = P::stockFigures(ib1, ibt1, uid);
    EXPECT_EQ(none.unitsSold, 2);
    EXPECT_EQ(none.onHand, 0);
    EXPECT_FALSE(none.hasStockRows);
    P::markPassiveWithoutStock(session, none, card());
    EXPECT_EQ(stored(uid, "UAKPAS").toString(), "P");

    stock(uid, 5);
    stock(uid, -5);
    run("update URUNLER set UAKPAS = 'A' where UID = :U", {{"U", uid}});
    show(uid);
    const P::StockFigures zero = P::stockFigures(ib1, ibt1, uid);
    EXPECT_EQ(zero.onHand, 0);
    EXPECT_TRUE(zero.hasStockRows);
    P::markPassiveWithoutStock(session, zero, card());
    EXPECT_EQ(stored(uid, "UAKPAS").toString(), "A");
}

// Before every post: the name without its outer blanks; a blank barcode
// keeps the record from being posted.
TEST(ProductStepsPostRules, NameTrimmedAndABarcodeNeeded) {
    P::ProductRow p;
    p.name = "  ÇAY 1 KG ";
    p.barcode = "8690000000011";
    EXPECT_EQ(P::postRules(p).name, "ÇAY 1 KG");
    EXPECT_FALSE(P::postRules(p).needsBarcode);
    p.barcode = "   ";
    EXPECT_TRUE(P::postRules(p).needsBarcode);
    p.barcode.clear();
    EXPECT_TRUE(P::postRules(p).needsBarcode);
}

// A price change deleted from the history is committed at once; inside
// another action it waits for that action's commit, and goes with its undo.
TEST_F(ProductSteps, APriceChangeIsDeletedInItsOwnCommit) {
    const qint64 uid = product("8690000000011", "ÇAY");
    for (const char* firm : {"A", "B"})
        run("insert into UFIYDEG (UID, UFIRMA, UTARIH, UFATID, USATFIY) "
            "values (:U, :F, '2024-01-01', 'Sistem', 4)",
            {{"U", uid}, {"F", QString::fromLatin1(firm)}});
    ib::Query history(&ib1, &ibt1);
    P::makePriceHistoryDataSet(history);
    P::openPriceHistory(history, uid);
    const QString first = history.fieldByName("UFIRMA").asString();
    P::deletePriceChange(session, history);
    EXPECT_EQ(count("select count(*) from UFIYDEG where UID = :U", {{"U", uid}}), 1);
    EXPECT_EQ(count("select count(*) from UFIYDEG where UFIRMA = :F", {{"F", first}}), 0);

    {
        ib::Action outer(ib1, ibt1);
        P::deletePriceChange(session, history);
        EXPECT_EQ(count("select count(*) from UFIYDEG where UID = :U", {{"U", uid}}), 1); // not yet
    } // left without commit: the delete is undone
    P::openPriceHistory(history, uid);
    EXPECT_EQ(history.recordCount(), 1);
    EXPECT_EQ(count("select count(*) from UFIYDEG where UID = :U", {{"U", uid}}), 1);
}

// The steps commit what they store themselves: a list without a commit of
// its own after a post loses nothing of "Denetle" or the stock refresh.
TEST_F(ProductSteps, StoresAreCommittedByTheSteps) {
    list->AfterPost = nullptr;
    list->AfterDelete = nullptr;
    const qint64 uid = product("869000000001", "ÇAY");
    run("update URUNLER set UAKPAS = 'A' where UID = :U", {{"U", uid}});
    show(uid);
    P::checkBarcode(session, card());
    EXPECT_EQ(stored(uid, "UBARKOD").toString().size(), 13);
    P::markPassiveWithoutStock(session, P::stockFigures(ib1, ibt1, uid), card());
    EXPECT_EQ(stored(uid, "UAKPAS").toString(), "P");
    type("UAD", "ÇAY 1 KG");
    EXPECT_EQ(P::nameLeft(session, QString(), card()), P::NameChange::Unchanged);
    EXPECT_EQ(stored(uid, "UAD").toString(), "ÇAY 1 KG");
    EXPECT_FALSE(ib::inAction(ibt1));
}

// The list's own events as the card binds them: a post is stored with its
// rules and committed at once, unless an action runs (the action keeps or
// drops it); a new record's UKOD is its UID; a product without a barcode is
// not posted and the screen is asked for one; the close commits what waits
// on the transaction; the card's close leaves its audit row.
TEST_F(ProductSteps, TheListsOwnEventsStoreItsRulesAndCommit) {
    QList<P::ProductRow> posted;
    int barcodeAsked = 0, closed = 0;
    P::ListEvents events;
    events.needsBarcode = [&] { ++barcodeAsked; };
    events.posted = [&](const P::ProductRow& p) { posted << p; };
    events.closing = [&] { ++closed; };
    P::bindProductList(*list, events);

    const qint64 uid = product("8690000000011", "ÇAY");
    show(uid);
    type("UAD", "  YEŞİL ÇAY  ");
    list->post();
    EXPECT_EQ(stored(uid, "UAD").toString(), "YEŞİL ÇAY"); // committed: the second connection reads it
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, "YEŞİL ÇAY");

    {
        ib::Action action(ib1, ibt1);
        type("UAD", "SİYAH ÇAY");
        list->post();
        EXPECT_EQ(stored(uid, "UAD").toString(), "YEŞİL ÇAY") << "the action commits, not the post";
    } // ended without commit: rolled back
    EXPECT_EQ(stored(uid, "UAD").toString(), "YEŞİL ÇAY");
    ibt1.commitRetaining();
    EXPECT_EQ(stored(uid, "UAD").toString(), "YEŞİL ÇAY");

    list->append();
    P::setColumns(*list, {{"UBARKOD", QString("8690000000028")}, {"UAD", QString("KAHVE")}});
    list->post();
    const qint64 added = ib::integer(*list, "UID");
    EXPECT_GT(added, 0);
    EXPECT_EQ(stored(added, "UKOD").toString(), QString::number(added));

    const int before = count("select count(*) from URUNLER");
    list->append();
    P::setColumns(*list, {{"UBARKOD", QString("  ")}, {"UAD", QString("BARKODSUZ")}});
    try {
        list->post();
        ADD_FAILURE() << "a product without a barcode was posted";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.message().isEmpty()) << "the stop is the screen's own, told by asking for a barcode";
    }
    EXPECT_EQ(list->state(), ib::DataSetState::Browse);
    EXPECT_EQ(barcodeAsked, 1);
    EXPECT_EQ(count("select count(*) from URUNLER"), before);

    ib::exec(ib1, ibt1, "update URUNLER set UFIRMA = 'TEDARİKÇİ' where UID = :U", {{"U", uid}});
    EXPECT_EQ(stored(uid, "UFIRMA").toString(), "");
    list->close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(stored(uid, "UFIRMA").toString(), "TEDARİKÇİ");

    P::recordCardExit(session);
    EXPECT_EQ(count("select count(*) from ISLEM_LOG where ISLEM = 'EKRAN ÇIKIŞ' and ISLEM_DETAY = 'ÜRÜNLER' "
                    "and KULLANICI = 'ADMIN' and TABLO = 'KUL'"),
              1);
}
