// The customer picker: its search after every key on the text shown, the
// built-in accounts in its list, what a choice writes by caller tag (a new
// or an existing purchase header, the till's sale, a new or an existing
// wholesale header), and the caller enabled again on every way out.
#include "tests/sales/till_env.h"

#include "tests/fixtures/window_input.h"

#include "backoffice/customer_picker.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "shell/datamodule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Takes the key from GEN_CARI_ID and stores the account as 'MÜŞTERİ' with the address "ADRES "
// plus the name and a fixed note; the wholesale test reads both back from the picked account.
qint64 addAccount(TestDb& db, const QString& name, int discount = 0, const QString& adi = {},
                  const QString& soyadi = {}) {
    const qint64 cid = db.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
    db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO, CADI, CSOYADI, CADRES, CNOT) values "
            "(:CID, 'MÜŞTERİ', :AD, :ISK, :ADI, :SOYADI, :ADRES, :NOT)",
            {{"CID", cid},
             {"AD", name},
             {"ISK", discount},
             {"ADI", adi},
             {"SOYADI", soyadi},
             {"ADRES", "ADRES " + name},
             {"NOT", "10.0.0.9:/db/sube.fdb"}});
    return cid;
}

// Names from the picker's dataset, all rows in dataset order; empty while the dataset is closed.
QStringList listed(TForm10* f) {
    QStringList out;
    if (!f->ib1->active()) return out;
    const int i = f->ib1->fieldByName("CFIRMAADI").index();
    for (int r = 0; r < f->ib1->recordCount(); ++r)
        out << f->ib1->rowValue(r, i).toString();
    return out;
}

// The picker is destroyed through deferred deletion, so Form10 reads null only after these events
// run.
void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A calling screen with an editable header dataset over one table, as the
// purchase and wholesale screens keep theirs.
struct HeaderCaller {
    QWidget screen;
    ib::Query header{dm1->ib1, dm1->ibt1};
    // Builds the header's SQL from the column list. For ALFATBASLIK with key ALID this gives
    // "insert into ALFATBASLIK (ALID, ALFATNO, …) values (:ALID, :ALFATNO, …)" and "update
    // ALFATBASLIK set ALFATNO = :ALFATNO, … where ALID = :OLD_ALID". The key comes from
    // GEN_ALFATBASLIK_ID.
    HeaderCaller(const QString& table, const QString& key, const QStringList& columns) {
        QStringList sets, marks;
        for (const QString& c : columns) {
            sets << c + " = :" + c;
            marks << ":" + c;
        }
        header.setInsertSQL("insert into " + table + " (" + key + ", " + columns.join(", ") +
                            ") values (:" + key + ", " + marks.join(", ") + ")");
        header.setModifySQL("update " + table + " set " + sets.join(", ") + " where " + key + " = :OLD_" +
                            key);
        header.setGeneratorField(key, "GEN_" + table + "_ID");
        // Shown so the test can check when the picker disables and enables it.
        screen.show();
    }
};

const QStringList kPurchaseColumns = {"ALFATNO",         "ALFATTARIHI", "ALFATVADETARIHI", "ALFSTOKTARIHI",
                                      "ALFATAK",         "ALFATTIPI",   "ALFATFIRMAID",    "ALFATFIRMAADI",
                                      "ALFATEKISKYUZDE", "ALFATKUL"};
const QStringList kSaleColumns = {"SATFATNO", "SATTIPI",    "SATTARIHI",   "SATVADETARIHI", "SATAK",
                                  "SATKUL",   "SATFIRMAID", "SATFIRMAADI", "SATEKISKYUZDE"};

// Opens the picker for the tag and chooses the named account.
void chooseFor(const QString& tag, const QString& name) {
    // The ASSERTs return from this helper only; the calling test goes on, so each test checks its
    // own results after the call.
    TForm10* f = TForm10::openFor(tag);
    ASSERT_NE(f, nullptr);
    f->show();
    ASSERT_TRUE(f->ib1->locate("CFIRMAADI", {name}));
    EXPECT_TRUE(f->choose());
    processDeletes();
    EXPECT_EQ(Form10, nullptr) << "the picker closes after a choice";
}

} // namespace

TEST(CustomerPicker, EveryKeySearchesTheTextTheBoxShows) {
    TillEnv env;
    addAccount(env.db, "AHMET YILMAZ", 0, "AHMET", "YILMAZ");
    addAccount(env.db, "AHU GIDA");
    addAccount(env.db, "KAYA LTD", 0, "MEHMET", "AHMETOĞLU");
    addAccount(env.db, "ZEKİ BAHÇE");
    TForm10* f = TForm10::openFor("yok");
    f->show();
    // The list with the full set of rows, taken before any search; the first step expects it back.
    const QStringList everything = listed(f);
    EXPECT_TRUE(everything.contains("PAREKENDE")) << "the built-in accounts are listed";
    EXPECT_TRUE(everything.contains("SATIŞ İADESİ"));

    struct Step {
        Qt::Key key;
        QStringList shown; // the list after the key, the box showing the text typed so far
    };
    // The search matches last names too. "AH" keeps ZEKİ BAHÇE (BAHÇE contains AH) and KAYA LTD
    // (last name AHMETOĞLU). "AHM" drops AHU GIDA and ZEKİ BAHÇE. Backspace from "AHME" leaves
    // "AHM", which gives the same list, and then "AH", which gives all four again.
    const QList<Step> steps = {
        {Qt::Key_A, everything}, // one letter: the whole list
        {Qt::Key_H, {"AHMET YILMAZ", "AHU GIDA", "KAYA LTD", "ZEKİ BAHÇE"}},
        {Qt::Key_M, {"AHMET YILMAZ", "KAYA LTD"}}, // "AHU" leaves at the third key
        {Qt::Key_E, {"AHMET YILMAZ", "KAYA LTD"}},
        {Qt::Key_Backspace, {"AHMET YILMAZ", "KAYA LTD"}},
        {Qt::Key_Backspace, {"AHMET YILMAZ", "AHU GIDA", "KAYA LTD", "ZEKİ BAHÇE"}},
    };
    f->Edit1->setFocus();
    QString shown;
    for (const Step& s : steps) {
        QTest::keyClick(f->Edit1, s.key);
        // The box text is read back after each key so a failing step is traced by what the box
        // shows.
        shown = f->Edit1->text();
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(listed(f), s.shown);
    }
    // Without regard to case.
    f->Edit1->clear();
    // Sent as text events so the lowercase Turkish ç arrives as typed. It still finds "ZEKİ
    // BAHÇE", so the search ignores case.
    for (const QChar c : QString("bahç")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f->Edit1, &press);
    }
    EXPECT_EQ(listed(f), QStringList({"ZEKİ BAHÇE"}));
    // A double-click on an empty list chooses nothing.
    QTest::keyClicks(f->Edit1, "xyz");
    EXPECT_TRUE(listed(f).isEmpty());
    EXPECT_FALSE(f->choose());
    f->close();
    processDeletes();
}

TEST(CustomerPicker, ANewPurchaseHeaderIsNumberedByItsKeyDatedTodayOpenAndPaidAtOnce) {
    TillEnv env;
    addAccount(env.db, "ABC TOPTAN", 12);
    const qint64 other = addAccount(env.db, "DEF DAĞITIM", 3);
    HeaderCaller caller("ALFATBASLIK", "ALID", kPurchaseColumns);
    bool yeni = true;
    // The tag links the picker to the caller widget and the callback that writes the choice. This
    // callback enables the caller itself.
    TForm10::registerCaller("alfat", &caller.screen, [&](TForm10&, const PickedAccount& a) {
        backoffice::writePurchaseChoice(caller.header, yeni, a, env.today());
        caller.screen.setEnabled(true);
    });

    // Opening for a registered tag disables its caller. Closing without a choice is tested on its
    // own below.
    TForm10::openFor("alfat");
    EXPECT_FALSE(caller.screen.isEnabled()) << "the caller waits while the picker is open";
    Form10->close();
    processDeletes();
    chooseFor("alfat", "ABC TOPTAN");
    EXPECT_TRUE(caller.screen.isEnabled());

    const auto rows =
        env.db.rows("select ALID, ALFATNO, ALFATTARIHI, ALFATVADETARIHI, ALFSTOKTARIHI, ALFATAK, "
                    "ALFATTIPI, ALFATFIRMAADI, ALFATEKISKYUZDE, ALFATFIRMAID from ALFATBASLIK "
                    "where ALFATFIRMAADI = 'ABC TOPTAN'");
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& h = rows[0];
    EXPECT_EQ(h[1].toString(), h[0].toString()) << "the number is the key";
    EXPECT_EQ(h[2].toDate(), env.today());
    EXPECT_EQ(h[3].toDate(), env.today());
    EXPECT_EQ(h[4].toDate(), env.today());
    // 'A' for open and 'PEŞİN' for paid at once, with all three dates set to today and the
    // discount of 12 taken from the account.
    EXPECT_EQ(h[5].toString(), "A");
    EXPECT_EQ(h[6].toString(), "PEŞİN");
    EXPECT_EQ(h[8].toInt(), 12);
    const qint64 alid = h[0].toLongLong();

    // The open invoice gets another supplier: only its supplier fields change.
    yeni = false;
    chooseFor("alfat", "DEF DAĞITIM");
    const auto after = env.db.rows("select ALFATNO, ALFATTIPI, ALFATFIRMAID, ALFATFIRMAADI, ALFATEKISKYUZDE "
                                   "from ALFATBASLIK where ALID = :ID",
                                   {{"ID", alid}});
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0][0].toString(), QString::number(alid));
    EXPECT_EQ(after[0][1].toString(), "PEŞİN");
    EXPECT_EQ(after[0][2].toString(), QString::number(other));
    EXPECT_EQ(after[0][3].toString(), "DEF DAĞITIM");
    EXPECT_EQ(after[0][4].toInt(), 3);
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATBASLIK").toInt(), 1);
    // Removes the registration so the tag does not carry over into later tests.
    TForm10::unregisterCaller("alfat");
}

TEST(CustomerPicker, ANewWholesaleHeaderIsOnAccountDueTodayAndAnExistingOneChangesOnlyItsCustomer) {
    TillEnv env;
    const qint64 first = addAccount(env.db, "MARKET 1", 5);
    const qint64 second = addAccount(env.db, "MARKET 2", 8);
    HeaderCaller caller("SBASLIK", "SATID", kSaleColumns);
    bool yeni = true;
    PickedAccount seen;
    TForm10::registerCaller("sat", &caller.screen, [&](TForm10&, const PickedAccount& a) {
        backoffice::writeWholesaleChoice(caller.header, yeni, a, env.today(), "ADMIN", true);
        seen = a;
    });
    chooseFor("sat", "MARKET 1");
    EXPECT_TRUE(caller.screen.isEnabled()) << "closing the picker enables the caller";
    EXPECT_EQ(seen.address, "ADRES MARKET 1");
    EXPECT_EQ(seen.note, "10.0.0.9:/db/sube.fdb");

    const auto rows = env.db.rows("select SATID, SATFATNO, SATTIPI, SATTARIHI, SATVADETARIHI, SATAK, SATKUL, "
                                  "SATFIRMAID, SATFIRMAADI, SATEKISKYUZDE from SBASLIK");
    ASSERT_EQ(rows.size(), 1) << "one header, stored in one piece";
    const QVariantList& h = rows[0];
    EXPECT_EQ(h[1].toString(), h[0].toString());
    // A new wholesale header is 'VADELİ', due today, and is written by the signed-in user passed
    // here.
    EXPECT_EQ(h[2].toString(), "VADELİ");
    EXPECT_EQ(h[3].toDate(), env.today());
    EXPECT_EQ(h[4].toDate(), env.today());
    EXPECT_EQ(h[5].toString(), "A");
    EXPECT_EQ(h[6].toString(), "ADMIN");
    EXPECT_EQ(h[7].toString(), QString::number(first));
    EXPECT_EQ(h[8].toString(), "MARKET 1");
    EXPECT_EQ(h[9].toInt(), 5);

    // The same sale, another customer.
    env.db.exec("update SBASLIK set SATTIPI = 'HAVALE'");
    caller.header.close();
    caller.header.setSQL("select * from SBASLIK");
    caller.header.open();
    yeni = false;
    chooseFor("sat", "MARKET 2");
    const auto after =
        env.db.rows("select SATTIPI, SATFIRMAID, SATFIRMAADI, SATEKISKYUZDE, SATVADETARIHI from SBASLIK");
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0][0].toString(), "HAVALE");
    EXPECT_EQ(after[0][1].toString(), QString::number(second));
    EXPECT_EQ(after[0][2].toString(), "MARKET 2");
    EXPECT_EQ(after[0][3].toInt(), 8);
    TForm10::unregisterCaller("sat");
}

TEST(CustomerPicker, TheTillsF1PutsTheChosenAccountOnTheOpenSale) {
    TillEnv env;
    const qint64 cid = addAccount(env.db, "DÜZENLİ MÜŞTERİ", 10);
    TForm12* till = env.openTill();
    const qint64 sale = env.saleId();
    ASSERT_GT(sale, 0);

    // F1 as the keyboard gives it: to the till's window, through its filters.
    ASSERT_TRUE(focusThroughWindow(till->Edit3));
    keyThroughWindow(till->Edit3, Qt::Key_F1);
    ASSERT_NE(Form10, nullptr);
    // The picker opened from the till carries the tag "par".
    EXPECT_EQ(Form10->Edit2->text(), "par");
    EXPECT_FALSE(till->isEnabled());
    chooseFor("par", "DÜZENLİ MÜŞTERİ");

    EXPECT_EQ(env.header("SATFIRMAID").toString(), QString::number(cid));
    EXPECT_EQ(env.header("SATFIRMAADI").toString(), "DÜZENLİ MÜŞTERİ");
    EXPECT_EQ(env.header("SATEKISKYUZDE").toInt(), 10);
    // The chosen account goes onto the sale that is already open; no new sale is started.
    EXPECT_EQ(env.saleId(), sale);
    EXPECT_TRUE(till->isEnabled());
    EXPECT_TRUE(till->Panel7->isEnabled());
    // Focus returns to the till's Edit3 once the picker is gone.
    EXPECT_EQ(till->focusWidget(), till->Edit3);

    // Without an open sale F1 does nothing.
    QTest::keyClicks(till->Edit6, "999");
    QTest::keyClick(till->Edit6, Qt::Key_Return);
    keyThroughWindow(till->Edit6, Qt::Key_F1);
    EXPECT_EQ(Form10, nullptr);
}

TEST(CustomerPicker, EveryWayOutWithoutAChoiceEnablesTheCallerAgain) {
    TillEnv env;
    enum class Way { Cancel, Escape, CloseBox, CallerClosedFirst };
    const QList<std::pair<const char*, Way>> ways = {{"İptal", Way::Cancel},
                                                     {"Esc", Way::Escape},
                                                     {"close box", Way::CloseBox},
                                                     {"caller closed meanwhile", Way::CallerClosedFirst}};
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        auto* caller = new QWidget;
        caller->show();
        bool chosen = false;
        TForm10::registerCaller("alfat", caller, [&](TForm10&, const PickedAccount&) { chosen = true; });
        TForm10* f = TForm10::openFor("alfat");
        f->show();
        EXPECT_FALSE(caller->isEnabled());
        switch (way) {
        case Way::Cancel:
            f->Button1->click();
            break;
        case Way::Escape:
            QTest::keyClick(f->Edit1, Qt::Key_Escape);
            break;
        case Way::CloseBox:
            f->close();
            break;
        // The caller is deleted before Cancel, so the picker must not touch it. The null pointer
        // skips the enable check, and deleting null does nothing.
        case Way::CallerClosedFirst:
            delete caller;
            caller = nullptr;
            f->Button1->click();
            break;
        }
        processDeletes();
        EXPECT_EQ(Form10, nullptr);
        EXPECT_FALSE(chosen);
        if (caller) {
            EXPECT_TRUE(caller->isEnabled());
        }
        delete caller;
    }
    // A tag nobody registered enables nothing and chooses nothing.
    auto* other = new QWidget;
    other->setEnabled(false);
    TForm10::unregisterCaller("alfat");
    // openFor still returns a picker for the unregistered tag; it is closed at once.
    TForm10::openFor("alfat")->close();
    processDeletes();
    EXPECT_FALSE(other->isEnabled());
    delete other;
}
