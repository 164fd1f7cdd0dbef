// The till's payment keys, slips, dialogs and product finder: TForm12's keys
// handed to the sale completion (sale_completion.h) through the till's binding
// (tillBinding(), till_binding.h), the slips (slips.h), the till dialogs
// (till_dialogs.h) and the product finder (product_finder.h).
#include "platform/ib/ib.h"
#include "sales/customer_display.h"
#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "sales/sale_queries.h"
#include "sales/slips.h"
#include "sales/till_dialogs.h"
#include "shell/main_session.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// The till's one completion, made on first use with the till's binding.
SaleCompletion& completionOf(TForm12* t) {
    auto* c = t->findChild<SaleCompletion*>(QStringLiteral("SaleCompletion"), Qt::FindDirectChildrenOnly);
    if (c) return *c;
    c = new SaleCompletion(sales::tillBinding(t), t);
    c->setObjectName(QStringLiteral("SaleCompletion"));
    return *c;
}

// The till as the finder's caller "par" (registered again for each opening:
// there is one till at a time).
TForm30* openFinder(TForm12* t) {
    registerTillAsFinderCaller(t, t->ib1, t->ib2, t->Edit3);
    return TForm30::openFor(QStringLiteral("par"));
}

// A payment key with the keys typed meanwhile kept (type_ahead.h): they go
// on to the sale then current when the key ended as the cashier expects it
// to (paid and the next sale open, nothing to pay, a dialog cancelled), and
// are dropped with a sound and a balloon when the sale being paid is still
// open after a failure. The change of a paid sale stays on the screen.
void duringPayment(TForm12* t, const std::function<SaleCompletion::Result(SaleCompletion&)>& key) {
    using R = SaleCompletion::Result;
    SaleCompletion& c = completionOf(t);
    t->paraUstunuBirak();
    const QPointer<TForm12> till(t);
    const int r = t->odemeSirasinda([&] { return int(key(c)); },
                                    [](int result) {
                                        const R res = R(result);
                                        return res == R::Completed || res == R::NoLines || res == R::Busy ||
                                               res == R::Refused;
                                    });
    if (till && R(r) == R::Completed)
        if (const std::optional<SaleCompletion::Paid> paid = c.lastPaid())
            till->paraUstunuTut(paid->received, paid->change);
}

} // namespace

sales::TillSettings sales::mainFormSettings() {
    const kv::Session session = shell::currentSession();
    TillSettings s;
    s.user = session.user;
    s.slipAlways = session.settings.FIS_DETAY_ONAY == QLatin1String("EVET");
    s.slipTitle = session.settings.FIS_BASLIGI;
    s.receiptPrinter = session.settings.POS_YAZICI;
    return s;
}

kv::Rates sales::mainFormRates() {
    return shell::currentSession().rates;
}

sales::TillBinding sales::tillBinding(TForm12* till) {
    // The callbacks run between a step's events: they do nothing once the till is gone.
    const QPointer<TForm12> t(till);
    TillBinding b;
    b.header = till->ib1;
    b.lines = till->ib2;
    b.owner = till;
    b.settings = [] { return mainFormSettings(); };
    b.saleAreaEnabled = [t] { return t && t->satisAlaniAcik(); };
    b.setSaleAreaEnabled = [t](bool on) {
        if (t) t->Panel7->setEnabled(on);
    };
    b.focusBarcode = [t] {
        if (t && t->Edit3->isEnabled()) t->Edit3->setFocus();
    };
    b.clearAndFocusBarcode = [t] {
        if (t) t->barkodKutusunaOdaklan();
    };
    b.reloadLines = [t] {
        if (t) t->satirlariYukle();
    };
    b.newSale = [t] {
        if (t) t->yeniSatis();
    };
    b.loadSale = [t](qint64 id) {
        if (t) t->satisYukle(id);
    };
    b.customerDisplay = [](double verilen, double paraUstu) { musteriEkraniOdeme(verilen, paraUstu); };
    // A device wait says in the caption what it waits for.
    b.waitText = [t, caption = till->windowTitle()](const QString& text) {
        if (t) t->setWindowTitle(text.isEmpty() ? caption : caption + QStringLiteral(" - ") + text);
    };
    b.printInfoSlip = [t] {
        if (t) slips::printInfoSlip(*t->ib2, t->Panel7, t->Edit3);
    };
    b.FInposGMP = &till->FInposGMP;
    b.FInposGmpActive = &till->FInposGmpActive;
    b.Durum_Kontrol = &till->Durum_Kontrol;
    b.fiskes = &till->fiskes;
    b.vergi_no = &till->vergi_no;
    b.seri_no = &till->seri_no;
    b.fattipi = &till->fattipi;
    b.mukellefturu = &till->mukellefturu;
    b.iadeSatNo = &till->iade_sat_no;
    b.iadeFirmaNo = &till->iade_firma_no;
    b.dusulecekTutar = &till->dusulecek_tutar;
    return b;
}

// Payment keys, completion and slips.
void TForm12::SpeedButton5Click() {
    slips::printInfoSlip(*ib2, Panel7, Edit3);
}
void TForm12::SpeedButton8Click() {
    slips::printExchangeSlip(*ib2, Panel7, Edit3);
}
void TForm12::Button2Click() {
    duringPayment(this, [](SaleCompletion& c) { return c.satis(); });
}
namespace {
// A sale of this device that another till held at the start: tried again
// while this till stands idle between two sales (no line in its current sale,
// nothing running, no dialog), until the other till has let go of it.
void retryLeftSales(QPointer<TForm12> till) {
    QTimer::singleShot(3000, till, [till] {
        if (!till || !till->FInposGmpActive) return;
        const bool idle = !QApplication::activeModalWidget() && QThread::currentThread()->loopLevel() <= 1 &&
                          !SaleCompletion::anyRunning() && (!till->ib2->active() || till->ib2->isEmpty());
        if (idle)
            till->kalanSatislariKapat();
        else
            retryLeftSales(till);
    });
}
} // namespace

void TForm12::kalanSatislariKapat() {
    if (!FInposGmpActive) return;
    SaleCompletion& completion = completionOf(this);
    odemeSirasinda([&completion] { return completion.settleLeftSales() ? 1 : 0; }, [](int) { return true; });
    if (completion.leftSalesHeldElsewhere()) retryLeftSales(this);
}
void TForm12::nakitOde() {
    duringPayment(this, [](SaleCompletion& c) { return c.nakit(); });
}
void TForm12::nakitFisli() {
    duringPayment(this, [](SaleCompletion& c) { return c.nakitFisli(); });
}
void TForm12::kartOde() {
    duringPayment(this, [](SaleCompletion& c) { return c.kart(); });
}
void TForm12::kartFisli() {
    duringPayment(this, [](SaleCompletion& c) { return c.kartFisli(); });
}
void TForm12::odemeBol() {
    duringPayment(this, [](SaleCompletion& c) { return c.bol(); });
}
void TForm12::faturaOde() {
    duringPayment(this, [](SaleCompletion& c) { return c.fatura(); });
}

// Till dialogs. "Para Üstü (F8)": the change dialog on the amount the
// customer owes (after a whole-sale discount).
void TForm12::paraUstu() {
    // The change dialog asks with the keys typed into it; what is typed after
    // its "Tamam" (the payment key, the next scan) waits for its end.
    odemeSirasinda([this] { return completionOf(this).paraUstu() ? 1 : 0; }, [](int) { return true; });
}
void TForm12::klavyeAc() {
    TForm16::open(this);
}

// Product finder: several products for a barcode, none or several for a name.
// Both hand the till's own result (ib4) to the finder, which does not search again.
void TForm12::urunBulBarkod() {
    openFinder(this)->showResult(*ib4);
}

void TForm12::urunBulAd(const QString& text) {
    openFinder(this)->showResult(*ib4, text);
}
