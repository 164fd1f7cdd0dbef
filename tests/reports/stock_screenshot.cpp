// stock_screenshot DEMO.fdb OUTDIR: the stock screens in the main window on
// a copy of the demo shop (tools/createdb --demo): the stock status after
// "Stok Say" (its start and, after Ctrl+End, its end), the initial stock ledger, a stock count with its result and the
// shortage list, one picture each, and the stock labels as OUTDIR/stok_etiket.pdf.
// For looking at the screens, not a test.
#include "backoffice/stock_count.h"
#include "backoffice/stock_ledger.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "reports/shortage_list.h"
#include "reports/stock_status.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/signed_in.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdio>

namespace {
QString outDir;
TForm3* mainForm = nullptr;

void shoot(QWidget* screen, const char* name) {
    QMdiSubWindow* sub = screen->parentWidget() ? qobject_cast<QMdiSubWindow*>(screen->parentWidget()) : nullptr;
    if (!sub) sub = mainForm->mdiArea()->addSubWindow(screen);
    sub->showMaximized();
    QTest::qWait(600);
    const QString file = QDir(outDir).filePath(QString::fromLatin1(name) + ".png");
    std::printf("%s %s\n", mainForm->grab().save(file) ? "saved" : "failed", qPrintable(file));
}

// Answers every question with yes and every prompt with "E".
class YesDialogs : public ui::Dialogs {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString& t) override { std::printf("warning: %s\n", qPrintable(t)); }
    void error(const QString&, const QString& t) override { std::printf("error: %s\n", qPrintable(t)); }
    bool question(const QString&, const QString&) override { return true; }
    int questionYesNoCancel(const QString&, const QString&) override { return 1; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return QString("E"); }
    std::optional<QString> password(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QDate> date(const QString&, const QString&, const QDate&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void balloon(const QString&, const QString&) override {}
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "stock_screenshot DEMO.fdb OUTDIR\n");
        return 2;
    }
    shell::setupApplication(app);
    outDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);
    QDir::setCurrent(outDir);
    dm1 = new Tdm1;
    dm1->ib1->setDatabaseName(QString::fromLocal8Bit(argv[1]));
    dm1->ib1->setParam("user_name", "SYSDBA");
    dm1->ib1->open();

    mainForm = new TForm3;
    fixtures::signIn(*mainForm, "ADMIN");
    mainForm->resize(1366, 768);
    mainForm->show();
    YesDialogs yes;
    ui::installDialogs(&yes);

    auto* status = new TForm14;
    mainForm->mdiArea()->addSubWindow(status);
    status->stokSay();
    reports::setPreviewRunner([](report::Report& r, QWidget*, const QString&) {
        return r.exportPdf(QDir(outDir).filePath("stok_etiket.pdf"));
    });
    status->printLabels();
    shoot(status, "stok_raporu");
    // The list's end: its last row above the footer.
    status->cxGrid1->setFocus();
    QTest::keyClick(status->cxGrid1, Qt::Key_End, Qt::ControlModifier);
    shoot(status, "stok_raporu_son");

    TForm32* ledger = TForm32::bringToFrontOrCreate();
    ledger->cb1->setChecked(true);
    ledger->listAll();
    shoot(ledger, "ilk_stok");

    TForm18* count = TForm18::bringToFrontOrCreate();
    QTest::qWait(100);
    count->yeniSayim();
    {
        ib::Query q(dm1->ib1, dm1->ibt1);
        q.setSQL("select first 4 UBARKOD from URUNLER where UBARKOD is not null order by UID");
        q.open();
        int n = 3;
        for (; !q.eof(); q.next()) {
            count->scan(q.field(0).asString());
            count->setQuantity(QString::number(n++ * 7));
        }
    }
    count->Hesapla();
    count->sayimSonucu();
    shoot(count, "stok_sayim");

    auto* shortage = new TForm24;
    {
        ib::Query q(dm1->ib1, dm1->ibt1);
        q.setSQL("select first 5 UID from URUNLER order by UID desc");
        q.open();
        for (; !q.eof(); q.next())
            shortage->urun_ekle(q.field(0).asLargeInt());
    }
    shortage->sonListe();
    shortage->markDone(true);
    shoot(shortage, "eksik_listesi");

    // Nothing of this stays in the copy's stocktakes.
    dm1->ibt1->rollbackRetaining();
    ui::installDialogs(nullptr);
    delete mainForm;
    delete dm1;
    return 0;
}
