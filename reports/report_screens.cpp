/*
 * Registers each report screen with the shell so that the main window can open it. Each screen is
 * kept as one instance in its global pointer and is built the first time it is needed with its
 * default constructor.
 */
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
// The global goes in by reference, together with a factory that builds T with no parent. The
// screens' destructors set their global back to null only when it still points at them.
template <class T> void provide(T*& global) {
    shell::provideScreen<T>(shell::singleScreen<T>(global, [] { return new T(); }));
}
} // namespace

// Twelve screens are provided; possat is used as it stands.
void registerReportScreens() {
    provide(Form19);
    provide(Form45);
    provide(Form5);
    provide(Form33);
    provide(Form29);
    provide(Form42);
    provide(Form22);
    provide(possat);
    provide(Form46);
    provide(Form47);
    provide(Form14);
    provide(Form24);
}

} // namespace reports
