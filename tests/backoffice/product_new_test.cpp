// New products and barcodes: the barcode dialog, "Ekle (F2)" by system and
// typed barcode, the defaults and group VAT, "YB", the extra barcodes.
#include "backoffice/product_card.h"
#include "backoffice/product_new.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "tests/backoffice/product_env.h"
#include "tests/fixtures/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace P = backoffice::products;

namespace {
// The next counter value the generator gives.
void setCounter(ProductEnv& env, qint64 next) {
    env.db.exec(QString("alter sequence GEN_BRKD_ID restart with %1").arg(next - 1));
}
QVariant column(ProductEnv& env, const QString& barcode, const QString& col) {
    return env.db.scalar("select " + col + " from URUNLER where UBARKOD = :B", {{"B", barcode}});
}
} // namespace

TEST(ProductNew, BarcodeDialog) {
    ProductEnv env;
    TForm8* card = env.openCard();
    TForm37 d(card);
    d.show();
    QTest::keyClicks(d.Edit1, "12a");
    EXPECT_EQ(d.Edit1->text(), "12");
    EXPECT_EQ(d.Label2->text(), "Sadece Rakam Girilir!");
    d.Edit1->setText("0");
    d.cxButton2->click();
    EXPECT_TRUE(d.isVisible()); // a lone 0 is no barcode
    d.Edit1->setText("1234");
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    EXPECT_EQ(d.Label2->text(), "Barkod Min 5 Rakamdır");
    EXPECT_TRUE(d.isVisible());
    d.Edit1->setText("12345");
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(card->brkd, "12345");

    TForm37 d2(card);
    d2.show();
    d2.cxButton1->click();
    EXPECT_EQ(card->brkd, "0");
    TForm37 d3(card);
    d3.show();
    d3.Edit1->setText("4444");
    QTest::keyClick(d3.Edit1, Qt::Key_Escape);
    EXPECT_EQ(card->brkd, "");
    EXPECT_FALSE(d3.isVisible());
}

// "Ekle (F2)" with a new system barcode: the counter becomes a 13-digit code
// beginning "100", the product gets the defaults and is stored at once.
TEST(ProductNew, SystemBarcode) {
    struct Case {
        qint64 counter;
        QString barcode;
    };
    for (const Case& c : {Case{27, "1000000000276"}, Case{123456789, "1001234567894"}}) {
        ProductEnv env;
        setCounter(env, c.counter);
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP1', 'SUT', 1)");
        TForm8* card = env.openCard();
        env.barcodeAnswers << "0";
        QTest::keyClick(card->DBGrid1, Qt::Key_F2);
        EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 1);
        EXPECT_EQ(env.db.scalar("select UBARKOD from URUNLER").toString(), c.barcode);
        EXPECT_EQ(env.db.scalar("select BRKDNO from BRKD").toLongLong(), c.counter);
        const QVariantList row =
            env.db
                .rows("select UKOD, UID, UKDVDAHILMI, UAKPAS, UBIRIM, UPARTINO, UKDVMATRAH, UDEPOALTSINIR, "
                      "UDEPOUSTSINIR, USTKGTAR, USONSATFIY from URUNLER")
                .first();
        EXPECT_EQ(row.at(0).toString(), row.at(1).toString());
        EXPECT_EQ(row.mid(2, 4), (QVariantList{"E", "P", "ADET", "TL"}));
        EXPECT_EQ(row.at(6).toInt(), 20); // no group yet: 20
        EXPECT_EQ(row.at(7).toInt(), 2);
        EXPECT_EQ(row.at(8).toInt(), 50);
        EXPECT_EQ(row.at(9).toDate(), env.today());
        EXPECT_EQ(row.at(10).toDouble(), 0.0);
        // The audit row names the bare counter number.
        EXPECT_EQ(env.audit("ÜRÜN EKLEME"),
                  QStringList{QString::number(c.counter) + " : ÜRÜN EKLENDİ|" + row.at(1).toString() + "|" +
                              QString::number(c.counter) + "|ÜRÜNLER"});
        EXPECT_EQ(card->ib1->state(), ib::DataSetState::Edit);

        // The next product takes over the groups of the last one saved: VAT of its group.
        card->ib1->fieldByName("UGRUP1").setAsString("SUT");
        card->Kaydet();
        env.barcodeAnswers << "0";
        card->Ekle();
        EXPECT_EQ(env.db
                      .scalar("select UKDVMATRAH from URUNLER where UGRUP1 = 'SUT' and UID = (select "
                              "max(UID) from URUNLER)")
                      .toInt(),
                  1);
    }
}

// "Ekle (F2)" with a typed barcode: a new product unless a product already owns the code.
TEST(ProductNew, TypedBarcode) {
    ProductEnv env;
    const qint64 owner =
        env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"OBRK2", "4006381333931\r\n55555"}});
    TForm8* card = env.openCard();
    struct Case {
        const char* code;
        bool created;
    };
    for (const Case& c : {Case{"8690000000028", true}, Case{"12345", true}, Case{"8690000000011", false},
                          Case{"55555", false}, Case{"4006381333931", false}}) {
        const int before = env.db.scalar("select count(*) from URUNLER").toInt();
        env.barcodeAnswers << c.code;
        card->Ekle();
        const int after = env.db.scalar("select count(*) from URUNLER").toInt();
        EXPECT_EQ(after, before + (c.created ? 1 : 0)) << c.code;
        if (c.created) {
            EXPECT_EQ(column(env, c.code, "UAKPAS").toString(), "P");
            EXPECT_TRUE(column(env, c.code, "USTKGTAR").isNull());
        } else {
            EXPECT_EQ(card->currentUid(), owner) << c.code;
        }
    }
    EXPECT_EQ(env.audit("ÜRÜN EKLEME").size(), 2);
}

TEST(ProductNew, NewBarcodeAndUnlockBehindTheAccessCode) {
    ProductEnv env;
    setCounter(env, 27);
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}});
    TForm8* card = env.openCard();
    card->openList(P::byId(uid));
    env.dialogs.expectPassword(QString("0000"), "Şifre Giriniz(E/H)");
    card->newSystemBarcode();
    EXPECT_EQ(env.db.scalar("select UBARKOD from URUNLER").toString(), "8690000000011");
    env.dialogs.expectPassword(QString("4321"));
    card->newSystemBarcode();
    EXPECT_EQ(env.db.scalar("select UBARKOD from URUNLER").toString(), "1000000000276");

    EXPECT_TRUE(card->DBEdit2->isReadOnly());
    env.dialogs.expectPassword(QString("1"));
    card->unlockBarcode();
    EXPECT_TRUE(card->DBEdit2->isReadOnly());
    env.dialogs.expectPassword(QString("4321"));
    card->unlockBarcode();
    EXPECT_FALSE(card->DBEdit2->isReadOnly());
}

TEST(ProductNew, ExtraBarcodes) {
    ProductEnv env;
    const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"OBRK2", "77777777"}});
    env.addProduct({{"UBARKOD", "11111111"}, {"UAD", "BİR"}});
    env.addProduct({{"UBARKOD", "22222222"}, {"UAD", "İKİ"}, {"OBRK2", "11111111"}});
    TForm8* card = env.openCard();
    card->openList(P::byId(uid));
    auto extra = [&] {
        return env.db.scalar("select OBRK2 from URUNLER where UID = :U", {{"U", uid}}).toString();
    };

    env.typeEnter(card->Edit6, "1234567"); // 7 digits: nothing
    EXPECT_EQ(extra(), "77777777");
    EXPECT_TRUE(card->Edit6->text().isEmpty());
    env.typeEnter(card->Edit6, "12345678");
    EXPECT_EQ(extra(), "77777777\r\n12345678");
    EXPECT_EQ(env.audit("ÜRÜN BİRLEŞTİRME"), QStringList{"12345678 :ÜRÜN BİRLEŞTİRİLDİ: 8690000000011|" +
                                                         QString::number(uid) + "|8690000000011|ÜRÜNLER"});
    env.typeEnter(card->Edit6, "12345678");
    EXPECT_EQ(env.dialogs.lastText(), "Bu barkod bu üründe tanımlı..");
    env.typeEnter(card->Edit6, "11111111"); // two other products own it
    EXPECT_TRUE(env.dialogs.lastText().startsWith("Bu Barkodda birden fazla ürün bulundu."));
    env.dialogs.expectQuestion(false, "Ürün Adı: İKİ");
    env.typeEnter(card->Edit6, "22222222");
    EXPECT_EQ(env.dialogs.lastText(), "İşlem İptal Edildi");
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 3);
    EXPECT_EQ(extra(), "77777777\r\n12345678");
    // Letters never reach the field.
    QTest::keyClicks(card->Edit6, "12ab");
    EXPECT_EQ(card->Edit6->text(), "12");
}

// The groups of "Ür.Grup1" in the Turkish alphabet's order; choosing or
// typing a group gives the product that group's VAT, or 20 for a group
// without a row; "O.Kdv %" follows the product that becomes current, also a
// new one; and after the empty-name question's "Evet" the keyboard goes on
// in the same loop (F2 asks for the next barcode).
TEST(ProductNew, GroupVatTheCalculatorsVatAndTheKeyboardLoop) {
    ProductEnv env;
    for (const char* g : {"TEMİZLİK 20", "İÇECEK 10", "ŞEKERLEME 1", "GIDA 1", "ÇAY 10", "IŞIK 20"}) {
        const QStringList parts = QString::fromUtf8(g).split(' ');
        env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP1', :A, :K)",
                    {{"A", parts[0]}, {"K", parts[1].toInt()}});
    }
    TForm8* card = env.openCard();
    card->fillPickLists();
    QStringList groups;
    for (int i = 0; i < card->DBComboBox2->count(); ++i)
        if (!card->DBComboBox2->itemText(i).isEmpty()) groups << card->DBComboBox2->itemText(i);
    EXPECT_EQ(groups, (QStringList{"ÇAY", "GIDA", "IŞIK", "İÇECEK", "ŞEKERLEME", "TEMİZLİK"}));

    // A new product without groups: VAT 20, and the calculator knows it.
    card->Edit10->setText("1"); // what a product before it left there
    env.barcodeAnswers << "0";
    QTest::keyClick(card->DBGrid1, Qt::Key_F2);
    ASSERT_EQ(card->ib1->recordCount(), 1);
    EXPECT_EQ(card->ib1->fieldByName("UKDVMATRAH").asInteger(), 20);
    EXPECT_EQ(card->Edit10->text(), "20");

    // "Ür.Grup1" typed: each group's VAT, 20 for one without a row.
    struct Case {
        const char* group;
        int vat;
    };
    for (const Case& c : {Case{"İÇECEK", 10}, Case{"YENİ", 20}, Case{"ŞEKERLEME", 1}}) {
        SCOPED_TRACE(c.group);
        card->DBComboBox2->lineEdit()->clear();
        typeLetters(card->DBComboBox2->lineEdit(), QString::fromUtf8(c.group));
        EXPECT_EQ(card->ib1->fieldByName("UGRUP1").asString(), QString::fromUtf8(c.group));
        EXPECT_EQ(card->ib1->fieldByName("UKDVMATRAH").asInteger(), c.vat);
    }
    card->DBComboBox2->setCurrentIndex(card->DBComboBox2->findText("İÇECEK")); // chosen from the list
    EXPECT_EQ(card->ib1->fieldByName("UKDVMATRAH").asInteger(), 10);
    card->ib1->fieldByName("UAD").setAsString("SODA");
    card->Kaydet();
    EXPECT_EQ(env.db.scalar("select UKDVMATRAH from URUNLER where UAD = 'SODA'").toInt(), 10);

    // The next product takes the group İÇECEK: VAT 10 in the calculator too;
    // a buy price of 8 gives 8,8 with it.
    env.barcodeAnswers << "0";
    QTest::keyClick(card->DBGrid1, Qt::Key_F2);
    EXPECT_EQ(card->ib1->fieldByName("UKDVMATRAH").asInteger(), 10);
    EXPECT_EQ(card->Edit10->text(), "10");
    card->ib1->fieldByName("USONALFIYAT").setAsFloat(8);
    card->DBEdit7->setText("8");
    card->vatCalc();
    EXPECT_EQ(card->sp8->text(), "8,8");

    // Enter on the empty name: the question, "Evet" deletes the product, and
    // the next key of the loop (F2) works without a click.
    ASSERT_TRUE(focusThroughWindow(card->DBEdit3));
    const int products = env.db.scalar("select count(*) from URUNLER").toInt();
    env.dialogs.expectQuestion(true, "Ürün İsmi Boş Geçilemez..");
    keyThroughWindow(card->DBEdit3, Qt::Key_Return);
    EXPECT_EQ(env.dialogs.pending(), 0);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), products - 1);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(card->isAncestorOf(focused)) << focused->objectName().toStdString();
    EXPECT_TRUE(focused->isEnabled());
    const int asked = env.barcodeQuestions;
    env.barcodeAnswers << "";
    keyThroughWindow(focused, Qt::Key_F2);
    EXPECT_EQ(env.barcodeQuestions, asked + 1);
}
