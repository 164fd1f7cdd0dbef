// The till's dialogs by keyboard alone: the amount typed where the dialog
// puts the focus, Enter for the default button ("Tamam", the keypad's "OK"),
// Esc to cancel without writing.
#include "tests/completion/completion_env.h"

#include "platform/ib/ib.h"
#include "sales/till_dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows the dialog as the cashier gets it, types into its focus and ends with the key.
std::function<int(QDialog&)> typeAndPress(const QString& typed, Qt::Key key) {
    return [typed, key](QDialog& d) {
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        if (!focus) return int(QDialog::Rejected);
        if (!typed.isEmpty()) {
            // The amount box starts with "0": the cashier selects it and types over it.
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, typed);
        }
        QTest::keyClick(QApplication::focusWidget(), key);
        return d.result();
    };
}

class DialogKeys : public ::testing::Test {
protected:
    CompletionEnv env;
    void SetUp() override {
        env.newSale();
        env.addLine(env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 123.45}}));
    }
    double header(const char* c) { return env.header(c).toDouble(); }
};

} // namespace

TEST_F(DialogKeys, EnterSavesAndEscCancelsInEveryDialog) {
    struct Case {
        const char* name;
        std::function<bool()> open;
        QString typed; // into the box that has the focus when the dialog shows
        Qt::Key key;
        bool accepted;
        const char* column; // a header column the dialog writes
        double value;       // its value afterwards
    };
    TillStandIn* t = env.till.get();
    InvoiceFields fields;
    auto change = [t] { return TForm11::open(t, t->ib1, 123.45); };
    auto split = [t] { return TForm48::open(t, t->ib1, 123.45); };
    auto invoice = [t, &fields] { return TForm27::open(t->ib1, 123.45, &fields); };
    const QList<Case> cases = {
        {"change, Esc", change, "150", Qt::Key_Escape, false, "SATVERILEN", 123.45},
        {"change, Enter", change, "150", Qt::Key_Return, true, "SATVERILEN", 150},
        {"split, Esc", split, "100", Qt::Key_Escape, false, "SATTAHNAKIT", 0},
        {"split, Enter", split, "100", Qt::Key_Enter, true, "SATTAHKART", 23.45},
        {"invoice, Esc", invoice, "50", Qt::Key_Escape, false, "SATTAHNAKIT", 100},
        {"invoice, Enter", invoice, "50", Qt::Key_Return, true, "SATTAHNAKIT", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.onNextModal(typeAndPress(c.typed, c.key));
        EXPECT_EQ(c.open(), c.accepted);
        EXPECT_EQ(env.pendingModals(), 0);
        EXPECT_DOUBLE_EQ(header(c.column), c.value);
    }
    EXPECT_EQ(fields.seri_no, "ABC2025000000001"); // written by the invoice's Enter
}

TEST_F(DialogKeys, TheKeypadTakesEnterForOkAndEscForClosing) {
    TillStandIn* t = env.till.get();
    t->Edit3->setText("8690000000011");
    env.onNextModal(typeAndPress(QString(), Qt::Key_Return));
    TForm16::open(t);
    EXPECT_EQ(t->lookups, QStringList({"8690000000011"}));
    EXPECT_TRUE(t->isEnabled());

    env.onNextModal(typeAndPress(QString(), Qt::Key_Escape));
    TForm16::open(t);
    EXPECT_EQ(t->lookups.size(), 1);
    EXPECT_TRUE(t->isEnabled());
}
