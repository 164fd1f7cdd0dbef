// The till as a cashier works it, every key and scan through the window (the
// window system hands them to whatever has the focus, through the till's
// filters): F1 from every control opens the customer picker and the chosen
// customer's discount makes the one total the till, the change dialog and the
// completed sale show; after every refusal and list action the scanner's next
// code adds a line; the screen lock and the price check are reached from the
// open till while the main window's toolbar is hidden.
#include "tests/sales/till_env.h"

#include "tests/fixtures/window_input.h"

#include "backoffice/customer_picker.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ui/dialogs.h"
#include "sales/price_check.h"
#include "sales/retail_till.h"
#include "sales/screen_lock.h"
#include "sales/till_dialogs.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kCay = QStringLiteral("8690000000011");  // 38,99
const QString kSu = QStringLiteral("8690000000059");   // 12,00
const QString kEuro = QStringLiteral("8690000000073"); // priced in EURO
const QString kYeni = QStringLiteral("8690000000097"); // no product has it

qint64 addAccount(TestDb& db, const QString& name, int discount) {
    const qint64 cid = db.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
    db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO) values (:CID, 'MÜŞTERİ', :AD, :ISK)",
            {{"CID", cid}, {"AD", name}, {"ISK", discount}});
    return cid;
}

void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TillCashier : public ::testing::Test {
protected:
    TillCashier() {
        env.addProduct({{"UBARKOD", kCay}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 38.99}});
        env.addProduct({{"UBARKOD", kSu}, {"UAD", "SU 5 LT"}, {"USONSATFIY", 12}});
        env.addProduct({{"UBARKOD", kEuro},
                        {"UAD", "İTHAL ZEYTİNYAĞI"},
                        {"USONSATFIY", 10},
                        {"USONALFIYAT", 6.37},
                        {"UPARTINO", "EURO"}});
    }
    ~TillCashier() override {
        while (Form10)
            delete Form10;
        env.closeTill();
    }

    TForm12* open() {
        TForm12* till = env.openTill();
        activate(till);
        return till;
    }

    // The window manager gives the till's window back once a window of its own closed.
    void activate(QWidget* w) {
        QCoreApplication::processEvents();
        w->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
        QCoreApplication::processEvents();
    }

    // A scanner: the digits and Enter into the till's window, to whatever has the focus.
    void scan(TForm12* till, const QString& code) {
        QWindow* w = till->window()->windowHandle();
        ASSERT_NE(w, nullptr);
        for (QChar c : code)
            QTest::keyClick(w, c.toLatin1());
        QTest::keyClick(w, Qt::Key_Return);
    }

    TillEnv env;
};

} // namespace

TEST_F(TillCashier, F1FromEveryControlOpensTheCustomerPicker) {
    addAccount(env.db, "DÜZENLİ MÜŞTERİ", 3);
    TForm12* till = open();
    scan(till, kSu);
    ASSERT_EQ(env.lineCount(), 1);
    const QList<QWidget*> controls = {till->Edit3, till->Edit4, till->Edit5, till->cxGrid1DBTableView1,
                                      till->DBGrid1};
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        activate(till);
        ASSERT_TRUE(focusThroughWindow(w));
        keyThroughWindow(w, Qt::Key_F1);
        ASSERT_NE(Form10, nullptr);
        EXPECT_EQ(Form10->Edit2->text(), "par");
        EXPECT_FALSE(till->isEnabled());
        Form10->Button1->click(); // "İptal"
        processDeletes();
        EXPECT_EQ(Form10, nullptr);
        EXPECT_TRUE(till->isEnabled());
    }
    // With a closed sale shown F1 does nothing.
    activate(till);
    ASSERT_TRUE(focusThroughWindow(till->Edit6));
    for (QChar c : QString("999"))
        QTest::keyClick(till->windowHandle(), c.toLatin1());
    QTest::keyClick(till->windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(till->satisAlaniAcik());
    keyThroughWindow(till, Qt::Key_F1);
    EXPECT_EQ(Form10, nullptr);
}

// One total: what the customer pays after his discount, on the till, in the
// change dialog and in the completed sale; "Verilen" and the change follow it.
TEST_F(TillCashier, TheCustomersDiscountIsInTheOneTotal) {
    const qint64 cid = addAccount(env.db, "DÜZENLİ MÜŞTERİ", 3);
    TForm12* till = open();
    scan(till, kCay);
    EXPECT_EQ(till->cxDBLabel1->text(), "38,99");

    keyThroughWindow(till->Edit3, Qt::Key_F1);
    ASSERT_NE(Form10, nullptr);
    Form10->show();
    ASSERT_TRUE(Form10->ib1->locate("CFIRMAADI", {"DÜZENLİ MÜŞTERİ"}));
    ASSERT_TRUE(Form10->choose());
    processDeletes();
    EXPECT_EQ(env.header("SATFIRMAID").toString(), QString::number(cid));
    EXPECT_EQ(env.header("SATEKISKYUZDE").toInt(), 3);
    // 38,99 less 3 % (1,17)
    EXPECT_DOUBLE_EQ(env.headerTotal(), 37.82);
    EXPECT_EQ(till->cxDBLabel1->text(), "37,82");
    EXPECT_EQ(till->cxDBLabel2->text(), "37,82"); // "Verilen"
    EXPECT_EQ(till->cxDBLabel3->text(), "0,00");
    activate(till);
    EXPECT_EQ(QApplication::focusWidget(), till->Edit3);

    // A second line: the total follows with the discount.
    scan(till, kSu);
    EXPECT_DOUBLE_EQ(env.headerTotal(), 49.46); // 50,99 less 1,53
    EXPECT_EQ(till->cxDBLabel1->text(), "49,46");

    // The change dialog asks for the same amount; the customer gives 50.
    QString due;
    const ui::ModalRunner before = ui::setModalRunner([&due](QDialog& d) {
        auto* f = qobject_cast<TForm11*>(&d);
        if (!f) return int(QDialog::Rejected);
        due = f->Label6->text();
        for (QPushButton* b : f->banknotes)
            if (b->toolTip() == "50") b->click();
        EXPECT_EQ(f->Label2->text(), "0,54");
        f->Button8->click();
        return d.result();
    });
    keyThroughWindow(till->Edit3, Qt::Key_F8);
    ui::setModalRunner(before);
    EXPECT_EQ(due, "49,46");
    EXPECT_EQ(till->cxDBLabel2->text(), "50,00");
    EXPECT_EQ(till->cxDBLabel3->text(), "0,54");

    const qint64 sale = env.saleId();
    keyThroughWindow(till->Edit3, Qt::Key_F12);
    const auto row =
        env.db.rows("select SATAK, SATGENELTOP, SATVERILEN, SATPARAUSTU, SATTAHNAKIT, SATEKISKONTO "
                    "from SBASLIK where SATID = :ID",
                    {{"ID", sale}});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toString(), "K");
    EXPECT_DOUBLE_EQ(row[0][1].toDouble(), 49.46);
    EXPECT_DOUBLE_EQ(row[0][2].toDouble(), 50);
    EXPECT_DOUBLE_EQ(row[0][3].toDouble(), 0.54);
    EXPECT_DOUBLE_EQ(row[0][4].toDouble(), 49.46);
    EXPECT_DOUBLE_EQ(row[0][5].toDouble(), 1.53);
}

// After every refusal and every list action the scanner's next code, typed
// into whatever has the focus, adds a line to the open sale.
TEST_F(TillCashier, AfterEveryRefusalAndListActionTheNextScanAddsALine) {
    struct Step {
        const char* name;
        std::function<void(TForm12*)> run;
        const char* message; // a fragment of the refusal shown, if any
    };
    auto click = [](QPushButton* b) { b->click(); };
    const QList<Step> steps = {
        {"discount without lines", [&](TForm12* t) { click(t->cxButton10); },
         "İndirim kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."},
        {"offset without lines", [&](TForm12* t) { click(t->cxButton7); },
         "İade Düş kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."},
        {"discount of letters",
         [&](TForm12* t) {
             scan(t, kSu);
             env.dialogs.expectInput(QString("abc"));
             click(t->cxButton10);
         },
         "Hatalı Değer girdiniz."},
        {"discount above 100",
         [&](TForm12* t) {
             scan(t, kSu);
             env.dialogs.expectInput(QString("150"));
             click(t->cxButton10);
         },
         "İndirim Yüzdesi 100 den daha büyük olamaz."},
        {"second discount",
         [&](TForm12* t) {
             scan(t, kSu);
             env.dialogs.expectInput(QString("10")).expectQuestion(true);
             click(t->cxButton10);
             click(t->cxButton10);
         },
         "Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış."},
        {"offset of an unknown return",
         [&](TForm12* t) {
             scan(t, kSu);
             env.dialogs.expectInput(QString("424242"));
             click(t->cxButton7);
         },
         " numaralı Satış İadesi Satışı bulunamadı!"},
        {"rename shorter than 8 letters",
         [&](TForm12* t) {
             scan(t, kYeni);
             data::DataGrid* g = t->cxGrid1DBTableView1;
             const int col = g->model()->columnCount() > 1 ? 1 : 0; // "Ürün Adı"
             const QRect cell = g->visualRect(g->model()->index(g->model()->rowCount() - 1, col));
             env.dialogs.expectInput(QString("KALEM"));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
         },
         "Ürün Adını Girin..(Min 8 karakter)"},
        {"euro rate not loaded",
         [&](TForm12* t) {
             env.setRates("0", "0");
             scan(t, kEuro);
         },
         "EURO kuru Yüklenemedi.. Ürün satışa eklenmedi."},
        {"quantity not a number",
         [&](TForm12* t) {
             scan(t, kSu);
             env.dialogs.expectInput(QString("abc"));
             keyThroughWindow(t, Qt::Key_F7);
         },
         "geçerli bir sayı değil"},
        {"clear answered no",
         [&](TForm12* t) {
             scan(t, kSu);
             env.dialogs.expectQuestion(false);
             click(t->cxButton13);
         },
         "Okutulan Tüm Ürünler Silinsin mi??"},
        {"remove box with a code of no product",
         [&](TForm12* t) {
             ASSERT_TRUE(focusThroughWindow(t->Edit5));
             for (QChar c : QString("1234567"))
                 QTest::keyClick(t->windowHandle(), c.toLatin1());
             QTest::keyClick(t->windowHandle(), Qt::Key_Return);
         },
         nullptr},
        {"Bugün", [&](TForm12* t) { click(t->SpeedButton4); }, nullptr},
        {"Bekleyen", [&](TForm12* t) { click(t->SpeedButton6); }, nullptr},
        {"date picked",
         [&](TForm12* t) {
             t->mc1->setDate(env.today().addDays(-1));
             t->mc1->setDate(env.today());
         },
         nullptr},
        {"click on the sale in the list",
         [&](TForm12* t) {
             click(t->SpeedButton4);
             data::DataGrid* g = t->DBGrid1;
             const QRect cell = g->visualRect(g->model()->index(g->model()->rowCount() - 1, 0));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
         },
         nullptr},
        {"arrow keys in the list",
         [&](TForm12* t) {
             click(t->SpeedButton4);
             ASSERT_TRUE(focusThroughWindow(t->DBGrid1));
             keyThroughWindow(t->DBGrid1, Qt::Key_Up);
             keyThroughWindow(t->DBGrid1, Qt::Key_Down);
         },
         nullptr},
        {"sale number typed",
         [&](TForm12* t) {
             const QString no = env.header("SATFATNO").toString();
             ASSERT_TRUE(focusThroughWindow(t->Edit6));
             for (QChar c : no)
                 QTest::keyClick(t->windowHandle(), c.toLatin1());
             QTest::keyClick(t->windowHandle(), Qt::Key_Return);
         },
         nullptr},
    };

    // Closed sales of the day in the lists, as a cashier's day has them.
    TForm12* till = open();
    scan(till, kCay);
    keyThroughWindow(till->Edit3, Qt::Key_F12);
    ASSERT_EQ(env.lineCount(), 0);

    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        env.setRates("30,50", "35,25");
        env.dialogs.clearLog();
        activate(till);
        s.run(till);
        activate(till);
        if (s.message) {
            EXPECT_TRUE(env.dialogs.contains(s.message)) << env.dialogs.texts().join(" | ").toStdString();
        }
        const int before = env.lineCount();
        scan(till, kCay);
        EXPECT_EQ(env.lineCount(), before + 1);
        EXPECT_EQ(QApplication::focusWidget(), till->Edit3);
        EXPECT_EQ(till->mc1->date(), env.today());
        keyThroughWindow(till->Edit3, Qt::Key_F2); // the next step on a sale of its own
    }
}

// A product priced in euro is sold at its lira price, and its line's cost is
// converted with it: the profit figures compare lira with lira.
TEST_F(TillCashier, AForeignProductsLineKeepsItsCostInLira) {
    env.setRates("30,50", "35,055");
    TForm12* till = open();
    scan(till, kEuro);
    const auto rows = env.lines("SFATTUTAR, SFATALMALIYET");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 350.55);
    EXPECT_NEAR(rows[0][1].toDouble(), 6.37 * 35.055, 0.00005); // 223,30035
}

// The screen lock and the price check from the open till, by key and by
// button, while the main window's toolbar that holds them is hidden.
TEST_F(TillCashier, LockAndPriceCheckAreReachedFromTheOpenTill) {
    sales::registerTillExtras();
    sales::registerRetailTill();
    Form3->showFrame();
    ASSERT_TRUE(Form3->openEntry("btnPerakende"));
    TForm12* till = Form12;
    ASSERT_NE(till, nullptr);
    EXPECT_TRUE(Form3->Panel1->isHidden());
    EXPECT_EQ(till->SpeedButton1->text(), "Hızlı Ürünleri Aç >>");
    activate(till);

    // The lock by Ctrl+L, opened again by the access code.
    Form3->ozelsifre = 42;
    ASSERT_TRUE(focusThroughWindow(till->Edit3));
    keyThroughWindow(till->Edit3, Qt::Key_L, Qt::ControlModifier);
    ASSERT_NE(Kasa_Kapali, nullptr);
    EXPECT_TRUE(Form3->Panel1->isHidden());
    ASSERT_TRUE(typeThroughWindow(Kasa_Kapali->Edit1, "42"));
    keyThroughWindow(Kasa_Kapali->Edit1, Qt::Key_Return);
    processDeletes();
    EXPECT_EQ(Kasa_Kapali, nullptr);

    auto* frame = qobject_cast<QMdiSubWindow*>(till->parentWidget());
    ASSERT_NE(frame, nullptr);
    const bool wasMaximised = frame->isMaximized();
    const QRect wasPlaced = frame->geometry();
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Ctrl+G" : "button");
        activate(till);
        ASSERT_TRUE(focusThroughWindow(till->Edit3));
        if (byKey)
            keyThroughWindow(till->Edit3, Qt::Key_G, Qt::ControlModifier);
        else
            till->btnFiyatGor->click();
        ASSERT_NE(fgor, nullptr);
        EXPECT_TRUE(Form3->Panel1->isHidden());
        fgor->SpeedButton2->click(); // "Ekranı KAPAT"
        processDeletes();
        EXPECT_EQ(fgor, nullptr);
        EXPECT_TRUE(Form3->Panel1->isHidden()) << "the till is still open";
        // The till as the price check found it: its size and place, the quick panel out of view.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->isMaximized(), wasMaximised);
        EXPECT_EQ(frame->geometry(), wasPlaced);
        EXPECT_EQ(till->SpeedButton1->text(), "Hızlı Ürünleri Aç >>");
        EXPECT_TRUE(till->Panel3->isHidden() || till->Panel3->x() < 0 || till->Panel3->x() >= till->width());
    }
    till->btnKilitle->click();
    ASSERT_NE(Kasa_Kapali, nullptr);
    ASSERT_TRUE(typeThroughWindow(Kasa_Kapali->Edit1, "42"));
    keyThroughWindow(Kasa_Kapali->Edit1, Qt::Key_Return);
    processDeletes();
    EXPECT_EQ(Kasa_Kapali, nullptr);

    env.closeTill();
    processDeletes();
    EXPECT_FALSE(Form3->Panel1->isHidden());
    shell::clearProvided();
}
