#include "reports/report_screens.h"

#include "reports/cash_reconciliation.h"
#include "reports/cash_report.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/receipted_sales_report.h"
#include "reports/returns_report.h"
#include "reports/shortage_list.h"
#include "reports/stock_status.h"
#include "reports/stock_reports.h"
#include "shell/screens.h"

namespace reports {

namespace {
template <class T> void provide(const char* entry, T*& global) {
    shell::provideScreen(QString::fromLatin1(entry), shell::singleScreen<T>(global, [] { return new T(); }));
}
} // namespace

void registerReportScreens() {
    provide("Kasa1", Form19);
    provide("KasiyerRaporu1", Form45);
    provide("KarRaporu1", Form5);
    provide("SatisRaporu1", Form33);
    provide("IskontoRaporu1", Form29);
    provide("UrunSatisRaporu1", Form42);
    provide("SatisIadeRaporu1", Form22);
    provide("POSDetayRaporu1", possat);
    provide("SatisSilmeRaporu1", Form46);
    provide("StokGirisRaporu1", Form47);
    provide("StokRaporu1", Form14);
    provide("UrunListesiEksik1", Form24);
}

} // namespace reports
