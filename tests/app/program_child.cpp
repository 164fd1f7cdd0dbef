// The program as main() runs it (app::runProgram), with a login of its own,
// for the tests that end it by a signal. Its settings file points at the
// database KV_CHILD_DB (through the local server); after the login it opens
// what KV_CHILD_DIALOG asks for and prints "READY" on its output:
//   none     the main window only
//   message  a message box of the main window (a modal loop)
//   till     the retail till with its split-payment dialog open
// KV_CHILD_FOREIGN_THREAD=1 starts, before the program, a thread that takes
// the end signals as a library's thread may (the window system's reader thread
// of an X display is one): a signal may then run the handlers on that thread.
#include "app/program.h"
#include "common/kvayarlar.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include <thread>

namespace {

void ready() {
    std::printf("READY\n");
    std::fflush(stdout);
}

void openWhatIsAsked() {
    const QString what = qEnvironmentVariable("KV_CHILD_DIALOG");
    if (what == QLatin1String("message")) {
        QTimer::singleShot(100, ready);
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Bekleniyor.."));
    } else if (what == QLatin1String("till")) {
        Form3->openEntry(QStringLiteral("btnPerakende"));
        if (!Form12) {
            std::printf("NO TILL\n");
            std::fflush(stdout);
            return;
        }
        QTest::keyClicks(Form12->Edit3, qEnvironmentVariable("KV_CHILD_BARCODE"));
        QTest::keyClick(Form12->Edit3, Qt::Key_Return);
        QTimer::singleShot(100, ready);
        Form12->cxButton5->click(); // "Böl": the split-payment dialog
    } else {
        ready();
    }
}

} // namespace

int main(int argc, char** argv) {
    const QString db = qEnvironmentVariable("KV_CHILD_DB");
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    KvAyarlar::write("BAGLANTI", "SUNUCU_IP", "localhost");
    KvAyarlar::write("BAGLANTI", "DB_ADRES", db);
    KvAyarlar::write("BAGLANTI", "DB_SIFRE", qEnvironmentVariable("KV_CHILD_PASSWORD"));
    KvAyarlar::write("BAGLANTI", "KULLANICI", "ADMIN");
    KvAyarlar::write("BAGLANTI", "GUNCELLEME_SUNUCUSU", "http://127.0.0.1:9");
    KvAyarlar::write("BAGLANTI", "KUR_ADRESI", "http://127.0.0.1:9/kurlar/today.xml");
    shell::SingleInstance::setDefaultName("kavrun-child-" + QUuid::createUuid().toString(QUuid::WithoutBraces));

    if (qEnvironmentVariable("KV_CHILD_FOREIGN_THREAD") == QLatin1String("1")) {
        std::thread([] {
            sigset_t set;
            sigemptyset(&set);
            for (int sig : {SIGTERM, SIGINT, SIGHUP})
                sigaddset(&set, sig);
            ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
            for (;;)
                ::pause();
        }).detach();
    }

    TForm3::execLogin = [](TForm1& f) {
        f.show();
        f.Edit1->setText(QStringLiteral("ADMIN"));
        f.Edit2->setText(QStringLiteral("1"));
        f.Button1->click();
        QTimer::singleShot(0, openWhatIsAsked);
        return 0;
    };
    return app::runProgram(argc, argv);
}
