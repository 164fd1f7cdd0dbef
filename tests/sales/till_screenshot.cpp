// till_screenshot DEMO.fdb OUT.png: opens the main window with the till on a
// copy of the demo shop (tools/createdb --demo), rings up a few products and
// saves a picture of the window. For looking at the screen, not a test.
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "till_screenshot DEMO.fdb OUT.png\n");
        return 2;
    }
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), QDir::tempPath());
    main->setExchangeRates(34.25, 37.10);
    sales::registerRetailTill();
    main->openEntry("btnPerakende");

    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL("select first 4 UBARKOD from URUNLER where USONSATFIY > 0 and UBARKOD is not null order by UID");
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next()) codes << q.fieldByName("UBARKOD").asString();
    q.close();
    codes << "8699999999994"; // no such product: a red line at price 0
    for (const QString& c : codes) {
        Form12->Edit3->setText(c);
        QTest::keyClick(Form12->Edit3, Qt::Key_Return);
    }
    const bool ok = demoshop::savePicture(main, QString::fromLocal8Bit(argv[2]), 800);
    demoshop::closeMainWindow(main);
    return ok ? 0 : 1;
}
