// The entries of the main window: the rights gate, the report password, the
// access code, the "EKRAN GİRİŞ" rows and the one-instance rule.
#include "tests/shell/shell_env.h"

#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Set by singleScreen to the open test screen and back to null once that widget is destroyed, as
// the gate test checks after a deferred delete.
QWidget* testScreen = nullptr;
// Counts how often the test factory ran; it stays unchanged when an open screen is only brought
// forward.
int created = 0;

// Registers, for the given entry, a factory that makes a plain named widget and counts itself,
// guarded by testScreen so that a second opening reuses the screen; created is reset so each test
// counts from zero.
void provideTestScreen(const QString& entry) {
    created = 0;
    shell::provideScreen(entry, shell::singleScreen<QWidget>(testScreen, []() {
                             ++created;
                             auto* w = new QWidget;
                             w->setObjectName("TestScreen");
                             return w;
                         }));
}

// One row per gated entry: the right the refused user lacks, whether the report password follows
// the gate, and the detail text and table expected in the audit row.
struct Gate {
    const char* entry;
    const char* deny; // the right the refused user lacks
    bool reportPassword;
    const char* detail;
    const char* table;
};

// Lets gtest print a parameter by its entry name.
void PrintTo(const Gate& g, std::ostream* os) {
    *os << g.entry;
}

// KarRaporu1 appears twice, once for each of two rights, so lacking either one refuses it; the
// instance names join entry and right to keep the two apart.
const Gate kGates[] = {
    {"KullaniciTanimi1", "KULEKRAN", false, "KULLANICI TANIMI", "KUL"},
    {"UrunGrupTanimi1", "URUNEKRAN", false, "ÜRÜN GRUP TANIMI", "KUL"},
    {"MusteriTanimi1", "CARIEKRAN", false, "MÜŞTERİ TANIMI", "KUL"},
    {"CariKart1", "CARIEKRAN", false, "CARİ KART", "KUL"},
    {"HizliUrun1", "KULEKRAN", false, "HIZLI ÜRÜN", "KUL"},
    {"Gider1", "KULEKRAN", false, "GİDER", "KUL"},
    {"Alislar1", "KULEKRAN", false, "ALIŞ FATURASI", "KUL"},
    {"UrunListesiEksik1", "URUNEKRANYETKI", false, "EKSİK LİSTESİ", "KUL"},
    {"IskontoRaporu1", "RAPOREKRAN", true, "İSKONTO RAPORU", "KUL"},
    {"SatisSilmeRaporu1", "RAPOREKRAN", true, "SATIŞ SİLME RAPORU", "KUL"},
    {"SatisIadeRaporu1", "RAPOREKRAN", true, "SATIŞ İADE RAPORU", "KUL"},
    {"StokRaporu1", "STOKEKRAN", true, "STOK RAPORU", "KUL"},
    {"StokGirisRaporu1", "STOKEKRAN", true, "STOK GİRİŞ RAPORU", "KUL"},
    {"POSDetayRaporu1", "KASAEKRAN", true, "POS SATIŞ RAPORU", "KUL"},
    {"Kasa1", "KASAEKRAN", true, "KULLANICI RAPORU", "KUL"},
    {"KarRaporu1", "KASAEKRAN", true, "KÂR RAPORU", "KUL"},
    {"KarRaporu1", "RAPOREKRAN", true, "KÂR RAPORU", "KUL"},
    {"SatisRaporu1", "RAPOREKRAN", true, "SATIŞ RAPORU", "KUL"},
    {"KasiyerRaporu1", "RAPOREKRAN", true, "KASİYER RAPORU", "KUL"},
    {"UrunSatisRaporu1", "RAPOREKRAN", true, "ÜRÜN SATIŞ RAPORU", "KUL"},
    {"IslemLog1", "KULEKRAN", true, "İŞLEM LOG", "ISLEM_LOG"},
    {"btnUrunler", "URUNEKRAN", false, "ÜRÜNLER", "KUL"},
    {"btnPerakende", "PARSATEKRAN", false, "PAREKENDE SATIŞ", "KUL"},
    {"btnToptan", "SATISEKRAN", false, "TOPTAN SATIŞ", "KUL"},
};

class ShellGate : public ::testing::TestWithParam<Gate> {};

TEST_P(ShellGate, RefusedRightShowsTheBalloonAndOpensNothing) {
    const Gate& g = GetParam();
    ShellEnv env;
    // The listed right is the one refused; startAs must succeed for the menus to exist.
    env.addUser("KASA1", "1", {g.deny});
    ASSERT_TRUE(env.startAs("KASA1", "1"));
    provideTestScreen(g.entry);
    env.dialogs.clearLog();

    Form3->entryAction(g.entry)->trigger();

    EXPECT_EQ(created, 0);
    ASSERT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Balloon), 1);
    EXPECT_EQ(env.dialogs.log().last().title, "Kavrun Mesaj Merkezi");
    EXPECT_EQ(env.dialogs.log().last().text, "Hatalı şifre veya Yetkiniz Yok");
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Password), 0); // refused before any password
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), 0);
}

TEST_P(ShellGate, GrantedRightOpensOnceWithOneRow) {
    const Gate& g = GetParam();
    ShellEnv env;
    // The default login is recorded as ADMIN in the audit row, as checked below, and is refused
    // none of these rights.
    ASSERT_TRUE(env.startAs());
    provideTestScreen(g.entry);
    // Report entries show a password prompt after the gate; answers are queued before the trigger
    // so the prompt finds one waiting.
    if (g.reportPassword) env.dialogs.expectPassword(QString("1234")).expectPassword(QString("1234"));

    Form3->entryAction(g.entry)->trigger();
    ASSERT_EQ(created, 1);
    ASSERT_NE(testScreen, nullptr);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", g.detail), 1);
    EXPECT_EQ(env.db.scalar("select TABLO from ISLEM_LOG where ISLEM = 'EKRAN GİRİŞ'").toString(), g.table);
    EXPECT_EQ(env.db.scalar("select KULLANICI from ISLEM_LOG where ISLEM = 'EKRAN GİRİŞ'").toString(),
              "ADMIN");
    if (g.reportPassword) {
        ASSERT_EQ(env.dialogs.texts(ScriptedDialogs::Kind::Password).size(), 1);
        // The prompt comes with a preset text, so a user who only confirms sends that text back,
        // which the password cases show is refused.
        EXPECT_EQ(env.dialogs.log().first().title, "Yetkili Giriş Ekranı");
        EXPECT_EQ(env.dialogs.log().first().text, "Şifre Giriniz(E/H)");
        EXPECT_EQ(env.dialogs.log().first().value, "şifre");
    }

    // Open already: brought to the front, no second row, same screen.
    QWidget* first = testScreen;
    Form3->entryAction(g.entry)->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(testScreen, first);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", g.detail), 1);

    // Closed: the global is cleared and the next opening creates it again.
    first->close();
    // qWait lets the close be handled, and the explicit DeferredDelete dispatch is what destroys
    // the widget; only then does testScreen read null.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(testScreen, nullptr);
    // Reopening a report asks its password again, so one more answer is queued.
    if (g.reportPassword) env.dialogs.expectPassword(QString("1234"));
    Form3->entryAction(g.entry)->trigger();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", g.detail), 2);
    // Clears the global so the next parameter starts with no screen recorded.
    testScreen = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Entries, ShellGate, ::testing::ValuesIn(kGates),
                         [](const ::testing::TestParamInfo<Gate>& i) {
                             return std::string(i.param.entry) + "_" + i.param.deny;
                         });

// typed is the answer the prompt gets; nullopt stands for a cancelled prompt.
struct PasswordCase {
    const char* name;
    std::optional<QString> typed;
    bool opens;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellReportPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(ShellReportPassword, DecidesWhetherTheReportOpens) {
    const PasswordCase& c = GetParam();
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    provideTestScreen("StokRaporu1");
    env.dialogs.clearLog();
    env.dialogs.expectPassword(c.typed);
    Form3->entryAction("StokRaporu1")->trigger();
    EXPECT_EQ(created, c.opens ? 1 : 0);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), c.opens ? 1 : 0);
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Balloon), c.opens ? 0 : 1);
    EXPECT_FALSE(Form3->ibk->active()); // the reports close the rights row, whatever the outcome
    // delete on a null testScreen does nothing, so the refused cases need no branch.
    delete testScreen;
}

// Only the right password opens the report; empty text, a wrong number, the preset text sent back
// and a cancelled prompt each refuse with a balloon.
INSTANTIATE_TEST_SUITE_P(Cases, ShellReportPassword,
                         ::testing::Values(PasswordCase{"Right", QString("1234"), true},
                                           PasswordCase{"Wrong", QString("4321"), false},
                                           PasswordCase{"Empty", QString(""), false},
                                           PasswordCase{"PresetTextTyped", QString("şifre"), false},
                                           PasswordCase{"Cancelled", std::nullopt, false}),
                         [](const ::testing::TestParamInfo<PasswordCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(ShellMenus, AccessCodeGuardsTheDeviceSettingsSilently) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    provideTestScreen("POSBaglantiAyarlari1");
    env.dialogs.clearLog();
    // A wrong access code closes the prompt quietly: no balloon, no screen, no row; the empty
    // value shows the prompt carries no preset text.
    env.dialogs.expectPassword(QString("1"));
    Form3->entryAction("POSBaglantiAyarlari1")->trigger();
    EXPECT_EQ(created, 0);
    EXPECT_EQ(env.dialogs.log().size(), 1); // the prompt only, no balloon
    EXPECT_EQ(env.dialogs.log().first().title, "Kavrun Pass");
    EXPECT_EQ(env.dialogs.log().first().text, "Developer Pass:");
    EXPECT_EQ(env.dialogs.log().first().value, "");

    // The accepted code opens the settings and, unlike the SQL console, writes an audit row.
    env.dialogs.expectPassword(QString("1234"));
    Form3->entryAction("POSBaglantiAyarlari1")->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", "POS BAĞLANTI AYARLARI"), 1);
    delete testScreen;
}

TEST(ShellMenus, PriceLabelDoubleClickAsksTheSqlAccessCode) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    provideTestScreen("Label11");
    env.dialogs.expectPassword(QString("1234"));
    // Double-clicking the price label goes through an access prompt too, here titled for the SQL
    // console.
    QTest::mouseDClick(Form3->Label11, Qt::LeftButton);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(env.dialogs.log().last().title, "Kavrun SQL Manage");
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), 0); // the console writes no row
    delete testScreen;
}

TEST(ShellMenus, ScreensWithoutRightsOpenForEveryone) {
    ShellEnv env;
    // KASA1 is refused four rights, yet each of these entries opens, so none of them is gated.
    env.addUser("KASA1", "1", {"KULEKRAN", "URUNEKRAN", "RAPOREKRAN", "KASAEKRAN"});
    ASSERT_TRUE(env.startAs("KASA1", "1"));
    for (const char* entry : {"Ayarlar1", "btnFiyatGor", "Hakkinda1"}) {
        provideTestScreen(entry);
        Form3->entryAction(entry)->trigger();
        EXPECT_EQ(created, 1) << entry;
        // Deleting the screen nulls testScreen, letting the next entry's factory run and created
        // count to one again.
        delete testScreen;
    }
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", "AYARLAR"), 1);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", "FİYAT GÖR"), 1);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), 2); // none for the about box
}

TEST(ShellMenus, RightsAreReadAgainOnEveryEntry) {
    ShellEnv env;
    env.addUser("KASA1", "1");
    ASSERT_TRUE(env.startAs("KASA1", "1"));
    provideTestScreen("CariKart1");
    // The right is refused after login, directly in KUL; the refusal below shows the gate reads
    // the row at the moment of the entry, not at login.
    env.db.exec("update KUL set CARIEKRAN = 'H' where KULAD = 'KASA1'");
    Form3->entryAction("CariKart1")->trigger();
    EXPECT_EQ(created, 0);
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Balloon), 1);
}

TEST(ShellMenus, EntriesWithoutTheirScreenAreDisabled) {
    ShellEnv env;
    env.createMainForm();
    // Entries whose screen was never provided are disabled, while the listed built-in ones stay
    // enabled on their own.
    for (const char* e :
         {"KullaniciTanimi1", "StokRaporu1", "btnPerakende", "DizaynFis", "IkinciEkranKapat1", "Image1"})
        EXPECT_FALSE(Form3->entryAction(e)->isEnabled()) << e;
    for (const char* e : {"SurumKontrol1", "Destek1", "ZELTOR1", "MobilSunucuAc1", "k1"})
        EXPECT_TRUE(Form3->entryAction(e)->isEnabled()) << e;
    EXPECT_FALSE(Form3->findChild<QToolButton*>("btnPerakende")->isEnabled());
    // Providing a screen enables both the menu action and its toolbar button.
    provideTestScreen("btnPerakende");
    EXPECT_TRUE(Form3->entryAction("btnPerakende")->isEnabled());
    EXPECT_TRUE(Form3->findChild<QToolButton*>("btnPerakende")->isEnabled());
    // POSDetayRaporu1 is hidden from the menus, though the gate table still opens it by triggering
    // its action.
    EXPECT_FALSE(Form3->entryAction("POSDetayRaporu1")->isVisible());
}

TEST(ShellMenus, MenusCarryTheirCaptionsInOrder) {
    ShellEnv env;
    env.createMainForm();
    QStringList top;
    for (QAction* a : Form3->MainMenu1->actions())
        top << a->text();
    // The & marks the keyboard mnemonic in Qt captions, so the texts compare with it included.
    EXPECT_EQ(top, (QStringList{"Tanımlamalar", "Raporlar", "&Araçlar", "Yardım", "ZELTOR", "&Çıkış"}));
    EXPECT_EQ(Form3->entryAction("HizliUrun1")->toolTip(),
              "Parekende SAtış ekranındaki Hızlı Satış Menü  Ürün tanımı");
    EXPECT_EQ(Form3->entryAction("k1")->objectName(), "k1");
}

TEST(ShellMenus, PerakendeHidesTheToolbarAndPlacesTheTill) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    provideTestScreen("btnPerakende");
    Form3->findChild<QToolButton*>("btnPerakende")->click();
    ASSERT_NE(testScreen, nullptr);
    // The till hides the Panel1 toolbar and sits as a 912 by 650 MDI child at the area's top left;
    // the rights row is closed again afterwards.
    EXPECT_FALSE(Form3->Panel1->isVisible());
    auto* sub = qobject_cast<QMdiSubWindow*>(testScreen->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->size(), QSize(912, 650));
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
    EXPECT_FALSE(Form3->ibk->active());
    delete testScreen;
}

TEST(ShellMenus, PriceCheckShowsThePriceUntilTheNextTick) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.db.exec(
        "insert into URUNLER (UID, UBARKOD, UAD, USONSATFIY, OBRK2) values (gen_id(GEN_URUNLER_ID, 1), "
        "'8690001', 'ÇAY 1KG', 26.5, '123456')");
    QApplication::setActiveWindow(Form3);
    Form3->Edit1->setFocus();
    EXPECT_EQ(Form3->Edit1->text(), "");
    QTest::keyClicks(Form3->Edit1, "86a90001");
    EXPECT_EQ(Form3->Edit1->text(), "8690001"); // letters are refused
    // Return shows the price with a decimal comma and the lira sign, shows the name, and empties
    // the edit for the next scan.
    QTest::keyClick(Form3->Edit1, Qt::Key_Return);
    EXPECT_EQ(Form3->Label11->text(), "26,5₺");
    EXPECT_EQ(Form3->Label5->text(), "ÇAY 1KG");
    EXPECT_EQ(Form3->Edit1->text(), "");

    // 3456 matches no barcode exactly, so it is found inside the OBRK2 value 123456.
    QTest::keyClicks(Form3->Edit1, "3456");
    QTest::keyClick(Form3->Edit1, Qt::Key_Return);
    EXPECT_EQ(Form3->Label5->text(), "ÇAY 1KG"); // found through the further barcodes

    // The timer tick resets the label to a bare 0, without the currency sign a lookup shows.
    Form3->Timer1Timer();
    EXPECT_EQ(Form3->Label11->text(), "0");
    EXPECT_EQ(Form3->Label5->text(), "");

    // An unknown code shows 0₺ and no name.
    QTest::keyClicks(Form3->Edit1, "999");
    QTest::keyClick(Form3->Edit1, Qt::Key_Return);
    EXPECT_EQ(Form3->Label11->text(), "0₺");
    EXPECT_EQ(Form3->Label5->text(), "");
}

// The box finds a code exactly first (main and extra barcodes), even when a
// longer barcode stored before it contains it; only a code no product has
// exactly is looked for inside the barcodes, '%' and '_' taken literally.
TEST(ShellMenus, PriceCheckFindsAnExactCodeFirst) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    // The third product holds two extra barcodes separated by CR LF; 12%45_78 holds the characters
    // LIKE treats as wildcards.
    const char* products[][4] = {
        {"18690001", "ÇAY UZUN", "30", ""},
        {"8690001", "ÇAY 1KG", "26.5", ""},
        {"5550001", "SU", "4", "111222\r\n777888"},
        {"12%45_78", "YÜZDE", "7", ""},
        {"12345678", "DÜZ", "8", ""},
    };
    for (const auto& p : products)
        env.db.exec(
            "insert into URUNLER (UID, UBARKOD, UAD, USONSATFIY, OBRK2) values (gen_id(GEN_URUNLER_ID, 1), "
            ":B, :A, :F, :O)",
            {{"B", p[0]}, {"A", QString::fromUtf8(p[1])}, {"F", QString(p[2]).toDouble()}, {"O", p[3]}});
    struct Case {
        const char* name;
        QString code;
        QString price, product;
    };
    // Read as wildcards, 2%45_7 would also fit 12345678 and ____ would fit every barcode here;
    // finding YÜZDE and then nothing shows both characters are matched as they are. 2224 lies in
    // no single barcode, while 1222 lies inside 111222.
    const Case cases[] = {
        {"a code also inside a longer barcode", "8690001", "26,5₺", "ÇAY 1KG"},
        {"an extra barcode", "777888", "4₺", "SU"},
        {"a code in no barcode", "2224", "0₺", ""},
        {"no exact code: the barcode containing it", "1222", "4₺", "SU"},
        {"'%' and '_' literally", "2%45_7", "7₺", "YÜZDE"},
        {"only '%'", "%", "7₺", "YÜZDE"},
        {"only '_'", "____", "0₺", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form3->priceCheck(c.code);
        EXPECT_EQ(Form3->Label11->text(), c.price);
        EXPECT_EQ(Form3->Label5->text(), c.product);
    }
}

TEST(ShellMenus, AuxiliaryProgramEntries) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.dialogs.clearLog();
    Form3->entryAction("MobilSunucuAc1")->trigger();
    // Without mobil.exe in the test folder, the entry only reports the missing support.
    EXPECT_TRUE(env.dialogs.contains("Mobil Desteğiniz Bulunmuyor.."));
    Form3->entryAction("YazdirmaUygulamasiniAc1")->trigger();
    EXPECT_TRUE(env.dialogs.contains("Yazdırma Desteğiniz Bulunmuyor.."));

    QFile f(env.file("mobil.exe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Once the file exists the entry starts it as a hidden process, and exactly one start is
    // recorded.
    env.processes.addFake("MOBIL.EXE");
    const int before = env.processes.starts().size();
    Form3->entryAction("MobilSunucuAc1")->trigger();
    EXPECT_FALSE(env.processes.isRunning("mobil.exe") && env.processes.starts().size() == before);
    ASSERT_EQ(env.processes.starts().size(), before + 1);
    EXPECT_TRUE(env.processes.starts().last().program.endsWith("mobil.exe"));
    EXPECT_TRUE(env.processes.starts().last().hidden);
}

} // namespace

// Every entry that hides the toolbar gives it back when its screen closes;
// while another of them is still open it stays hidden.
TEST(ShellMenus, NoScreenLeavesTheToolbarHiddenAfterItCloses) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    const QStringList hiding = {"btnPerakende", "btnFiyatGor", "StokRaporu1", "StokGirisRaporu1",
                                "IskontoRaporu1"};
    QHash<QString, QPointer<QWidget>> screens;
    for (const QString& entry : hiding) {
        // Each entry gets its own provider that reuses an open screen or creates one that deletes
        // itself on close; QPointer lets a destroyed screen read as null in the hash.
        shell::provideScreen(entry, [entry, &screens](shell::OpenContext& ctx) {
            if (screens.value(entry)) {
                ctx.bringToFront(screens.value(entry));
                ctx.place(screens.value(entry), false);
                return;
            }
            auto* w = new QWidget;
            w->setObjectName(entry);
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            screens.insert(entry, w);
            ctx.showCreated(w, shell::ScreenKind::MdiChild);
            ctx.place(w, true);
        });
    }
    for (const QString& entry : hiding) {
        SCOPED_TRACE(entry.toStdString());
        // Only the three report entries go through the report password, so an answer is queued
        // just for them.
        if (entry.contains("Rapor")) env.dialogs.expectPassword(QString("1234")); // the report password
        ASSERT_TRUE(Form3->openEntry(entry));
        ASSERT_TRUE(screens.value(entry));
        EXPECT_TRUE(Form3->Panel1->isHidden());
        // Deleting the widget directly, without close(), must already bring Panel1 back.
        delete screens.value(entry).data();
        EXPECT_FALSE(Form3->Panel1->isHidden());
        env.dialogs.clearLog();
    }

    // The till and the price check on it: the toolbar comes back with the last of them.
    ASSERT_TRUE(Form3->openEntry("btnPerakende"));
    ASSERT_TRUE(Form3->openEntry("btnFiyatGor"));
    delete screens.value("btnFiyatGor").data();
    EXPECT_TRUE(Form3->Panel1->isHidden()) << "the till is still open";
    delete screens.value("btnPerakende").data();
    EXPECT_FALSE(Form3->Panel1->isHidden());
    // The providers capture the local hash by reference, so they are removed before it goes out of
    // scope.
    shell::clearProvided();
}
