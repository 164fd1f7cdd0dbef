/*
 * Installs the purchase screen's finder hook, which registers that screen as the product finder's
 * caller "al" and opens the finder on either a barcode selection or a word search.
 */
#include "sales/purchase_finder.h"

#include "backoffice/purchases.h"
#include "platform/ib/ib.h"
#include "sales/product_finder.h"

#include <QLineEdit>
#include <QPointer>

namespace sales {

void registerPurchaseFinder() {
    TForm9::openFinder = [](TForm9& screen, const QString& words, const std::optional<backoffice::Selection>& list) {
        // QPointer becomes null if the purchase screen is destroyed while the finder is open, so
        // the callback checks it before use.
        QPointer<TForm9> caller(&screen);
        TForm30::registerCaller(QStringLiteral("al"), &screen, [caller](TForm30& f, ib::Query& product) {
            if (!caller) return true;
            // A refused line returns early, so the finder's dataset stays open.
            if (!caller->addProductLine(product)) return false;
            f.ib1->close();
            caller->setEnabled(true);
            for (QLineEdit* e : {caller->Edit4, caller->Edit2, caller->edit5}) e->clear();
            caller->edit5->setFocus();
            return true;
        });
        TForm30* f = TForm30::openFor(QStringLiteral("al"));
        if (list) {
            f->Edit1->setText(words);
            f->openSelection(list->sql, list->params);
        } else {
            f->search(words);
        }
    };
}

} // namespace sales
