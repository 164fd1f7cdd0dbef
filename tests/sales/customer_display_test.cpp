// The customer display on the second monitor, bound to the till's datasets,
// and what the lock and the quick panel do on a PC with two monitors. This
// binary runs on an offscreen platform with the screens A (1366x768) and B
// (1024x600 at x 1366).
#include "tests/sales/till_env.h"

#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "sales/customer_display.h"
#include "sales/quick_buttons.h"
#include "sales/retail_till.h"
#include "sales/screen_lock.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Deletes the objects queued by deleteLater right away, so QPointer checks see them gone without
// running an event loop.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The display needs EKRAN2 set before the till opens. The destructor closes the display and
// flushes its deferred deletion so the next test starts without one.
struct DisplayEnv {
    TillEnv env;
    TForm12* till = nullptr;
    DisplayEnv() {
        env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "KALEM"}, {"USONSATFIY", 10.0}});
        Form3->EKRAN2 = QStringLiteral("AÇIK");
        Form3->INSTAGRAM_ADRES = QStringLiteral("instagram.com/kavrun");
        till = env.openTill();
    }
    ~DisplayEnv() {
        musteriEkraniKapat();
        flushDeletes();
    }
};

} // namespace

TEST(CustomerDisplay, TwoScreensAreThere) {
    // The other tests read screen 0 as A and screen 1 as B, so this checks that the platform
    // provides them.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    EXPECT_EQ(QGuiApplication::screens().at(1)->name(), "B");
}

TEST(CustomerDisplay, FillsTheSecondMonitorAndShowsTheSale) {
    DisplayEnv d;
    d.env.scan("8690000000011");
    d.env.scan("8691234567890"); // an unknown barcode: a line at price 0
    TForm44* f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Form44, f);
    EXPECT_EQ(f->screen()->name(), "B");
    EXPECT_TRUE(QGuiApplication::screens().at(1)->geometry().contains(f->geometry().center()));
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f->windowTitle(), "Fiyat Ekranı");
    EXPECT_EQ(f->Label2->text(), "instagram.com/kavrun");
    EXPECT_TRUE(f->Timer2->isActive());
    EXPECT_FALSE(f->Panel3->isVisible());
    // The payment labels read 0 until a payment is shown.
    EXPECT_EQ(f->Label4->text(), "0");
    EXPECT_EQ(f->Label6->text(), "0");

    // The priced line's 10 plus the unknown barcode's 0 gives 10,00, with a decimal comma.
    EXPECT_EQ(f->DBText1->text(), "10,00");
    ASSERT_EQ(f->cxGrid1->visibleRowCount(), 2);
    EXPECT_EQ(f->cxGrid1->visibleCaptions(),
              (QStringList{"No", "Ürün Adı", "Adet", "Ad.Fiy.", "Birim", "Toplam"}));
    // The second row's No column reads 2.
    EXPECT_EQ(f->cxGrid1->dataSetModel()->displayText(1, 0), "2");
    EXPECT_EQ(f->cxGrid1->dataSetModel()->displayText(0, 3), "10,00");
    EXPECT_TRUE(f->cxGrid1->isReadOnly());
    // Only the price-0 line from the unknown barcode is painted white on red.
    EXPECT_NE(f->cxGrid1->rowStyle(0, false).background, QColor(Qt::red));
    EXPECT_EQ(f->cxGrid1->rowStyle(1, false).background, QColor(Qt::red));
    EXPECT_EQ(f->cxGrid1->rowStyle(1, false).foreground, QColor(Qt::white));

    // Live: another scan shows at once.
    d.env.scan("8690000000011");
    // The third scan adds another 10, giving 20,00 across three rows.
    EXPECT_EQ(f->DBText1->text(), "20,00");
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 3);

    // Opened again: the same window, brought back to the second monitor.
    f->move(0, 0);
    EXPECT_EQ(openCustomerDisplay(d.till->ib1, d.till->ib2, Form3), f);
    EXPECT_EQ(f->screen()->name(), "B");
    // 1366 is screen A's width, where screen B begins.
    EXPECT_GE(f->geometry().left(), 1366);

    f->Label1Click();
    // Label1Click sizes the window to the whole of screen B.
    EXPECT_EQ(f->size(), QSize(1024, 600));
}

TEST(CustomerDisplay, NotWithoutTheSetting) {
    DisplayEnv d;
    Form3->EKRAN2 = QStringLiteral("KAPALI");
    EXPECT_EQ(openCustomerDisplay(d.till->ib1, d.till->ib2, Form3), nullptr);
    EXPECT_EQ(Form44, nullptr);
    musteriEkraniOdeme(10, 5); // nothing to show it on
}

TEST(CustomerDisplay, PaymentAmountsStayFourTicks) {
    DisplayEnv d;
    TForm44* f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
    ASSERT_NE(f, nullptr);
    musteriEkraniOdeme(100, 42.5);
    EXPECT_EQ(f->Label4->text(), "100");
    EXPECT_EQ(f->Label6->text(), "42,5");
    EXPECT_TRUE(f->Timer1->isActive());
    f->Timer1Timer();
    f->Timer1Timer();
    // A second payment within the four seconds starts the count again.
    musteriEkraniOdeme(50, 7);
    // A new payment resets the tick count in say to 0.
    EXPECT_EQ(f->say, 0);
    for (int tick = 1; tick <= 3; ++tick) {
        f->Timer1Timer();
        EXPECT_EQ(f->Label4->text(), "50") << tick;
    }
    // This fourth tick after the last payment clears both amounts and stops Timer1.
    f->Timer1Timer();
    EXPECT_EQ(f->Label4->text(), "0");
    EXPECT_EQ(f->Label6->text(), "0");
    EXPECT_FALSE(f->Timer1->isActive());
}

TEST(CustomerDisplay, ScrollingTextStartsOverBesideTheAmounts) {
    DisplayEnv d;
    TForm44* f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
    ASSERT_NE(f, nullptr);
    const int x0 = f->Label2->x();
    f->Timer2Timer();
    // Each Timer2 tick moves the text 5 pixels to the left.
    EXPECT_EQ(f->Label2->x(), x0 - 5);
    // Placed almost off the left edge, the text is expected to restart on the next tick at
    // Panel2's width minus GridPanel1's width, beside the amounts.
    f->Label2->move(-f->Label2->width() + 3, f->Label2->y());
    f->Timer2Timer();
    EXPECT_EQ(f->Label2->x(), f->Panel2->width() - f->GridPanel1->width());
}

TEST(CustomerDisplay, ClosedByItsTextTheMenuAndTheTill) {
    {
        DisplayEnv d;
        QPointer<TForm44> f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
        ASSERT_TRUE(f);
        QTest::mouseClick(f->Label2, Qt::LeftButton);
        flushDeletes();
        EXPECT_FALSE(f);
        EXPECT_EQ(Form44, nullptr);
    }
    {
        DisplayEnv d;
        sales::registerTillExtras();
        QPointer<TForm44> f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
        // The menu entry exists only after registerTillExtras; clearProvided removes it again for
        // later tests.
        Form3->openEntry("IkinciEkranKapat1");
        flushDeletes();
        EXPECT_FALSE(f);
        shell::clearProvided();
    }
    {
        // The till goes, its datasets with it: the display goes too.
        DisplayEnv d;
        QPointer<TForm44> f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
        ASSERT_TRUE(f);
        // Deleting the till hides the display at once or removes it; the flush that follows
        // finishes the deletion.
        delete d.till;
        d.till = nullptr;
        EXPECT_FALSE(f && f->isVisible());
        flushDeletes();
        EXPECT_FALSE(f);
        EXPECT_EQ(Form44, nullptr);
    }
}

TEST(CustomerDisplay, LockCoversTheDisplayAndTheOtherMonitor) {
    DisplayEnv d;
    QPointer<TForm44> f = openCustomerDisplay(d.till->ib1, d.till->ib2, Form3);
    ASSERT_TRUE(f);
    // The lock opens with ozelsifre, so typing 1234 and Return below unlocks it.
    Form3->ozelsifre = 1234;
    sales::registerTillExtras();
    Form3->openEntry("Image1");
    QPointer<TKasa_Kapali> lock = Kasa_Kapali;
    ASSERT_TRUE(lock);
    EXPECT_TRUE(f->Panel3->isVisible());
    EXPECT_EQ(f->Label7->text(), "KASA KAPALI");
    // The display's Panel3 with "KASA KAPALI" covers its whole window, and the lock fills screen A
    // while one cover fills screen B.
    EXPECT_EQ(f->Panel3->geometry(), f->rect());
    EXPECT_EQ(lock->screen()->name(), "A");
    EXPECT_EQ(lock->geometry(), QGuiApplication::screens().at(0)->geometry());
    const QList<QWidget*> covers = lock->covers();
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(covers.first()->screen()->name(), "B");
    EXPECT_TRUE(covers.first()->isVisible());
    EXPECT_EQ(covers.first()->geometry(), QGuiApplication::screens().at(1)->geometry());
    QPointer<QWidget> cover = covers.first();

    QTest::keyClicks(lock->Edit1, "1234");
    QTest::keyClick(lock->Edit1, Qt::Key_Return);
    flushDeletes();
    // Unlocking removes both the lock and the cover and hides the display's Panel3.
    EXPECT_FALSE(lock);
    EXPECT_FALSE(cover);
    EXPECT_FALSE(f->Panel3->isVisible());
    shell::clearProvided();
}

TEST(QuickButtons, ToggleShowsThePanelBesideTheMaximisedTill) {
    DisplayEnv d;
    sales::QuickButtons* q = sales::quickButtonsOf(d.till);
    ASSERT_EQ(d.till->width(), 912);
    q->toggle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(q->shown());
    EXPECT_TRUE(d.till->isMaximized());
    EXPECT_GT(d.till->width(), 1300); // the first monitor, less the window frame
    // The quick panel fills the maximised till to the right of the 912-pixel sale area.
    EXPECT_EQ(d.till->Panel3->geometry(), QRect(912, 0, d.till->width() - 912, d.till->height()));
    EXPECT_TRUE(d.till->Panel3->isVisible());
    EXPECT_EQ(q->PageControl1->currentIndex(), 0);
    // The last button on page 1 reaching the lower half shows the buttons stretch over the taller
    // window.
    EXPECT_GT(q->button(1, 24)->geometry().bottom(), d.till->height() / 2);

    q->toggle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(q->shown());
    EXPECT_FALSE(d.till->isMaximized());
    EXPECT_EQ(d.till->width(), 912);
    // The second toggle restores the 912-pixel width and parks Panel3 off screen at x -10000.
    EXPECT_EQ(d.till->Panel3->x(), -10000);
}

TEST(CustomerDisplay, PlacedWhenTheMainWindowOpensTheTill) {
    TillEnv env;
    Form3->EKRAN2 = QStringLiteral("AÇIK");
    Form3->showFrame();
    sales::registerRetailTill();
    // Opening the till through the main window's entry places the display on screen B and shows
    // the quick buttons, with no separate call.
    Form3->openEntry("btnPerakende");
    ASSERT_NE(Form12, nullptr);
    QPointer<TForm44> f = Form44;
    ASSERT_TRUE(f);
    EXPECT_EQ(f->screen()->name(), "B");
    EXPECT_TRUE(sales::quickButtonsOf(Form12)->shown());
    // The till's close takes the display along.
    Form12->close();
    flushDeletes();
    EXPECT_FALSE(f);
    shell::clearProvided();
}
