// bulk_screenshot DEMO.fdb OUT-PREFIX: opens the main window on a copy of the
// demo shop (tools/createdb --demo), opens the product card, then the bulk
// changes screen on a group and on a typed query, and runs the Excel product
// import of a small workbook with answers given here, saving pictures of the
// window (and of the progress list while the import runs). For looking at
// the screens, not a test: it changes the database it is given.
#include "backoffice/bulk_changes.h"
#include "backoffice/product_card.h"
#include "backoffice/product_import.h"
#include "platform/ib/ib.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/dialogs.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/waitform/waitform.h"
#include "tests/fixtures/signed_in.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// Answers the import's dialogs as a user would; every message is printed.
class Answers : public ui::Dialogs {
public:
    QString file;
    void information(const QString&, const QString& text) override {
        std::printf("info: %s\n", qPrintable(text));
    }
    void warning(const QString&, const QString& text) override {
        std::printf("warning: %s\n", qPrintable(text));
    }
    void error(const QString&, const QString& text) override { std::printf("error: %s\n", qPrintable(text)); }
    bool question(const QString&, const QString& text) override {
        return text.startsWith(QStringLiteral("Satış")) || text.startsWith(QStringLiteral("Tüm"));
    }
    int questionYesNoCancel(const QString&, const QString&) override { return 0; }
    std::optional<QString> input(const QString&, const QString& prompt, const QString&) override {
        if (prompt.startsWith(QStringLiteral("İçeri"))) return QStringLiteral("E");
        if (prompt.startsWith(QStringLiteral("Aktarılacak"))) return QStringLiteral("400");
        return QStringLiteral("E");
    }
    std::optional<QString> password(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QDate> date(const QString&, const QString&, const QDate& v) override { return v; }
    QString openFile(const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void balloon(const QString&, const QString&) override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "bulk_screenshot DEMO.fdb OUT-PREFIX\n");
        return 2;
    }
    shell::setupApplication(app);
    QDir::setCurrent(QDir::tempPath());
    dm1 = new Tdm1;
    dm1->ib1->setDatabaseName(QString::fromLocal8Bit(argv[1]));
    dm1->ib1->setParam("user_name", "SYSDBA");
    dm1->ib1->open();

    auto* main = new TForm3;
    fixtures::signIn(*main, "ADMIN");
    main->resize(1366, 768);
    main->show();
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    auto save = [&](QWidget* w, const QString& name) {
        const QString out = prefix + name + ".png";
        const bool saved = w->grab().save(out);
        std::printf("%s %s\n", saved ? "saved" : "failed", qPrintable(out));
        ok = ok && saved;
    };
    auto shot = [&](const QString& name) {
        QTest::qWait(500);
        save(main, name);
    };

    TForm8* card = TForm8::bringToFrontOrCreate();
    card->listAll();
    shot("-card");

    TForm17* form = TForm17::bringToFrontOrCreate();
    form->ComboBox1->setCurrentIndex(0);
    form->levelChanged();
    if (form->ComboBox2->count() > 0) {
        form->ComboBox2->setCurrentIndex(0);
        form->searchGroup();
    }
    shot("-bulk-group");
    form->Edit5->setText("select * from urunler where usonsatfiy between 10 and 60 order by uad");
    form->runQuery();
    shot("-bulk-query");
    form->Edit5->setText("delete from urunler");
    Answers answers;
    ui::installDialogs(&answers);
    form->runQuery();
    form->Edit1->setText("10");
    QTimer::singleShot(30, [&] {
        if (WaitForm) save(WaitForm, "-bulk-progress");
    });
    form->changePercent(true);
    shot("-bulk-raised");
    form->close();

    // A workbook of 400 rows: new products, the demo's own barcodes, an empty barcode.
    sheet::XlsWriter w;
    w.addHeader({"Barkod", "2.Barkod", "Ürün Adı", "Firma", "Al.Fiy.", "Sat.Fiy.", "Ü.Grup1", "Ü.Grup2",
                 "Ü.Grup3", "Stok Adeti", "KDV"});
    for (int i = 0; i < 400; ++i)
        w.addRow({QStringLiteral("869999%1").arg(i, 7, 10, QLatin1Char('0')), QVariant(),
                  QStringLiteral("excel ürün *%1*").arg(i), "EXCEL FİRMA", 10.0 + i, 15.5 + i, "EXCEL", "",
                  "", i % 3 == 0 ? QVariant(5.0) : QVariant(), i % 2 ? QVariant(10.0) : QVariant()});
    answers.file = QDir::temp().filePath("kavrun-import-shot.xls");
    w.save(answers.file);
    card = TForm8::bringToFrontOrCreate();
    QTimer::singleShot(100, [&] {
        if (WaitForm) save(WaitForm, "-import-progress");
        save(main, "-import-running");
    });
    backoffice::importProducts(*card);
    card->Edit3->setText("EXCEL");
    QTest::keyClick(card->Edit3, Qt::Key_Return);
    shot("-import-done");
    ui::installDialogs(nullptr);
    delete main;
    delete dm1;
    return ok ? 0 : 1;
}
