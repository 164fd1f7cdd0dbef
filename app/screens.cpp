// Every library registers the screens it owns under their class names
// (shell::provideScreen<TForm4>(...)); the main window's entry table
// (shell/entry_table.h) says which entry opens which of them, behind which
// gate. This file only calls each library's registration once.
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
