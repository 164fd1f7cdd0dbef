// New products and barcodes on the product card: the barcode dialog, "Ekle
// (F2)", the defaults of a new product, the barcode check, "YB", the barcode
// unlock, the extra barcodes with the merge, and the group VAT.
#include "backoffice/product_new.h"

#include "backoffice/product_card.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm37* Form37 = nullptr;

namespace {
const QString kTitle = QStringLiteral("Kavrun");
namespace P = backoffice::products;

QString user() {
    return Form3 ? Form3->KULLANICI : QString();
}
} // namespace

std::function<QString(TForm8&)> TForm8::askBarcode = [](TForm8& card) { return TForm37::ask(card); };

// ------------------------------------------------------------ TForm37

TForm37::TForm37(TForm8* card) : QDialog(card), m_card(card) {
    setObjectName(QStringLiteral("Form37"));
    setWindowTitle(QStringLiteral("Form37"));
    auto* col = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Barkod Okutun:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(13);
    QFont f = Edit1->font();
    f.setPixelSize(22);
    Edit1->setFont(f);
    Label2 = new QLabel(QStringLiteral("Durum"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    col->addWidget(Label1);
    col->addWidget(Edit1);
    col->addWidget(Label2);
    auto* row = new QHBoxLayout;
    cxButton2 = new QPushButton(QStringLiteral("Tamam"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton1 = new QPushButton(QStringLiteral("Yeni Sistem Barkodu Oluştur"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton3 = new QPushButton(QStringLiteral("Çıkış"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    for (QPushButton* b : {cxButton2, cxButton1, cxButton3}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    connect(cxButton2, &QPushButton::clicked, this, &TForm37::Tamam);
    connect(cxButton1, &QPushButton::clicked, this, &TForm37::yeniSistemBarkodu);
    connect(cxButton3, &QPushButton::clicked, this, &TForm37::Cikis);
    Edit1->installEventFilter(this);
    Edit1->setFocus();
    m_card->brkd.clear();
}

TForm37::~TForm37() {
    if (Form37 == this) Form37 = nullptr;
}

QString TForm37::ask(TForm8& card) {
    auto* d = new TForm37(&card);
    Form37 = d;
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    ui::showModal(*d);
    return card.brkd;
}

void TForm37::Tamam() {
    const QString t = Edit1->text();
    if (t.isEmpty()) return Cikis();
    if (t.size() > 13) {
        Label2->setText(QStringLiteral("Barkod Max 13 Rakamdır (EAN-13)"));
        return;
    }
    if (t == QLatin1String("0")) return; // not a barcode: the dialog stays open
    if (t.size() < 5) {
        Label2->setText(QStringLiteral("Barkod Min 5 Rakamdır"));
        return;
    }
    m_card->brkd = t;
    accept();
}

void TForm37::yeniSistemBarkodu() {
    m_card->brkd = QStringLiteral("0");
    m_card->Label31->setText(QStringLiteral("0"));
    m_card->Label16->setText(QStringLiteral("0"));
    accept();
}

void TForm37::Cikis() {
    m_card->brkd.clear();
    reject();
}

void TForm37::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return Cikis();
    QDialog::keyPressEvent(event);
}

bool TForm37::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            Cikis();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Label2->setText(QStringLiteral("..."));
            Tamam();
            return true;
        }
        const QString t = k->text();
        if (k->key() == Qt::Key_Backspace || (t.size() == 1 && t.at(0).isDigit())) {
            Label2->setText(QStringLiteral("..."));
            return false;
        }
        if (!t.isEmpty() && t.at(0).isPrint()) {
            QApplication::beep();
            Label2->setText(QStringLiteral("Sadece Rakam Girilir!"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ "Ekle (F2)"

void TForm8::applyNewProductDefaults(bool systemBarcode) {
    ib::Query& q = *ib1;
    q.fieldByName("UKDVDAHILMI").setAsString("E");
    q.fieldByName("UAKPAS").setAsString("P");
    q.fieldByName("UBIRIM").setAsString("ADET");
    q.fieldByName("UPARTINO").setAsString("TL");
    q.fieldByName("UGRUP1").setAsString(m_group1);
    q.fieldByName("UGRUP2").setAsString(m_group2);
    q.fieldByName("UKDVMATRAH").setAsInteger(P::groupVat(*dm1->ib1, *dm1->ibt1, m_group1));
    q.fieldByName("USONALFIYAT").setAsFloat(0);
    q.fieldByName("USONSATFIY").setAsFloat(0);
    q.fieldByName("UOTV").setAsInteger(0);
    q.fieldByName("UKARMARJI").setAsInteger(0);
    q.fieldByName("UDEPOALTSINIR").setAsInteger(2);
    q.fieldByName("UDEPOUSTSINIR").setAsInteger(50);
    if (systemBarcode) q.fieldByName("USTKGTAR").setAsDate(os::clock().today());
}

void TForm8::Ekle() {
    Edit4->clear();
    m_saleBefore = 0;
    m_buyBefore = listHasProducts() ? ib1->fieldByName("USONALFIYAT").asFloat() : 0;
    if (ib1->active() && ib1->state() == ib::DataSetState::Edit && !ui::runStep([&] { postProduct(); }))
        return;
    brkd = askBarcode ? askBarcode(*this) : QString();
    if (brkd.isEmpty()) return;
    showFigures("0", "0");
    const QString code = brkd;
    ui::runStep([&] {
        if (code == QLatin1String("0")) {
            // The counter row is stored at once: a number once issued is never issued again.
            const qint64 counter = P::nextBarcodeCounter(*dm1->ib1, *dm1->ibt1);
            dm1->ibt1->commitRetaining();
            if (!openList(P::forNewSystemBarcode(counter), false)) return;
            ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                ib1->append();
                ib1->fieldByName("UBARKOD").setAsString(QString::number(counter));
                applyNewProductDefaults(true);
                postProduct();
                P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("ÜRÜN EKLEME"),
                            QString::number(counter) + QStringLiteral(" : ÜRÜN EKLENDİ"),
                            QString::number(currentUid()), QString::number(counter),
                            QStringLiteral("ÜRÜNLER"));
                Denetle();
            });
            DBEdit3->setFocus();
        } else {
            if (!openList(P::owningBarcode(code), false)) return;
            if (ib1->isEmpty()) {
                ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                    ib1->append();
                    ib1->fieldByName("UBARKOD").setAsString(code);
                    applyNewProductDefaults(false);
                    postProduct();
                    P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("ÜRÜN EKLEME"),
                                code + QStringLiteral(" : ÜRÜN EKLENDİ"), QString::number(currentUid()), code,
                                QStringLiteral("ÜRÜNLER"));
                });
                DBEdit3->setFocus();
            } else {
                DBEdit7->setFocus();
            }
        }
        dm1->ibt1->commitRetaining();
        kayitsayisi = ib1->isEmpty() ? 0 : std::max(kayitsayisi, 1);
        Panel3->setEnabled(kayitsayisi != 0);
        showPosition();
        // The new (or found) product is the current one: the VAT calculator
        // works with its VAT, not the previous product's.
        if (!ib1->isEmpty()) Edit10->setText(ib1->fieldByName("UKDVMATRAH").asString());
        if (!ib1->isEmpty()) ib1->edit();
    });
}

void TForm8::Denetle() {
    if (!ib1->active() || ib1->isEmpty()) return;
    const QString barcode = ib1->fieldByName("UBARKOD").asString();
    if (barcode.size() > 12) return;
    ib1->edit();
    ib1->fieldByName("UBARKOD").setAsString(P::completeBarcode(barcode));
    postProduct();
}

// ------------------------------------------------------------ barcodes of an existing product

bool TForm8::confirmAccessCode(const QString& caption) {
    const QString typed =
        PasswordPrompt(caption, QStringLiteral("Şifre Giriniz(E/H)"), QStringLiteral("şifre"));
    return Form3 && typed == QString::number(Form3->ozelsifre);
}

void TForm8::newSystemBarcode() {
    if (!ib1->active() || ib1->isEmpty()) return;
    if (!confirmAccessCode(QStringLiteral("Yeni Barkod Oluştur"))) return;
    ui::runStep([&] {
        const qint64 counter = P::nextBarcodeCounter(*dm1->ib1, *dm1->ibt1);
        dm1->ibt1->commitRetaining();
        ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
            ib1->edit();
            ib1->fieldByName("UBARKOD").setAsString(QString::number(counter));
            postProduct();
            Denetle();
        });
        DBEdit3->setFocus();
    });
}

void TForm8::unlockBarcode() {
    if (!ib1->active() || ib1->isEmpty()) return;
    if (!confirmAccessCode(QStringLiteral("Barkod Değiştirme"))) return;
    m_barcodeUnlocked = true;
    DBEdit2->setReadOnly(false);
    DBEdit2->setFocus();
}

void TForm8::barcodeExit() {
    const bool unlocked = m_barcodeUnlocked;
    m_barcodeUnlocked = false;
    DBEdit2->setReadOnly(true);
    if (!unlocked || !ib1->active() || ib1->state() != ib::DataSetState::Edit) return;
    ui::runStep([&] {
        ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
            postProduct();
            stokOnar();
        });
    });
}

// ------------------------------------------------------------ extra barcodes

void TForm8::addExtraBarcode() {
    const QString code = Edit6->text().trimmed();
    if (code.size() < 8) {
        Edit6->clear();
        return;
    }
    if (!listHasProducts()) return;
    mergeOrAddExtra(code);
    Edit6->clear();
    Edit6->setFocus();
}

void TForm8::mergeOrAddExtra(const QString& code) {
    ui::runStep([&] {
        const qint64 uid = currentUid();
        if (!openList(P::byId(uid), false) || ib1->isEmpty()) return;
        const QList<P::BarcodeOwner> owners = P::barcodeOwners(*dm1->ib1, *dm1->ibt1, code);
        for (const P::BarcodeOwner& o : owners)
            if (o.uid == uid) {
                ui::dialogs().information(kTitle, QStringLiteral("Bu barkod bu üründe tanımlı.."));
                return;
            }
        if (owners.size() > 1) {
            ui::dialogs().information(
                kTitle, QStringLiteral(
                            "Bu Barkodda birden fazla ürün bulundu. Lütfen Diğerilerini Manuel siliniz.."));
            return;
        }
        const QString barcode = ib1->fieldByName("UBARKOD").asString();
        const QString name = ib1->fieldByName("UAD").asString();
        if (owners.isEmpty()) {
            ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                ib1->edit();
                ib1->fieldByName("OBRK2").setAsString(
                    P::withExtraBarcode(ib1->fieldByName("OBRK2").asString(), code));
                postProduct();
                P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("ÜRÜN BİRLEŞTİRME"),
                            code + QStringLiteral(" :ÜRÜN BİRLEŞTİRİLDİ: ") + barcode, QString::number(uid),
                            barcode, QStringLiteral("ÜRÜNLER"));
            });
            return;
        }
        const P::BarcodeOwner& other = owners.first();
        const QString question =
            QStringLiteral(
                "Bu barkod da ürün tanımlı..Eski ÜRÜN silinip Bu barkoda stok ile birlikte aktarılsın mı?") +
            QStringLiteral("\n\r") + QStringLiteral("Ürün Adı: ") + other.name +
            QStringLiteral("      S.Fiyat: ") + TrFormat::floatToStr(other.salePrice);
        if (!ui::dialogs().question(kTitle, question)) {
            ui::dialogs().information(kTitle, QStringLiteral("İşlem İptal Edildi"));
            return;
        }
        // One action: the references move, the other product goes, its
        // barcodes become lines of this one's extra barcodes.
        ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
            P::mergeInto(*dm1->ib1, *dm1->ibt1, other.uid, uid, barcode, name);
            P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("SİLME"),
                        barcode + QStringLiteral(" : ÜRÜN BİRLEŞTİRME İÇİN SİLİNDİ"), QString::number(uid),
                        barcode, QStringLiteral("ÜRÜNLER"));
            P::auditRow(*dm1->ib1, *dm1->ibt1, user(), QStringLiteral("ÜRÜN BİRLEŞTİRME"),
                        other.barcode + QStringLiteral(" :ÜRÜN BİRLEŞTİRİLDİ: ") + barcode,
                        QString::number(uid), barcode, QStringLiteral("ÜRÜNLER"));
            ib1->edit();
            ib1->fieldByName("UAKPAS").setAsString("A");
            QString extra = P::withExtraBarcode(ib1->fieldByName("OBRK2").asString(), other.barcode);
            extra = P::withoutEmptyLines(extra + QStringLiteral("\r\n") + other.extraBarcodes);
            ib1->fieldByName("OBRK2").setAsString(extra);
            postProduct();
        });
        stockRefresh();
    });
}

void TForm8::editExtraBarcodes() {
    if (!listHasProducts() || ib1->fieldByName("OBRK2").asString().isEmpty()) return;
    m_memoEditing = true;
    DBMemo1->setReadOnly(false);
    DBMemo1->setFocus();
}

void TForm8::extraBarcodesExit() {
    if (!m_memoEditing) return;
    m_memoEditing = false;
    if (ib1->active() && ib1->state() == ib::DataSetState::Edit &&
        ui::dialogs().question(kTitle, QStringLiteral("Değişiklikler Kaydedilsin mi?")))
        ui::runStep([&] { postProduct(); });
    DBMemo1->setReadOnly(true);
    DBEdit7->setFocus();
}

void TForm8::group1Changed() {
    if (!ib1->active() || ib1->state() != ib::DataSetState::Edit) return;
    ui::runStep([&] {
        ib1->fieldByName("UKDVMATRAH")
            .setAsInteger(P::groupVat(*dm1->ib1, *dm1->ibt1, ib1->fieldByName("UGRUP1").asString()));
    });
}
