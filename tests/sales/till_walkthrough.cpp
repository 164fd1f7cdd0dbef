// till_walkthrough DEMO.fdb OUTDIR: a cashier's walk through the till on a
// copy of the demo shop, on a real display (Xvfb), with a picture of the whole
// screen (ImageMagick's import) after each step. For looking, not a test.
//   1 the device link failed at the start     2 a sale rung up
//   3 the device refuses the payment: message 4 after it, the next scan
//   5 the quick panel, page ELEKTRONİK        6 the change dialog
//   7 the till closed: the main window
#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "sales/quick_buttons.h"
#include "sales/retail_till.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>

namespace {

QString outDir;

void shot(const QString& name) {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(60);
    }
    const QString file = QDir(outDir).filePath(name + ".png");
    QProcess::execute("import", {"-window", "root", file});
    std::printf("%s\n", qPrintable(file));
}

// Types the code into whatever has the focus, as a scanner does.
void scan(const QString& code) {
    QWidget* w = QApplication::focusWidget();
    std::printf("scan into %s\n", w ? qPrintable(w->objectName()) : "nothing");
    if (!w) return;
    QTest::keyClicks(w, code);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// There is no window manager on Xvfb: give the main window the keyboard back
// after a dialog closed, as the desktop would.
void backToMain(QWidget* main) {
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main, 3000)) std::printf("the main window is not active\n");
    QCoreApplication::processEvents();
}

// A key pressed wherever the keyboard is.
void key(Qt::Key k) {
    QWidget* w = QApplication::focusWidget();
    std::printf("key into %s\n", w ? qPrintable(w->objectName()) : "nothing");
    QTest::keyClick(w ? w : QApplication::activeWindow(), k);
}

// Presses Enter on the next message box, after its picture.
void answerNextBox(const QString& name) {
    QTimer::singleShot(700, [name] {
        shot(name);
        if (QWidget* m = QApplication::activeModalWidget()) QTest::keyClick(m, Qt::Key_Return);
    });
}

void writeIni(const QString& serial) {
    KvAyarlar::write("INPOS", "SERI_NO", serial);
    KvAyarlar::write("INPOS", "PC_IP", "192.168.1.50");
    KvAyarlar::write("INPOS", "PORTU", "5000");
    KvAyarlar::write("INPOS", "DURUM", "OPEN");
    const QStringList pages = {"GIDA",       "İÇECEK", "ŞEKERLEME", "TEMİZLİK", "KOZMETİK", "KIRTASİYE",
                               "ELEKTRONİK", "Sayfa8", "Sayfa9",    "Sayfa10",  "Sayfa11"};
    for (int i = 0; i < pages.size(); ++i)
        KvAyarlar::write("MENU", QString("SAYFA%1").arg(i + 1), pages[i]);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "till_walkthrough DEMO.fdb OUTDIR\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[2]);
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), outDir);
    KvAyarlar::createDefault(QStringLiteral("127.0.0.1"), true);
    writeIni("KVS000000999"); // a serial the device does not have: the link fails
    main->setExchangeRates(34.25, 37.10);
    main->showFrame();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main, 5000)) std::printf("the main window is not active\n");
    sales::registerRetailTill();
    main->openEntry("btnPerakende");
    shot("1-link-off");

    Form12->close();
    QCoreApplication::processEvents();
    writeIni("KVS000000001");
    main->openEntry("btnPerakende");
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL("select first 3 UBARKOD from URUNLER where USONSATFIY > 0 and UBARKOD is not null order by UID");
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next())
        codes << q.fieldByName("UBARKOD").asString();
    q.close();
    Form12->activateWindow();
    for (const QString& c : codes)
        scan(c);
    shot("2-sale");

    // The device refuses the amount: a sale limit below it.
    if (void* lib = dlopen("libinposext.so", RTLD_NOW | RTLD_NOLOAD)) {
        if (auto limit = reinterpret_cast<void (*)(uint64_t)>(dlsym(lib, "inposextsim_set_sale_limit")))
            limit(100);
    }
    answerNextBox("3-refused");
    key(Qt::Key_F12);
    backToMain(main);
    if (codes.size() > 1) scan(codes[1]);
    shot("4-next-scan");

    QTest::mouseClick(Form12->SpeedButton1, Qt::LeftButton);
    if (QPushButton* p = sales::quickButtonsOf(Form12)->pageButton(7)) QTest::mouseClick(p, Qt::LeftButton);
    shot("5-quick-panel");

    QTimer::singleShot(700, [] {
        shot("6-change");
        if (QWidget* m = QApplication::activeModalWidget()) {
            QTest::keyClicks(QApplication::focusWidget(), "500");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            Q_UNUSED(m);
        }
    });
    key(Qt::Key_F8);
    backToMain(main);
    shot("6b-after-change");

    Form12->close();
    shot("7-closed");
    demoshop::closeMainWindow(main);
    return 0;
}
