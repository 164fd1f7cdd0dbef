// Kavrun: the program. Prepares the application (style, title, the
// Turkish formats, the default font), creates the data module and then the
// main form, whose creation is the whole start-up including the login, and
// runs the event loop until the main form closes (or a SIGTERM, SIGINT or
// SIGHUP closes it the same way).
//
// KAVRUN_QUIT_AT_LOGIN set: the start-up goes as far as the login window,
// which is closed (as by Esc) as soon as it is on the screen; the start-up
// benchmark times that.
#include "app/program.h"
#include "app/screens.h"
#include "platform/ib/ib.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/shutdown_signals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <memory>

namespace app {

int runProgram(int argc, char** argv) {
    // Before any thread exists: every thread, the window system's and the
    // database client's among them, starts with the end signals blocked.
    shell::blockShutdownSignals();
    // The fonts are found on a thread while the application and the main
    // form are built (the first text makes Qt read the machine's whole font
    // list).
    auto fonts = std::make_unique<shell::FontsAhead>();
    QApplication app(argc, argv);
    shell::setupApplication(app);
    fonts->start();
    shell::installShutdownSignals(); // SIGTERM, SIGINT, SIGHUP end it as its close does
    TForm3::provideEntries = app::registerScreens; // with the frame, after the login
    if (qEnvironmentVariableIsSet("KAVRUN_QUIT_AT_LOGIN")) {
        TForm3::execLogin = [](TForm1& login) {
            login.show();
            QElapsedTimer waited;
            waited.start();
            while (!(login.windowHandle() && login.windowHandle()->isExposed()) && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::processEvents(); // painted
            return int(QDialog::Rejected);
        };
    }

    dm1 = new Tdm1;
    int rc = 0;
    {
        auto* form = new TForm3(nullptr, TForm3::Entries::WithFrame);
        if (form->FormCreate()) {
            if (!form->isVisible()) form->showFrame();
            rc = app.exec();
        }
        delete form;
    }
    delete dm1;
    dm1 = nullptr;
    ib::shutdownClient(); // no client thread left while the process exits
    fonts.reset();        // its thread uses the application's font list
    return rc;
}

} // namespace app
