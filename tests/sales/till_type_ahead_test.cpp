// The till at a cashier's speed: every payment key followed at once by the
// next customer's barcode, or by a second payment key, with the device
// simulator registering the receipts. The keys are typed through the
// window system's path (QTest's window overloads, as a keyboard's keys reach
// the program) from the event loop itself: they arrive whenever the program
// lets events run, in the payment's nested loops (its dialogs, its steps,
// the device's waits), as a cashier's keys do.
#include "tests/sales/till_env.h"

#include "tests/fiscal/sim_fixture.h"
#include "tests/fixtures/window_input.h"

#include "platform/data/db_edits.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "sales/type_ahead.h"
#include "shell/mainform.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kCay = QStringLiteral("8690000000011"); // 38,99
const QString kSu = QStringLiteral("8690000000059");  // 12,00
const QString kUn = QStringLiteral("8690000000080");  // 25,50

// A key of the cashier's: a character, or a key code (F12, Enter).
struct Stroke {
    Qt::Key key;
    char c;
    QPointer<QWidget> click = nullptr; // a click on this button instead
};

QList<Stroke> strokes(const QString& text) {
    QList<Stroke> out;
    for (QChar ch : text)
        out << Stroke{Qt::Key_unknown, ch.toLatin1()};
    return out;
}
QList<Stroke> scanOf(const QString& code) {
    return strokes(code) << Stroke{Qt::Key_Return, 0};
}
Stroke key(Qt::Key k) {
    return {k, 0};
}

// Types its strokes into the window that has the keyboard, from the event
// loop: a burst (a scanner's code at once) or one stroke per pass of the loop.
class Typist : public QObject {
public:
    Typist(QList<Stroke> s, bool burst) : m_left(std::move(s)), m_burst(burst) {}
    void start() {
        QTimer::singleShot(0, this, [this] { type(); });
    }
    bool done() const { return m_left.isEmpty(); }

private:
    // A key or click returns to the hand at once, whatever it starts: the
    // next stroke is due before this one is made (it comes in the program's
    // nested loop when the stroke opens one).
    void type() {
        while (!m_left.isEmpty()) {
            QWindow* w = QGuiApplication::focusWindow();
            if (!w && Form12) {
                // A dialog closed: the window manager gives the keyboard back to the till.
                Form12->activateWindow();
                w = Form12->windowHandle();
            }
            if (!w) break;
            const Stroke s = m_left.takeFirst();
            const bool more = !m_left.isEmpty();
            if (more && (!m_burst || s.click || s.key != Qt::Key_unknown))
                QTimer::singleShot(0, this, [this] { type(); });
            if (s.click)
                QTest::mouseClick(s.click, Qt::LeftButton);
            else if (s.key == Qt::Key_unknown)
                QTest::keyClick(w, s.c);
            else
                QTest::keyClick(w, s.key);
            if (!m_burst || s.click || s.key != Qt::Key_unknown) return;
        }
        if (!m_left.isEmpty()) QTimer::singleShot(0, this, [this] { type(); });
    }
    QList<Stroke> m_left;
    bool m_burst;
};

// A payment key as the cashier presses it.
struct Payment {
    const char* name;
    std::function<void(TForm12*)> press;
    QList<Stroke> dialogKeys; // what the cashier types into the payment's own dialog
};

class TypeAheadTest : public ::testing::Test {
protected:
    TypeAheadTest() : simClock(sim) {
        simClock.set(QDateTime(env.today(), QTime(10, 0)));
        sim.setDevice(kSimSerial, kSimIp, kSimPort);
        env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
        Form3->FIS_DETAY_ONAY = "HAYIR";
        env.addProduct({{"UBARKOD", kCay}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 38.99}});
        env.addProduct({{"UBARKOD", kSu}, {"UAD", "SU 5 LT"}, {"USONSATFIY", 12}});
        env.addProduct({{"UBARKOD", kUn}, {"UAD", "UN 2 KG"}, {"USONSATFIY", 25.5}});
        // The payment's dialogs run as on the shop's screen, in a loop of their own.
        previousRunner = ui::setModalRunner({});
        sales::TypeAhead::messageGraceMs = 0;
    }
    ~TypeAheadTest() override {
        env.closeTill();
        if (WaitForm) delete WaitForm;
        ui::setModalRunner(previousRunner);
        sales::TypeAhead::messageGraceMs = 600;
    }

    TForm12* open() {
        TForm12* till = env.openTill();
        EXPECT_TRUE(till->FInposGmpActive);
        EXPECT_TRUE(focusThroughWindow(till->Edit3));
        return till;
    }
    void scan(TForm12* till, const QString& code) {
        ASSERT_TRUE(focusThroughWindow(till->Edit3));
        for (QChar c : code)
            QTest::keyClick(till->windowHandle(), c.toLatin1());
        QTest::keyClick(till->windowHandle(), Qt::Key_Return);
    }
    // The program runs on until the typist has typed everything and the till is idle again.
    void runOut(const Typist& t) {
        for (int i = 0; i < 400 && (!t.done() || env.till()->typeAhead()->keeping() ||
                                    QApplication::activeModalWidget());
             ++i)
            QTest::qWait(5);
        QTest::qWait(20);
    }

    int receipts() {
        int n = 0;
        for (const auto& v : sim.paper())
            if (v.toObject()["kind"].toString() == "receipt" || v.toObject()["kind"].toString() == "invoice")
                ++n;
        return n;
    }
    QVariant of(qint64 id, const QString& column) {
        return env.db.scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", id}});
    }
    // Header rows that are not whole sales (a write on no sale's row).
    int brokenHeaders() {
        return env.db
            .scalar("select count(*) from SBASLIK where SATFATNO is null or SATTARIHI is null or "
                    "SATKUL is null")
            .toInt();
    }
    QStringList lineCodes() {
        QStringList out;
        for (const auto& r : env.lines("SFATURUNBARKOD"))
            out << r[0].toString();
        return out;
    }

    TillEnv env;
    SimLib sim;
    SimClock simClock;
    ui::ModalRunner previousRunner;
};

const QList<Payment>& payments() {
    static const QList<Payment> p = {
        {"F12", [](TForm12* t) { keyThroughWindow(t->Edit3, Qt::Key_F12); }, {}},
        {"F11", [](TForm12* t) { keyThroughWindow(t->Edit3, Qt::Key_F11); }, {}},
        {"F8+F12", [](TForm12* t) { keyThroughWindow(t->Edit3, Qt::Key_F8); },
         strokes("100") << key(Qt::Key_Return) << key(Qt::Key_F12)},
        {"Böl", [](TForm12* t) { QTest::mouseClick(t->cxButton5, Qt::LeftButton); },
         strokes("20") << key(Qt::Key_Return)},
        {"Fatura", [](TForm12* t) { QTest::mouseClick(t->cxButton3, Qt::LeftButton); },
         QList<Stroke>{key(Qt::Key_Return)}},
    };
    return p;
}

struct Case {
    const char* after; // what follows the payment at once
    bool burst;        // all at once, or a stroke per pass of the event loop
};

class TypeAheadPayments : public TypeAheadTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

const Case kCases[] = {
    {"the next barcode", true},
    {"the next barcode", false},
    {"a second payment key", true},
    {"a second payment key", false},
};

// Every payment key, followed at once by the next customer's barcode or by
// a second payment key: one receipt, the sale closed once, no header row but
// whole sales, and the barcode in the next sale.
TEST_P(TypeAheadPayments, TheNextKeysWaitForThePaymentAndGoToTheNextSale) {
    const Payment& p = payments()[std::get<0>(GetParam())];
    const Case& c = kCases[std::get<1>(GetParam())];
    SCOPED_TRACE(std::string(p.name) + " then " + c.after + (c.burst ? " (burst)" : " (key by key)"));
    TForm12* till = open();
    scan(till, kCay);
    scan(till, kSu);
    const qint64 paid = env.saleId();
    ASSERT_EQ(env.lineCount(), 2);

    const bool barcode = QString(c.after) == "the next barcode";
    QList<Stroke> typed = p.dialogKeys;
    if (barcode)
        typed << scanOf(kUn);
    else
        typed << key(Qt::Key_F12);
    Typist typist(typed, c.burst);
    typist.start();
    p.press(till);
    runOut(typist);

    EXPECT_TRUE(typist.done());
    EXPECT_EQ(receipts(), 1) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(of(paid, "SATAK").toString(), "K");
    EXPECT_FALSE(of(paid, "SATFISNO").toString().isEmpty());
    EXPECT_EQ(env.db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", paid}})
                  .toInt(),
              2); // booked once: a line each
    EXPECT_EQ(brokenHeaders(), 0);
    EXPECT_EQ(till->mc1->date(), env.today());
    ASSERT_NE(env.saleId(), paid);
    EXPECT_EQ(lineCodes(), barcode ? QStringList{kUn} : QStringList{});
    EXPECT_TRUE(till->Panel7->isEnabled());
    EXPECT_EQ(till->window()->focusWidget(), till->Edit3); // where the keyboard goes when the till is active
    EXPECT_FALSE(env.dialogs.texts().join(" ").contains("kapatılmış"))
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.db.scalar("select count(*) from SFISISARET").toInt(), 0);
}

using PaymentCase = std::tuple<int, int>;

std::string caseName(const ::testing::TestParamInfo<PaymentCase>& i) {
    static const char* names[] = {"F12", "F11", "F8F12", "Split", "Invoice"};
    static const char* cases[] = {"Barcode", "BarcodeKeyByKey", "SecondKey", "SecondKeyKeyByKey"};
    return std::string(names[std::get<0>(i.param)]) + "_" + cases[std::get<1>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Keys, TypeAheadPayments,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 4)), caseName);

// Scans typed while the device answers slowly arrive in the order typed, in
// the next sale, each as its own line.
TEST_F(TypeAheadTest, ScansTypedDuringASlowDeviceAnswerArriveInOrder) {
    TForm12* till = open();
    scan(till, kCay);
    const qint64 paid = env.saleId();
    Typist typist(scanOf(kUn) + scanOf(kSu) + scanOf(kUn) + scanOf(kCay), false);
    // The keys are typed while the device takes its time: they reach the
    // program when it next lets events run, as the window system queues them.
    static Typist* armed = nullptr;
    armed = &typist;
    sim.setSleepHook(
        [](uint32_t ms, void* clock) {
            static_cast<SimClock*>(clock)->advance(qint64(ms));
            if (armed) {
                armed->start();
                armed = nullptr;
            }
        },
        &simClock);
    sim.setDelay("inposext_start_sale", 1500);
    sim.setDelay("inposext_add_sale_item", 800, 1);
    keyThroughWindow(till->Edit3, Qt::Key_F12);
    runOut(typist);
    armed = nullptr;

    EXPECT_TRUE(typist.done());
    EXPECT_EQ(receipts(), 1) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(of(paid, "SATAK").toString(), "K");
    ASSERT_NE(env.saleId(), paid);
    EXPECT_EQ(lineCodes(), (QStringList{kUn, kSu, kUn, kCay}));
    EXPECT_EQ(brokenHeaders(), 0);
}

// The next customer paid ahead too: his scan, then "Böl" clicked and the
// cash part typed, or F8 with the amount received and F12, all while the
// first payment still runs. Each waits its turn: two receipts, each sale
// with its own lines and payment.
TEST_F(TypeAheadTest, TheNextPaymentTypedAheadWaitsItsTurn) {
    struct Ahead {
        const char* name;
        std::function<QList<Stroke>(TForm12*)> keys;
        const char* type;
        double cash, card, received;
    };
    const Ahead cases[] = {
        {"Böl clicked",
         [](TForm12* t) {
             return scanOf(kSu) << Stroke{Qt::Key_unknown, 0, t->cxButton5} << strokes("5")
                                << key(Qt::Key_Return) << scanOf(kUn);
         },
         "KARMA", 5, 7, 12},
        {"F8 and F12",
         [](TForm12*) {
             return scanOf(kSu) << key(Qt::Key_F8) << strokes("20") << key(Qt::Key_Return) << key(Qt::Key_F12)
                                << scanOf(kUn);
         },
         "PEŞİN", 12, 0, 20},
    };
    TForm12* till = open();
    for (const Ahead& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = receipts();
        scan(till, kCay);
        const qint64 first = env.saleId();
        Typist typist(c.keys(till), false);
        typist.start();
        keyThroughWindow(till->Edit3, Qt::Key_F12);
        runOut(typist);
        EXPECT_TRUE(typist.done());
        EXPECT_EQ(receipts(), before + 2) << env.dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(of(first, "SATAK").toString(), "K");
        const qint64 second =
            env.db.scalar("select min(SATID) from SBASLIK where SATID > :ID", {{"ID", first}}).toLongLong();
        EXPECT_EQ(of(second, "SATAK").toString(), "K");
        EXPECT_EQ(of(second, "SATTIPI").toString(), c.type);
        EXPECT_DOUBLE_EQ(of(second, "SATTAHNAKIT").toDouble(), c.cash);
        EXPECT_DOUBLE_EQ(of(second, "SATTAHKART").toDouble(), c.card);
        EXPECT_DOUBLE_EQ(of(second, "SATVERILEN").toDouble(), c.received);
        EXPECT_EQ(
            env.db
                .scalar("select list(SFATURUNBARKOD) from SFATDETAY where SFATBASID = :ID", {{"ID", second}})
                .toString(),
            kSu);
        EXPECT_EQ(lineCodes(), QStringList{kUn});
        EXPECT_EQ(brokenHeaders(), 0);
        keyThroughWindow(till->Edit3, Qt::Key_F2);
        env.db.exec("delete from SFATDETAY where SFATBASID = :ID", {{"ID", env.saleId()}});
        env.till()->satirlariYukle();
    }
}

// A payment the device refuses leaves its sale open: what was typed meanwhile
// belonged to the next customer and is not added to it; the cashier hears
// the warning and reads what to scan again.
TEST_F(TypeAheadTest, KeysTypedDuringARefusedPaymentAreNotLostSilently) {
    TForm12* till = open();
    scan(till, kCay);
    const qint64 paid = env.saleId();
    sim.failCall("inposext_start_sale", 4, 1, 1);
    Typist typist(scanOf(kUn), true);
    typist.start();
    keyThroughWindow(till->Edit3, Qt::Key_F12);
    runOut(typist);

    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(env.saleId(), paid);
    EXPECT_EQ(of(paid, "SATAK").toString(), "A");
    EXPECT_EQ(lineCodes(), QStringList{kCay});
    EXPECT_TRUE(env.dialogs.contains("Satış İptal Edildi")) << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(env.dialogs.contains("tekrar okutun: " + kUn + " [Enter]"))
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(env.sound.played().isEmpty());
    // The next scan adds its line.
    scan(till, kUn);
    EXPECT_EQ(lineCodes(), (QStringList{kCay, kUn}));
}

// The change of a paid sale stays readable on the till until the cashier's
// next key, while the next sale is already open.
TEST_F(TypeAheadTest, TheChangeStaysUntilTheNextKey) {
    TForm12* till = open();
    scan(till, kCay);
    Typist typist(strokes("50") << key(Qt::Key_Return) << key(Qt::Key_F12), false);
    typist.start();
    keyThroughWindow(till->Edit3, Qt::Key_F8);
    runOut(typist);
    ASSERT_EQ(receipts(), 1);
    EXPECT_EQ(env.lineCount(), 0); // the next sale
    EXPECT_EQ(till->cxDBLabel2->text(), "50,00");
    EXPECT_EQ(till->cxDBLabel3->text(), "11,01");
    QTest::qWait(50);
    EXPECT_EQ(till->cxDBLabel3->text(), "11,01");
    scan(till, kSu);
    EXPECT_EQ(till->cxDBLabel3->text(), "0,00");
}

} // namespace
