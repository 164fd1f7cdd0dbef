/*
 * Builds the main window's entry table once and answers lookups on it. makeTable lays out every
 * row in groups by place, each group in display order, using two small builders for the many
 * report-design and shell-command rows. entryTable keeps the result in a function-local static, so
 * it is built on first use and the rows, and any pointer to them, live for the rest of the
 * program. entryRow and entryOpening scan that vector from the start and return the first match.
 * openerKey turns an entry name into the key its opener is provided under, and entryMenus lists
 * the menu bar's menus and submenus.
 */
#include "shell/entry_table.h"

#include "shell/mainform.h"

namespace shell {

namespace {

using P = EntryPlace;
using G = EntryGuard;

// Assembles the rows. The right lists below are named once and copied into each row's rights
// field, so rows that share a gate stay in step when a list is changed here.
std::vector<EntryRow> makeTable() {
    const QStringList report = {QStringLiteral("RAPOREKRAN")};
    const QStringList stock = {QStringLiteral("STOKEKRAN")};
    const QStringList cash = {QStringLiteral("KASAEKRAN")};
    // Rows using this list need both columns; since rights are tested in list order, KASAEKRAN is
    // checked before RAPOREKRAN.
    const QStringList cashAndReport = {QStringLiteral("KASAEKRAN"), QStringLiteral("RAPOREKRAN")};
    // Besides the user screen, this list also gates HizliUrun1, Gider1, Alislar1 and IslemLog1.
    const QStringList users = {QStringLiteral("KULEKRAN")};
    const QStringList products = {QStringLiteral("URUNEKRAN")};
    const QStringList accounts = {QStringLiteral("CARIEKRAN")};

    // A report design: the designer on the template's report, no right, no row.
    auto design = [](const char* name, const char* caption, const char* templateName) {
        // Report-design rows leave gated at its default true, so the rights row is re-read before
        // the designer opens even though no right is tested. The guard stays None. opens carries
        // the template name, e.g. design("DizaynFis", ..., "fis") is provided under the key "fis",
        // and every such row points at the same header.
        return EntryRow{.name = name,
                        .place = P::RaporDizayn,
                        .caption = caption,
                        .opens = templateName,
                        .header = "shell/report_design_entries.h"};
    };
    // A command of the shell itself: no gate.
    auto command = [](const char* name, P place, const char* caption, void (TForm3::*run)(),
                      const char* hint = nullptr) {
        // Shell commands leave opens null, so openerKey falls back to the row's name ("Destek1"
        // stays "Destek1") and entryOpening never returns them. The action is the TForm3 member in
        // command. gated is false, so no rights row is read first, and hint defaults to none, as
        // for MobilSunucuAc1.
        return EntryRow{.name = name,
                        .place = place,
                        .caption = caption,
                        .hint = hint,
                        .gated = false,
                        .command = run,
                        .header = "shell/mainform.h"};
    };

    // Within a place, row order is the order shown, so moving a row moves its item. A few rows
    // differ from the builders. IkinciEkranKapat1 is ungated yet has opens, so its opener is
    // looked up under "TForm44". POSDetayRaporu1 starts hidden. IslemLog1 sets auditTable to
    // ISLEM_LOG in place of the default KUL. Ayarlar1 and Hakkinda1 are gated with no right, and
    // Hakkinda1 writes no audit row. POSBaglantiAyarlari1 and Label11 ask the access code under
    // their own caption.
    return {
        // ---- "Tanımlamalar"
        {.name = "KullaniciTanimi1",
         .place = P::Tanimlamalar,
         .caption = "Kullanıcı Tanımı",
         .hint = "Kullanıcı ve Yetki Tanımları",
         .rights = users,
         .audit = "KULLANICI TANIMI",
         .opens = "TForm4",
         .header = "shell/users_form.h"},
        {.name = "UrunGrupTanimi1",
         .place = P::Tanimlamalar,
         .caption = "Ürün Grup Tanımı",
         .hint = "Ürün Grupları Tanımı",
         .rights = products,
         .audit = "ÜRÜN GRUP TANIMI",
         .opens = "TForm6",
         .header = "backoffice/product_groups.h"},
        {.name = "MusteriTanimi1",
         .place = P::Tanimlamalar,
         .caption = "Müşteri Tanımı",
         .hint = "Müşteri/Firma Tanımı",
         .rights = accounts,
         .audit = "MÜŞTERİ TANIMI",
         .opens = "TForm7",
         .header = "backoffice/customers.h"},
        {.name = "CariKart1",
         .place = P::Tanimlamalar,
         .caption = "Cari Kart",
         .hint = "Müşter/Firma Cari Borç/Alacak Bilgileri",
         .rights = accounts,
         .audit = "CARİ KART",
         .opens = "TForm15",
         .header = "backoffice/account_card.h"},
        {.name = "HizliUrun1",
         .place = P::Tanimlamalar,
         .caption = "Hızlı Ürün",
         .hint = "Parekende SAtış ekranındaki Hızlı Satış Menü  Ürün tanımı",
         .rights = users,
         .audit = "HIZLI ÜRÜN",
         .opens = "TForm35",
         .header = "backoffice/quick_definitions.h"},
        {.name = "Gider1",
         .place = P::Tanimlamalar,
         .caption = "Gider",
         .rights = users,
         .audit = "GİDER",
         .closeRights = true,
         .opens = "TForm20",
         .header = "backoffice/expenses.h"},
        {.name = "Alislar1",
         .place = P::Tanimlamalar,
         .caption = "Alışlar",
         .rights = users,
         .audit = "ALIŞ FATURASI",
         .closeRights = true,
         .opens = "TForm9",
         .header = "backoffice/purchases.h"},
        {.name = "UrunListesiEksik1",
         .place = P::Tanimlamalar,
         .caption = "Ürün Listesi (Eksik)",
         .rights = {QStringLiteral("URUNEKRANYETKI")},
         .audit = "EKSİK LİSTESİ",
         .closeRights = true,
         .opens = "TForm24",
         .header = "reports/shortage_list.h"},

        // ---- "Raporlar"
        {.name = "IskontoRaporu1",
         .place = P::Raporlar,
         .caption = "İskonto Raporu",
         .rights = report,
         .guard = G::ReportPassword,
         .audit = "İSKONTO RAPORU",
         .closeRights = true,
         .hideToolbar = true,
         .opens = "TForm29",
         .header = "reports/discount_report.h"},
        {.name = "SatisSilmeRaporu1",
         .place = P::Raporlar,
         .caption = "Satış Silme Raporu",
         .rights = report,
         .guard = G::ReportPassword,
         .audit = "SATIŞ SİLME RAPORU",
         .closeRights = true,
         .opens = "TForm46",
         .header = "reports/stock_reports.h"},
        {.name = "SatisIadeRaporu1",
         .place = P::Raporlar,
         .caption = "Satış İade Raporu",
         .rights = report,
         .guard = G::ReportPassword,
         .audit = "SATIŞ İADE RAPORU",
         .closeRights = true,
         .opens = "TForm22",
         .header = "reports/returns_report.h"},
        {.name = "StokRaporu1",
         .place = P::Raporlar,
         .caption = "Stok Raporu",
         .rights = stock,
         .guard = G::ReportPassword,
         .audit = "STOK RAPORU",
         .closeRights = true,
         .hideToolbar = true,
         .opens = "TForm14",
         .header = "reports/stock_status.h"},
        {.name = "StokGirisRaporu1",
         .place = P::Raporlar,
         .caption = "Stok Giriş Raporu",
         .rights = stock,
         .guard = G::ReportPassword,
         .audit = "STOK GİRİŞ RAPORU",
         .closeRights = true,
         .hideToolbar = true,
         .opens = "TForm47",
         .header = "reports/stock_reports.h"},
        {.name = "POSDetayRaporu1",
         .place = P::Raporlar,
         .caption = "POS Detay Raporu",
         .visible = false,
         .rights = cash,
         .guard = G::ReportPassword,
         .audit = "POS SATIŞ RAPORU",
         .closeRights = true,
         .opens = "Tpossat",
         .header = "reports/receipted_sales_report.h"},
        {.name = "Kasa1",
         .place = P::Raporlar,
         .caption = "Kasa",
         .rights = cash,
         .guard = G::ReportPassword,
         .audit = "KULLANICI RAPORU",
         .closeRights = true,
         .opens = "TForm19",
         .header = "reports/cash_report.h"},

        // ---- "&Araçlar"
        {.name = "Ayarlar1",
         .place = P::Araclar,
         .caption = "Ayarlar",
         .audit = "AYARLAR",
         .opens = "TForm26",
         .header = "shell/settings_form.h"},
        design("DizaynBar52", "Barkod 5 li (bar52)", "bar52"),
        design("DizaynUclu", "Barkod 3 lü (uclu)", "uclu"),
        design("DizaynRaf1", "Raf 1 (raf1)", "raf1"),
        design("DizaynRaf2", "Raf 2 (raf2)", "raf2"),
        design("DizaynRaf3", "Raf 3 (raf3)", "raf3"),
        design("DizaynRaf4", "Raf 4 (raf4)", "raf4"),
        design("DizaynRafbrk6", "Raf Havuz   6cm (Dik - rafbrk6)", "rafbrk6"),
        design("DizaynRafbrk", "Raf Havuz 10cm (Dik - rafbrk)", "rafbrk"),
        design("DizaynRafbrkyan", "Raf Havuz   8cm (Yan - rafbrkyan)", "rafbrkyan"),
        design("DizaynFatura", "Fatura Dizayn (fatura)", "fatura"),
        design("DizaynFis", "Fiş Dizayn (fis)", "fis"),
        design("DizaynYuzuk", "Yüzük Barkod (yuzuk)", "yuzuk"),
        command("MobilSunucuAc1", P::Araclar, "Mobil Sunucu Aç", &TForm3::openMobileServer),
        {.name = "IkinciEkranKapat1",
         .place = P::Araclar,
         .caption = "2.Ekran Kapat",
         .gated = false,
         .opens = "TForm44",
         .header = "sales/customer_display.h"},
        command("YazdirmaUygulamasiniAc1", P::Araclar, "Yazdırma Uygulamasını Aç", &TForm3::openPrintingApp),
        {.name = "POSBaglantiAyarlari1",
         .place = P::Araclar,
         .caption = "POS Bağlantı Ayarları",
         .guard = G::AccessCode,
         .accessCaption = "Kavrun Pass",
         .audit = "POS BAĞLANTI AYARLARI",
         .opens = "TInPosU",
         .header = "fiscal/inpos_settings_form.h"},
        command("BolgeveDil1", P::Araclar, "Bölge ve Dil", &TForm3::openRegionSettings),
        command("Yazicilar1", P::Araclar, "Yazıcılar (Denetim Masası)", &TForm3::openPrinterSettings),
        {.name = "IslemLog1",
         .place = P::Araclar,
         .caption = "İşlem Log",
         .rights = users,
         .guard = G::ReportPassword,
         .audit = "İŞLEM LOG",
         .auditTable = "ISLEM_LOG",
         .opens = "TIslemLog",
         .header = "shell/audit_log_form.h"},

        // ---- "Yardım"
        command("SurumKontrol1", P::Yardim, "Sürüm Kontrol", &TForm3::SurumKontrol, "Yeni Sürüm Kontrol"),
        command("Destek1", P::Yardim, "Destek", &TForm3::runDestek, "Uzakdan destek programını açar"),
        command("EgitimVideolari1", P::Yardim, "Eğitim Videoları", &TForm3::openTrainingVideos),
        {.name = "Hakkinda1",
         .place = P::Yardim,
         .caption = "Hakkında",
         .opens = "TForm31",
         .header = "shell/about_form.h"},
        {.name = "KarRaporu1",
         .place = P::YardimRaporlar,
         .caption = "Kâr Raporu",
         .rights = cashAndReport,
         .guard = G::ReportPassword,
         .audit = "KÂR RAPORU",
         .closeRights = true,
         .opens = "TForm5",
         .header = "reports/profitability.h"},
        {.name = "SatisRaporu1",
         .place = P::YardimRaporlar,
         .caption = "Satış Raporu",
         .rights = cashAndReport,
         .guard = G::ReportPassword,
         .audit = "SATIŞ RAPORU",
         .closeRights = true,
         .opens = "TForm33",
         .header = "reports/product_sales_report.h"},
        {.name = "KasiyerRaporu1",
         .place = P::YardimRaporlar,
         .caption = "Kasiyer Raporu",
         .rights = report,
         .guard = G::ReportPassword,
         .audit = "KASİYER RAPORU",
         .closeRights = true,
         .opens = "TForm45",
         .header = "reports/cash_reconciliation.h"},
        {.name = "UrunSatisRaporu1",
         .place = P::YardimRaporlar,
         .caption = "Ürün Satış Raporu",
         .rights = report,
         .guard = G::ReportPassword,
         .audit = "ÜRÜN SATIŞ RAPORU",
         .closeRights = true,
         .opens = "TForm42",
         .header = "reports/product_report.h"},

        // ---- the menu bar's own items
        command("ZELTOR1", P::MenuBar, "ZELTOR", &TForm3::runZeltor),
        command("k1", P::MenuBar, "&Çıkış", &TForm3::k1Click),

        // ---- the toolbar
        {.name = "Image1",
         .place = P::Toolbar,
         .caption = "Ekran Kilidi",
         .hint = "Ekran Kilitlemek İçin Tıklayın..",
         .lockPicture = true,
         .opens = "TKasa_Kapali",
         .header = "sales/screen_lock.h"},
        {.name = "btnUrunler",
         .place = P::Toolbar,
         .caption = "Ürünler",
         .rights = products,
         .audit = "ÜRÜNLER",
         .closeRights = true,
         .topLeft = true,
         .opens = "TForm8",
         .header = "backoffice/product_card.h"},
        {.name = "btnPerakende",
         .place = P::Toolbar,
         .caption = "Perakende Satış",
         .rights = {QStringLiteral("PARSATEKRAN")},
         .audit = "PAREKENDE SATIŞ",
         .closeRights = true,
         .hideToolbar = true,
         .topLeft = true,
         .createSize = QSize(912, 650),
         .opens = "TForm12",
         .header = "sales/retail_till.h"},
        {.name = "btnToptan",
         .place = P::Toolbar,
         .caption = "Toptan",
         .rights = {QStringLiteral("SATISEKRAN")},
         .audit = "TOPTAN SATIŞ",
         .closeRights = true,
         .topLeft = true,
         .opens = "TForm13",
         .header = "sales/wholesale.h"},
        {.name = "btnFiyatGor",
         .place = P::Toolbar,
         .caption = "Fiyat Gör",
         .audit = "FİYAT GÖR",
         .hideToolbar = true,
         .maximise = true,
         .opens = "Tfgor",
         .header = "sales/price_check.h"},
        {.name = "Label11",
         .place = P::PriceLabel,
         .caption = "SQL",
         .guard = G::AccessCode,
         .accessCaption = "Kavrun SQL Manage",
         .opens = "TSqlForm",
         .header = "shell/sql_console.h"},
    };
}

} // namespace

// Built on the first call; C++ guarantees the static is initialised once, even when first calls
// run concurrently. Nothing changes the vector afterwards, so the pointers handed out by entryRow
// and entryOpening stay valid.
const std::vector<EntryRow>& entryTable() {
    static const std::vector<EntryRow> table = makeTable();
    return table;
}

// Linear, case-sensitive scan of the names: "Kasa1" yields the cash report row, while "Kasa" or
// "kasa1" yield nullptr. Names are compared as Latin-1, which the ASCII object names here satisfy.
const EntryRow* entryRow(const QString& name) {
    for (const EntryRow& r : entryTable())
        if (name == QLatin1String(r.name)) return &r;
    return nullptr;
}

// Rows with a null opens, the shell commands, are skipped before comparing. For example, "TForm44"
// yields IkinciEkranKapat1 and "Tpossat" yields the hidden POS report row. If several rows share a
// key, the earliest in the table wins.
const EntryRow* entryOpening(const QString& opens) {
    for (const EntryRow& r : entryTable())
        if (r.opens && opens == QLatin1String(r.opens)) return &r;
    return nullptr;
}

// Three outcomes, traced. "btnPerakende" names a row with opens, giving "TForm12". "Destek1" names
// a command row with no opens, giving "Destek1". "TForm12" names no entry, so it comes back
// unchanged. A text equal to an entry name is always read as that entry, never as a key.
QString openerKey(const QString& entryOrKey) {
    const EntryRow* r = entryRow(entryOrKey);
    if (!r) return entryOrKey;
    return QString::fromLatin1(r->opens ? r->opens : r->name);
}

// The menus in menu-bar order. Only Tanimlamalar and Yardim show tool tips. RaporDizayn and
// YardimRaporlar carry a parent, so they are submenus of Araclar and Yardim. The two menus titled
// "Raporlar" stay apart by their object names Raporlar1 and Raporlar2. MenuBar, Toolbar and
// PriceLabel rows have no menu here.
const std::vector<EntryMenu>& entryMenus() {
    static const std::vector<EntryMenu> menus = {
        {P::Tanimlamalar, "Tanimlamalar1", "Tanımlamalar", true},
        {P::Raporlar, "Raporlar1", "Raporlar"},
        {P::Araclar, "Araclar1", "&Araçlar"},
        {P::RaporDizayn, "RaporDizayn1", "Rapor Dizayn   ", false, P::Araclar},
        {P::Yardim, "Yardim1", "Yardım", true},
        {P::YardimRaporlar, "Raporlar2", "Raporlar", false, P::Yardim},
    };
    return menus;
}

} // namespace shell
