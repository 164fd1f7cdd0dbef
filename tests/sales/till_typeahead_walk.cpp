// till_typeahead_walk DEMO.fdb OUTDIR: the till on a copy of the demo shop, on
// a real display (Xvfb with a window manager), for a cashier's shift typed
// from outside the program (xdotool, tests/sales/till_typeahead_walk.sh).
// The device simulator registers the receipts in real time.
//
// Writes OUTDIR/ready.txt once the till waits for the cashier: the screen
// positions of "Böl" and "Fatura" and barcodes of lira products. When
// OUTDIR/done appears it writes OUTDIR/report.txt (every sale of the day
// with its lines, every receipt the device printed) and ends. For looking,
// not a test.
#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "sales/screen_lock.h"
#include "sales/type_ahead.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>

namespace {

QString rows(const QString& sql) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(sql);
    q.open();
    QString out;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.field(i).asString();
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    q.close();
    return out;
}

QPoint centre(QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "till_typeahead_walk DEMO.fdb OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), outDir);
    KvAyarlar::createDefault(QStringLiteral("127.0.0.1"), true);
    KvAyarlar::write("INPOS", "SERI_NO", "KVS000000001");
    KvAyarlar::write("INPOS", "PC_IP", "192.168.1.50");
    KvAyarlar::write("INPOS", "PORTU", "5000");
    KvAyarlar::write("INPOS", "DURUM", "OPEN");
    main->setExchangeRates(34.25, 36.5);
    main->showFrame();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main, 5000)) std::printf("the main window is not active\n");
    // The shift's sales are those after the shop's last one (a copy of a
    // demo shop that was sold in before keeps its day's sales).
    const QString lastBefore = rows("select coalesce(max(SATID), 0) from SBASLIK").trimmed();
    sales::registerTillExtras();
    sales::registerRetailTill();
    main->openEntry("btnPerakende");
    TForm12* till = Form12;
    if (!till) return 3;
    QTest::qWait(800);
    till->activateWindow();
    till->Edit3->setFocus();
    QTest::qWait(300);

    {
        QFile f(QDir(outDir).filePath("ready.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream s(&f);
        const QPoint bol = centre(till->cxButton5), fatura = centre(till->cxButton3);
        s << "BOL " << bol.x() << ' ' << bol.y() << '\n';
        s << "FATURA " << fatura.x() << ' ' << fatura.y() << '\n';
        s << rows("select first 12 UBARKOD from URUNLER where USONSATFIY > 0 and UPARTINO = 'TL' and "
                  "char_length(UBARKOD) = 13 and UAKPAS = 'A' order by UID");
    }
    std::printf("ready\n");
    std::fflush(stdout);

    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (!QFile::exists(QDir(outDir).filePath("done"))) return;
        // Not during a payment (this timer fires in its nested loops too), nor over a message.
        if (QApplication::activeModalWidget() || SaleCompletion::anyRunning() ||
            till->typeAhead()->keeping() || till->typeAhead()->keptCount() > 0)
            return;
        poll->stop();
        QFile f(QDir(outDir).filePath("report.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream s(&f);
        dm1->commit();
        s << "[sales]\n"
          << rows("select h.SATID, h.SATAK, h.SATTIPI, h.SATGENELTOP, coalesce(h.SATFISNO, ''), "
                  "coalesce(h.SATTAHNAKIT, 0), coalesce(h.SATTAHKART, 0), "
                  "(select list(d.SFATURUNBARKOD, ',') from SFATDETAY d where d.SFATBASID = h.SATID) "
                  "from SBASLIK h where h.SATID > " +
                  lastBefore + " order by h.SATID");
        s << "[broken headers]\n"
          << rows("select count(*) from SBASLIK where SATFATNO is null or SATTARIHI is null or SATKUL is "
                  "null");
        s << "[marks]\n" << rows("select count(*) from SFISISARET");
        s << "[receipts]\n";
        const QByteArray simPath = (QCoreApplication::applicationDirPath() + "/libinposext.so").toLocal8Bit();
        if (void* lib = dlopen(simPath.constData(), RTLD_NOW))
            if (auto paper = reinterpret_cast<const char* (*)()>(dlsym(lib, "inposextsim_paper_json"))) {
                for (const auto& v : QJsonDocument::fromJson(paper()).array()) {
                    const QJsonObject o = v.toObject();
                    const QString kind = o["kind"].toString();
                    if (kind != "receipt" && kind != "invoice" && kind != "void") continue;
                    s << kind << '\t' << o["receiptNo"].toVariant().toString() << '\t'
                      << o["total"].toVariant().toString() << '\t' << o["cash"].toVariant().toString() << '\t'
                      << o["card"].toVariant().toString() << '\n';
                }
            }
        f.close();
        std::printf("report written\n");
        std::fflush(stdout);
        std::_Exit(0); // the shop copy is thrown away; no orderly end needed
    });
    poll->start(300);
    const int rc = app.exec();
    std::_Exit(rc); // the shop copy is thrown away; no orderly end needed
}
