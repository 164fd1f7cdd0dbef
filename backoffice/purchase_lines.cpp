// The line entry of the purchase screen: barcode, name search and the
// finder, a new product on the card, the Enter chain of quantity, buy and
// sale price, edits in the grid and the line commands.
#include "backoffice/child_window.h"
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "backoffice/purchase_queries.h"
#include "backoffice/purchases.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ui/dialogs.h"
#include "shell/datamodule.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScopeGuard>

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
    const QString code = Edit2->text();
    if (!ib1->active() || ib1->isEmpty() || code.length() <= 5) return;
    gonderenal = QStringLiteral("B");
    backoffice::Selection found;
    if (!ui::runStep([&] { found = backoffice::purchases::openProductsByBarcode(*ib4, code); })) return;
    const int count = ib4->recordCount();
    if (count == 1) {
        bool already = false;
        if (ib2->active())
            for (int row = 0; row < ib2->recordCount() && !already; ++row)
                already = ib2->rowValue(row, ib2->fieldByName(QStringLiteral("ALFURUNBARKOD")).index())
                              .toString()
                              .compare(code, Qt::CaseInsensitive) == 0;
        if (already &&
            !ui::dialogs().question(ui::appTitle(), QStringLiteral("Bu ürün eklenmiş Bir daha eklensin mi?"))) {
            Edit4->clear();
            Edit2->clear();
            Edit2->setFocus();
            return;
        }
        addProductLine(*ib4, false);
        Edit4->clear();
        Edit2->clear();
        edit5->setFocus();
        return;
    }
    if (count > 1) {
        const QString words = Edit4->text();
        Edit4->clear();
        Edit2->clear();
        if (openFinder) openFinder(*this, words, found);
        if (isEnabled()) Edit2->setFocus();
        return;
    }
    if (!ui::dialogs().question(ui::appTitle(), QStringLiteral("Bu Barkodda Ürün yok.. Eklemek İstermisiniz?")))
        return;
    TForm8* card = TForm8::openOn(backoffice::products::none());
    if (!card) return;
    ui::runStep([&] {
        card->ib1->append();
        ib::Query& p = *card->ib1;
        ib::set(p, "UBARKOD", code);
        ib::set(p, "UKDVDAHILMI", QStringLiteral("E"));
        ib::set(p, "UKDVMATRAH", 0);
        ib::set(p, "UBIRIM", QStringLiteral("ADET"));
        ib::set(p, "UOTV", 0);
        ib::set(p, "UAKPAS", QStringLiteral("P"));
        ib::set(p, "UKARMARJI", 0);
        ib::set(p, "USONALFIYAT", 0);
        ib::set(p, "USONSATFIY", 0);
        ib::set(p, "UDEPOALTSINIR", 2);
        ib::set(p, "UDEPOUSTSINIR", 50);
        card->postProduct();
    });
    card->DBEdit3->setFocus();
}

void TForm9::nameEnter() {
    const QString words = Edit4->text();
    if (words.length() <= 3 || !ib1->active() || ib1->isEmpty()) return;
    if (ib2->active() && !ib2->isEmpty()) ib2->last();
    gonderenal = QStringLiteral("U");
    if (openFinder) openFinder(*this, words, std::nullopt);
}

bool TForm9::addProductLine(ib::Query& product, bool askDuplicate) {
    if (!product.active() || product.isEmpty() || !ib2->active() || currentAlid() == 0) return false;
    const QString barcode = ib::text(product, "UBARKOD");
    if (askDuplicate) {
        const int col = ib2->fieldByName(QStringLiteral("ALFURUNBARKOD")).index();
        for (int row = 0; row < ib2->recordCount(); ++row) {
            if (ib2->rowValue(row, col).toString().compare(barcode, Qt::CaseInsensitive) != 0) continue;
            if (ui::dialogs().question(ui::appTitle(), QStringLiteral("Bu ürün eklenmiş Bir daha eklensin mi?")))
                break;
            Edit4->clear();
            Edit2->clear();
            return false;
        }
    }
    const double buy = product.fieldByName(QStringLiteral("USONALFIYAT")).asFloat();
    const bool posted = ui::runStepValue([&] {
                            // A line that failed goes before the message.
                            auto cancel = qScopeGuard([this] {
                                if (editing(*ib2)) ib2->cancel();
                            });
                            if (!ib2->isEmpty()) ib2->last();
                            ib2->append();
                            ib::set(*ib2, "ALFURUNAD", ib::text(product, "UAD"));
                            ib::set(*ib2, "ALFATUID",
                                    QString::number(product.fieldByName(QStringLiteral("UID")).asLargeInt()));
                            ib::set(*ib2, "ALFBIRIM", ib::text(product, "UBIRIM"));
                            ib::set(*ib2, "ALFURUNKOD", ib::text(product, "UKOD"));
                            ib::set(*ib2, "ALFURUNBARKOD", barcode);
                            ib::set(*ib2, "ALFMIKTAR", 1);
                            ib::set(*ib2, "ALFATAK", ib::text(product, "UAKPAS"));
                            ib::set(*ib2, "ALFKDV", ib::value(product, "UKDVMATRAH").toInt());
                            ib::set(*ib2, "ALFOTV", ib::value(product, "UOTV").toInt());
                            ib::set(*ib2, "ALFTUTAR", TrFormat::roundHalfEven(buy, 4));
                            ib::set(*ib2, "ALFIST1", 0);
                            ib::set(*ib2, "ALFISK2", 0);
                            ib::set(*ib2, "ALFISK3", 0);
                            // Computed at once: a line closed before its quantity is confirmed
                            // carries its amounts all the same.
                            backoffice::purchases::applyLineFigures(*ib2);
                            ib::set(*ib2, "ALFMALIYET", TrFormat::roundHalfEven(buy, 4));
                            const bool done = postLine();
                            cancel.dismiss();
                            return done;
                        }).value_or(false);
    if (!posted) return false;
    edit6->setText(TrFormat::floatToStr(buy));
    edit7->setText(TrFormat::floatToStr(product.fieldByName(QStringLiteral("USONSATFIY")).asFloat()));
    return true;
}

bool TForm9::postLine() {
    if (!editing(*ib2)) return true;
    if (ib2->fieldByName(QStringLiteral("ALFURUNBARKOD")).asString().isEmpty()) {
        // A line without a barcode is dropped instead of stored.
        ib2->cancel();
        return false;
    }
    ib::writeRecord(*ib2, ib::RecordWrite::Current);
    return true;
}

// ---------------------------------------------------------------- the Enter chain

void TForm9::quantityEnter() {
    const QString text = edit5->text().trimmed();
    if (!text.isEmpty() && ib2->active() && !ib2->isEmpty()) {
        bool ok = false;
        const int quantity = text.toInt(&ok);
        if (!ok || quantity < 1) {
            QApplication::beep();
            edit5->selectAll();
            return;
        }
        const bool done = ui::runStep([&] {
            try {
                ib2->edit();
                ib::set(*ib2, "ALFMIKTAR", quantity);
                backoffice::purchases::applyLineFigures(*ib2);
                ib::set(*ib2, "ALFMALIYET", ib2->fieldByName(QStringLiteral("ALFTUTAR")).asFloat());
                postLine();
            } catch (...) {
                if (editing(*ib2)) ib2->cancel();
                throw;
            }
        });
        if (done) status(QStringLiteral("Adet İşlendi"));
    }
    edit6->setFocus();
}

void TForm9::buyPriceEnter() {
    const QString text = edit6->text().trimmed();
    if (!text.isEmpty() && text != m_buyBefore && ib2->active() && !ib2->isEmpty()) {
        const auto price = typedPrice(text);
        if (!price) {
            ui::dialogs().warning(ui::appTitle(), TrFormat::numberError(text));
            edit6->selectAll();
            return;
        }
        const bool done = ui::runStep([&] {
            try {
                ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                    ib2->edit();
                    ib::set(*ib2, "ALFTUTAR", TrFormat::roundHalfEven(*price, 4));
                    backoffice::purchases::applyLineFigures(*ib2);
                    ib::set(*ib2, "ALFMALIYET", *price);
                    postLine();
                    backoffice::purchases::setProductBuyPrice(
                        *dm1->ib1, *dm1->ibt1, ib::text(*ib2, "ALFATUID").toLongLong(), *price);
                });
            } catch (...) {
                if (editing(*ib2)) ib2->cancel();
                reloadLines();
                throw;
            }
        });
        if (done) {
            m_buyBefore = text;
            status(QStringLiteral("Al.Fiy.Ayarlandı"));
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
        const bool done = ui::runStep([&] {
            ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                backoffice::purchases::setProductSalePrice(*dm1->ib1, *dm1->ibt1,
                                                           ib::text(*ib2, "ALFATUID").toLongLong(), *price);
            });
        });
        if (done) {
            m_saleBefore = text;
            status(QStringLiteral("Sat.Fiy.Ayarlandı"));
        }
    }
    if (gonderenal == QLatin1String("B")) Edit2->setFocus();
    else Edit4->setFocus();
}

// ---------------------------------------------------------------- the grid

void TForm9::gridColumnLeft(const QString& field) {
    if (ib2->active() && ib2->state() == ib::DataSetState::Edit) {
        const qint64 alid = currentAlid();
        const qint64 alfid = ib2->fieldByName(QStringLiteral("ALFID")).asLargeInt();
        ui::runStep([&] {
            try {
                ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
                    ib::set(
                        *ib2, "ALFMALIYET",
                        TrFormat::roundHalfEven(ib2->fieldByName(QStringLiteral("ALFTUTAR")).asFloat(), 4));
                    for (const char* f : {"ALFIST1", "ALFISK2", "ALFISK3"})
                        if (ib2->fieldByName(QLatin1String(f)).isNull()) ib::set(*ib2, f, 0);
                    postLine();
                    backoffice::purchases::recomputeLines(*dm1->ib1, *dm1->ibt1, alid);
                    backoffice::purchases::recomputeTotals(*dm1->ib1, *dm1->ibt1, alid);
                    ib2->refresh();
                    if (!ib2->locate(QStringLiteral("ALFID"), {alfid})) return;
                    // The net unit price: what the first two discounts leave, per unit.
                    const int quantity = ib2->fieldByName(QStringLiteral("ALFMIKTAR")).asInteger();
                    const double rest = ib2->fieldByName(QStringLiteral("ALFATARATOPLAM")).asFloat();
                    ib2->edit();
                    ib::set(*ib2, "ALFMALIYET",
                            TrFormat::roundHalfEven(quantity == 0 ? rest : rest / quantity, 4));
                    postLine();
                });
            } catch (...) {
                if (editing(*ib2)) ib2->cancel();
                throw;
            }
        });
        // The header's totals as the procedures left them, the line where it was.
        ui::runStep([&] {
            ib1->refresh();
            ib1->locate(QStringLiteral("ALID"), {alid});
            if (!ib2->active() || ib2->fieldByName(QStringLiteral("ALFID")).asLargeInt() != alfid) {
                reloadLines();
                ib2->locate(QStringLiteral("ALFID"), {alfid});
            }
        });
    }
    if (field == QLatin1String("ALFISK3")) Edit2->setFocus();
}

void TForm9::lineClicked() {
    if (!ib2->active() || ib2->isEmpty()) return;
    ui::runStep([&] {
        edit7->setText(TrFormat::floatToStr(backoffice::purchases::productSalePrice(
            *dm1->ib1, *dm1->ibt1, ib::text(*ib2, "ALFATUID").toLongLong())));
    });
}

void TForm9::lineDoubleClicked() {
    if (!ib2->active() || ib2->isEmpty()) return;
    const qint64 uid = ib::text(*ib2, "ALFATUID").toLongLong();
    if (uid == 0) return;
    if (TForm8* card = TForm8::openOn(backoffice::products::byId(uid))) {
        QWidget* frame = card;
        for (QWidget* p = card->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(p)) frame = p;
        frame->move(0, 0);
    }
}

// ---------------------------------------------------------------- line commands

bool TForm9::Sil() {
    if (!ib2->active() || ib2->isEmpty()) return false;
    if (!ui::dialogs().question(ui::appTitle(), QStringLiteral("Seçili Ürün Silinsinmi..?"))) return false;
    return ui::runStep([&] {
        if (editing(*ib2)) ib2->cancel();
        ib2->deleteRecord();
        Label21->setText(QString::number(ib2->recordCount()));
        dm1->commit();
    });
}

void TForm9::Bul() {
    if (!ib2->active() || ib2->isEmpty()) return;
    ib2->last();
    const auto typed = ui::dialogs().input(QStringLiteral("Ürün Bul"), QStringLiteral("Ürün Barkodunu Girin:"), QString());
    if (!typed || typed->isEmpty()) return;
    const int col = ib2->fieldByName(QStringLiteral("ALFURUNBARKOD")).index();
    for (int row = 0; row < ib2->recordCount(); ++row) {
        if (ib2->rowValue(row, col).toString().startsWith(*typed, Qt::CaseInsensitive)) {
            ib2->setRecNo(row + 1);
            return;
        }
    }
}
