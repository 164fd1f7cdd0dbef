// product_card_screenshot DEMO.fdb OUT-PREFIX: opens the main window on a copy
// of the demo shop (tools/createdb --demo), opens the product card from the
// toolbar, lists the products, and saves pictures of the window (the list,
// a name search, the barcode dialog). For looking at the screen, not a test.
#include "backoffice/product_card.h"
#include "backoffice/product_new.h"
#include "platform/ib/ib.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"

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
    shell::setupApplication(app);
    QDir::setCurrent(QDir::tempPath());
    dm1 = new Tdm1;
    dm1->ib1->setDatabaseName(QString::fromLocal8Bit(argv[1]));
    dm1->ib1->setParam("user_name", "SYSDBA");
    dm1->ib1->open();

    auto* main = new TForm3;
    main->KULLANICI = "ADMIN";
    main->StatusBar1->setPanelText(1, "ADMIN");
    main->openRights();
    main->resize(1366, 768);
    main->show();
    backoffice::registerProductCard();
    main->openEntry("btnUrunler");
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    auto shot = [&](const QString& name) {
        QTest::qWait(500);
        const QString out = prefix + name + ".png";
        const bool saved = main->grab().save(out);
        std::printf("%s %s\n", saved ? "saved" : "failed", qPrintable(out));
        ok = ok && saved;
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
    delete main;
    delete dm1;
    return ok ? 0 : 1;
}
