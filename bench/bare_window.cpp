// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// shows one small dialog and ends as soon as it is on the screen, as the
// program does with its login window under KAVRUN_QUIT_AT_LOGIN. It is
// started on the same platform (QT_QPA_PLATFORM) and writes in the same font
// as the program ("Arial", or what the machine gives for it), so both pay
// for finding and loading that font.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Arial")));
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
