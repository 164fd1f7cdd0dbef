// Every editable field of every screen, with hostile text typed into it
// (hostile_env.h): SQL metacharacters, Turkish letters, non-digits and a
// 10 000-character text. No message may show the engine's own text, no
// field may hold more than its column, and no table may change but those a
// screen writes by opening (the till's new sale) or on purpose.
#include "tests/hostile/hostile_env.h"

#include "shell/mainform.h"

#include <gtest/gtest.h>

namespace {

using hostile::HostileEnv;

struct ScreenCase {
    const char* name;
    const char* entry;             // the main window's entry that opens it
    QStringList mustReach;         // fields the sweep has to reach
    QStringList skip = {};         // fields left to other tests
    QStringList mayChange = {};    // tables the screen writes when it opens
};

void sweepScreens(const QList<ScreenCase>& cases) {
    HostileEnv h;
    ASSERT_TRUE(h.started);
    h.seedRows();
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const hostile::Snapshot before = h.snapshot();
        const hostile::Sweep s = h.sweep([&] { return h.open(c.entry); }, c.name, c.skip);
        EXPECT_TRUE(s.findings.isEmpty()) << s.report().toStdString();
        for (const QString& f : c.mustReach) EXPECT_TRUE(s.names.contains(f)) << "not reached: " << f.toStdString();
        QStringList changed = h.changedTables(before);
        for (const QString& t : c.mayChange) changed.removeAll(t);
        EXPECT_EQ(changed, QStringList()) << "fields reached: " << s.names.join(", ").toStdString();
    }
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
    });
}

TEST(HostileScreens, TillWholesaleAndPriceCheck) {
    // The till's barcode box (Edit3) is the scan look-up's own test.
    sweepScreens({
        {"Perakende Satış", "btnPerakende", {"Edit4", "Edit5", "Edit6"}, {"Edit3"}, {"SBASLIK", "SATISTUTAN"}},
        {"Toptan Satış", "btnToptan", {"Edit2"}},
        {"Fiyat Gör", "btnFiyatGor", {"Edit1"}},
    });
}

TEST(HostileScreens, SettingsScreens) {
    sweepScreens({
        {"Ayarlar", "Ayarlar1", {"Edit1", "Edit3", "ComboBox1"}},
        {"POS Bağlantı Ayarları", "POSBaglantiAyarlari1", {"Edit4", "Edit5"}},
    });
}

} // namespace
