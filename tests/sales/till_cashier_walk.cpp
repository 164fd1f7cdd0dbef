// till_cashier_walk DEMO.fdb OUTDIR: a cashier's walk through the till on a
// copy of the demo shop, on a real display (Xvfb with a window manager), with
// a picture of the whole screen (ImageMagick's import) at each step and of
// each dialog. For looking, not a test.
//   01 the device being reached     02 a sale rung up        03 F1: the picker
//   04 the customer's discount      05-07 rename, refused, next scan
//   08-09 discount of letters       10 a euro line refused   11 "Bugün", next scan
//   12 the screen lock              13-14 the price check    15 the change dialog
//   16 paid in cash                 17 the invoice dialog    18 the quick panel
//   19 the till closed: the main window with its toolbar
#include "backoffice/customer_picker.h"
#include "common/kvayarlar.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "sales/price_check.h"
#include "sales/retail_till.h"
#include "sales/screen_lock.h"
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
#include <QToolButton>

#include <dlfcn.h>

#include <cstdio>

namespace {

QString outDir;

void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(60);
    }
}

void shot(const QString& name) {
    settle();
    const QString file = QDir(outDir).filePath(name + ".png");
    QProcess::execute("import", {"-window", "root", file});
    std::printf("%s\n", qPrintable(file));
}

// A picture taken by a process of its own while this one is held by a call.
void shotLater(const QString& name, int ms) {
    const QString file = QDir(outDir).filePath(name + ".png");
    QProcess::startDetached("sh",
                            {"-c", QString("sleep %1; import -window root '%2'").arg(ms / 1000.0).arg(file)});
    std::printf("%s (later)\n", qPrintable(file));
}

QWidget* focus() {
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

// Types the code into whatever has the focus, as a scanner does.
void scan(const QString& code) {
    QWidget* w = QApplication::focusWidget();
    std::printf("scan into %s\n", w ? qPrintable(w->objectName()) : "nothing");
    if (!w) return;
    for (QChar c : code)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle(3);
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* w = focus();
    std::printf("key into %s\n", w ? qPrintable(w->objectName()) : "nothing");
    QTest::keyClick(w, k, m);
}

// The next modal window: its picture, then what the cashier types into it.
void onNextModal(const QString& name, const QString& typed, Qt::Key end = Qt::Key_Return) {
    QTimer::singleShot(900, [name, typed, end] {
        shot(name);
        QWidget* m = QApplication::activeModalWidget();
        if (!m) {
            std::printf("no modal window for %s\n", qPrintable(name));
            return;
        }
        QWidget* f = QApplication::focusWidget() ? QApplication::focusWidget() : m;
        if (!typed.isNull()) {
            if (auto* e = qobject_cast<QLineEdit*>(f)) e->selectAll();
            for (QChar c : typed)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, c.toLatin1());
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, end);
    });
}

void writeIni() {
    KvAyarlar::write("INPOS", "SERI_NO", "KVS000000001");
    KvAyarlar::write("INPOS", "PC_IP", "192.168.1.50");
    KvAyarlar::write("INPOS", "PORTU", "5000");
    KvAyarlar::write("INPOS", "DURUM", "OPEN");
    const QStringList pages = {"GIDA",       "İÇECEK", "ŞEKERLEME", "TEMİZLİK", "KOZMETİK", "KIRTASİYE",
                               "ELEKTRONİK", "Sayfa8", "Sayfa9",    "Sayfa10",  "Sayfa11"};
    for (int i = 0; i < pages.size(); ++i)
        KvAyarlar::write("MENU", QString("SAYFA%1").arg(i + 1), pages[i]);
}

void exec(const QString& sql) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(sql);
    q.execSQL();
    dm1->commit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "till_cashier_walk DEMO.fdb OUTDIR\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[2]);
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), outDir);
    KvAyarlar::createDefault(QStringLiteral("127.0.0.1"), true);
    writeIni();
    main->setExchangeRates(34.25, 0); // the euro rate not loaded
    main->ozelsifre = 42;
    exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO, CADI, CSOYADI) values (gen_id(GEN_CARI_ID, 1), "
         "'MÜŞTERİ', 'DÜZENLİ MÜŞTERİ AHMET', 3, 'AHMET', 'YILMAZ')");
    exec("insert into URUNLER (UID, UBARKOD, UAD, USONSATFIY, UPARTINO, UAKPAS, UBIRIM, UKDVMATRAH) values "
         "(gen_id(GEN_URUNLER_ID, 1), '8699990000017', 'İTHAL ZEYTİNYAĞI 1 LT', 12.5, 'EURO', 'A', 'ADET', "
         "20)");
    // A message the walk does not expect: its picture, then Enter.
    auto* watchdog = new QTimer(&app);
    int unexpected = 0;
    QObject::connect(watchdog, &QTimer::timeout, [&unexpected] {
        static QWidget* last = nullptr;
        static int seen = 0;
        QWidget* m = QApplication::activeModalWidget();
        if (!m) {
            last = nullptr;
            seen = 0;
            return;
        }
        if (m != last) {
            last = m;
            seen = 0;
            return;
        }
        if (++seen < 2) return;
        shot(QString("x%1-unexpected").arg(++unexpected));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Return);
    });
    watchdog->start(2000);
    main->showFrame();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main, 5000)) std::printf("the main window is not active\n");
    sales::registerTillExtras();
    sales::registerRetailTill();

    // The device answers slowly at the start: the wait window says what it waits for.
    const QByteArray simPath = (QCoreApplication::applicationDirPath() + "/libinposext.so").toLocal8Bit();
    if (void* lib = dlopen(simPath.constData(), RTLD_NOW))
        if (auto delay = reinterpret_cast<void (*)(const char*, uint32_t, uint32_t)>(
                dlsym(lib, "inposextsim_set_delay")))
            delay("inposext_initialize", 4000, 1);
    shotLater("01-device-wait", 2000);
    main->openEntry("btnPerakende");
    settle();
    TForm12* till = Form12;
    till->activateWindow();

    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL("select first 2 UBARKOD from URUNLER where USONSATFIY > 0 and UPARTINO = 'TL' "
             "and UBARKOD is not null order by UID");
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next())
        codes << q.fieldByName("UBARKOD").asString();
    q.close();
    for (const QString& c : codes)
        scan(c);
    shot("02-sale");

    // F1: the customer picker, a search, the choice.
    key(Qt::Key_F1);
    settle();
    if (Form10) {
        QTest::keyClicks(Form10->Edit1, "DÜZ");
        shot("03-picker");
        if (Form10->ib1->locate("CFIRMAADI", {"DÜZENLİ MÜŞTERİ AHMET"})) Form10->choose();
    }
    settle();
    till->activateWindow();
    shot("04-customer-discount");

    // An undefined product: the rename asks, a short name is refused, the next scan goes on.
    scan("8691234567895");
    data::DataGrid* g = till->cxGrid1DBTableView1;
    const QRect cell = g->visualRect(g->model()->index(g->model()->rowCount() - 1, 1));
    onNextModal("05-rename-input", "KALEM");
    QTimer::singleShot(2200, [] { onNextModal("06-rename-refused", QString()); });
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    settle(30);
    till->activateWindow();
    scan(codes.value(0));
    shot("07-rename-then-scan");

    onNextModal("08-discount-input", "abc");
    QTimer::singleShot(2200, [] { onNextModal("09-discount-refused", QString()); });
    till->cxButton10->click();
    settle(30);
    till->activateWindow();
    scan(codes.value(1));

    onNextModal("10-euro-refused", QString());
    scan("8699990000017");
    settle(20);
    till->activateWindow();
    scan(codes.value(0));

    till->SpeedButton4->click(); // "Bugün"
    settle();
    scan(codes.value(1));
    shot("11-bugun-then-scan");

    // The screen lock and the price check from the open till.
    key(Qt::Key_L, Qt::ControlModifier);
    settle();
    shot("12-lock");
    if (Kasa_Kapali) {
        Kasa_Kapali->activateWindow();
        settle();
        QTest::keyClicks(Kasa_Kapali->Edit1, "42");
        QTest::keyClick(Kasa_Kapali->Edit1, Qt::Key_Return);
    }
    settle();
    till->activateWindow();
    settle();
    key(Qt::Key_G, Qt::ControlModifier);
    settle();
    shot("13-price-check");
    if (fgor) {
        QTest::keyClicks(fgor->Edit1, codes.value(0));
        QTest::keyClick(fgor->Edit1, Qt::Key_Return);
        shot("14-price-shown");
        fgor->SpeedButton2->click();
    }
    settle();
    till->activateWindow();
    settle();

    // The line without a price goes (F5 on it): a sale is not sent with it.
    if (till->ib2->locate("SFATURUNBARKOD", {"8691234567895"})) key(Qt::Key_F5);
    settle();

    // The customer pays 500 in cash.
    onNextModal("15-change", "500");
    key(Qt::Key_F8);
    settle(20);
    till->activateWindow();
    shot("15b-after-change");
    key(Qt::Key_F12);
    settle(30);
    till->activateWindow();
    shot("16-paid");

    // An invoice sale: the invoice dialog with its amounts.
    scan(codes.value(0));
    scan(codes.value(1));
    onNextModal("17-invoice", QString(), Qt::Key_Escape);
    till->cxButton3->click();
    settle(20);
    till->activateWindow();

    QTest::mouseClick(till->SpeedButton1, Qt::LeftButton);
    shot("18-quick-panel");

    till->close();
    shot("19-closed");
    demoshop::closeMainWindow(main);
    return 0;
}
