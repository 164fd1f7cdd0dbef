// The entry table as the main window shows it: every menu item and toolbar
// button in its place and order, with its caption, hint, gate and audit
// text, exactly as the shop's users know them; and the keys of the rows.
#include "tests/shell/shell_env.h"

#include "shell/entry_table.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// "place|name|caption|hint|rights|guard|audit/table"
QString line(const QString& place, QAction* a) {
    // Only actions whose object name has an entry row get a gate part. For example, rights
    // KULEKRAN with no guard and audit "KULLANICI TANIMI" on table KUL give "KULEKRAN||KULLANICI
    // TANIMI/KUL".
    const shell::EntryRow* row = shell::entryRow(a->objectName());
    QString gate;
    if (row) {
        // The ReportPassword guard is shown as "rapor şifresi", the AccessCode guard as the row's
        // accessCaption, and any other guard as nothing.
        gate = row->rights.join(',') + '|' +
               (row->guard == shell::EntryGuard::ReportPassword ? QStringLiteral("rapor şifresi")
                : row->guard == shell::EntryGuard::AccessCode   ? QString::fromUtf8(row->accessCaption)
                                                                : QString()) +
               '|' + (row->audit ? QString::fromUtf8(row->audit) + '/' + row->auditTable : QString());
    }
    // Hidden actions get the " (gizli)" suffix, as POSDetayRaporu1 does in the expected list.
    return QStringList{place, a->objectName(), a->text(), a->statusTip(), gate}.join('|') +
           (a->isVisible() ? "" : " (gizli)");
}

// Submenus are entered recursively with their titles joined by " > ", and only leaf actions are
// listed, so a submenu's own action never appears as a line.
void walk(QMenu* menu, const QString& path, QStringList& out) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            walk(a->menu(), path + " > " + a->menu()->title(), out);
        else
            out << line(path, a);
    }
}

// Top-level menus are walked under their titles, while plain actions on the menu bar are listed
// under "menü".
TEST(ShellEntryTable, MenusAndToolbarShowEveryEntryInItsPlace) {
    ShellEnv env;
    env.createMainForm();
    QStringList shown;
    for (QAction* a : Form3->MainMenu1->actions()) {
        if (a->menu())
            walk(a->menu(), a->menu()->title(), shown);
        else
            shown << line("menü", a);
    }
    // Only direct QToolButton children of Panel1 whose object name has an entry action are listed.
    // Each one gets the button's own text and tooltip in brackets, because these can differ from
    // the action's.
    for (QToolButton* b : Form3->Panel1->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (QAction* a = Form3->entryAction(b->objectName()))
            shown << line("araç çubuğu", a) + " [" + b->text() + "|" + b->toolTip() + "]";
    // Label11 is not in a menu or on the toolbar, so it is added on its own under "fiyat etiketi".
    shown << line("fiyat etiketi", Form3->entryAction("Label11"));

    // QStringList equality checks both count and order, so adding, removing or moving any item
    // fails the test. Captions must match character for character, including the trailing spaces
    // in the "Rapor Dizayn" title and the wording as written.
    const QStringList expected = {
        "Tanımlamalar|KullaniciTanimi1|Kullanıcı Tanımı|Kullanıcı ve Yetki Tanımları|KULEKRAN||KULLANICI "
        "TANIMI/KUL",
        "Tanımlamalar|UrunGrupTanimi1|Ürün Grup Tanımı|Ürün Grupları Tanımı|URUNEKRAN||ÜRÜN GRUP TANIMI/KUL",
        "Tanımlamalar|MusteriTanimi1|Müşteri Tanımı|Müşteri/Firma Tanımı|CARIEKRAN||MÜŞTERİ TANIMI/KUL",
        "Tanımlamalar|CariKart1|Cari Kart|Müşter/Firma Cari Borç/Alacak Bilgileri|CARIEKRAN||CARİ KART/KUL",
        "Tanımlamalar|HizliUrun1|Hızlı Ürün|Parekende SAtış ekranındaki Hızlı Satış Menü  Ürün "
        "tanımı|KULEKRAN||HIZLI ÜRÜN/KUL",
        "Tanımlamalar|Gider1|Gider||KULEKRAN||GİDER/KUL",
        "Tanımlamalar|Alislar1|Alışlar||KULEKRAN||ALIŞ FATURASI/KUL",
        "Tanımlamalar|UrunListesiEksik1|Ürün Listesi (Eksik)||URUNEKRANYETKI||EKSİK LİSTESİ/KUL",
        "Raporlar|IskontoRaporu1|İskonto Raporu||RAPOREKRAN|rapor şifresi|İSKONTO RAPORU/KUL",
        "Raporlar|SatisSilmeRaporu1|Satış Silme Raporu||RAPOREKRAN|rapor şifresi|SATIŞ SİLME RAPORU/KUL",
        "Raporlar|SatisIadeRaporu1|Satış İade Raporu||RAPOREKRAN|rapor şifresi|SATIŞ İADE RAPORU/KUL",
        "Raporlar|StokRaporu1|Stok Raporu||STOKEKRAN|rapor şifresi|STOK RAPORU/KUL",
        "Raporlar|StokGirisRaporu1|Stok Giriş Raporu||STOKEKRAN|rapor şifresi|STOK GİRİŞ RAPORU/KUL",
        "Raporlar|POSDetayRaporu1|POS Detay Raporu||KASAEKRAN|rapor şifresi|POS SATIŞ RAPORU/KUL (gizli)",
        "Raporlar|Kasa1|Kasa||KASAEKRAN|rapor şifresi|KULLANICI RAPORU/KUL",
        "&Araçlar|Ayarlar1|Ayarlar||||AYARLAR/KUL",
        "&Araçlar > Rapor Dizayn   |DizaynBar52|Barkod 5 li (bar52)||||",
        "&Araçlar > Rapor Dizayn   |DizaynUclu|Barkod 3 lü (uclu)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRaf1|Raf 1 (raf1)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRaf2|Raf 2 (raf2)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRaf3|Raf 3 (raf3)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRaf4|Raf 4 (raf4)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRafbrk6|Raf Havuz   6cm (Dik - rafbrk6)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRafbrk|Raf Havuz 10cm (Dik - rafbrk)||||",
        "&Araçlar > Rapor Dizayn   |DizaynRafbrkyan|Raf Havuz   8cm (Yan - rafbrkyan)||||",
        "&Araçlar > Rapor Dizayn   |DizaynFatura|Fatura Dizayn (fatura)||||",
        "&Araçlar > Rapor Dizayn   |DizaynFis|Fiş Dizayn (fis)||||",
        "&Araçlar > Rapor Dizayn   |DizaynYuzuk|Yüzük Barkod (yuzuk)||||",
        "&Araçlar|MobilSunucuAc1|Mobil Sunucu Aç||||",
        "&Araçlar|IkinciEkranKapat1|2.Ekran Kapat||||",
        "&Araçlar|YazdirmaUygulamasiniAc1|Yazdırma Uygulamasını Aç||||",
        "&Araçlar|POSBaglantiAyarlari1|POS Bağlantı Ayarları|||Kavrun Pass|POS BAĞLANTI AYARLARI/KUL",
        "&Araçlar|BolgeveDil1|Bölge ve Dil||||",
        "&Araçlar|Yazicilar1|Yazıcılar (Denetim Masası)||||",
        "&Araçlar|IslemLog1|İşlem Log||KULEKRAN|rapor şifresi|İŞLEM LOG/ISLEM_LOG",
        "Yardım|SurumKontrol1|Sürüm Kontrol|Yeni Sürüm Kontrol|||",
        "Yardım|Destek1|Destek|Uzakdan destek programını açar|||",
        "Yardım|EgitimVideolari1|Eğitim Videoları||||",
        "Yardım|Hakkinda1|Hakkında||||",
        "Yardım > Raporlar|KarRaporu1|Kâr Raporu||KASAEKRAN,RAPOREKRAN|rapor şifresi|KÂR RAPORU/KUL",
        "Yardım > Raporlar|SatisRaporu1|Satış Raporu||KASAEKRAN,RAPOREKRAN|rapor şifresi|SATIŞ RAPORU/KUL",
        "Yardım > Raporlar|KasiyerRaporu1|Kasiyer Raporu||RAPOREKRAN|rapor şifresi|KASİYER RAPORU/KUL",
        "Yardım > Raporlar|UrunSatisRaporu1|Ürün Satış Raporu||RAPOREKRAN|rapor şifresi|ÜRÜN SATIŞ "
        "RAPORU/KUL",
        "menü|ZELTOR1|ZELTOR||||",
        "menü|k1|&Çıkış||||",
        "araç çubuğu|Image1|Ekran Kilidi|||| [|Ekran Kilitlemek İçin Tıklayın..]",
        "araç çubuğu|btnUrunler|Ürünler||URUNEKRAN||ÜRÜNLER/KUL [Ürünler|]",
        "araç çubuğu|btnPerakende|Perakende Satış||PARSATEKRAN||PAREKENDE SATIŞ/KUL [Perakende Satış|]",
        "araç çubuğu|btnToptan|Toptan||SATISEKRAN||TOPTAN SATIŞ/KUL [Toptan|]",
        "araç çubuğu|btnFiyatGor|Fiyat Gör||||FİYAT GÖR/KUL [Fiyat Gör|]",
        "fiyat etiketi|Label11|SQL|||Kavrun SQL Manage|",
    };
    // On a mismatch gtest prints both lists, which shows the first line that differs.
    EXPECT_EQ(shown, expected);
}

// Every row's key is unique to what it opens, and the shell's own rows name
// a command; a key that names no entry is taken as it is.
TEST(ShellEntryTable, KeysLeadToOneKindOfOpener) {
    QSet<QString> names;
    // For every row the test checks that its name is not repeated, that exactly one of opens and
    // command is set, and that header is non-null.
    for (const shell::EntryRow& row : shell::entryTable()) {
        EXPECT_FALSE(names.contains(row.name)) << row.name;
        names.insert(row.name);
        EXPECT_TRUE(bool(row.opens) != bool(row.command)) << row.name << ": a key or a command of the shell";
        EXPECT_TRUE(row.header) << row.name;
        if (row.opens) {
            // entryOpening must return this very row, so no two rows can share an opens key.
            EXPECT_EQ(shell::entryOpening(row.opens), &row) << row.name;
        }
    }
    // An entry name maps to its opens key. A command row such as SurumKontrol1 maps to its own
    // name, and TForm12, which is itself an opens key, is returned unchanged.
    EXPECT_EQ(shell::openerKey("btnPerakende"), "TForm12");
    EXPECT_EQ(shell::openerKey("DizaynFis"), "fis");
    EXPECT_EQ(shell::openerKey("SurumKontrol1"), "SurumKontrol1");
    EXPECT_EQ(shell::openerKey("TForm12"), "TForm12");
}

} // namespace
