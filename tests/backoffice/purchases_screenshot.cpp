// purchases_screenshot DEMO.fdb OUT-PREFIX: opens the main window on a copy
// of the demo shop (tools/createdb --demo), opens "Alışlar" through its menu
// entry, makes a new invoice for the first supplier, scans three products,
// closes the invoice, opens the supplier list import on a small workbook, and
// saves pictures of the window on the way. Every question is answered yes.
// For looking at the screens, not a test.
#include "app/screens.h"
#include "backoffice/customer_picker.h"
#include "backoffice/purchases.h"
#include "backoffice/supplier_import.h"
#include "platform/ib/ib.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/dialogs.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/signed_in.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

// Answers yes, shows nothing; keeps the last message for the picture's log.
class YesDialogs : public ui::Dialogs {
public:
    // Every notice, warning and error is printed through say() and nothing is shown, so the run
    // never stops for a click.
    void information(const QString&, const QString& text) override { say(text); }
    void warning(const QString&, const QString& text) override { say(text); }
    void error(const QString&, const QString& text) override { say(text); }
    // Each yes/no question is printed and answered true, so every step that asks goes ahead.
    bool question(const QString&, const QString& text) override {
        say(text);
        return true;
    }
    // Returns 1 and prints nothing, unlike the other questions.
    int questionYesNoCancel(const QString&, const QString&) override { return 1; }
    // Input, password and date boxes give back the value they were offered unchanged.
    std::optional<QString> input(const QString&, const QString&, const QString& v) override { return v; }
    std::optional<QString> password(const QString&, const QString&, const QString& v) override { return v; }
    std::optional<QDate> date(const QString&, const QString&, const QDate& v) override { return v; }
    // Returns whatever `file` holds; main sets it to the workbook's path before the import is
    // opened.
    QString openFile(const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void balloon(const QString&, const QString&) override {}
    QString file;

private:
    static void say(const QString& text) { std::printf("dialog: %s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Needs the database path and the picture name prefix; without both it prints the usage and
    // exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "purchases_screenshot DEMO.fdb OUT-PREFIX\n");
        return 2;
    }
    shell::setupApplication(app);
    QDir::setCurrent(QDir::tempPath());
    YesDialogs dialogs;
    // Installed before the data module and any screen exist, so every question of the run reaches
    // YesDialogs; it lives on main's stack until the end.
    ui::installDialogs(&dialogs);
    // The connection is opened before the main window is made and signed in.
    dm1 = new Tdm1;
    dm1->ib1->setDatabaseName(QString::fromLocal8Bit(argv[1]));
    dm1->ib1->setParam("user_name", "SYSDBA");
    dm1->ib1->open();

    auto* main = new TForm3;
    fixtures::signIn(*main, "ADMIN");
    main->resize(1366, 768);
    main->show();
    app::registerScreens();
    // Form9 is expected to exist after this entry opens; when it does not, main returns 1 before
    // any picture.
    main->openEntry("Alislar1");
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    bool ok = Form9 != nullptr;
    // Waits 500 ms so the window can repaint, then saves prefix + name + ".png" (prefix "/tmp/a"
    // and "-lines" give "/tmp/a-lines.png"); one failed save turns ok false and the exit code into
    // 1.
    auto shot = [&](const QString& name) {
        QTest::qWait(500);
        const QString out = prefix + name + ".png";
        const bool saved = main->grab().save(out);
        std::printf("%s %s\n", saved ? "saved" : "failed", qPrintable(out));
        ok = ok && saved;
    };
    if (!ok) return 1;

    ib::Query q(dm1->ib1, dm1->ibt1);
    // At most three products, in UID order, whose barcode is longer than seven characters; fewer
    // rows give fewer scans.
    q.setSQL("select first 3 UBARKOD from URUNLER where UBARKOD is not null and char_length(UBARKOD) > 7 "
             "order by UID");
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next()) codes << q.field(0).asString();

    Form9->yeniAlis();
    // When the supplier picker opens, it is shown, its last row is made current and that row is
    // chosen.
    if (Form10) {
        Form10->show();
        QTest::qWait(300);
        Form10->ib1->last();
        Form10->choose();
    }
    // The quantities go up from 2, so three scans get 2, 3 and 4.
    int n = 2;
    for (const QString& code : codes) {
        // Each barcode is typed into Edit2 and confirmed with Return, then its quantity goes into
        // edit5 the same way.
        Form9->Edit2->setFocus();
        Form9->Edit2->setText(code);
        QTest::keyClick(Form9->Edit2, Qt::Key_Return);
        Form9->edit5->setText(QString::number(n++));
        QTest::keyClick(Form9->edit5, Qt::Key_Return);
    }
    shot("-lines");
    Form9->faturaKapat();
    shot("-closed");

    sheet::XlsWriter book;
    book.addRow({"Barkod1", "Barkod2", "Ürün Adı", "Adet", "Alış Fiyatı"});
    // One row per scanned barcode: no second barcode, the name "ÜRÜN " plus the barcode's last
    // four characters, 5 pieces at 12.5; then one row whose barcode is not among the scanned ones.
    for (const QString& code : codes) book.addRow({code, QString(), "ÜRÜN " + code.right(4), 5, 12.5});
    book.addRow({"8699999999999", QString(), "BİLİNMEYEN", 1, 3});
    // Set before exceldenAl, so the open-file question inside it returns this workbook.
    dialogs.file = QDir::tempPath() + "/kavrun-tedarikci.xls";
    book.save(dialogs.file);
    Form9->exceldenAl();
    if (Form39) {
        Form39->excelSec();
        Form39->urunEslestir();
    }
    shot("-import");
    // The window goes before the data module it uses.
    delete main;
    delete dm1;
    return ok ? 0 : 1;
}
