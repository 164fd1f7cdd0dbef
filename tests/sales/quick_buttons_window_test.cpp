// The quick panel follows the till's window: a maximise shows it beside the
// maximised till as the toggle does, a restore puts it out of view, and the
// toggle keeps working in between. This binary runs on an offscreen platform
// with one screen of 1920x1080, wide enough for the larger fonts.
#include "tests/sales/till_env.h"

#include "sales/quick_buttons.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

#include <gtest/gtest.h>

namespace {

void addButton(TillEnv& env, const QString& page, const QString& number, const QString& name, qint64 uid) {
    env.db.exec("insert into HIZLI (HGRAD, HUBUTONNO, HUAD, HURID) values (:G, :N, :A, :U)",
                {{"G", page}, {"N", number}, {"A", name}, {"U", QString::number(uid)}});
}

// The panel beside the maximised till: right of the narrow part, the till's
// full height, first page in front, two columns of twelve buttons.
void expectPanelBeside(TForm12* till, sales::QuickButtons* q) {
    EXPECT_TRUE(q->shown());
    EXPECT_EQ(till->Panel3->geometry(), QRect(912, 0, till->width() - 912, till->height()));
    EXPECT_TRUE(till->Panel3->isVisible());
    EXPECT_EQ(q->PageControl1->currentIndex(), 0);
    const QWidget* first = q->TabSheet(1);
    ASSERT_GT(first->width(), 400);
    const int w = int(std::ceil(first->width() / 2.0));
    const int h = int(std::ceil(first->height() / 12.0));
    for (int j : {1, 2, 23, 24}) {
        const QRect r = q->button(1, j)->geometry();
        EXPECT_EQ(r, QRect(j % 2 ? 0 : w - 1, (h - 1) * ((j - 1) / 2), w, h)) << j;
    }
    EXPECT_GT(q->button(1, 24)->geometry().bottom(), first->height() * 9 / 10);
}

// Out of view: at start where the till puts it, later at -10000.
void expectPanelOutOfView(TForm12* till, sales::QuickButtons* q, int left = -10000) {
    EXPECT_FALSE(q->shown());
    EXPECT_EQ(till->Panel3->x(), left);
    EXPECT_FALSE(till->Panel3->geometry().intersects(till->rect()));
}

// The till as the main window opens it: a child window of the frame.
struct FramedTill {
    TillEnv env;
    TForm12* till = nullptr;
    QMdiSubWindow* sub = nullptr;
    FramedTill() {
        env.setSetting("MENU", "SAYFA1", "FIRIN");
        Form3->showFrame();
        sales::registerRetailTill();
        Form3->openEntry("btnPerakende");
        QCoreApplication::processEvents();
        till = Form12;
        if (till) sub = qobject_cast<QMdiSubWindow*>(till->parentWidget());
    }
    ~FramedTill() { shell::clearProvided(); }
};

} // namespace

TEST(QuickWindowState, ScreenIsWide) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
}

TEST(QuickWindowState, MaximisingTheFramedTillShowsThePanel) {
    FramedTill f;
    ASSERT_NE(f.till, nullptr);
    ASSERT_NE(f.sub, nullptr);
    sales::QuickButtons* q = sales::quickButtonsOf(f.till);
    ASSERT_LE(f.till->width(), 912);
    expectPanelOutOfView(f.till, q, -2000);

    // A button defined after the till opened: the maximise loads it.
    const qint64 ekmek = f.env.addProduct({{"UAD", "EKMEK"}, {"USONSATFIY", 10.0}});
    addButton(f.env, "FIRIN", "2", "EKMEK", ekmek);
    q->PageControl1->setCurrentIndex(4);

    f.sub->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sub->isMaximized());
    EXPECT_GT(f.till->width(), 1400);
    expectPanelBeside(f.till, q);
    EXPECT_EQ(q->button(1, 2)->text(), "EKMEK");
    EXPECT_EQ(q->button(1, 2)->toolTip(), QString::number(ekmek));
    // Loaded at the maximised width: the larger fonts.
    EXPECT_EQ(q->PageControl1->tabBar()->font().pointSize(), 16);
    EXPECT_EQ(q->button(1, 1)->font().pointSize(), 14);

    // Restored: back to the narrow till, the panel out of view.
    f.sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.sub->isMaximized());
    EXPECT_LE(f.till->width(), 912);
    expectPanelOutOfView(f.till, q);

    // The toggle picks up from there: shows, then hides.
    f.till->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sub->isMaximized());
    expectPanelBeside(f.till, q);
    f.till->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.sub->isMaximized());
    EXPECT_EQ(f.till->width(), 912);
    expectPanelOutOfView(f.till, q);

    // And a second maximise after the toggle shows the panel again.
    f.sub->showMaximized();
    QCoreApplication::processEvents();
    expectPanelBeside(f.till, q);
}

TEST(QuickWindowState, ToggleOfTheFramedTillIsNotTakenForAMaximise) {
    FramedTill f;
    ASSERT_NE(f.sub, nullptr);
    sales::QuickButtons* q = sales::quickButtonsOf(f.till);
    f.till->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sub->isMaximized());
    expectPanelBeside(f.till, q);
    EXPECT_EQ(q->PageControl1->tabBar()->font().pointSize(), 16);
    f.till->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.sub->isMaximized());
    expectPanelOutOfView(f.till, q);
}

TEST(QuickWindowState, MaximisingATillDraggedWiderLeavesThePanelHidden) {
    FramedTill f;
    ASSERT_NE(f.sub, nullptr);
    sales::QuickButtons* q = sales::quickButtonsOf(f.till);
    f.sub->resize(1100, f.sub->height());
    QCoreApplication::processEvents();
    ASSERT_GT(f.till->width(), 912);

    // The toggle it stands for narrows and restores the till; the maximise
    // then goes ahead without the panel.
    f.sub->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sub->isMaximized());
    EXPECT_GT(f.till->width(), 1400);
    EXPECT_FALSE(q->shown());
    EXPECT_FALSE(f.till->Panel3->geometry().intersects(f.till->rect()));

    // Now the toggle narrows the till, and the next one shows the panel.
    f.till->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.sub->isMaximized());
    EXPECT_EQ(f.till->width(), 912);
    expectPanelOutOfView(f.till, q);
    f.till->SpeedButton1->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sub->isMaximized());
    expectPanelBeside(f.till, q);
}

TEST(QuickWindowState, MaximisingAndRestoringATillOfItsOwn) {
    TillEnv env;
    TForm12* till = env.openTill();
    QCoreApplication::processEvents();
    sales::QuickButtons* q = sales::quickButtonsOf(till);
    ASSERT_EQ(till->width(), 912);
    expectPanelOutOfView(till, q, -2000);

    till->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(till->isMaximized());
    EXPECT_GT(till->width(), 1400);
    expectPanelBeside(till, q);

    till->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(till->isMaximized());
    EXPECT_EQ(till->width(), 912);
    expectPanelOutOfView(till, q);

    // The toggle still alternates from there.
    q->toggle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(till->isMaximized());
    expectPanelBeside(till, q);
    q->toggle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(till->isMaximized());
    EXPECT_EQ(till->width(), 912);
    expectPanelOutOfView(till, q);
}
