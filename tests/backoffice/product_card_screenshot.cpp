// product_card_screenshot DEMO.fdb OUT-PREFIX: opens the main window on a copy
// of the demo shop (tools/createdb --demo), opens the product card from the
// toolbar, lists the products, and saves pictures of the window (the list,
// a name search, the barcode dialog). For looking at the screen, not a test.
#include "backoffice/product_card.h"
#include "backoffice/product_new.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "product_card_screenshot DEMO.fdb OUT-PREFIX\n");
        return 2;
    }
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), QDir::tempPath());
    backoffice::registerProductCard();
    main->openEntry("btnUrunler");
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    auto shot = [&](const QString& name) {
        ok = demoshop::savePicture(main, prefix + name + ".png", 500) && ok;
    };
    Form8->cxButton11->click();
    shot("-list");
    Form8->Edit3->setText("ÇAY");
    QTest::keyClick(Form8->Edit3, Qt::Key_Return);
    shot("-name");
    QTimer::singleShot(600, [&] {
        if (Form37) {
            Form37->Edit1->setText("12a");
            const QString out = prefix + "-dialog.png";
            std::printf("%s %s\n", Form37->grab().save(out) ? "saved" : "failed", qPrintable(out));
            Form37->Cikis();
        }
    });
    Form8->Ekle();
    demoshop::closeMainWindow(main);
    return ok ? 0 : 1;
}
