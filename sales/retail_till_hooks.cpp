// Steps of the till that the payment keys, slips, returns and discounts, the
// till's dialogs, the quick-product panel, the customer display and the
// product finder provide. Until each of them exists its step does nothing
// here (or says why nothing happened); whoever builds one moves its body into
// a file of its own and deletes the stub below.
#include "sales/retail_till.h"

#include "platform/data/dataset_model.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"

// Payment keys, completion and slips.
void TForm12::SpeedButton5Click() {}
void TForm12::SpeedButton8Click() {}
void TForm12::Button2Click() {}
void TForm12::nakitOde() {}
void TForm12::nakitFisli() {}
void TForm12::kartOde() {}
void TForm12::kartFisli() {}
void TForm12::odemeBol() {}
void TForm12::faturaOde() {}

// Till dialogs.
void TForm12::paraUstu() {}
void TForm12::klavyeAc() {}

// Returns, discounts, price edits.
void TForm12::iadeYap(const QString&) {}
void TForm12::indirimYap() {}
void TForm12::iadeDus() {}
void TForm12::urunCikar(const QString&) {}
void TForm12::satirCiftTiklandi(const QString&) {}

// A quantity or price typed into the line grid: the line's amounts follow
// and the line is stored (which recalculates the header total).
void TForm12::satirDegeriDegisti(const QString&) {
    if (!ib2->active() || ib2->state() == ib::DataSetState::Browse) return;
    try {
        const double tutar = ib2->fieldByName("SFATTUTAR").asFloat() * ib2->fieldByName("SFATMIKTAR").asFloat();
        ib2->fieldByName("SFATARATOPLAM").setAsFloat(tutar);
        ib2->fieldByName("SFATISKTOPLAM").setAsFloat(0);
        ib2->fieldByName("SFATTOPLAM").setAsFloat(tutar);
        ib2->fieldByName("SFATANATUTAR").setAsFloat(tutar);
        ib2->post();
    } catch (const ib::Error& e) {
        ib2->cancel();
        ui::dialogs().error(QStringLiteral("Kavrun"), e.message());
    }
}

// Quick-product panel.
void TForm12::SpeedButton1Click() {}
void TForm12::Button5Click() {}
void TForm12::Button6Click() {}
void TForm12::menu_ayarla() {}

// Product finder.
void TForm12::urunBulBarkod(const QString&) {
    ui::dialogs().information(QStringLiteral("Kavrun"),
                              QStringLiteral("Bu barkod birden fazla üründe bulundu. Ürün eklenmedi."));
}
void TForm12::urunBulAd(const QString&) {
    ui::dialogs().information(QStringLiteral("Kavrun"),
                              QStringLiteral("Bu isimle tek bir ürün bulunamadı. Ürün eklenmedi."));
}

// Customer display.
void TForm12::musteriEkraniKapat() {}
void TForm12::ekranAcildi(bool) {}
