// accounts_screenshot DEMO.fdb OUTDIR: opens the main window on a copy of
// the demo shop (tools/createdb --demo) with the account screens and saves a
// picture of each: customers, the account card on a supplier, the overview,
// the payment report and the picker. For looking at the screens, not a test.
#include "backoffice/account_card.h"
#include "backoffice/customer_picker.h"
#include "backoffice/customers.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

bool shot(QWidget* w, const QString& dir, const char* name) {
    return demoshop::savePicture(w, QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
}

void maximise(QWidget* screen) {
    for (QWidget* p = screen->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) sub->showMaximized();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "accounts_screenshot DEMO.fdb OUTDIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[2]);
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), QDir::tempPath());
    backoffice::registerAccountScreens();

    main->openEntry("MusteriTanimi1");
    maximise(Form7);
    shot(main, dir, "customers");
    Form7->close();

    main->openEntry("CariKart1");
    maximise(Form15);
    // A supplier with purchases: the first account that has "Alış" rows.
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL("select first 1 CHMFID from CARIKART where CKTIP = 'Alış' order by CHMFID");
    q.open();
    const qint64 cid = q.isEmpty() ? 0 : q.fieldByName("CHMFID").asLargeInt();
    q.close();
    if (Form15->ib1->locate("CID", {cid})) Form15->hesapSec();
    shot(main, dir, "account_card");

    Form15->cxPageControl1->setCurrentIndex(1);
    Form15->Button5->click();
    shot(main, dir, "overview");

    Form15->cxPageControl1->setCurrentIndex(2);
    Form15->DatePicker1->setDate(QDate::currentDate().addDays(-30));
    Form15->Button11->click();
    shot(main, dir, "payment_report");

    Form15->cxPageControl1->setCurrentIndex(0);
    Form15->tumKayitlar();
    TForm10::registerCaller("sat", Form15, [](TForm10&, const PickedAccount&) {});
    TForm10* picker = TForm10::openFor("sat");
    QTest::keyClicks(picker->Edit1, "AY");
    shot(main, dir, "picker");
    picker->close();

    demoshop::closeMainWindow(main);
    return 0;
}
