// After each question of the stock count the keyboard is where the next key
// goes: the questions are the program's real dialogs, answered by keys sent
// to the dialog's window as a user presses them, so the window's activation
// and its focus come back the way they do on a shop PC.
#include "backoffice/stock_count.h"
#include "platform/data/data_grid.h"
#include "platform/ui/qt_dialogs.h"
#include "tests/backoffice/product_env.h"
#include "tests/fixtures/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The real dialogs, each answered by keys as soon as it is on the screen:
// questions "Evet" or "Hayır", input boxes a typed text, messages Enter.
class KeyedDialogs : public ui::Dialogs {
public:
    KeyedDialogs() : previous_(ui::installDialogs(this)) {}
    ~KeyedDialogs() override { ui::installDialogs(previous_); }
    KeyedDialogs(const KeyedDialogs&) = delete;
    KeyedDialogs& operator=(const KeyedDialogs&) = delete;

    QStringList asked;
    bool yes = true;
    QString typed;

    void information(const QString& t, const QString& x) override {
        answerWith({});
        ui::QtDialogs::instance().information(t, x);
        asked << x;
    }
    void warning(const QString& t, const QString& x) override {
        answerWith({});
        ui::QtDialogs::instance().warning(t, x);
        asked << x;
    }
    void error(const QString& t, const QString& x) override {
        answerWith({});
        ui::QtDialogs::instance().error(t, x);
        asked << x;
    }
    bool question(const QString& t, const QString& x) override {
        asked << x;
        answerWith(yes ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
        return ui::QtDialogs::instance().question(t, x);
    }
    int questionYesNoCancel(const QString& t, const QString& x) override {
        asked << x;
        answerWith(yes ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
        return ui::QtDialogs::instance().questionYesNoCancel(t, x);
    }
    std::optional<QString> input(const QString& t, const QString& p, const QString& v) override {
        asked << p;
        typeAndEnter();
        return ui::QtDialogs::instance().input(t, p, v);
    }
    std::optional<QString> password(const QString& t, const QString& p, const QString& v) override {
        asked << p;
        typeAndEnter();
        return ui::QtDialogs::instance().password(t, p, v);
    }
    std::optional<QDate> date(const QString&, const QString&, const QDate& v) override { return v; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void balloon(const QString&, const QString& x) override { asked << x; }

private:
    // Waits for the modal dialog, then runs `keys` on it.
    static void whenShown(std::function<void(QDialog*)> keys) {
        QTimer::singleShot(0, [keys] {
            QDialog* dlg = nullptr;
            for (int i = 0; i < 200 && !dlg; ++i) {
                dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dlg || QApplication::activeWindow() != dlg) {
                    dlg = nullptr;
                    QTest::qWait(5);
                }
            }
            if (!dlg) {
                ADD_FAILURE() << "no dialog came up";
                if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) w->reject();
                return;
            }
            keys(dlg);
        });
    }
    // The button of that caption takes the focus by Tab and is pressed by
    // Space; an empty caption presses Enter on the default button.
    static void answerWith(const QString& caption) {
        whenShown([caption](QDialog* dlg) {
            QWindow* win = dlg->windowHandle();
            if (caption.isEmpty()) {
                QTest::keyClick(win, Qt::Key_Return);
                return;
            }
            for (int i = 0; i < 4; ++i) {
                auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
                if (b && b->text() == caption) break;
                QTest::keyClick(win, Qt::Key_Tab);
            }
            QTest::keyClick(win, Qt::Key_Space);
        });
    }
    void typeAndEnter() {
        const QString text = typed;
        whenShown([text](QDialog* dlg) {
            QWindow* win = dlg->windowHandle();
            QTest::keyClick(win, Qt::Key_A, Qt::ControlModifier);
            for (QChar c : text)
                QTest::keyClick(win, c.toLatin1());
            QTest::keyClick(win, Qt::Key_Return);
        });
    }

    ui::Dialogs* previous_;
};

struct CountEnv : ProductEnv {
    CountEnv() {
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONALFIYAT", 8}, {"USONSATFIY", 10}});
        addStock(tea, 4);
    }
    qint64 tea = 0;
};

// Where the keyboard is once the dialog has gone and the window manager has
// given the screen's window back its activation (the offscreen platform
// leaves no window active; the window itself gives the focus to its control):
// on an enabled, visible control of the screen.
std::string keyboardOn(QWidget* screen) {
    QWidget* top = screen->window();
    for (int round = 0; round < 100 && QApplication::activeWindow() != top; ++round) {
        if (!QApplication::activeModalWidget()) top->activateWindow();
        QTest::qWait(5);
    }
    QWidget* f = QApplication::focusWidget();
    if (QWidget* active = QApplication::activeWindow(); active != screen->window())
        return "another window is active: " +
               (active ? QString::fromLatin1(active->metaObject()->className()) + " " + active->objectName()
                       : QStringLiteral("none"))
                   .toStdString();
    if (!f) return "no control has the focus";
    if (!screen->isAncestorOf(f)) return "the focus is outside the screen";
    if (!f->isEnabled() || !f->isVisible()) return "the focus is on a disabled or hidden control";
    return f->objectName().toStdString();
}

// Clicks a button as the mouse does: it takes the focus, then the click.
void press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

} // namespace

// Every question of the stock count, one after another as a count goes: a
// new stocktake, a scan deleted, the results, the ledger written. After each
// the next key reaches the control it is meant for without a click.
TEST(QuestionsFocus, TheStockCountKeepsTheKeyboardAfterEveryQuestion) {
    CountEnv env;
    TForm18 form;
    form.resize(1000, 700);
    ASSERT_TRUE(focusThroughWindow(form.DBGrid1));
    KeyedDialogs keys;

    // "Yeni Sayım": "E" typed into the question opens the stocktake; the
    // barcode box takes the next scan.
    keys.typed = QStringLiteral("E");
    press(form.Button1);
    ASSERT_GT(form.currentStocktake(), 0);
    EXPECT_EQ(keyboardOn(&form), "Edit1");
    // A scan ends with a key other than a digit (the scanner's Tab): the
    // quantity box is next, and its quantity ends the same way.
    for (QChar c : QStringLiteral("8690000000011"))
        QTest::keyClick(form.window()->windowHandle(), c.toLatin1());
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(keyboardOn(&form), "Edit2");
    QTest::keyClick(form.window()->windowHandle(), '3');
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(form.ib3->recordCount(), 1);
    EXPECT_EQ(keyboardOn(&form), "Edit1");

    // "-": the scan deleted on "Evet"; the next scan goes to the barcode box.
    keys.yes = true;
    press(form.Button3);
    EXPECT_EQ(form.ib3->recordCount(), 0);
    EXPECT_EQ(keyboardOn(&form), "Edit1");
    for (QChar c : QStringLiteral("8690000000011"))
        QTest::keyClick(form.window()->windowHandle(), c.toLatin1());
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(form.window()->windowHandle(), '5');
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(form.ib3->recordCount(), 1);

    // "Hesapla", then "Sayım Sonucu" and its notice: the keyboard stays on
    // the screen, on the button pressed.
    press(form.Button4);
    press(form.Button5);
    EXPECT_TRUE(keys.asked.last().contains(QStringLiteral("YENİ SONUÇ")));
    EXPECT_EQ(keyboardOn(&form), "Button5");

    // "Stok Eşitle": "Evet", then the notice; the finished stocktake's areas
    // are disabled, so the keyboard goes to the list of stocktakes, where the
    // arrow keys choose another one.
    press(form.Button6);
    EXPECT_EQ(keys.asked.last(), QStringLiteral("Stok Sayımı Başarıyla İşlendi"));
    EXPECT_FALSE(form.gb4->isEnabled());
    EXPECT_EQ(keyboardOn(&form), "DBGrid1");
    EXPECT_EQ(env.db.scalar("select sum(STADET) from STOK where STUID = :U", {{"U", QString::number(env.tea)}})
                  .toInt(),
              5);
}
