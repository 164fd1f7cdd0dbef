// labels_screenshot DEMO.fdb OUT-PREFIX: on a copy of the demo shop
// (tools/createdb --demo), run in a folder with report/bar52.fr3, prints every
// label kind of the product card and the three shelf-label pool layouts as
// PDFs (OUT-PREFIX-<printer>-<n>.pdf) and saves pictures of the print dialog,
// the pool and its special operations. For looking at them, not a test.
#include "backoffice/label_dialog.h"
#include "backoffice/labels.h"
#include "backoffice/product_card.h"
#include "backoffice/shelf_pool.h"
#include "backoffice/shelf_pool_queries.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/signed_in.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// Every label printer writes a PDF.
class PdfPrinters : public os::Printers {
public:
    explicit PdfPrinters(const QString& prefix) : m_prefix(prefix) {}
    QStringList names() const override { return {"BESLI", "UCLU", "RAF1", "RAF2", "RAF3", "RAF4"}; }
    QString defaultPrinter() const override { return "RAF1"; }
    bool select(QPrinter& printer, const QString& name) override {
        const QString file = QStringLiteral("%1-%2-%3.pdf").arg(m_prefix, name).arg(++m_n);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        std::printf("printed %s\n", qPrintable(file));
        return true;
    }
    bool submit(QPrinter&, const os::PrintJob&, QString*, QString*) override { return true; }

private:
    QString m_prefix;
    int m_n = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "labels_screenshot DEMO.fdb OUT-PREFIX\n");
        return 2;
    }
    shell::setupApplication(app);
    dm1 = new Tdm1;
    dm1->ib1->setDatabaseName(QString::fromLocal8Bit(argv[1]));
    dm1->ib1->setParam("user_name", "SYSDBA");
    dm1->ib1->open();
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    PdfPrinters printers(prefix);
    os::installPrinters(&printers);

    auto* main = new TForm3;
    fixtures::signIn(*main, "ADMIN");
    main->BESLI = "BESLI";
    main->UCLU = "UCLU";
    main->RAF1 = "RAF1";
    main->RAF2 = "RAF2";
    main->RAF3 = "RAF3";
    main->RAF4 = "RAF4";
    main->BARKOD_FIYAT = "E";
    main->BARKOD_TARIH = "E";
    main->BARKOD_FIRMA_ADI = "KAVRUN DEMO MARKET";
    main->INSTAGRAM_ADRES = "instagram.com/kavrundemo";
    main->openRights();
    main->resize(1366, 768);
    main->show();
    backoffice::registerProductCard();
    main->openEntry("btnUrunler");
    bool ok = true;
    auto save = [&](QWidget* w, const QString& name) {
        QTest::qWait(400);
        const QString out = prefix + name + ".png";
        const bool saved = w->grab().save(out);
        std::printf("%s %s\n", saved ? "saved" : "failed", qPrintable(out));
        ok = ok && saved;
    };

    // The dialog: 7 labels, pictured once, then printed.
    bool pictured = false;
    ui::setModalRunner([&](QDialog& d) {
        auto* f = qobject_cast<TForm34*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->show();
        f->Edit1->setText("7");
        if (!pictured) save(f, "-dialog");
        pictured = true;
        f->cxButton1->click();
        return f->result();
    });
    Form8->cxButton11->click();
    Form8->ib1->first();
    for (const backoffice::labels::KindInfo& k : backoffice::labels::kinds())
        ok = backoffice::labels::printFromCard(*Form8, k.kind) && ok;

    // The pool with a few products, its layouts printed through the preview's print.
    for (int i = 0; i < 4; ++i) {
        backoffice::shelfpool::addProduct(*dm1->ib1, *dm1->ibt1, Form8->currentUid(), "ADMIN");
        Form8->ib1->next();
    }
    dm1->commit();
    TForm38* pool = TForm38::bringToFrontOrCreate();
    TForm38::previewRunner = [](report::Report& r, QWidget*, const QString& printer) {
        return r.printTo(printer);
    };
    save(main, "-pool");
    for (int layout = 1; layout <= 3; ++layout)
        ok = pool->printLabels(layout) && ok;
    auto* special = THavuz_Islemler::bringToFrontOrCreate();
    save(special, "-special");
    delete special;
    delete main;
    delete dm1;
    return ok ? 0 : 1;
}
