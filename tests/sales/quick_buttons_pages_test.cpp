// Every quick-product page is reachable on a shop PC's 1366 x 768 screen:
// with eleven titled pages the page buttons wrap onto rows inside the panel,
// and each page's buttons can be pressed. This binary runs on an offscreen
// platform with one screen of 1366x768.
#include "tests/sales/till_env.h"

#include "sales/quick_buttons.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The demo shop's page titles: long ones included.
const QStringList kTitles = {"FIRIN",      "MANAV",    "KASAP",         "ŞARKÜTERİ",
                             "İÇECEK",     "TEMİZLİK", "KİŞİSEL BAKIM", "KIRTASİYE",
                             "ELEKTRONİK", "OYUNCAK",  "EV GEREÇLERİ"};

// The whole widget lies on the screen and inside the till's quick panel.
void expectReachable(QWidget* w, TForm12* till) {
    ASSERT_TRUE(w->isVisible());
    const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(global))
        << global.x() << "," << global.y();
    const QRect panel(till->Panel3->mapToGlobal(QPoint(0, 0)), till->Panel3->size());
    EXPECT_TRUE(panel.contains(global));
    EXPECT_GE(w->height(), 30); // big enough for a finger
}

} // namespace

TEST(QuickPages, ScreenIsAShopScreen) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
}

TEST(QuickPages, EveryPageOfElevenCanBeReachedAndItsButtonsPressed) {
    TillEnv env;
    for (int p = 1; p <= 11; ++p) {
        env.setSetting("MENU", QString("SAYFA%1").arg(p), kTitles[p - 1]);
        const qint64 uid = env.addProduct({{"UBARKOD", QString("86900000%1").arg(p, 5, 10, QChar('0'))},
                                           {"UAD", kTitles[p - 1] + " ÜRÜNÜ"},
                                           {"USONSATFIY", 1.0 * p}});
        for (const QString& no : {QString("1"), QString("24")})
            env.db.exec("insert into HIZLI (HGRAD, HUBUTONNO, HUAD, HURID) values (:G, :N, :A, :U)",
                        {{"G", kTitles[p - 1]},
                         {"N", no},
                         {"A", kTitles[p - 1] + " " + no},
                         {"U", QString::number(uid)}});
    }
    // The till as the main window opens it, then the quick panel shown.
    Form3->showFrame();
    sales::registerRetailTill();
    Form3->openEntry("btnPerakende");
    QCoreApplication::processEvents();
    TForm12* till = Form12;
    ASSERT_NE(till, nullptr);
    QTest::mouseClick(till->SpeedButton1, Qt::LeftButton);
    QCoreApplication::processEvents();
    sales::QuickButtons* q = sales::quickButtonsOf(till);
    ASSERT_TRUE(q->shown());
    ASSERT_LT(till->Panel3->width(), 700)
        << "the panel beside the till is narrower than the tabs of eleven pages";

    for (int p = 1; p <= 11; ++p) {
        SCOPED_TRACE(kTitles[p - 1].toStdString());
        QPushButton* page = q->pageButton(p);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->text(), kTitles[p - 1]);
        expectReachable(page, till);
        QTest::mouseClick(page, Qt::LeftButton);
        EXPECT_EQ(q->PageControl1->currentIndex(), p - 1);
        EXPECT_TRUE(page->isChecked());
        for (int no : {1, 24}) {
            QPushButton* b = q->button(p, no);
            EXPECT_EQ(b->text(), kTitles[p - 1] + " " + QString::number(no));
            expectReachable(b, till);
            const int before = env.lineCount();
            QTest::mouseClick(b, Qt::LeftButton);
            ASSERT_EQ(env.lineCount(), before + 1) << no;
            EXPECT_EQ(env.lines("SFATURUNAD").last().value(0).toString(), kTitles[p - 1] + " ÜRÜNÜ");
        }
    }
    env.closeTill();
    shell::clearProvided();
}
