// What the cashier sees: whether sales are being registered on the fiscal
// device, the main window's toolbar after the till, and texts readable on
// their backgrounds with the program's own style and palette.
#include "tests/sales/till_env.h"

#include "tests/fiscal/sim_fixture.h"

#include "fiscal/tinposgmp.h"
#include "platform/data/db_edits.h"
#include "sales/retail_till.h"
#include "shell/app_setup.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The contrast ratio of two colours (1 to 21), as accessibility guidelines reckon it.
double luminance(const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Inside the widget's frame: the colour most of its pixels have, and the one
// of its pixels farthest from it: the background and the text drawn on it.
std::pair<QColor, QColor> drawnColours(QWidget* w) {
    const QImage img = w->grab(w->rect().adjusted(4, 4, -4, -4)).toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++count[img.pixel(x, y)];
    QRgb bg = 0;
    int most = -1;
    for (auto it = count.begin(); it != count.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            bg = it.key();
        }
    QColor text(bg);
    double best = 1;
    for (auto it = count.begin(); it != count.end(); ++it) {
        const double c = contrast(QColor(it.key()), QColor(bg));
        if (c > best) {
            best = c;
            text = QColor(it.key());
        }
    }
    return {QColor(bg), text};
}

class TillLook : public ::testing::Test {
protected:
    TillLook() : simClock(sim) {
        simClock.set(QDateTime(env.today(), QTime(10, 0)));
        sim.setDevice(kSimSerial, kSimIp, kSimPort);
        env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
    }
    ~TillLook() override {
        env.closeTill();
        if (WaitForm) delete WaitForm;
    }
    TillEnv env;
    SimLib sim;
    SimClock simClock;
};

} // namespace

TEST_F(TillLook, TheTillShowsWhetherSalesAreRegisteredOnTheDevice) {
    sim.setLink(false); // nobody answers at the till's start
    TForm12* till = env.openTill();
    ASSERT_FALSE(till->FInposGmpActive);
    EXPECT_FALSE(till->PosDurumu->isHidden());
    EXPECT_TRUE(till->PosDurumu->text().contains("BAĞLI DEĞİL"));
    EXPECT_TRUE(till->PosDurumu->text().contains("kaydedilmiyor"));
    EXPECT_TRUE(till->SpeedButton9->styleSheet().contains("#b00020"));
    const QPalette off = till->PosDurumu->palette();
    EXPECT_GE(contrast(off.color(QPalette::WindowText), off.color(QPalette::Window)), 4.5);

    sim.setLink(true);
    till->SpeedButton9->click(); // "InPOS Bağlan"
    ASSERT_TRUE(till->FInposGmpActive);
    EXPECT_FALSE(till->PosDurumu->isHidden());
    EXPECT_EQ(till->PosDurumu->text(), "Mali cihaz bağlı: satışlar cihaza kaydediliyor.");
    EXPECT_TRUE(till->SpeedButton9->styleSheet().isEmpty());
    const QPalette on = till->PosDurumu->palette();
    EXPECT_GE(contrast(on.color(QPalette::WindowText), on.color(QPalette::Window)), 4.5);
    env.closeTill();

    // The link switched off in the settings: nothing about the device on screen.
    env.setSetting("INPOS", "DURUM", "");
    till = env.openTill();
    EXPECT_TRUE(till->PosDurumu->isHidden());
    EXPECT_TRUE(till->SpeedButton9->isHidden());
}

TEST_F(TillLook, ClosingTheTillBringsTheToolbarBack) {
    env.setSetting("INPOS", "DURUM", "");
    Form3->showFrame();
    sales::registerRetailTill();
    Form3->openEntry("btnPerakende");
    QCoreApplication::processEvents();
    ASSERT_NE(Form12, nullptr);
    EXPECT_FALSE(Form3->Panel1->isVisible());
    Form12->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form3->Panel1->isVisible());
    shell::clearProvided();
}

TEST_F(TillLook, TextsAreReadableOnTheirBackgrounds) {
    // The program's own style and palette.
    const QPalette oldPalette = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(shell::amethystPalette());
    env.setSetting("INPOS", "DURUM", "");
    TForm12* till = env.openTill();
    till->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(till));

    // The entry boxes' hints and texts, focused (lime) and not (light grey).
    for (QLineEdit* box : {till->Edit3, till->Edit4, till->Edit5}) {
        SCOPED_TRACE(box->placeholderText().toStdString());
        for (bool focused : {true, false}) {
            if (focused)
                box->setFocus();
            else
                till->Edit6->setFocus();
            QCoreApplication::processEvents();
            const QPalette p = box->palette();
            EXPECT_GE(contrast(p.color(QPalette::PlaceholderText), p.color(QPalette::Base)), 4.5) << focused;
            EXPECT_GE(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5) << focused;
            // And as drawn: the hint "Barkod Okutun" on its background.
            box->clear();
            const auto [bg, fg] = drawnColours(box);
            EXPECT_GE(contrast(fg, bg), 4.5)
                << focused << " " << bg.name().toStdString() << " " << fg.name().toStdString();
        }
    }
    // Labels and keys of the till as drawn.
    for (QWidget* w : std::initializer_list<QWidget*>{till->Label2, till->cxDBLabel1, till->cb1,
                                                      till->cxButton1, till->cxButton6, till->SpeedButton2}) {
        const auto [bg, fg] = drawnColours(w);
        EXPECT_GE(contrast(fg, bg), 4.5) << w->objectName().toStdString();
    }
    env.closeTill();
    QApplication::setPalette(oldPalette);
}
