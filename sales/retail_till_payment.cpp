// The till's payment keys, slips, dialogs and product finder: TForm12's hooks
// handed to the sale completion (sale_completion.h), the slips (slips.h), the
// till dialogs (till_dialogs.h) and the product finder (product_finder.h).
#include "sales/customer_display.h"
#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "sales/sale_queries.h"
#include "sales/slips.h"
#include "sales/till_dialogs.h"

#include <QLineEdit>

namespace {

// The till's one completion, made on first use with the till's components.
SaleCompletion& completionOf(TForm12* t) {
    auto* c = t->findChild<SaleCompletion*>(QStringLiteral("SaleCompletion"), Qt::FindDirectChildrenOnly);
    if (c) return *c;
    TillLink l;
    l.till = t;
    l.ib1 = t->ib1;
    l.ib2 = t->ib2;
    l.Panel7 = t->Panel7;
    l.Edit3 = t->Edit3;
    l.FInposGMP = &t->FInposGMP;
    l.FInposGmpActive = &t->FInposGmpActive;
    l.Durum_Kontrol = &t->Durum_Kontrol;
    l.fiskes = &t->fiskes;
    l.vergi_no = &t->vergi_no;
    l.seri_no = &t->seri_no;
    l.fattipi = &t->fattipi;
    l.mukellefturu = &t->mukellefturu;
    l.yeniSatis = [t] { t->yeniSatis(); };
    l.customerDisplay = [](double verilen, double paraUstu) { musteriEkraniOdeme(verilen, paraUstu); };
    l.loadSale = [t](qint64 id) { t->satisYukle(id); };
    // A device wait says in the caption what it waits for.
    l.waitText = [t, caption = t->windowTitle()](const QString& text) {
        t->setWindowTitle(text.isEmpty() ? caption : caption + QStringLiteral(" - ") + text);
    };
    c = new SaleCompletion(std::move(l), t);
    c->setObjectName(QStringLiteral("SaleCompletion"));
    return *c;
}

// The till as the finder's caller "par" (registered again for each opening:
// there is one till at a time).
TForm30* openFinder(TForm12* t) {
    registerTillAsFinderCaller(t, t->ib1, t->ib2, t->Edit3);
    return TForm30::openFor(QStringLiteral("par"));
}

} // namespace

// Payment keys, completion and slips.
void TForm12::SpeedButton5Click() {
    slips::printInfoSlip(*ib2, Panel7, Edit3);
}
void TForm12::SpeedButton8Click() {
    slips::printExchangeSlip(*ib2, Panel7, Edit3);
}
void TForm12::Button2Click() {
    completionOf(this).satis();
}
void TForm12::kalanSatislariKapat() {
    if (FInposGmpActive) completionOf(this).settleLeftSales();
}
void TForm12::nakitOde() {
    completionOf(this).nakit();
}
void TForm12::nakitFisli() {
    completionOf(this).nakitFisli();
}
void TForm12::kartOde() {
    completionOf(this).kart();
}
void TForm12::kartFisli() {
    completionOf(this).kartFisli();
}
void TForm12::odemeBol() {
    completionOf(this).bol();
}
void TForm12::faturaOde() {
    completionOf(this).fatura();
}

// Till dialogs. "Para Üstü (F8)": the change dialog on the amount the
// customer owes (after a whole-sale discount).
void TForm12::paraUstu() {
    TForm11::open(this, ib1, completionOf(this).amountDue());
}
void TForm12::klavyeAc() {
    TForm16::open(this);
}

// Product finder: several products for a barcode, none or several for a name.
void TForm12::urunBulBarkod(const QString& code) {
    TForm30* f = openFinder(this);
    const sales::Selection products = sales::productsByBarcode(code, true);
    f->openSelection(products.sql, products.params);
}

void TForm12::urunBulAd(const QString& text) {
    openFinder(this)->search(text);
}
