// Product groups TForm6, quick-product definitions TForm35 and expenses
// TForm20 on the product card's test bench: each change committed (read
// through the second connection), the refusals and their messages.
#include "backoffice/expenses.h"
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "backoffice/quick_definitions.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"
#include "shell/datamodule.h"
#include "common/capitals.h"
#include "common/kvayarlar.h"
#include "tests/backoffice/product_env.h"
#include "tests/fixtures/window_input.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// The product card's bench, with the till's quick pages titled.
struct SmallScreensEnv : ProductEnv {
    // Writes the titles of the till's eleven quick pages into the MENU settings as SAYFA1 to
    // SAYFA11. The quick-definition screen lists them and the title test matches against them, so
    // pages 8 to 11 keep their mixed case.
    SmallScreensEnv() {
        const char* pages[] = {"GIDA", "İÇECEK", "ŞEKERLEME", "TEMİZLİK", "KOZMETİK", "KIRTASİYE",
                               "ELEKTRONİK", "Sayfa8", "Sayfa9", "Sayfa10", "Sayfa11"};
        for (int i = 0; i < 11; ++i)
            KvAyarlar::write("MENU", QStringLiteral("SAYFA%1").arg(i + 1), QString::fromUtf8(pages[i]));
    }
};

} // namespace

// ---------------------------------------------------------------- groups

TEST(ProductGroups, ANewGroupIsStoredInCapitalsAndListedByLevelThenName) {
    ProductEnv env;
    TForm6 form;
    form.openList();
    const int before = env.db.scalar("select count(*) from URUNGRUP").toInt();
    struct Row {
        const char *level, *name, *vat;
    } rows[] = {{"GRUP2", "zeytin", "10"}, {"GRUP1", "şeker", "1"}, {"GRUP1", "ayran", "20"}};
    // Each row goes through Ekle, with the level set in both the combo and the field and the name
    // typed letter by letter in lower case, then through Kaydet.
    for (const Row& r : rows) {
        form.Ekle();
        form.DBComboBox1->setCurrentText(r.level);
        form.ib1->fieldByName("UGRUPNO").setAsString(r.level);
        typeLetters(form.DBEdit1, QString::fromUtf8(r.name)); // Turkish letters too
        form.ib1->fieldByName("UGRUPKDV").setAsInteger(QString(r.vat).toInt());
        ASSERT_TRUE(form.Kaydet());
    }
    EXPECT_EQ(env.db.scalar("select count(*) from URUNGRUP").toInt(), before + 3);
    // Stored upper-cased by Turkish rules: "şeker" becomes ŞEKER, and "zeytin" becomes ZEYTİN with
    // a dotted capital I.
    EXPECT_EQ(env.db.scalar("select UGRUPKDV from URUNGRUP where UGRUPADI = 'ŞEKER'").toInt(), 1);
    // No lower-case name reached the table.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNGRUP where UGRUPADI = 'zeytin'").toInt(), 0);

    form.openList();
    QStringList seen;
    for (form.ib1->first(); !form.ib1->eof(); form.ib1->next())
        seen << form.ib1->fieldByName("UGRUPNO").asString() + "/" + form.ib1->fieldByName("UGRUPADI").asString();
    // The list orders by level and then by name: GRUP1/AYRAN, GRUP1/ŞEKER, then GRUP2/ZEYTİN.
    const int ayran = seen.indexOf("GRUP1/AYRAN"), seker = seen.indexOf("GRUP1/ŞEKER"),
              zeytin = seen.indexOf("GRUP2/ZEYTİN");
    ASSERT_GE(ayran, 0);
    EXPECT_LT(ayran, seker);
    EXPECT_LT(seker, zeytin);
}

TEST(ProductGroups, OnlyACapitalEDeletesAndTheDeletionIsCommitted) {
    ProductEnv env;
    env.db.exec("insert into URUNGRUP (UGRUPNO, UGRUPADI, UGRUPKDV) values ('GRUP3', 'SİLİNECEK', 20)");
    TForm6 form;
    form.openList();
    ASSERT_TRUE(form.ib1->locate("UGRUPADI", {QStringLiteral("SİLİNECEK")}));

    const QString cancelled = QStringLiteral("Aktif Kayıt Yok veya Silme İptal Edildi..");
    // A lower-case e, a no and the whole word are all refused with the same message; only a single
    // capital E deletes.
    for (const QString& answer : {QStringLiteral("e"), QStringLiteral("H"), QStringLiteral("EVET")}) {
        env.dialogs.expectInput(answer, "Eminmisiniz(E/H)");
        EXPECT_FALSE(form.Sil()) << answer.toStdString();
        EXPECT_EQ(env.dialogs.lastText(), cancelled);
    }
    // A cancelled input box deletes nothing either, so the row is still there after all four
    // refusals.
    env.dialogs.expectInput(std::nullopt, "Eminmisiniz(E/H)");
    EXPECT_FALSE(form.Sil());
    EXPECT_EQ(env.db.scalar("select count(*) from URUNGRUP where UGRUPADI = 'SİLİNECEK'").toInt(), 1);

    env.dialogs.expectInput(QStringLiteral("E"), "Eminmisiniz(E/H)");
    EXPECT_TRUE(form.Sil());
    // Read through the second connection, so the deletion is committed.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNGRUP where UGRUPADI = 'SİLİNECEK'").toInt(), 0);
}

// ---------------------------------------------------------------- quick buttons

namespace {

// Picks the page by its exact title in ListBox1 and the button number in ComboBox2. A failing
// ASSERT leaves only this helper, not the test.
void choose(TForm35& form, const QString& page, const QString& button) {
    const auto items = form.ListBox1->findItems(page, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << page.toStdString();
    form.ListBox1->setCurrentItem(items.first());
    form.ComboBox2->setCurrentText(button);
}

void scan(ProductEnv& env, TForm35& form, const QString& code) {
    // Enter in Edit1 runs the look-up.
    env.typeEnter(form.Edit1, code);
}

} // namespace

TEST(QuickDefinitions, TheLookUpTakesOneProductByItsMainBarcode) {
    SmallScreensEnv env;
    const qint64 cay = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
    env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "A"}});
    env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "B"}});
    env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "C"}, {"OBRK2", "8690000000042"}});
    TForm35 form;

    struct Case {
        const char* code;
        const char* label4;
        qint64 id;
    } cases[] = {
        {"8690000000011", "Ürün Bulundu", cay},
        {"8690000000028", "Birden Fazla Ürün", 0},
        {"8690000000042", "Ürün Bulunamadı", 0}, // extra barcodes are not searched
        {"8690000009999", "Ürün Bulunamadı", 0},
    };
    for (const Case& c : cases) {
        scan(env, form, c.code);
        // Label4 tells the outcome and Label5 holds the product's id. An empty Label5 reads as 0,
        // which is what a missing or doubled product expects.
        EXPECT_EQ(form.Label4->text(), QString::fromUtf8(c.label4)) << c.code;
        EXPECT_EQ(form.Label5->text().toLongLong(), c.id) << c.code;
    }
    // None of the outcomes opens an information dialog; they show in Label4 only.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Information), 0);

    // Five characters are answered with a message, four are ignored, and six or more are looked
    // up.
    scan(env, form, "12345");
    EXPECT_EQ(env.dialogs.lastText(), QStringLiteral("Barkod en az 6 karakter olmalıdır"));
    env.dialogs.clearLog();
    scan(env, form, "1234"); // four characters: Enter does nothing
    EXPECT_EQ(env.dialogs.log().size(), 0);
}

TEST(QuickDefinitions, AddingPutsTheProductOnTheButtonOnceWithItsAuditRow) {
    SmallScreensEnv env;
    const qint64 cay = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
    const qint64 su = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "SU 5 LT"}});
    TForm35 form;
    // SAYFA2 is the page title the screen read from the settings.
    const QString page = form.SAYFA2;
    ASSERT_FALSE(page.isEmpty());

    scan(env, form, "8690000000011");
    choose(form, page, "7");
    ASSERT_TRUE(form.Ekle());
    // The HIZLI row holds the product's id, name and main barcode, joined here by '|' to compare
    // in one go.
    EXPECT_EQ(env.db.scalar("select HURID || '|' || HUAD || '|' || HUBARKOD from HIZLI "
                            "where HGRAD = :G and HUBUTONNO = '7'",
                            {{"G", page}})
                  .toString(),
              QString::number(cay) + "|ÇAY 1 KG|8690000000011");
    const QStringList audit = env.audit("EKLEME");
    ASSERT_EQ(audit.size(), 1);
    // The audit detail names the page and the button.
    EXPECT_EQ(audit.first(), "8690000000011 : HIZLI ÜRÜN EKLENDİ Sayfa:" + page + " Buton:7|" +
                                 QString::number(cay) + "|8690000000011|HIZLI");

    // The same button again, with another product: refused, nothing added.
    scan(env, form, "8690000000028");
    choose(form, page, "7");
    EXPECT_FALSE(form.Ekle());
    // The message must start with these two lines; the text after them is not checked.
    EXPECT_TRUE(env.dialogs.lastText().startsWith("Belirtilen Grup Adında Belirtilen Butona Tanımlama var\n\r"
                                                  "Lütfen Başkan Butona kayıt yapın"));
    EXPECT_EQ(env.db.scalar("select count(*) from HIZLI where HURID = :U", {{"U", QString::number(su)}}).toInt(),
              0);
    EXPECT_EQ(env.audit("EKLEME").size(), 1);

    // Nothing chosen: nothing added, no message.
    env.dialogs.clearLog();
    // With no page chosen, Ekle returns false without any message.
    form.ListBox1->setCurrentItem(nullptr);
    EXPECT_FALSE(form.Ekle());
    EXPECT_EQ(env.dialogs.log().size(), 0);
}

TEST(QuickDefinitions, TheCardSendsItsCurrentProductToTheNextButton) {
    SmallScreensEnv env;
    env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
    // Gives the product one unit of stock before the card lists it.
    env.addStock(env.db.scalar("select UID from URUNLER").toLongLong(), 1);
    TForm8* card = env.openCard();
    card->listAll();
    ASSERT_TRUE(card->SpeedButton1->isEnabled());
    card->SpeedButton1->click();
    ASSERT_NE(Form35, nullptr);
    EXPECT_EQ(Form35->Edit1->text(), "8690000000011");
    EXPECT_EQ(Form35->Label4->text(), "Ürün Bulundu");
    Form35->ComboBox2->setCurrentText("7");
    TForm35* open = Form35;
    // A second click reuses the open Form35 and moves on to the next button, from 7 to 8.
    card->SpeedButton1->click();
    EXPECT_EQ(Form35, open);
    EXPECT_EQ(Form35->ComboBox2->currentText(), "8");
    delete Form35;
    // Deleting the screen clears the Form35 pointer.
    EXPECT_EQ(Form35, nullptr);
}

TEST(QuickDefinitions, SearchEditAndDeleteAreCommitted) {
    SmallScreensEnv env;
    env.db.exec("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values "
                "('GIDA', '1', '1', 'ÇAY %50 İNDİRİM', '111111')");
    env.db.exec("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values "
                "('GIDA', '2', '2', 'ÇAY 500 G', '222222')");
    TForm35 form;

    // A "%" typed into the criterion matches itself, not anything.
    form.RadioButton3->setChecked(true);
    env.typeEnter(form.Edit2, "%5");
    // Taken literally, "%5" is found only in "ÇAY %50 İNDİRİM"; as a wildcard it would also match
    // "ÇAY 500 G".
    EXPECT_EQ(form.ib1->recordCount(), 1);
    form.RadioButton2->setChecked(true);
    env.typeEnter(form.Edit2, "2222");
    // Under RadioButton2, "2222" finds the row whose HUBARKOD is 222222.
    ASSERT_EQ(form.ib1->recordCount(), 1);

    // A new page title typed in the grid moves the button there.
    form.ib1->edit();
    form.ib1->fieldByName("HGRAD").setAsString("İÇECEK");
    // The new HGRAD, read back through the second connection, shows that Kaydet commits.
    ASSERT_TRUE(form.Kaydet());
    EXPECT_EQ(env.db.scalar("select HGRAD from HIZLI where HUBARKOD = '222222'").toString(), "İÇECEK");

    env.dialogs.expectQuestion(false, "SİLMEK");
    // Answered no, seciliSil returns false and the row stays.
    EXPECT_FALSE(form.seciliSil());
    env.dialogs.expectQuestion(true, "SİLMEK");
    EXPECT_TRUE(form.seciliSil());
    EXPECT_EQ(env.db.scalar("select count(*) from HIZLI where HUBARKOD = '222222'").toInt(), 0);
}

// A page title typed into the list, with the capitals forced as the program
// runs: the button lands on the till's page of that title as the title is
// written ("sayfa10" typed is the page "Sayfa10"), whatever the case.
TEST(QuickDefinitions, ATitleTypedInTheListLandsOnThePageOfThatTitle) {
    SmallScreensEnv env;
    env.db.exec("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) values "
                "('GIDA', '1', '1', 'ÇAY 500 G', '222222')");
    // Forces capitals as the till runs. The Release guard undoes it when the test leaves, also
    // after a failed ASSERT.
    caps::force();
    struct Release {
        ~Release() { caps::release(); }
    } release;
    TForm35 form;
    // Shown and sized so typing through the window reaches the grid's cell.
    form.resize(900, 500);
    form.show();
    ASSERT_TRUE(form.ib1->active() && form.ib1->recordCount() == 1);
    const QString stored = "select HGRAD from HIZLI where HUBARKOD = '222222'";

    // Typed through the window into the grid's cell, then "Kaydet".
    const int column = form.DBGrid1->columnForField("HGRAD");
    form.DBGrid1->setCurrentIndex(form.DBGrid1->model()->index(0, column));
    // Typed as key presses into the HGRAD cell; Return then leaves the editor.
    ASSERT_TRUE(typeThroughWindow(form.DBGrid1, "sayfa10"));
    keyThroughWindow(form.DBGrid1, Qt::Key_Return);
    form.Kaydet(); // the row may be posted already by leaving the cell
    // Commits whatever the cell or Kaydet posted, so the second connection can read it.
    dm1->commit();
    EXPECT_EQ(env.db.scalar(stored).toString(), "Sayfa10");

    struct Case {
        const char* typed;
        const char* page;
    };
    // Each typed title is matched to a page title whatever its case and surrounding spaces, and is
    // stored in that title's spelling. "YENİ SAYFA" is no page's title, so it is stored as typed.
    for (const Case& c : {Case{"içecek", "İÇECEK"}, Case{" gıda ", "GIDA"}, Case{"SAYFA8", "Sayfa8"},
                          Case{"YENİ SAYFA", "YENİ SAYFA"}}) {
        SCOPED_TRACE(c.typed);
        form.ib1->edit();
        form.ib1->fieldByName("HGRAD").setAsString(QString::fromUtf8(c.typed));
        ASSERT_TRUE(form.Kaydet());
        EXPECT_EQ(env.db.scalar(stored).toString(), QString::fromUtf8(c.page));
    }
}

// ---------------------------------------------------------------- expenses

TEST(Expenses, TheTotalFollowsTheListedRows) {
    ProductEnv env;
    TForm20 form;
    // An empty list totals 0.
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Toplam: 0.-TL"));
    const QDate today = env.today();
    // Three of today's expenses, 100 + 50.5 + 20 = 170.5, are shown as 170,5. The one from three
    // days back is outside the listed dates until the first picker goes back seven days, which
    // makes 177.5.
    for (double amount : {100.0, 50.5, 20.0})
        env.db.exec("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR) values (:T, 'SU', 'KASA1', '', :A)",
                    {{"T", today}, {"A", amount}});
    env.db.exec("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR) values (:T, 'MUTFAK', 'KASA1', "
                "'ÇAY OCAĞI', 7)",
                {{"T", today.addDays(-3)}});
    form.listDates();
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Toplam: 170,5.-TL"));

    form.mc1->setDate(today.addDays(-7)); // the list follows the pickers
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Toplam: 177,5.-TL"));
    // "ocağı" in lower case finds 'ÇAY OCAĞI' in GDURUM, so the filter ignores case with Turkish
    // letters, and the total follows it to 7.
    env.typeEnter(form.cxTextEdit1, "ocağı");
    EXPECT_EQ(form.ibg->recordCount(), 1);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Toplam: 7.-TL"));
}

TEST(Expenses, EachChangeIsCommittedAtOnce) {
    ProductEnv env;
    TForm20 form;
    ASSERT_TRUE(focusThroughWindow(&form)); // its keys work while it is the active window
    // F2 opens an insert with today's date already in GTAR.
    keyThroughWindow(&form, Qt::Key_F2);
    ASSERT_EQ(form.ibg->state(), ib::DataSetState::Insert);
    EXPECT_EQ(form.ibg->fieldByName("GTAR").asDate(), env.today());
    form.kindEdit->setCurrentText(QStringLiteral("ELEKTRİK"));
    form.ibg->fieldByName("GACIKLAMA").setAsString("ELEKTRİK");
    ASSERT_TRUE(typeThroughWindow(form.tillEdit, "KASA1"));
    // The amount is typed with a decimal comma, and F4 saves it.
    ASSERT_TRUE(typeThroughWindow(form.amountEdit, "250,75"));
    keyThroughWindow(form.amountEdit, Qt::Key_F4);
    // Seen by another connection (the cash report on another PC) at once.
    EXPECT_EQ(env.db.scalar("select GTUTAR from GIDER where GACIKLAMA = 'ELEKTRİK' and GCIKKASA = 'KASA1'")
                  .toDouble(),
              250.75);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Toplam: 250,75.-TL"));

    // Degistir, a new amount and Kaydet are committed at once as well.
    form.Degistir();
    form.ibg->fieldByName("GTUTAR").setAsFloat(300);
    ASSERT_TRUE(form.Kaydet());
    EXPECT_EQ(env.db.scalar("select GTUTAR from GIDER where GACIKLAMA = 'ELEKTRİK'").toDouble(), 300.0);

    form.Degistir();
    form.ibg->fieldByName("GTUTAR").setAsFloat(1);
    // Iptal drops the unsaved 1 and puts back the stored 300.
    form.Iptal();
    EXPECT_EQ(form.ibg->fieldByName("GTUTAR").asFloat(), 300.0);

    env.dialogs.expectQuestion(false, "Ödeme Silmek");
    EXPECT_FALSE(form.Sil());
    env.dialogs.expectQuestion(true, "Ödeme Silmek");
    EXPECT_TRUE(form.Sil());
    EXPECT_EQ(env.db.scalar("select count(*) from GIDER").toInt(), 0);
    // The total follows the deletion to 0.
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Toplam: 0.-TL"));
}

TEST(Expenses, TheExportWritesTheHeaderAndTheListedRows) {
    ProductEnv env;
    env.db.exec("insert into GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR) values (:T, 'SU', 'KASA1', "
                "'FATURA 12', 1234.5)",
                {{"T", env.today()}});
    TForm20 form;
    // excelAt writes the workbook and hands its path to the process starter to open.
    const QString path = form.excelAt();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(env.processes.opened(), QStringList{path});
    sheet::SheetTable table;
    QString error;
    ASSERT_TRUE(sheet::readFirstSheet(path, &table, &error)) << error.toStdString();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.rows.at(0), (QStringList{"Gider Tarihi", "Gider Adı", "Kasa Adı", "Açıklama", "Gider Tutarı"}));
    // The date comes out as day.month.year and the amount with a decimal comma.
    EXPECT_EQ(table.rows.at(1), (QStringList{"01.03.2024", "SU", "KASA1", "FATURA 12", "1234,5"}));
    EXPECT_EQ(env.dialogs.log().size(), 0); // opened: nothing to say
    QFile::remove(path);

    // A PC with no program for the workbook: the file is written all the
    // same, and the user is told where it is.
    env.processes.setStartResult(false);
    const QString unopened = form.excelAt();
    ASSERT_FALSE(unopened.isEmpty());
    EXPECT_TRUE(QFile::exists(unopened));
    // The message gives the path with the platform's separators.
    EXPECT_EQ(env.dialogs.lastText(), "Dosya yazıldı, ancak bu bilgisayarda onu açacak bir program bulunamadı.\n"
                                      "Dosyanın yeri: " + QDir::toNativeSeparators(unopened));
    QFile::remove(unopened);
}
