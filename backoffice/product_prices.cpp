// Prices, price history, initial stock and rename on the product card. Each
// field is stored as the focus leaves it; a price change, an initial stock
// and a rename are each one business action with their history and audit
// rows, made durable by one commit.
#include "backoffice/product_card.h"
#include "backoffice/product_steps.h"

#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_return.h"
#include "shell/main_session.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("Kavrun");
namespace P = backoffice::products;
} // namespace

// ------------------------------------------------------------ prices

void TForm8::salePriceEnter() {
    if (ib1->active() && !ib1->isEmpty()) m_saleBefore = ib1->fieldByName("USONSATFIY").asFloat();
}

void TForm8::buyPriceEnter() {
    if (ib1->active() && !ib1->isEmpty()) m_buyBefore = ib1->fieldByName("USONALFIYAT").asFloat();
}

// A price field left: the price stored (with its history and audit rows
// when it changed), refused above the limit, a warning below the buy price;
// false when it was refused.
bool TForm8::priceLeft(bool salePrice) {
    const P::PriceResult r =
        P::storePrice(shell::currentSession(), salePrice ? P::PriceField::Sale : P::PriceField::Buy,
                      {m_buyBefore, m_saleBefore}, os::clock().now(), card());
    if (r.refused) {
        ui::dialogs().warning(kTitle, salePrice ? QStringLiteral("Hatalı Fiyat Girdiniz")
                                                : QStringLiteral("Hatalı Fiyat Girdiniz.."));
        return false;
    }
    if (r.changed) {
        if (salePrice)
            m_saleBefore = ib1->fieldByName("USONSATFIY").asFloat();
        else
            m_buyBefore = ib1->fieldByName("USONALFIYAT").asFloat();
        reopenPriceHistory();
    }
    if (r.belowBuy)
        ui::dialogs().warning(kTitle,
                              salePrice ? QStringLiteral("Satış Fiyatını Alış Fiyatından Düşük Girdiniz")
                                        : QStringLiteral("Alış Fiyatını Satış Fiyatından Yüksek Girdiniz!!"));
    return true;
}

void TForm8::salePriceExit() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] { priceLeft(true); });
}

void TForm8::buyPriceExit() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        if (!priceLeft(false)) return;
        if (TrFormat::parseNumber(Edit7->text()) > 0) markupCalc();
        if (TrFormat::parseNumber(Edit10->text()) > 0) vatCalc();
    });
}

void TForm8::markupCalc() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        if (auto r =
                P::withPercent(DBEdit7->text(), ib1->fieldByName("USONALFIYAT").asFloat(), Edit7->text()))
            sp5->setText(TrFormat::floatToStr(*r));
    });
}

void TForm8::vatCalc() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        if (auto r =
                P::withPercent(DBEdit7->text(), ib1->fieldByName("USONALFIYAT").asFloat(), Edit10->text()))
            sp8->setText(TrFormat::floatToStr(*r));
    });
}

// ------------------------------------------------------------ initial stock

void TForm8::initialStockEnter() {
    const QString text = Edit4->text().trimmed();
    if (text.isEmpty()) return Ekle();
    bool ok = false;
    const int qty = text.toInt(&ok);
    if (!ok) {
        ui::dialogs().error(kTitle, TrFormat::integerError(text));
        return;
    }
    if (qty > P::kMaxInitialStock) {
        ui::dialogs().warning(kTitle, QStringLiteral("Stok adeti 100.000 den fazla olamaz"));
        return;
    }
    if (listHasProducts() && qty != 0) {
        const bool stored = ui::runStep(
            [&] { P::bookInitialStock(shell::currentSession(), qty, os::clock().today(), card()); });
        if (stored) {
            Edit4->clear();
            ui::dialogs().information(kTitle, QStringLiteral("İlk Stok Eklendi"));
            stockRefresh();
        }
    }
    // The next product follows: barcode, name, prices, stock, Enter, barcode ...
    Ekle();
}

// ------------------------------------------------------------ rename

void TForm8::nameEnter() {
    if (ib1->active() && !ib1->isEmpty()) m_nameBefore = ib1->fieldByName("UAD").asString();
}

void TForm8::nameExit() {
    if (!listHasProducts()) return;
    const QString before = m_nameBefore;
    ui::runStep([&] {
        switch (P::nameLeft(shell::currentSession(), before, card())) {
        case P::NameChange::Renamed:
            m_nameBefore = ib1->fieldByName("UAD").asString().trimmed();
            break;
        case P::NameChange::KeepNaming:
            DBEdit3->setFocus();
            break;
        case P::NameChange::HasStock:
            ui::dialogs().warning(kTitle, QStringLiteral("Stok Hareketi Olmuş bir ürünü SİLEMEZSİNİZ"));
            DBEdit3->setFocus(); // the product stays: it needs its name
            break;
        case P::NameChange::Deleted:
            if (ib1->isEmpty()) {
                kayitsayisi = 0;
                Panel3->setEnabled(false);
            }
            // The product is gone with the field that had the focus: the keyboard
            // goes on in the barcode search, where F2 starts the next product.
            ui::focusOnScreen(this, Edit1);
            break;
        case P::NameChange::Unchanged:
        case P::NameChange::Restored:
            break;
        }
    });
}

void TForm8::stokOnar() {
    if (!ib1->active() || ib1->isEmpty()) return;
    P::repairCopies(shell::currentSession(), card());
}
