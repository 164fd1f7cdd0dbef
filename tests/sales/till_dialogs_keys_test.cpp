// The till's dialogs by keyboard alone: the amount typed where the dialog
// puts the focus, Enter for the default button ("Tamam", the keypad's "OK"),
// Esc to cancel without writing.
#include "tests/sales/completion_env.h"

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
        // Runs the dialog; a value of what the cashier entered, nothing when cancelled.
        std::function<std::optional<double>()> open;
        QString typed; // into the box that has the focus when the dialog shows
        Qt::Key key;
        bool accepted;
        double value; // the entry's value when accepted
    };
    TillStandIn* t = env.till.get();
    QString seriNo;
    auto change = [t]() -> std::optional<double> {
        SaleCompletion comp(t->link());
        const double before = t->ib1->fieldByName("SATVERILEN").asFloat();
        if (!comp.paraUstu()) {
            EXPECT_DOUBLE_EQ(t->ib1->fieldByName("SATVERILEN").asFloat(), before); // nothing written
            return std::nullopt;
        }
        return t->ib1->fieldByName("SATVERILEN").asFloat(); // stored by the completion
    };
    auto split = [t]() -> std::optional<double> {
        const std::optional<PaymentParts> p = TForm48::ask(t, 123.45);
        return p ? std::optional<double>(p->card) : std::nullopt;
    };
    auto invoice = [&seriNo]() -> std::optional<double> {
        const std::optional<InvoiceEntry> e = TForm27::ask(123.45);
        if (!e) return std::nullopt;
        seriNo = e->fields.seri_no;
        return e->parts.cash;
    };
    const QList<Case> cases = {
        {"change, Esc", change, "150", Qt::Key_Escape, false, 0},
        {"change, Enter", change, "150", Qt::Key_Return, true, 150},
        {"split, Esc", split, "100", Qt::Key_Escape, false, 0},
        {"split, Enter", split, "100", Qt::Key_Enter, true, 23.45},
        {"invoice, Esc", invoice, "50", Qt::Key_Escape, false, 0},
        {"invoice, Enter", invoice, "50", Qt::Key_Return, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.onNextModal(typeAndPress(c.typed, c.key));
        const std::optional<double> entered = c.open();
        EXPECT_EQ(entered.has_value(), c.accepted);
        EXPECT_EQ(env.pendingModals(), 0);
        if (entered) {
            EXPECT_DOUBLE_EQ(*entered, c.value);
        }
    }
    EXPECT_DOUBLE_EQ(header("SATVERILEN"), 150); // the change's Enter, stored
    EXPECT_EQ(seriNo, "ABC2025000000001");       // the invoice's Enter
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
