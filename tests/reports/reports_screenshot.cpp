// reports_screenshot DEMO.fdb OUTDIR: opens every report screen in the main
// window on a copy of the demo shop (tools/createdb --demo), runs it and
// saves a picture of the window per screen, and the printed cash report as
// OUTDIR/kasa.pdf. For looking at the screens, not a test.
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/report/report.h"
#include "reports/cash_reconciliation.h"
#include "reports/cash_report.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/receipted_sales_report.h"
#include "reports/returns_report.h"
#include "reports/stock_reports.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

namespace {
// Set once from argv[2] before any screen opens. It lives at namespace scope because the
// capture-less preview runner lambda and shoot() both read it.
QString outDir;
// Set by demoshop::openMainWindow. Each screen is added to this window's MDI area and the window
// as a whole is pictured.
TForm3* mainForm = nullptr;

// Opens the screen maximised in the MDI area, saves the main window as OUTDIR/<name>.png, then
// closes the sub-window.
void shoot(QWidget* screen, const char* name) {
    QMdiSubWindow* sub = mainForm->mdiArea()->addSubWindow(screen);
    sub->showMaximized();
    demoshop::savePicture(mainForm, QDir(outDir).filePath(QString::fromLatin1(name) + ".png"), 600);
    sub->close();
    // Runs the event loop for 100 ms so the close is handled before the next screen is added.
    QTest::qWait(100);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // With fewer than two arguments it prints the usage line to stderr and exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "reports_screenshot DEMO.fdb OUTDIR\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[2]);
    mainForm = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), outDir);
    const QDate today = QDate::currentDate();

    auto* cash = new TForm19;
    cash->Button1Click();
    // Installed after Button1Click and before printOnReceiptPrinter. The print then goes to
    // OUTDIR/kasa.pdf instead of a preview, and the runner returns what exportPdf returns.
    reports::setPreviewRunner([](report::Report& r, QWidget*, const QString&) {
        return r.exportPdf(QDir(outDir).filePath("kasa.pdf"));
    });
    // The memo text gets " (demo)" appended before printing, so it shows in kasa.pdf.
    cash->Memo1->setPlainText(cash->Memo1->toPlainText() + " (demo)");
    cash->printOnReceiptPrinter();
    shoot(cash, "kasa");

    // A new row is started with ekle(), filled with fixed amounts, then recomputeCurrentRow()
    // fills in the figures derived from them before the shot.
    auto* rec = new TForm45;
    rec->ekle();
    rec->ib1->fieldByName("KASA_ADI").setAsString("KASA1");
    rec->ib1->fieldByName("NAKIT").setAsFloat(1000);
    rec->ib1->fieldByName("BANKA1").setAsFloat(500);
    rec->ib1->fieldByName("BANKA2").setAsFloat(250);
    rec->ib1->fieldByName("BOZUK").setAsFloat(20);
    rec->ib1->fieldByName("CIKAN").setAsFloat(100);
    rec->ib1->fieldByName("ANAPARA").setAsFloat(200);
    rec->ib1->fieldByName("PCTOPLAM").setAsFloat(1700);
    rec->recomputeCurrentRow();
    shoot(rec, "kasa_saglama");

    auto* profit = new TForm5;
    profit->mc1->setDate(today.addDays(-30));
    profit->hazirla();
    shoot(profit, "kar_raporu");
    auto* chart = new TForm43;
    chart->mc1->setDate(today.addDays(-30));
    chart->ciz();
    shoot(chart, "kar_grafigi");

    auto* sales = new TForm33;
    sales->mc1->setDate(today.addDays(-7));
    sales->prepare();
    shoot(sales, "satis_raporu");

    auto* disc = new TForm29;
    disc->cxDateEdit1->setDate(today.addDays(-7));
    disc->report();
    shoot(disc, "iskonto_raporu");

    auto* product = new TForm42;
    {
        ib::Query q(dm1->ib1, dm1->ibt1);
        // Takes the barcode of the oldest line by SFATID. An empty sales table leaves the box
        // empty.
        q.setSQL("select first 1 SFATURUNBARKOD from SFATDETAY where SFATURUNBARKOD is not null order by SFATID");
        q.open();
        product->Edit1->setText(q.isEmpty() ? QString() : q.field(0).asString());
    }
    product->report();
    shoot(product, "urun_satis_raporu");

    auto* returns = new TForm22;
    {
        ib::Query q(dm1->ib1, dm1->ibt1);
        // The first header with SATFIRMAID 2. The picker keeps its date when there is none.
        q.setSQL("select first 1 SATTARIHI from SBASLIK where SATFIRMAID = 2");
        q.open();
        if (!q.isEmpty()) returns->mc1->setDate(q.field(0).asDate());
    }
    returns->listReturns();
    // Lists the lines of the first listed return so the second grid is filled in the picture.
    returns->listLines(0);
    shoot(returns, "satis_iade_raporu");

    auto* pos = new Tpossat;
    pos->report();
    shoot(pos, "pos_detay_raporu");

    {
        // A few removed lines (the last sale's lines, taken back afterwards).
        ib::Statement st(dm1->ib1, dm1->ibt1);
        // Deletes the lines of the newest sale with SATFIRMAID '1' on the program's transaction.
        // The deletion stays uncommitted while the removed-lines screen is pictured.
        st.setSQL("delete from SFATDETAY where SFATBASID = (select max(SATID) from SBASLIK where SATFIRMAID = '1')");
        st.execQuery();
    }
    auto* removed = new TForm46;
    shoot(removed, "silinen_urun_raporu");
    // Undoes the deletion but keeps the transaction open for the screens that follow.
    dm1->ibt1->rollbackRetaining();

    auto* entries = new TForm47;
    entries->mc1->setDate(today.addDays(-60));
    entries->hazirla();
    shoot(entries, "stok_giris_raporu");

    demoshop::closeMainWindow(mainForm);
    return 0;
}
