// Prices, price history, initial stock and rename on the product card. Each
// field is stored as the focus leaves it; a price change, an initial stock
// and a rename are each one business action with their history and audit
// rows, made durable by one commit.
#include "backoffice/product_card.h"

#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_return.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("Kavrun");
namespace P = backoffice::products;
constexpr double kMaxPrice = 300000;

QString user() {
    return Form3 ? Form3->KULLANICI : QString();
}

bool editing(const ib::Query& q) {
    return q.active() && (q.state() == ib::DataSetState::Edit || q.state() == ib::DataSetState::Insert);
}

// b + b × p / 100 rounded to 2 decimals, halves to even; nothing for an
// empty or zero price or an empty percentage. A percentage that is no
// integer raises the conversion error the user sees.
std::optional<double> withPercent(const QString& priceText, double price, const QString& percentText) {
    if (priceText.trimmed().isEmpty() || price == 0 || percentText.trimmed().isEmpty() || price < 0)
        return std::nullopt;
    bool ok = false;
    const int p = percentText.trimmed().toInt(&ok);
    if (!ok) throw ib::Error(TrFormat::integerError(percentText.trimmed()));
    return TrFormat::roundHalfEven(price + price * p / 100.0, 2);
}
} // namespace

// ------------------------------------------------------------ prices

void TForm8::salePriceEnter() {
    if (ib1->active() && !ib1->isEmpty()) m_saleBefore = ib1->fieldByName("USONSATFIY").asFloat();
}

void TForm8::buyPriceEnter() {
    if (ib1->active() && !ib1->isEmpty()) m_buyBefore = ib1->fieldByName("USONALFIYAT").asFloat();
}

QString TForm8::priceAuditText() const {
    const QString dash = QStringLiteral("-");
    return QStringLiteral("ÜRÜN FİYAT DEĞİŞİMİ ALIŞ/SATIŞ: ") + TrFormat::floatToStr(m_buyBefore) + dash +
           TrFormat::floatToStr(ib1->fieldByName("USONALFIYAT").asFloat()) + QStringLiteral(" / ") +
           TrFormat::floatToStr(m_saleBefore) + dash +
           TrFormat::floatToStr(ib1->fieldByName("USONSATFIY").asFloat());
}

// The price as typed, stored with its history and audit rows in one commit.
void TForm8::storePriceChange(bool salePrice) {
    const qint64 uid = currentUid();
    const double buy = ib1->fieldByName("USONALFIYAT").asFloat();
    const double sale = ib1->fieldByName("USONSATFIY").asFloat();
    const bool changed = salePrice ? sale != m_saleBefore : (buy != m_buyBefore && sale != 0);
    ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
        postProduct();
        if (!changed) return;
        const QString who =
            user() + QStringLiteral(" - ") + os::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
        P::addPriceHistory(*dm1->ib1, *dm1->ibt1, uid, who, buy, sale, os::clock().today());
        const QString barcode = ib1->fieldByName("UBARKOD").asString();
        P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("DEĞİŞTİRME"), priceAuditText(),
                    QString::number(uid), barcode, QStringLiteral("ÜRÜNLER"));
    });
    if (!changed) return;
    if (salePrice)
        m_saleBefore = sale;
    else
        m_buyBefore = buy;
    reopenPriceHistory();
}

void TForm8::salePriceExit() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        // The range is checked before anything is stored.
        if (ib1->fieldByName("USONSATFIY").asFloat() > kMaxPrice) {
            ib1->edit();
            ib1->fieldByName("USONSATFIY").setAsFloat(m_saleBefore);
            postProduct();
            ui::dialogs().warning(kTitle, QStringLiteral("Hatalı Fiyat Girdiniz"));
            return;
        }
        if (!editing(*ib1)) ib1->edit();
        storePriceChange(true);
        const double sale = ib1->fieldByName("USONSATFIY").asFloat();
        if (sale != 0 && sale < ib1->fieldByName("USONALFIYAT").asFloat())
            ui::dialogs().warning(kTitle, QStringLiteral("Satış Fiyatını Alış Fiyatından Düşük Girdiniz"));
    });
}

void TForm8::buyPriceExit() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        if (ib1->fieldByName("USONALFIYAT").asFloat() > kMaxPrice) {
            ib1->edit();
            ib1->fieldByName("USONALFIYAT").setAsFloat(m_buyBefore);
            postProduct();
            ui::dialogs().warning(kTitle, QStringLiteral("Hatalı Fiyat Girdiniz.."));
            return;
        }
        if (editing(*ib1)) storePriceChange(false);
        const double sale = ib1->fieldByName("USONSATFIY").asFloat();
        if (sale != 0 && sale < ib1->fieldByName("USONALFIYAT").asFloat())
            ui::dialogs().warning(kTitle, QStringLiteral("Alış Fiyatını Satış Fiyatından Yüksek Girdiniz!!"));
        if (TrFormat::parseNumber(Edit7->text()) > 0) markupCalc();
        if (TrFormat::parseNumber(Edit10->text()) > 0) vatCalc();
    });
}

void TForm8::markupCalc() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        if (auto r = withPercent(DBEdit7->text(), ib1->fieldByName("USONALFIYAT").asFloat(), Edit7->text()))
            sp5->setText(TrFormat::floatToStr(*r));
    });
}

void TForm8::vatCalc() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        if (auto r = withPercent(DBEdit7->text(), ib1->fieldByName("USONALFIYAT").asFloat(), Edit10->text()))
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
    if (qty > 99999) {
        ui::dialogs().warning(kTitle, QStringLiteral("Stok adeti 100.000 den fazla olamaz"));
        return;
    }
    if (listHasProducts() && qty != 0) {
        const bool stored = ui::runStep([&] {
            ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                postProduct();
                const qint64 uid = currentUid();
                const bool first = P::initialStockRows(*dm1->ib1, *dm1->ibt1, uid) == 0;
                P::addInitialStock(*dm1->ib1, *dm1->ibt1, uid, ib1->fieldByName("UAD").asString(),
                                   ib1->fieldByName("UBARKOD").asString(), qty, os::clock().today());
                ib1->edit();
                ib1->fieldByName("UAKPAS").setAsString("A");
                if (first) ib1->fieldByName("USTKGTAR").setAsDate(os::clock().today());
                postProduct();
            });
        });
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
        const QString now = ib1->fieldByName("UAD").asString().trimmed();
        if (!before.isEmpty() && now.isEmpty()) {
            // A named product keeps its name.
            if (!editing(*ib1)) ib1->edit();
            ib1->fieldByName("UAD").setAsString(before);
            postProduct();
            return;
        }
        if (!before.isEmpty() && now != before) {
            ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                postProduct();
                stokOnar();
                P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("DEĞİŞTİRME"),
                            before + QStringLiteral(" : ÜRÜN ADI DEĞİŞTİRİLDİ : ") + now,
                            QString::number(currentUid()), ib1->fieldByName("UBARKOD").asString(),
                            QStringLiteral("ÜRÜNLER"));
            });
            m_nameBefore = now;
            return;
        }
        if (editing(*ib1)) postProduct();
        if (!now.isEmpty()) return;
        if (!ui::dialogs().question(kTitle,
                                    QStringLiteral("Ürün İsmi Boş Geçilemez.. Kaydı silmek için EVET, Ürün "
                                                   "İsmi girmek için HAYIR tıklayın"))) {
            DBEdit3->setFocus();
            return;
        }
        const qint64 uid = currentUid();
        if (P::stockOnHand(*dm1->ib1, *dm1->ibt1, uid) != 0) {
            ui::dialogs().warning(kTitle, QStringLiteral("Stok Hareketi Olmuş bir ürünü SİLEMEZSİNİZ"));
            DBEdit3->setFocus(); // the product stays: it needs its name
            return;
        }
        const QString barcode = ib1->fieldByName("UBARKOD").asString();
        ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
            P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("SİLME"),
                        barcode + QStringLiteral(" : ÜRÜN SİLİNDİ"), QString::number(uid), barcode,
                        QStringLiteral("ÜRÜNLER"));
            ib1->deleteRecord();
        });
        if (ib1->isEmpty()) {
            kayitsayisi = 0;
            Panel3->setEnabled(false);
        }
        // The product is gone with the field that had the focus: the keyboard
        // goes on in the barcode search, where F2 starts the next product.
        ui::focusOnScreen(this, Edit1);
    });
}

void TForm8::stokOnar() {
    if (!ib1->active() || ib1->isEmpty()) return;
    if (ib1->state() == ib::DataSetState::Edit) postProduct();
    P::propagateProductCopies(*dm1->ib1, *dm1->ibt1, currentUid(), ib1->fieldByName("UBARKOD").asString(),
                              ib1->fieldByName("UAD").asString(), ib1->fieldByName("UGRUP1").asString());
}
