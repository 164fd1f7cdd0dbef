// Where the cashier's next scan goes. After every path a cashier takes at the
// till (a payment the device refuses, an invoice it refuses, the product
// finder closed without a pick, the quick panel shown and hidden, a dialog
// closed) the scanner's digits and Enter, sent to whatever has the keyboard
// focus, add a line to the open sale; nothing lands in the date picker.
#include "tests/sales/till_env.h"

#include "tests/fiscal/sim_fixture.h"

#include "platform/data/data_grid.h"
#include "sales/product_finder.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kCay = QStringLiteral("8690000000011");
const QString kSu = QStringLiteral("8690000000059");

class TillFocus : public ::testing::Test {
protected:
    TillFocus() : simClock(sim) {
        simClock.set(QDateTime(env.today(), QTime(10, 0)));
        sim.setDevice(kSimSerial, kSimIp, kSimPort);
        env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
        env.addProduct({{"UBARKOD", kCay}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
        env.addProduct({{"UBARKOD", kSu}, {"UAD", "SU 5 LT"}, {"USONSATFIY", 12}});
        env.addProduct({{"UBARKOD", "1777000111222"}, {"UAD", "KALEM MAVİ"}, {"USONSATFIY", 5}});
        env.addProduct({{"UBARKOD", "2777000111333"}, {"UAD", "KALEM KIRMIZI"}, {"USONSATFIY", 6}});
    }
    ~TillFocus() override {
        while (Form30)
            delete Form30;
        env.closeTill();
        if (WaitForm) delete WaitForm;
    }

    // The window manager gives the till's window back once a window of its own closed.
    void activate(TForm12* till) {
        QCoreApplication::processEvents();
        till->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(till));
        QCoreApplication::processEvents();
    }

    // The scanner types into the focused widget and ends with Enter.
    void scanIntoFocus(const QString& code) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "nothing has the keyboard focus";
        QTest::keyClicks(w, code);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
    }

    TillEnv env;
    SimLib sim;
    SimClock simClock;
};

} // namespace

TEST_F(TillFocus, AfterEveryPathTheNextScanAddsALine) {
    struct Path {
        const char* name;
        std::function<void(TForm12*)> run;
    };
    const QList<Path> paths = {
        {"payment refused by the device",
         [this](TForm12* till) {
             sim.setSaleLimit(1000); // 10,00: the sale of 57,50 is above it
             env.scan(kCay);
             QTest::keyClick(till->Edit3, Qt::Key_F12);
             EXPECT_TRUE(env.dialogs.contains("Satış İptal Edildi.. POS Hatası..:"));
             sim.setSaleLimit(990000);
         }},
        {"invoice refused for an 11-digit tax number",
         [this](TForm12* till) {
             env.scan(kCay);
             const ui::ModalRunner before = ui::setModalRunner([](QDialog& d) {
                 auto* f = qobject_cast<TForm27*>(&d);
                 if (!f) return int(QDialog::Rejected);
                 f->RadioButton5->setChecked(true); // "Vergi No:" takes 10 digits
                 f->Edit1->setText("12345678901");
                 f->Button2->click();
                 return d.result();
             });
             till->cxButton3->click(); // "Fatura"
             ui::setModalRunner(before);
             EXPECT_TRUE(env.dialogs.contains("Tax No length must be 10 characters"));
         }},
        {"finder closed with Esc",
         [this](TForm12*) {
             env.scan("777000111"); // two products
             ASSERT_NE(Form30, nullptr);
             QTest::keyClick(Form30->DBGrid1, Qt::Key_Escape);
             EXPECT_EQ(Form30, nullptr);
         }},
        {"finder closed with İptal",
         [this](TForm12*) {
             env.searchName("KALEM");
             ASSERT_NE(Form30, nullptr);
             Form30->Button1->click();
             EXPECT_EQ(Form30, nullptr);
         }},
        {"quick panel shown and hidden",
         [](TForm12* till) {
             till->SpeedButton1->click();
             QCoreApplication::processEvents();
             till->SpeedButton1->click();
             QCoreApplication::processEvents();
         }},
        {"change dialog closed",
         [this](TForm12* till) {
             env.scan(kCay);
             QTest::keyClick(till->Edit3, Qt::Key_F8);
         }},
        {"sale completed",
         [this](TForm12* till) {
             env.scan(kCay);
             QTest::keyClick(till->Edit3, Qt::Key_F12);
             EXPECT_EQ(env.lineCount(), 0); // the next sale is open
         }},
    };

    TForm12* till = env.openTill();
    ASSERT_TRUE(till->FInposGmpActive);
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        activate(till);
        p.run(till);
        activate(till);
        const QDate date = till->mc1->date();
        const int before = env.lineCount();
        scanIntoFocus(kSu);
        EXPECT_EQ(QApplication::focusWidget(), till->Edit3);
        EXPECT_EQ(env.lineCount(), before + 1);
        EXPECT_EQ(till->mc1->date(), date);
        EXPECT_TRUE(till->satisAlaniAcik());
        EXPECT_EQ(env.header("SATAK").toString(), "A");
        till->yeniSatis(); // the next path on a new sale
    }
}

TEST_F(TillFocus, TheDatePickerAndTheSaleNumberBoxAreNotInTheFocusChain) {
    TForm12* till = env.openTill();
    activate(till);
    for (QWidget* w : std::initializer_list<QWidget*>{till->mc1, till->Edit6})
        EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus) << w->objectName().toStdString();
    // The sale area is switched off and on again, as a payment does meanwhile.
    till->Edit3->setFocus();
    till->Panel7->setEnabled(false);
    EXPECT_NE(QApplication::focusWidget(), till->mc1);
    till->Panel7->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), till->Edit3);
}
