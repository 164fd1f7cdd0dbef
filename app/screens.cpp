// One line per entry of the main window: the entry's action name (the object
// name in TForm3's menus and toolbar) and the screen it opens. The gate
// (rights, report password, access code) and the "EKRAN GİRİŞ" row belong to
// the entry and are applied by the main form before the opener runs.
//
//   shell::provideScreen("KullaniciTanimi1",
//       shell::singleScreen<TForm4>(Form4, [] { return new TForm4(); },
//                                   [](TForm4& f, bool created) { if (created) f.openList(); }));
//
// Entries: KullaniciTanimi1 UrunGrupTanimi1 MusteriTanimi1 CariKart1 HizliUrun1
// Gider1 Alislar1 UrunListesiEksik1 | IskontoRaporu1 SatisSilmeRaporu1
// SatisIadeRaporu1 StokRaporu1 StokGirisRaporu1 POSDetayRaporu1 Kasa1 |
// Ayarlar1 Dizayn* IkinciEkranKapat1 POSBaglantiAyarlari1 IslemLog1 |
// Hakkinda1 KarRaporu1 SatisRaporu1 KasiyerRaporu1 UrunSatisRaporu1 |
// toolbar: btnUrunler btnPerakende btnToptan btnFiyatGor Image1 (lock)
// Label11 (double-click: SQL console).
#include "app/screens.h"

#include "backoffice/account_card.h"
#include "backoffice/expenses.h"
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "backoffice/purchases.h"
#include "backoffice/quick_definitions.h"
#include "fiscal/inpos_settings_entry.h"
#include "reports/report_screens.h"
#include "sales/product_finder.h"
#include "sales/purchase_finder.h"
#include "sales/retail_till.h"
#include "sales/screen_lock.h"
#include "sales/wholesale.h"
#include "shell/admin_screens.h"
#include "shell/report_design_entries.h"
#include "shell/mainform.h"
#include "shell/screens.h"

namespace app {

void registerScreens() {
    shell::registerAdminScreens(); // users, settings, audit log, about box, SQL console
    shell::registerReportDesignEntries();
    sales::registerRetailTill();
    backoffice::registerProductCard(); // the toolbar's "Ürünler"
    backoffice::registerProductGroups();
    backoffice::registerQuickDefinitions();
    backoffice::registerExpenses();
    sales::registerTillExtras(); // screen lock, price check, second screen off
    backoffice::registerAccountScreens(); // customers, account card (with the picker they open)
    backoffice::registerPurchases();      // purchase invoices, and the account card's purchase rows
    sales::registerPurchaseFinder();      // the finder's caller "al"
    // The toolbar's "Toptan"; the account card's sale rows open there.
    sales::registerWholesale();
    reports::registerReportScreens(); // the stock status and the shortage list among them
    registerStockCountAsFinderCaller(); // the finder's "stksay" caller
    // Saving the device settings closes the till, which reconnects when it opens again.
    fiscal::registerInPosSettings([] {
        if (Form12) Form12->close();
    });
}

} // namespace app
