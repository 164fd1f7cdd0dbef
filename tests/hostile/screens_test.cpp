// Every editable field of every screen, with hostile text typed into it
// (hostile_env.h): SQL metacharacters, Turkish letters, non-digits and a
// 10 000-character text. No message may show the engine's own text, no
// field may hold more than its column, and no table may change but those a
// screen writes by opening (the till's new sale) or on purpose.
#include "tests/hostile/hostile_env.h"

#include "backoffice/bulk_changes.h"
#include "backoffice/customer_picker.h"
#include "backoffice/label_dialog.h"
#include "backoffice/purchases.h"
#include "backoffice/shelf_pool.h"
#include "backoffice/stock_count.h"
#include "backoffice/stock_ledger.h"
#include "sales/product_finder.h"
#include "sales/wholesale.h"
#include "shell/login.h"
#include "shell/mainform.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using hostile::HostileEnv;

struct ScreenCase {
    const char* name;
    const char* entry;          // the main window's entry that opens it ("" when open says how)
    QStringList mustReach;      // fields the sweep has to reach
    QStringList skip = {};      // fields left to other tests
    QStringList mayChange = {}; // tables the screen writes when it opens
    std::function<QWidget*(HostileEnv&)> open = {};
};

void sweepScreens(const QList<ScreenCase>& cases) {
    HostileEnv h;
    ASSERT_TRUE(h.started);
    h.seedRows();
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const hostile::Snapshot before = h.snapshot();
        const hostile::Sweep s =
            h.sweep([&] { return c.open ? c.open(h) : h.open(c.entry); }, c.name, c.skip);
        if (qEnvironmentVariableIsSet("HOSTILE_DEBUG"))
            qWarning("%s: %d fields, %d inputs: %s", c.name, s.fields, s.typed,
                     qPrintable(s.names.join(", ")));
        EXPECT_TRUE(s.findings.isEmpty()) << s.report().toStdString();
        for (const QString& f : c.mustReach)
            EXPECT_TRUE(s.names.contains(f)) << "not reached: " << f.toStdString();
        QStringList changed = h.changedTables(before);
        for (const QString& t : c.mayChange)
            changed.removeAll(t);
        EXPECT_EQ(changed, QStringList()) << "fields reached: " << s.names.join(", ").toStdString();
    }
}

// A document opened for the seeded account through the picker, as "Yeni
// Alış (F2)" and "Yeni Satış (F2)" do, so the line and header fields are open.
QWidget* withNewDocument(HostileEnv& h, const char* entry, const std::function<void()>& yeni) {
    QWidget* screen = h.open(entry);
    if (!screen) return nullptr;
    yeni();
    if (!Form10) return screen;
    Form10->show();
    if (Form10->ib1->locate("CFIRMAADI", {QString::fromUtf8("ÇİĞDEM GIDA %10")})) Form10->choose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return screen;
}

TEST(HostileScreens, DefinitionScreens) {
    sweepScreens({
        {"Kullanıcı Tanımı", "KullaniciTanimi1", {"DBEdit3", "DBEdit17"}},
        {"Ürün Grup Tanımı", "UrunGrupTanimi1", {"DBEdit1"}},
        {"Müşteri Tanımı", "MusteriTanimi1", {"Edit2", "Edit3", "Edit4", "DBEdit2", "DBEdit20"}},
        {"Cari Kart", "CariKart1", {"Edit2", "edt1"}},
        {"Hızlı Ürün", "HizliUrun1", {"Edit1", "Edit2"}},
        {"Gider", "Gider1", {"cxTextEdit1", "cxDBTextEdit1", "cxDBCurrencyEdit1"}},
    });
}

TEST(HostileScreens, ReportFilters) {
    sweepScreens({
        {"Eksik Listesi", "UrunListesiEksik1", {"Edit1", "Edit2", "Edit3"}},
        {"Stok Raporu", "StokRaporu1", {"Edit1", "me4"}},
        {"Stok Giriş Raporu", "StokGirisRaporu1", {"FindPanel"}},
        {"Kasa Raporu", "Kasa1", {"ComboBox2"}},
        {"Kâr Raporu", "KarRaporu1", {"Edit1", "Edit3", "Edit4"}},
        {"Ürün Satış Raporu", "UrunSatisRaporu1", {"Edit1"}},
        {"İskonto Raporu", "IskontoRaporu1", {}},
        {"Satış Silme Raporu", "SatisSilmeRaporu1", {}},
        {"Satış İade Raporu", "SatisIadeRaporu1", {}},
        {"POS Satış Raporu", "POSDetayRaporu1", {}},
        {"Satış Raporu", "SatisRaporu1", {}},
        {"Kasiyer Raporu", "KasiyerRaporu1", {}},
        {"İşlem Log", "IslemLog1", {}},
    });
}

TEST(HostileScreens, ProductCardAndPurchases) {
    sweepScreens({
        {"Ürünler", "btnUrunler", {"Edit1", "Edit2", "Edit3", "DBEdit3", "DBEdit7"}},
        {"Alışlar", "Alislar1", {"Edit1", "Edit3"}},
        {"Alışlar, açık fatura",
         "",
         {"Edit2", "DBEdit1", "Edit4"},
         {},
         {"ALFATBASLIK"},
         [](HostileEnv& h) { return withNewDocument(h, "Alislar1", [] { Form9->yeniAlis(); }); }},
    });
}

TEST(HostileScreens, TillWholesaleAndPriceCheck) {
    // The till's barcode box (Edit3) is the scan look-up's own test.
    sweepScreens({
        {"Perakende Satış",
         "btnPerakende",
         {"Edit4", "Edit5", "Edit6"},
         {"Edit3"},
         {"SBASLIK", "SATISTUTAN", "SATGUNNO"}}, // a new sale claims its day number
        {"Toptan Satış", "btnToptan", {"Edit2"}},
        {"Toptan Satış, açık satış",
         "",
         {"Edit1", "Edit4"},
         {},
         {"SBASLIK", "SATISTUTAN"},
         [](HostileEnv& h) { return withNewDocument(h, "btnToptan", [] { Form13->yeniSatis(); }); }},
        {"Fiyat Gör", "btnFiyatGor", {"Edit1"}},
    });
}

TEST(HostileScreens, SettingsScreens) {
    sweepScreens({
        {"Ayarlar", "Ayarlar1", {"Edit1", "Edit3", "ComboBox1"}},
        {"POS Bağlantı Ayarları", "POSBaglantiAyarlari1", {"Edit4", "Edit5"}},
    });
}

qint64 seededProduct(HostileEnv& h) {
    return h.env.db.scalar("select UID from URUNLER where UBARKOD = '8690000000011'").toLongLong();
}

// The windows the screens open for their own steps.
TEST(HostileScreens, WindowsOfTheBackOffice) {
    sweepScreens({
        {"Raf Havuzu",
         "",
         {"Edit1"},
         {},
         {},
         [](HostileEnv&) -> QWidget* { return TForm38::showRowsOf("ADMIN"); }},
        {"Toplu Değişiklik",
         "",
         {"Edit2", "Edit1", "Edit3", "Edit5"},
         {},
         {},
         [](HostileEnv&) -> QWidget* { return TForm17::bringToFrontOrCreate(); }},
        {"İlk Stok",
         "",
         {},
         {},
         {},
         [](HostileEnv& h) -> QWidget* { return TForm32::openForProduct(seededProduct(h)); }},
        {"Stok Sayımı",
         "",
         {"Edit1", "Edit2"},
         {},
         {"STSYMTBL"},
         [](HostileEnv& h) -> QWidget* {
             TForm18* f = TForm18::bringToFrontOrCreate();
             h.dialogs.inputAnswers = {"E"}; // "Yeni Sayım": a stocktake to scan into
             f->Button1->click();
             return f;
         }},
        {"Müşteri Seçimi",
         "",
         {"Edit1"},
         {},
         {},
         [](HostileEnv&) -> QWidget* { return TForm10::openFor("hostile"); }},
        {"Ürün Bul",
         "",
         {"Edit1"},
         {},
         {},
         [](HostileEnv&) -> QWidget* { return TForm30::openFor("hostile"); }},
        {"Etiket Yazdır",
         "",
         {},
         {},
         {},
         [](HostileEnv&) -> QWidget* {
             auto* d = new TForm34(Form3);
             d->show();
             return d;
         }},
    });
}

// The login and the screen lock read a typed user and password.
TEST(HostileScreens, LoginAndScreenLock) {
    sweepScreens({
        {"Giriş",
         "",
         {"Edit1", "Edit2"},
         {},
         {},
         [](HostileEnv&) -> QWidget* {
             auto* f = new TForm1(Form3);
             f->show();
             return f;
         }},
        {"Ekran Kilidi", "Image1", {}},
    });
}

} // namespace
