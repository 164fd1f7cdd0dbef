// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// shows one small dialog and ends as soon as it is on the screen, as the
// program does with its login window under KAVRUN_QUIT_AT_LOGIN.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Kullanıcı")));
    layout->addWidget(new QLineEdit);
    d.show();
    QElapsedTimer waited;
    waited.start();
    while (!(d.windowHandle() && d.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return 0;
}
