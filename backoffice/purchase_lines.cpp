// The line entry of the purchase screen: barcode, name search and the
// finder, a new product on the card, the Enter chain of quantity, buy and
// sale price, edits in the grid and the line commands. What they store is
// done by the steps of purchase_steps.h.
#include "backoffice/child_window.h"
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "backoffice/product_steps.h"
#include "backoffice/purchase_queries.h"
#include "backoffice/purchase_steps.h"
#include "backoffice/purchases.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace steps = backoffice::purchases;

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A price typed into the buy or sale box: 2 decimals, 0 .. 999999.
std::optional<double> typedPrice(const QString& text) {
    const auto v = TrFormat::tryParseNumber(text);
    if (!v || *v < 0 || *v > 999999) return std::nullopt;
    return TrFormat::roundHalfAwayFromZero(*v, 2);
}

} // namespace

// ---------------------------------------------------------------- the boxes

bool TForm9::lineBoxKey(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == Edit2) {
            status(QStringLiteral(".."));
            for (QLineEdit* e : {Edit2, edit5, edit6, edit7}) e->clear();
        } else if (watched == edit6) {
            m_buyBefore = edit6->text();
        } else if (watched == edit7) {
            m_saleBefore = edit7->text();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (watched == Edit2 && !isEnter(k->key()) && k->key() != Qt::Key_Backspace && !k->text().isEmpty() &&
        k->text().at(0).isPrint() && !(k->text().at(0) >= u'0' && k->text().at(0) <= u'9')) {
        QApplication::beep();
        return true;
    }
    if (watched == DBGrid2 && k->key() == Qt::Key_Down && ib2->active() && ib2->recNo() >= ib2->recordCount())
        return true; // the grid never appends an empty line
    if (!isEnter(k->key())) return false;
    if (watched == Edit2) barcodeEnter();
    else if (watched == Edit4) nameEnter();
    else if (watched == edit5) quantityEnter();
    else if (watched == edit6) buyPriceEnter();
    else if (watched == edit7) salePriceEnter();
    else return false;
    return true;
}

// ---------------------------------------------------------------- adding lines

void TForm9::barcodeEnter() {
    // Codes of five characters or fewer are ignored, as is any Enter while ib1 is closed or empty.
    const QString code = Edit2->text();
    if (!ib1->active() || ib1->isEmpty() || code.length() <= 5) return;
    // Lines go only to the open invoice whose panels take them.
    if (!currentIsOpen() || !GroupBox4->isEnabled()) return;
    // "B" records that this line came from the barcode box: salePriceEnter reads it to send focus
    // back to Edit2 once the sale price is entered, while nameEnter sets "U" to return to Edit4.
    gonderenal = QStringLiteral("B");
    backoffice::Selection found;
    // A failing lookup step ends the entry with both boxes left as typed.
    if (!ui::runStep([&] { found = steps::openProductsByBarcode(*ib4, code); })) return;
    // The number of products ib4 now holds picks the branch: exactly one adds a line, several open
    // the finder, none offers a new product card.
    const int count = ib4->recordCount();
    if (count == 1) {
        // A line of the invoice with the scanned code asks before another.
        const auto added = lineFor(*ib4, code);
        Edit4->clear();
        Edit2->clear();
        // Any outcome other than Declined, NotAdded included, moves on to the quantity box.
        if (added == steps::LineEntry::Declined) Edit2->setFocus();
        else edit5->setFocus();
        return;
    }
    if (count > 1) {
        // The name box words are read before the boxes are cleared and go to the finder together
        // with the selection of the matching products.
        const QString words = Edit4->text();
        Edit4->clear();
        Edit2->clear();
        if (openFinder) openFinder(*this, words, found);
        // Focus returns to the barcode box only if the form is still enabled once openFinder
        // returns.
        if (isEnabled()) Edit2->setFocus();
        return;
    }
    if (!ui::dialogs().question(ui::appTitle(), QStringLiteral("Bu Barkodda Ürün yok.. Eklemek İstermisiniz?")))
        return;
    // The card opens on no product; if it does not open, nothing is appended.
    TForm8* card = TForm8::openOn(backoffice::products::none());
    if (!card) return;
    // Appending, filling the columns made from the scanned code and posting run as one step, so a
    // failure anywhere in them is reported once by runStep.
    ui::runStep([&] {
        card->ib1->append();
        backoffice::products::setColumns(*card->ib1, steps::newProductColumns(code));
        card->postProduct();
    });
    // Focus goes to the card whether or not the step succeeded.
    card->DBEdit3->setFocus();
}

void TForm9::nameEnter() {
    const QString words = Edit4->text();
    // A search needs at least four characters and an open, non-empty ib1.
    if (words.length() <= 3 || !ib1->active() || ib1->isEmpty()) return;
    if (ib2->active() && !ib2->isEmpty()) ib2->last();
    gonderenal = QStringLiteral("U");
    // No selection is passed, so the finder works from the typed words alone.
    if (openFinder) openFinder(*this, words, std::nullopt);
}

backoffice::purchases::LineEntry TForm9::lineFor(ib::Query& product, const QString& duplicateOf) {
    // runStepValue gives no value when the step fails, which is returned as NotAdded;
    // addProductLine passes an empty text when no duplicate question is to be asked.
    const auto added = ui::runStepValue([&] { return steps::addLine(shell::currentSession(), view(), product, duplicateOf, questions()); });
    if (!added) return steps::LineEntry::NotAdded;
    // Only a newly added line fills the price boxes, so the Enter chain starts from the prices the
    // step returned.
    if (added->entry == steps::LineEntry::Added) {
        edit6->setText(TrFormat::floatToStr(added->buyPrice));
        edit7->setText(TrFormat::floatToStr(added->salePrice));
    }
    return added->entry;
}

bool TForm9::addProductLine(ib::Query& product, bool askDuplicate) {
    // The barcode is read only from an open, non-empty product query, otherwise it stays empty.
    const QString barcode = product.active() && !product.isEmpty() ? ib::text(product, "UBARKOD") : QString();
    const auto entry = lineFor(product, askDuplicate ? barcode : QString());
    if (entry == steps::LineEntry::Declined) {
        Edit4->clear();
        Edit2->clear();
    }
    // Callers learn only whether a line was added; Declined and NotAdded both give false.
    return entry == steps::LineEntry::Added;
}

// ---------------------------------------------------------------- the Enter chain

void TForm9::quantityEnter() {
    const QString text = edit5->text().trimmed();
    // With an empty box or no lines, Enter just moves on to the buy price.
    if (!text.isEmpty() && ib2->active() && !ib2->isEmpty()) {
        bool ok = false;
        const int quantity = text.toInt(&ok);
        // Only whole numbers of at least 1 are taken: "2.5", "0" or "-1" beep, and the text is
        // selected with focus kept here.
        if (!ok || quantity < 1) {
            QApplication::beep();
            edit5->selectAll();
            return;
        }
        const auto done =
            ui::runStepValue([&] { return steps::setQuantity(shell::currentSession(), *ib2, quantity); });
        // A failed step shows nothing, and focus still moves on to the buy price.
        if (done && done->done) status(done->status);
    }
    edit6->setFocus();
}

void TForm9::buyPriceEnter() {
    const QString text = edit6->text().trimmed();
    // Text equal to what the box held on focus-in is not stored again, so pressing Enter through
    // an untouched price writes nothing.
    if (!text.isEmpty() && text != m_buyBefore && ib2->active() && !ib2->isEmpty()) {
        const auto price = typedPrice(text);
        if (!price) {
            ui::dialogs().warning(ui::appTitle(), TrFormat::numberError(text));
            edit6->selectAll();
            return;
        }
        const auto done = ui::runStepValue([&] { return steps::setBuyPrice(shell::currentSession(), *ib2, *price); });
        if (!done) {
            // After a failed store the lines are reloaded so the grid shows the stored values
            // instead of the typed one.
            reloadLines(); // the line as it is stored
        } else if (done->done) {
            // The stored text becomes the new reference, so a second Enter on the same price does
            // not write it again.
            m_buyBefore = text;
            status(done->status);
        }
    }
    edit7->setFocus();
}

void TForm9::salePriceEnter() {
    const QString text = edit7->text().trimmed();
    if (!text.isEmpty() && text != m_saleBefore && ib2->active() && !ib2->isEmpty()) {
        const auto price = typedPrice(text);
        if (!price) {
            ui::dialogs().warning(ui::appTitle(), TrFormat::numberError(text));
            edit7->selectAll();
            return;
        }
        const auto done =
            ui::runStepValue([&] { return steps::setSalePrice(shell::currentSession(), *ib2, *price); });
        // As with the buy price, the stored text becomes the reference for the next Enter.
        if (done && done->done) {
            m_saleBefore = text;
            status(done->status);
        }
    }
    // The next line starts in the box this one came from: "B" means the barcode box, any other
    // value the name box.
    if (gonderenal == QLatin1String("B")) Edit2->setFocus();
    else Edit4->setFocus();
}

// ---------------------------------------------------------------- the grid

void TForm9::gridColumnLeft(const QString& field) {
    // Only a line being edited is stored; the invoice and line keys are read first because storing
    // and reshowing may move both queries.
    if (ib2->active() && ib2->state() == ib::DataSetState::Edit) {
        const qint64 alid = currentAlid();
        const qint64 alfid = ib::integer(*ib2, QStringLiteral("ALFID"));
        ui::runStep([&] { steps::storeGridEdit(shell::currentSession(), view()); });
        // The header's totals as the procedures left them, the same invoice
        // current, the line where it was.
        ui::runStep([&] {
            // An invoice that can no longer be shown is handed to headerChanged instead of being
            // restored.
            if (!reshowInvoice(alid)) {
                headerChanged();
                return;
            }
            setPanelsEnabled(currentIsOpen());
            // Lines are reloaded and located only when ib2 is closed or rests on another line, so
            // an unchanged grid keeps its position.
            if (!ib2->active() || ib::integer(*ib2, QStringLiteral("ALFID")) != alfid) {
                reloadLines();
                ib2->locate(QStringLiteral("ALFID"), {alfid});
            }
        });
    }
    // Leaving the ALFISK3 column sends focus to the barcode box for the next line.
    if (field == QLatin1String("ALFISK3")) Edit2->setFocus();
}

void TForm9::lineClicked() {
    if (!ib2->active() || ib2->isEmpty()) return;
    ui::runStep([&] {
        const kv::Session s = shell::currentSession();
        // The product's stored sale price replaces the sale box; a product key that is not a
        // number is read as 0.
        edit7->setText(TrFormat::floatToStr(
            steps::productSalePrice(*s.db, *s.tr, ib::text(*ib2, "ALFATUID").toLongLong())));
    });
}

void TForm9::lineDoubleClicked() {
    if (!ib2->active() || ib2->isEmpty()) return;
    const qint64 uid = ib::text(*ib2, "ALFATUID").toLongLong();
    // toLongLong gives 0 for an empty or non-numeric product key, so such lines open no card.
    if (uid == 0) return;
    if (TForm8* card = TForm8::openOn(backoffice::products::byId(uid))) {
        QWidget* frame = card;
        // The loop runs through every ancestor, so the outermost QMdiSubWindow is the one moved;
        // without one, the card itself moves to the top left.
        for (QWidget* p = card->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(p)) frame = p;
        frame->move(0, 0);
    }
}

// ---------------------------------------------------------------- line commands

bool TForm9::Sil() {
    // A failed step gives no value, which counts as not deleted through value_or(false).
    const bool done = ui::runStepValue([&] {
                          return steps::deleteLine(shell::currentSession(), view(), questions());
                      }).value_or(false);
    // The count label changes only after a delete that happened.
    if (done) Label21->setText(QString::number(ib2->recordCount()));
    return done;
}

void TForm9::Bul() {
    if (!ib2->active() || ib2->isEmpty()) return;
    ib2->last();
    // ib2 is put on its last line before asking; an empty or cancelled answer leaves it there.
    const auto typed = ui::dialogs().input(QStringLiteral("Ürün Bul"), QStringLiteral("Ürün Barkodunu Girin:"), QString());
    if (!typed || typed->isEmpty()) return;
    const int col = ib2->fieldByName(QStringLiteral("ALFURUNBARKOD")).index();
    // The first line whose barcode starts with the typed text, in any letter case, is chosen:
    // "869" picks the first line beginning with 869. setRecNo counts from 1, hence row + 1. With
    // no match the grid stays on the last line.
    for (int row = 0; row < ib2->recordCount(); ++row) {
        if (ib2->rowValue(row, col).toString().startsWith(*typed, Qt::CaseInsensitive)) {
            ib2->setRecNo(row + 1);
            return;
        }
    }
}
