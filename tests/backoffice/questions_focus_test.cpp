// After each question of the back office the keyboard is where the next key
// goes: the questions are the program's real dialogs, answered by keys sent
// to the dialog's window as a user presses them (tests/fixtures/keyed_dialogs.h),
// so the window's activation and its focus come back the way they do on a
// shop PC.
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "backoffice/stock_count.h"
#include "common/capitals.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ui/qt_dialogs.h"
#include "tests/backoffice/product_env.h"
#include "tests/fixtures/keyed_dialogs.h"
#include "tests/fixtures/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

struct CountEnv : ProductEnv {
    CountEnv() {
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONALFIYAT", 8}, {"USONSATFIY", 10}});
        addStock(tea, 4);
    }
    qint64 tea = 0;
};

} // namespace

// Every question of the stock count, one after another as a count goes: a
// new stocktake, a scan deleted, the results, the ledger written. After each
// the next key reaches the control it is meant for without a click.
TEST(QuestionsFocus, TheStockCountKeepsTheKeyboardAfterEveryQuestion) {
    CountEnv env;
    TForm18 form;
    form.resize(1000, 700);
    ASSERT_TRUE(focusThroughWindow(form.DBGrid1));
    KeyedDialogs keys;

    // "Yeni Sayım": "E" typed into the question opens the stocktake; the
    // barcode box takes the next scan.
    keys.typed = QStringLiteral("E");
    press(form.Button1);
    ASSERT_GT(form.currentStocktake(), 0);
    EXPECT_EQ(keyboardOn(&form), "Edit1");
    // A scan ends with a key other than a digit (the scanner's Tab): the
    // quantity box is next, and its quantity ends the same way.
    for (QChar c : QStringLiteral("8690000000011"))
        QTest::keyClick(form.window()->windowHandle(), c.toLatin1());
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(keyboardOn(&form), "Edit2");
    QTest::keyClick(form.window()->windowHandle(), '3');
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(form.ib3->recordCount(), 1);
    EXPECT_EQ(keyboardOn(&form), "Edit1");

    // "-": the scan deleted on "Evet"; the next scan goes to the barcode box.
    keys.yes = true;
    press(form.Button3);
    EXPECT_EQ(form.ib3->recordCount(), 0);
    EXPECT_EQ(keyboardOn(&form), "Edit1");
    for (QChar c : QStringLiteral("8690000000011"))
        QTest::keyClick(form.window()->windowHandle(), c.toLatin1());
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(form.window()->windowHandle(), '5');
    QTest::keyClick(form.window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(form.ib3->recordCount(), 1);

    // "Hesapla", then "Sayım Sonucu" and its notice: the keyboard stays on
    // the screen, on the button pressed.
    press(form.Button4);
    press(form.Button5);
    EXPECT_TRUE(keys.asked.last().contains(QStringLiteral("YENİ SONUÇ")));
    EXPECT_EQ(keyboardOn(&form), "Button5");

    // "Stok Eşitle": "Evet", then the notice; the finished stocktake's areas
    // are disabled, so the keyboard goes to the list of stocktakes, where the
    // arrow keys choose another one.
    press(form.Button6);
    EXPECT_EQ(keys.asked.last(), QStringLiteral("Stok Sayımı Başarıyla İşlendi"));
    EXPECT_FALSE(form.gb4->isEnabled());
    EXPECT_EQ(keyboardOn(&form), "DBGrid1");
    EXPECT_EQ(env.db.scalar("select sum(STADET) from STOK where STUID = :U", {{"U", QString::number(env.tea)}})
                  .toInt(),
              5);
}

// The product card's one keyboard loop: F2 starts a product, its name is
// typed, Enter ends it. Enter on an empty name asks "Ürün İsmi Boş
// Geçilemez..": "Hayır" keeps the keyboard in the name, "Evet" deletes the
// new product and the keyboard goes on where F2 starts the next one, without
// a click.
TEST(QuestionsFocus, TheProductCardsEmptyNameQuestionKeepsTheKeyboardLoop) {
    ProductEnv env;
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}});
    TForm8* card = env.openCard();
    ASSERT_TRUE(focusThroughWindow(card->DBGrid1));
    KeyedDialogs keys;
    QWindow* win = card->window()->windowHandle();
    const int products = env.db.scalar("select count(*) from URUNLER").toInt();

    env.barcodeAnswers << "0";
    QTest::keyClick(win, Qt::Key_F2);
    ASSERT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), products + 1);
    ASSERT_EQ(keyboardOn(card), "DBEdit3");

    // "Hayır": the name is still to be typed, and the keys reach it.
    keys.yes = false;
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_EQ(keys.asked.size(), 1);
    EXPECT_TRUE(keys.asked.last().startsWith(QStringLiteral("Ürün İsmi Boş Geçilemez..")));
    EXPECT_EQ(keyboardOn(card), "DBEdit3");
    QTest::keyClick(win, 'S');
    EXPECT_EQ(card->DBEdit3->text(), QStringLiteral("S"));
    QTest::keyClick(win, Qt::Key_Backspace);

    // "Evet": the new product goes; F2 starts the next one at once.
    keys.yes = true;
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_EQ(keys.asked.size(), 2);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), products);
    EXPECT_EQ(keyboardOn(card), "Edit1");
    const int asked = env.barcodeQuestions;
    env.barcodeAnswers << "";
    QTest::keyClick(win, Qt::Key_F2);
    EXPECT_EQ(env.barcodeQuestions, asked + 1);
}

// The group's delete question typed on the real input box with the
// program's capitals on: a small "e" reaches the screen as typed and
// cancels with the message; only a capital "E" deletes.
TEST(QuestionsFocus, TheGroupDeleteQuestionKeepsTheLetterAsTyped) {
    ProductEnv env;
    caps::force();
    env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP3', 'SİLİNECEK', 20)");
    TForm6 form;
    form.resize(800, 600);
    form.openList();
    ASSERT_TRUE(form.ib1->locate("UGRUPADI", {QStringLiteral("SİLİNECEK")}));
    ASSERT_TRUE(focusThroughWindow(form.DBGrid1));
    const auto groupLeft = [&] {
        return env.db.scalar("select count(*) from URUNGRUP where UGRUPADI = 'SİLİNECEK'").toInt();
    };
    {
        KeyedDialogs keys;
        keys.typed = QStringLiteral("e");
        press(form.Button4);
        EXPECT_EQ(groupLeft(), 1);
        EXPECT_EQ(keys.asked, QStringList({QStringLiteral("Eminmisiniz(E/H)"),
                                           QStringLiteral("Aktif Kayıt Yok veya Silme İptal Edildi..")}));
    }
    {
        KeyedDialogs keys;
        keys.typed = QStringLiteral("E");
        press(form.Button4);
        EXPECT_EQ(groupLeft(), 0);
        EXPECT_EQ(keys.asked, QStringList({QStringLiteral("Eminmisiniz(E/H)")}));
    }
    caps::release();
}
