// The till's dialogs on the offscreen platform: the keypad typing into the
// till, the change, split and invoice dialogs returning what the cashier
// entered, and the change stored in the sale header by the completion.
#include "tests/sales/completion_env.h"

#include "platform/ib/ib.h"
#include "sales/till_dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts a new sale with one line, ÇAY at 123,45, so the change dialog finds 123,45 due.
class CompletionDialogsTest : public ::testing::Test {
protected:
    CompletionEnv env;
    void SetUp() override {
        env.newSale();
        const qint64 uid =
            env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 123.45}});
        env.addLine(uid);
    }
    QVariant header(const char* c) { return env.header(c); }
    // "Para Üstü (F8)" as the till runs it: the dialog, then the header.
    bool paraUstu() { return SaleCompletion(env.till->link()).paraUstu(); }
    // Finds a banknote button by its caption; on a miss it records a failure and still returns a
    // button, so the test goes on rather than clicking a null pointer.
    QPushButton* note(const QList<QPushButton*>& notes, const QString& caption) {
        for (QPushButton* b : notes)
            if (b->text() == caption) return b;
        ADD_FAILURE() << "no banknote " << caption.toStdString();
        return notes.first();
    }
};

// Typing keeps only digits: "1a2,5-" becomes "125". Decimals come only from setValue, shown with a
// decimal comma: 26.55 reads "26,55". An empty box is worth 0.
TEST(CompletionNumberBoxTest, TypingTakesWholeNumbersAndTheProgramKeepsDecimals) {
    NumberBox box;
    box.show();
    box.selectAll();
    QTest::keyClicks(&box, "1a2,5-");
    EXPECT_EQ(box.text(), "125");
    EXPECT_DOUBLE_EQ(box.value(), 125);
    box.setValue(26.55);
    EXPECT_EQ(box.text(), "26,55");
    EXPECT_DOUBLE_EQ(box.value(), 26.55);
    box.clear();
    EXPECT_DOUBLE_EQ(box.value(), 0);
}

// 100 and 50 make 150 given, and the change is 150 − 123,45 = 26,55; Button8 accepts, after which
// Form11 is null again and the completion writes both values into the header.
TEST_F(CompletionDialogsTest, ChangeFromBanknotesIsStored) {
    env.onNextModal([this](QDialog& d) {
        auto* f = qobject_cast<TForm11*>(&d);
        EXPECT_EQ(f->windowTitle(), "Para Üstü");
        EXPECT_EQ(f->Label6->text(), "123,45");
        EXPECT_EQ(f->banknotes.size(), 7);
        EXPECT_EQ(note(f->banknotes, "200₺")->toolTip(), "200");
        note(f->banknotes, "100₺")->click();
        note(f->banknotes, "50₺")->click();
        EXPECT_DOUBLE_EQ(f->NumberBox1->value(), 150);
        EXPECT_EQ(f->Label2->text(), "26,55");
        f->Button8->click();
        return d.result();
    });
    EXPECT_TRUE(paraUstu());
    EXPECT_EQ(Form11, nullptr);
    EXPECT_DOUBLE_EQ(header("SATVERILEN").toDouble(), 150);
    EXPECT_DOUBLE_EQ(header("SATPARAUSTU").toDouble(), 26.55);
}

// "Sil" clears both the given amount and the change; 100 typed gives 100 − 123,45 = −23,45, which
// is accepted and stored as it is.
TEST_F(CompletionDialogsTest, ChangeBelowTheAmountDueIsStoredNegativeAndSilClears) {
    env.onNextModal([](QDialog& d) {
        auto* f = qobject_cast<TForm11*>(&d);
        f->banknotes[0]->click(); // 200
        f->Button9->click();      // "Sil"
        EXPECT_EQ(f->Label2->text(), "0,00");
        EXPECT_DOUBLE_EQ(f->NumberBox1->value(), 0);
        f->NumberBox1->selectAll();
        QTest::keyClicks(f->NumberBox1, "100");
        EXPECT_EQ(f->Label2->text(), "-23,45");
        f->Button8->click();
        return d.result();
    });
    EXPECT_TRUE(paraUstu());
    EXPECT_DOUBLE_EQ(header("SATVERILEN").toDouble(), 100);
    EXPECT_DOUBLE_EQ(header("SATPARAUSTU").toDouble(), -23.45);
}

// Closing the window is a rejection: nothing is written, so SATVERILEN keeps the line total and
// the change stays 0.
TEST_F(CompletionDialogsTest, ChangeClosedByTheCloseBoxWritesNothing) {
    env.onNextModal([](QDialog& d) {
        auto* f = qobject_cast<TForm11*>(&d);
        f->banknotes[0]->click();
        f->close();
        return d.result();
    });
    EXPECT_FALSE(paraUstu());
    EXPECT_DOUBLE_EQ(header("SATVERILEN").toDouble(), 123.45); // as the line total left it
    EXPECT_DOUBLE_EQ(header("SATPARAUSTU").toDouble(), 0);
}

// Label2 shows the card part, due minus cash: 150 cash of 100 gives −50,00, and OK refuses it,
// clearing both. 5 + 10 + 20 = 35 cash leaves 65 on the card.
TEST_F(CompletionDialogsTest, SplitRefusesMoreCashThanDueAndStoresTheParts) {
    env.onNextModal([](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        EXPECT_EQ(f->windowTitle(), "Ödeme Böl / Nakit Girin");
        f->setDue(100);
        f->NumberBox1->setValue(150);
        EXPECT_EQ(f->Label2->text(), "-50,00");
        f->Button8->click();
        EXPECT_TRUE(f->isVisible()); // stays open, nothing written
        EXPECT_EQ(f->Label2->text(), "0,00");
        EXPECT_DOUBLE_EQ(f->NumberBox1->value(), 0);
        f->banknotes[5]->click(); // 5
        f->banknotes[4]->click(); // 10
        f->banknotes[3]->click(); // 20
        EXPECT_EQ(f->Label2->text(), "65,00");
        f->Button8->click();
        return d.result();
    });
    const std::optional<PaymentParts> parts = TForm48::ask(env.till.get(), 100);
    ASSERT_TRUE(parts);
    EXPECT_DOUBLE_EQ(parts->cash, 35);
    EXPECT_DOUBLE_EQ(parts->card, 65);
    EXPECT_TRUE(header("SATTAHNAKIT").isNull()); // the completion stores them
}

// Button10 cancels: ask gives no parts, the header stays empty and Form48 is null again.
TEST_F(CompletionDialogsTest, SplitCancelWritesNothing) {
    env.onNextModal([](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        f->NumberBox1->setValue(20);
        f->Button10->click();
        return d.result();
    });
    EXPECT_FALSE(TForm48::ask(env.till.get(), 100));
    EXPECT_TRUE(header("SATTAHNAKIT").isNull());
    EXPECT_EQ(Form48, nullptr);
}

// The two amounts always add to the due 250: 100 cash sets the card to 150, a card of 200 sets
// cash to 50. The defaults are the ID number and the series shown; RadioButton5 and RadioButton3
// change them to "Ticari" and "EArchiveInvoice".
TEST_F(CompletionDialogsTest, InvoicePartsFollowEachOtherAndTheChoicesAreHandedToTheTill) {
    env.onNextModal([](QDialog& d) {
        auto* f = qobject_cast<TForm27*>(&d);
        EXPECT_EQ(f->windowTitle(), "Fatura Bilgileri");
        EXPECT_DOUBLE_EQ(f->NumberBox2->value(), 250);
        EXPECT_DOUBLE_EQ(f->NumberBox1->value(), 0);
        EXPECT_EQ(f->Edit1->text(), "11111111111");
        EXPECT_EQ(f->Edit1->maxLength(), 11);
        EXPECT_EQ(f->Edit2->text(), "ABC2025000000001");
        EXPECT_TRUE(f->RadioButton4->isChecked());
        EXPECT_TRUE(f->RadioButton2->isChecked());
        f->NumberBox1->selectAll();
        QTest::keyClicks(f->NumberBox1, "100");
        EXPECT_DOUBLE_EQ(f->NumberBox2->value(), 150);
        f->NumberBox2->setValue(200);
        EXPECT_DOUBLE_EQ(f->NumberBox1->value(), 50);
        f->RadioButton5->click();
        f->RadioButton3->click();
        f->Button2->click();
        return d.result();
    });
    const std::optional<InvoiceEntry> invoice = TForm27::ask(250);
    ASSERT_TRUE(invoice);
    EXPECT_DOUBLE_EQ(invoice->parts.cash, 50);
    EXPECT_DOUBLE_EQ(invoice->parts.card, 200);
    EXPECT_EQ(invoice->note(), "Vergi/Tc No: 11111111111   Fat.No:ABC2025000000001");
    const InvoiceFields& fields = invoice->fields;
    EXPECT_EQ(fields.vergi_no, "11111111111");
    EXPECT_EQ(fields.seri_no, "ABC2025000000001");
    EXPECT_EQ(fields.mukellefturu, "Ticari");
    EXPECT_EQ(fields.fattipi, "EArchiveInvoice");
}

// RadioButton4 gives "Bireysel" and RadioButton5 "Ticari"; RadioButton1, 2 and 3 give "Invoice",
// "EInvoice" and "EArchiveInvoice".
TEST_F(CompletionDialogsTest, InvoiceChoicesMapToTheDeviceWords) {
    struct Case {
        bool idNo;
        int document; // 1 Fatura, 2 E-Fatura, 3 E-Arşiv
        const char* kind;
        const char* fattipi;
    } cases[] = {{true, 1, "Bireysel", "Invoice"},
                 {true, 2, "Bireysel", "EInvoice"},
                 {false, 3, "Ticari", "EArchiveInvoice"}};
    for (const Case& c : cases) {
        // The case is captured by value, so each queued handler keeps its own case.
        env.onNextModal([c](QDialog& d) {
            auto* f = qobject_cast<TForm27*>(&d);
            (c.idNo ? f->RadioButton4 : f->RadioButton5)->click();
            (c.document == 1   ? f->RadioButton1
             : c.document == 2 ? f->RadioButton2
                               : f->RadioButton3)
                ->click();
            f->Button2->click();
            return d.result();
        });
        const std::optional<InvoiceEntry> invoice = TForm27::ask(80);
        ASSERT_TRUE(invoice);
        EXPECT_EQ(invoice->fields.mukellefturu, c.kind);
        EXPECT_EQ(invoice->fields.fattipi, c.fattipi);
    }
}

// 300 cash of 250 leaves −50 on the card; OK refuses it, resetting to 0 cash and 250 card, and
// "İptal" leaves the header untouched.
TEST_F(CompletionDialogsTest, InvoiceRefusesANegativePart) {
    env.onNextModal([](QDialog& d) {
        auto* f = qobject_cast<TForm27*>(&d);
        f->NumberBox1->setValue(300); // more cash than due: the card part would be -50
        EXPECT_DOUBLE_EQ(f->NumberBox2->value(), -50);
        f->Button2->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_DOUBLE_EQ(f->NumberBox1->value(), 0);
        EXPECT_DOUBLE_EQ(f->NumberBox2->value(), 250);
        f->Button1->click(); // "İptal"
        return d.result();
    });
    EXPECT_FALSE(TForm27::ask(250));
    EXPECT_TRUE(header("SATTAHKART").isNull());
    EXPECT_TRUE(header("SATALAN1").toString().isEmpty());
}

// While the keypad shows, the till is disabled. Digit d is button d − 1 and 0 is button 9; button
// 10 deletes the last character and does nothing on an empty box; button 11 hides the keypad,
// looks up the box once and enables the till again.
TEST_F(CompletionDialogsTest, KeypadTypesIntoTheBarcodeBoxAndIsKeptBetweenUses) {
    TillStandIn* t = env.till.get();
    env.onNextModal([t](QDialog& d) {
        auto* k = qobject_cast<TForm16*>(&d);
        EXPECT_EQ(k->windowTitle(), "Ekran Klavyesi");
        EXPECT_EQ(k->Edit2->text(), "bar");
        EXPECT_FALSE(t->isEnabled());
        EXPECT_TRUE(k->isEnabled());
        k->SpeedButtons[10]->click(); // "<" on an empty box
        EXPECT_EQ(t->Edit3->text(), "");
        for (int i : {7, 9, 0, 0, 4})
            k->SpeedButtons[i == 0 ? 9 : i - 1]->click();
        EXPECT_EQ(t->Edit3->text(), "79004");
        k->SpeedButtons[10]->click();
        EXPECT_EQ(t->Edit3->text(), "7900");
        k->SpeedButtons[11]->click(); // "OK"
        EXPECT_FALSE(k->isVisible());
        return d.result();
    });
    TForm16* first = TForm16::open(t);
    EXPECT_EQ(t->lookups, QStringList({"7900"}));
    EXPECT_TRUE(t->isEnabled());
    ASSERT_EQ(Form16, first);

    // Without the tag "bar", "OK" looks nothing up; the close box only hides.
    env.onNextModal([t](QDialog& d) {
        auto* k = qobject_cast<TForm16*>(&d);
        k->Edit2->setText("x");
        k->SpeedButtons[0]->click();
        k->SpeedButtons[11]->click();
        EXPECT_TRUE(t->isEnabled());
        return d.result();
    });
    // The same keypad comes back at each opening.
    EXPECT_EQ(TForm16::open(t), first);
    EXPECT_EQ(t->lookups.size(), 1);
    // The tag is rewritten to "bar" at each opening; the close box hides the keypad and enables
    // the till again.
    env.onNextModal([t](QDialog& d) {
        auto* k = qobject_cast<TForm16*>(&d);
        EXPECT_EQ(k->Edit2->text(), "bar"); // written again at every opening
        k->close();
        EXPECT_FALSE(k->isVisible());
        EXPECT_TRUE(t->isEnabled());
        return d.result();
    });
    EXPECT_EQ(TForm16::open(t), first);

    // Posted deferred deletions are run here, so the keypad is gone and Form16 is null before the
    // check.
    env.till.reset(); // destroyed with its owner
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form16, nullptr);
}

} // namespace
