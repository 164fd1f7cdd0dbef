// windows_screenshot DEMO.fdb OUTDIR: opens every window of the back office
// and the reports on a copy of the demo shop (tools/createdb --demo), with a
// supplier's and a customer's names as long as their fields hold, one
// after another as a user opens them, in the maximised main window, and
// saves a picture of the whole screen per window (OUTDIR/NN-name.png); a
// window whose list runs past its screen is pictured once more after
// Ctrl+End in the list (OUTDIR/NN-name-end.png), and its last row printed. Run
// it under a window manager on a 1366 x 768 screen. For looking at the
// windows, not a test: it may change the database it is given.
#include "app/screens.h"
#include "platform/data/data_grid.h"
#include "platform/ui/dialogs.h"
#include "shell/mainform.h"
#include "tests/app/every_window.h"
#include "tests/fixtures/demo_shop.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

namespace {

// Answers as the shop's owner: the report password, Yes to questions; every
// message is printed.
class Answers : public ui::Dialogs {
public:
    void information(const QString&, const QString& text) override { std::printf("info: %s\n", qPrintable(text)); }
    void warning(const QString&, const QString& text) override { std::printf("warning: %s\n", qPrintable(text)); }
    void error(const QString&, const QString& text) override { std::printf("error: %s\n", qPrintable(text)); }
    bool question(const QString&, const QString&) override { return true; }
    int questionYesNoCancel(const QString&, const QString&) override { return 0; }
    std::optional<QString> input(const QString&, const QString&, const QString& value) override { return value; }
    std::optional<QString> password(const QString&, const QString&, const QString&) override {
        return QStringLiteral("1234");
    }
    std::optional<QDate> date(const QString&, const QString&, const QDate& v) override { return v; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void balloon(const QString&, const QString& text) override { std::printf("balloon: %s\n", qPrintable(text)); }
};

QString fileName(int n, const char* name) {
    QString s = QString::fromUtf8(name).toLower();
    for (QChar& c : s)
        if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    return QStringLiteral("%1-%2.png").arg(n, 2, 10, QLatin1Char('0')).arg(s);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "windows_screenshot DEMO.fdb OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    TForm3* main = demoshop::openMainWindow(app, QString::fromLocal8Bit(argv[1]), out);
    main->showMaximized();
    // The shop's passwords, as the login reads them (the demo's are 1234).
    main->raporsifre = 1234;
    main->ozelsifre = 1234;
    // A supplier and a customer with names as long as their fields hold.
    std::printf("long names: %d values\n", giveLongNames());
    Answers answers;
    ui::installDialogs(&answers);
    app::registerScreens();
    QTest::qWait(800);
    int n = 0;
    for (const WindowCase& c : everyWindow([] {})) {
        ++n;
        QWidget* screen = c.open();
        if (!screen) {
            std::printf("not opened: %s\n", c.name);
            continue;
        }
        QTest::qWait(700);
        const QString file = QDir(out).filePath(fileName(n, c.name));
        const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("%s %s\n", ok ? "saved" : "failed", qPrintable(file));
        if (data::DataGrid* grid = mainGridOf(screen); grid && grid->verticalScrollBar()->maximum() > 0) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            QTest::qWait(400);
            const QString end = QDir(out).filePath(fileName(n, c.name).replace(QStringLiteral(".png"), QStringLiteral("-end.png")));
            const int last = grid->currentIndex().row();
            QStringList values;
            for (int col = 0; col < grid->model()->columnCount(); ++col)
                if (!grid->isColumnHidden(col)) values << grid->model()->index(last, col).data().toString();
            const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(end);
            std::printf("%s %s, row %d of %d: %s\n", saved ? "saved" : "failed", qPrintable(end), last + 1,
                        grid->model()->rowCount(), qPrintable(values.join(QStringLiteral(" | "))));
        }
        if (screen->isWindow()) screen->close();
        main->mdiArea()->closeAllSubWindows();
        QTest::qWait(150);
    }
    ui::installDialogs(nullptr);
    demoshop::closeMainWindow(main);
    return 0;
}
