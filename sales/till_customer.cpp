// The till's customer: an account chosen in the customer picker (tag "par")
// is put on the open sale, with its discount.
#include "backoffice/customer_picker.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/till_steps.h"

#include <QPointer>

TForm10* TForm12::firmaSec() {
    if (!satisAlaniAcik() || satak() != QLatin1String("A")) return nullptr;
    QPointer<TForm12> till(this);
    TForm10::registerCaller(QStringLiteral("par"), this, [till](TForm10&, const PickedAccount& account) {
        if (!till) return;
        // The sale's total follows the customer's discount at once, in the same commit.
        ui::runStep([&] {
            sales::putCustomerOnSale(*till->ib1, account.cid, account.name, account.discount);
        });
        till->satirlariYukle();
        till->setEnabled(true);
        till->Panel7->setEnabled(true);
        till->barkodKutusunaOdaklan();
    });
    return TForm10::openFor(QStringLiteral("par"));
}
