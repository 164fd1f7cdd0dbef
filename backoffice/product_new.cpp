// New products and barcodes on the product card: the barcode dialog, "Ekle
// (F2)", the defaults of a new product, the barcode check, "YB", the barcode
// unlock, the extra barcodes with the merge, and the group VAT.
#include "backoffice/product_new.h"

#include "backoffice/product_card.h"
#include "backoffice/product_steps.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Points at the barcode dialog while it is alive: ask() sets it before showing, and the destructor
// clears it only if it still points at that same dialog.
TForm37* Form37 = nullptr;

namespace {
const QString kTitle = QStringLiteral("Kavrun");
namespace P = backoffice::products;
} // namespace

// The default asks through TForm37. Because it is a std::function member, it can be swapped for
// another source of barcodes. Ekle treats an empty function as a cancelled question.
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
    // 13 characters is the EAN-13 length. Tamam also refuses longer text, with its own message.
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
    // None of the buttons becomes the default on focus, so Enter in Edit1 does not click one. The
    // event filter sends Enter to Tamam instead.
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
    // The answer starts empty, so a dialog closed any way other than Tamam or the new-barcode
    // button leaves "" in brkd, which means cancel.
    m_card->brkd.clear();
}

TForm37::~TForm37() {
    if (Form37 == this) Form37 = nullptr;
}

QString TForm37::ask(TForm8& card) {
    // WA_DeleteOnClose deletes the dialog once it closes. The answer is therefore read from the
    // card's brkd, never from the dialog.
    auto* d = new TForm37(&card);
    Form37 = d;
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    ui::showModal(*d);
    return card.brkd;
}

void TForm37::Tamam() {
    // The checks run in this order: empty text cancels; more than 13 characters, or fewer than 5,
    // shows a status message and keeps the dialog open. For example, "1234" gives "Min 5" and
    // "12345" is accepted into brkd.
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
    // "0" tells the card to make a new system barcode. Label31 and Label16 are set to "0" along
    // with it.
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
    // Escape cancels, and Return or Enter runs Tamam. Digits and Backspace reach the editor and
    // reset the status to "...". Any other printable character is swallowed with a beep. Keys with
    // no text, such as the arrows, go on to the default handling.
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

void TForm8::Ekle() {
    Edit4->clear();
    m_saleBefore = 0;
    // The current product's buy price is kept as the "before" price, and the sale "before" price
    // is zeroed, before the card moves to a new product.
    m_buyBefore = listHasProducts() ? ib1->fieldByName("USONALFIYAT").asFloat() : 0;
    // A product still being edited is posted first. If that post fails (runStep returns false), no
    // barcode is asked.
    if (ib1->active() && ib1->state() == ib::DataSetState::Edit && !ui::runStep([&] { postProduct(); }))
        return;
    brkd = askBarcode ? askBarcode(*this) : QString();
    if (brkd.isEmpty()) return;
    showFigures("0", "0");
    const QString code = brkd;
    ui::runStep([&] {
        // The callback chooses the focus: the name field DBEdit3 for an Added product, DBEdit7
        // otherwise. A NotListed outcome leaves the card as it was.
        const P::Entry entry = P::enterProduct(shell::currentSession(), code, m_group1, m_group2,
                                               os::clock().today(), card(), [this](P::Entry e) {
                                                   QWidget* next = e == P::Entry::Added
                                                                       ? static_cast<QWidget*>(DBEdit3)
                                                                       : DBEdit7;
                                                   next->setFocus();
                                               });
        if (entry == P::Entry::NotListed) return;
        // The record count becomes 0 for an empty list and at least 1 otherwise. Panel3 is enabled
        // only when it is not 0.
        kayitsayisi = ib1->isEmpty() ? 0 : std::max(kayitsayisi, 1);
        Panel3->setEnabled(kayitsayisi != 0);
        showPosition();
        // The new (or found) product is the current one: the VAT calculator
        // works with its VAT, not the previous product's.
        if (!ib1->isEmpty()) Edit10->setText(ib1->fieldByName("UKDVMATRAH").asString());
        // The product is put in edit state so that the fields typed next are stored on it.
        if (!ib1->isEmpty()) ib1->edit();
    });
}

void TForm8::Denetle() {
    if (!ib1->active() || ib1->isEmpty()) return;
    P::checkBarcode(shell::currentSession(), card());
}

// ------------------------------------------------------------ barcodes of an existing product

bool TForm8::confirmAccessCode(const QString& caption) {
    // The typed text must equal the decimal text of the setting ozelsifre.
    const QString typed =
        PasswordPrompt(caption, QStringLiteral("Şifre Giriniz(E/H)"), QStringLiteral("şifre"));
    return typed == QString::number(shell::currentSettings().ozelsifre);
}

void TForm8::newSystemBarcode() {
    if (!ib1->active() || ib1->isEmpty()) return;
    if (!confirmAccessCode(QStringLiteral("Yeni Barkod Oluştur"))) return;
    ui::runStep([&] {
        P::renewBarcode(shell::currentSession(), card());
        DBEdit3->setFocus();
    });
}

void TForm8::unlockBarcode() {
    if (!ib1->active() || ib1->isEmpty()) return;
    if (!confirmAccessCode(QStringLiteral("Barkod Değiştirme"))) return;
    // The barcode field stays writable only until barcodeExit, which relocks it every time.
    m_barcodeUnlocked = true;
    DBEdit2->setReadOnly(false);
    DBEdit2->setFocus();
}

void TForm8::barcodeExit() {
    // The flag is read and cleared before the early return, so the field is relocked even when
    // nothing is stored. A change is stored only after an unlock, while the product is in edit
    // state.
    const bool unlocked = m_barcodeUnlocked;
    m_barcodeUnlocked = false;
    DBEdit2->setReadOnly(true);
    if (!unlocked || !ib1->active() || ib1->state() != ib::DataSetState::Edit) return;
    ui::runStep([&] { P::storeBarcodeChange(shell::currentSession(), card()); });
}

// ------------------------------------------------------------ extra barcodes

void TForm8::addExtraBarcode() {
    const QString code = Edit6->text().trimmed();
    // After trimming, a code shorter than 8 characters is dropped and the field cleared, with no
    // message.
    if (code.size() < 8) {
        Edit6->clear();
        return;
    }
    if (!listHasProducts()) return;
    ui::runStep([&] {
        switch (P::addExtraBarcode(shell::currentSession(), code, card())) {
        case P::ExtraBarcode::OnThisProduct:
            ui::dialogs().information(kTitle, QStringLiteral("Bu barkod bu üründe tanımlı.."));
            break;
        case P::ExtraBarcode::SeveralOwners:
            ui::dialogs().information(
                kTitle, QStringLiteral(
                            "Bu Barkodda birden fazla ürün bulundu. Lütfen Diğerilerini Manuel siliniz.."));
            break;
        case P::ExtraBarcode::Cancelled:
            ui::dialogs().information(kTitle, QStringLiteral("İşlem İptal Edildi"));
            break;
        case P::ExtraBarcode::Merged:
            // A merge changes this product's stock, so its stock figures are read again.
            stockRefresh();
            break;
        case P::ExtraBarcode::NotListed:
        case P::ExtraBarcode::Added:
            break;
        }
    });
    // The field is cleared and refocused whatever the outcome, including a failed step, ready for
    // the next scan.
    Edit6->clear();
    Edit6->setFocus();
}

void TForm8::editExtraBarcodes() {
    // Editing is offered only when the product already has extra barcodes. The memo is unlocked
    // until extraBarcodesExit.
    if (!listHasProducts() || ib1->fieldByName("OBRK2").asString().isEmpty()) return;
    m_memoEditing = true;
    DBMemo1->setReadOnly(false);
    DBMemo1->setFocus();
}

void TForm8::extraBarcodesExit() {
    if (!m_memoEditing) return;
    m_memoEditing = false;
    // The question comes only while the product is in edit state. The memo is locked again
    // whatever the answer.
    if (ib1->active() && ib1->state() == ib::DataSetState::Edit &&
        ui::dialogs().question(kTitle, QStringLiteral("Değişiklikler Kaydedilsin mi?")))
        ui::runStep([&] { postProduct(); });
    DBMemo1->setReadOnly(true);
    DBEdit7->setFocus();
}

void TForm8::group1Changed() {
    if (!ib1->active() || ib1->state() != ib::DataSetState::Edit) return;
    // The session is held in a local copy for the step, and its db and tr pointers are used
    // directly. The VAT of the new first group comes from groupVat, which gives 20 when the group
    // has none.
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        ib1->fieldByName("UKDVMATRAH")
            .setAsInteger(P::groupVat(*s.db, *s.tr, ib1->fieldByName("UGRUP1").asString()));
    });
}
