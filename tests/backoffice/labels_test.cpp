// Label printing from the product card: the print dialog TForm34, the
// copies per kind, what each kind prints (name, price, date, origin, shop
// name), the barcodes read back from the printed pictures, the templates,
// the audit rows and the refusals.
#include "backoffice/label_dialog.h"
#include "backoffice/labels.h"
#include "backoffice/product_card.h"
#include "backoffice/shelf_pool.h"
#include "platform/ib/ib.h"
#include "platform/report/builtin.h"
#include "platform/ui/dialogs.h"
#include "shell/mainform.h"
#include "shell/report_design_entries.h"
#include "shell/screens.h"
#include "tests/backoffice/label_pdf.h"
#include "tests/backoffice/product_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using backoffice::labels::Kind;
namespace L = backoffice::labels;

// What the print dialog is answered with.
struct DialogAnswer {
    // Typed into the dialog's count box; the default prints one label.
    QString count = "1";
    std::optional<bool> price, date; // unset: as the dialog opened
    QString printer;                 // unset: as preselected
    // A cancel rejects the dialog before anything is typed, so the other answers are ignored.
    bool cancel = false;
};

// Builds on ProductEnv. It sets every label printer to a "-Q" queue that TestPrinters knows, ticks
// the price and date settings, and saves the built-in 5-up design as report/bar52.fr3. It also
// answers every TForm34 from answer while recording what the dialog showed.
struct LabelEnv : ProductEnv {
    QTemporaryDir out;
    // Declared after out, because members are constructed in declaration order and the printers
    // need out's path.
    TestPrinters printers{out.path(), {"BESLI-Q", "UCLU-Q", "RAF1-Q", "RAF2-Q", "RAF3-Q", "RAF4-Q"}};
    ui::ModalRunner previousRunner;
    DialogAnswer answer;
    // What the dialog showed when it opened.
    bool priceAtOpen = false, dateShown = false, dateAtOpen = false;
    QString printerAtOpen;
    int dialogRuns = 0;

    LabelEnv() {
        // KAVRUN_KEEP_PDF=1 keeps the printed labels for a look.
        if (qEnvironmentVariableIsSet("KAVRUN_KEEP_PDF")) {
            out.setAutoRemove(false);
            qInfo("labels printed into %s", qPrintable(out.path()));
        }
        Form3->BESLI = "BESLI-Q";
        Form3->UCLU = "UCLU-Q";
        Form3->RAF1 = "RAF1-Q";
        Form3->RAF2 = "RAF2-Q";
        Form3->RAF3 = "RAF3-Q";
        Form3->RAF4 = "RAF4-Q";
        Form3->BARKOD_FIYAT = "E";
        Form3->BARKOD_TARIH = "E";
        Form3->BARKOD_FIRMA_ADI = "KAVRUN MARKET";
        Form3->INSTAGRAM_ADRES = "@kavrun.market";
        QDir().mkpath("report");
        report::builtinLabel5().saveToFile("report/bar52.fr3");
        // The runner is replaced for the life of the environment; the destructor restores the
        // previous one so later tests get the runner they had.
        previousRunner = ui::setModalRunner([this](QDialog& d) {
            auto* f = qobject_cast<TForm34*>(&d);
            // Any other dialog is rejected without counting. fillPrinters runs before anything is
            // read, so printerAtOpen holds the preselection.
            if (!f) return int(QDialog::Rejected);
            ++dialogRuns;
            f->fillPrinters();
            priceAtOpen = f->CheckBox1->isChecked();
            dateShown = !f->CheckBox2->isHidden();
            dateAtOpen = f->CheckBox2->isChecked();
            printerAtOpen = f->ComboBox1->currentIndex() < 0 ? QString() : f->ComboBox1->currentText();
            // The opening state is recorded before cancel is honoured, so a cancelled print still
            // reports what the dialog opened with.
            if (answer.cancel) return int(QDialog::Rejected);
            f->Edit1->setText(answer.count);
            if (answer.price) f->CheckBox1->setChecked(*answer.price);
            if (answer.date) f->CheckBox2->setChecked(*answer.date);
            if (!answer.printer.isNull()) f->ComboBox1->setCurrentText(answer.printer);
            // Clicking the print button runs the dialog's own checks, and the dialog's result is
            // what the caller sees.
            f->cxButton1->click();
            return f->result();
        });
    }
    ~LabelEnv() { ui::setModalRunner(previousRunner); }

    // extra overrides or adds columns to the default product, whose barcode 8690000000012 carries
    // a valid EAN-13 check digit.
    qint64 product(const QVariantMap& extra = {}) {
        QVariantMap p = {{"UBARKOD", "8690000000012"},
                         {"UAD", "ÇAY FİLİZ 1000 GR"},
                         {"USONSATFIY", 189.75},
                         {"UMENSEI", "YERLİ"},
                         {"USFIYDEGTAR", QDate(2024, 2, 20)}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            p.insert(it.key(), it.value());
        return addProduct(p);
    }
    TForm8* cardOn(qint64 uid) {
        TForm8* card = openCard();
        EXPECT_TRUE(card->openList(backoffice::products::byId(uid)));
        return card;
    }
    // Prints a kind from the card; the PDF written ("" when none).
    QString print(TForm8* card, Kind kind) {
        // Counting files before and after tells a new PDF apart from an older one, which
        // lastOutputFile would still return after a refusal or cancel.
        const int before = printers.outputFiles().size();
        L::printFromCard(*card, kind);
        return printers.outputFiles().size() > before ? printers.lastOutputFile() : QString();
    }
    // In the tests this is always called after print, so the first page is the one that print
    // prepared from the card's own report.
    const report::PreparedPage& firstPage(TForm8* card, Kind kind) {
        return L::cardReport(*card, kind).preparedPages().front();
    }
};

QStringList allTexts(const report::PreparedPage& page) {
    return page.texts();
}

} // namespace

// With a count of 12, the 5-up kind needs 3 pages, the 3-up kind 4, and every other kind one page
// per label. Each kind goes to its own printer; the ring label shares the 5-up printer. The card
// keeps the count and the printer, and each print adds one audit row.
TEST(Labels, TwelveLabelsGoOutAsThePagesEachKindHolds) {
    LabelEnv env;
    const qint64 uid = env.product();
    TForm8* card = env.cardOn(uid);
    env.answer.count = "12";
    struct Case {
        Kind kind;
        const char* printer;
        int pages;
        QSizeF size;
        const char* audit;
    } cases[] = {
        {Kind::Five, "BESLI-Q", 3, {102, 40}, " : 5Lİ ETİKET YAZDIRILDI ADET:12"},
        {Kind::Three, "UCLU-Q", 4, {100, 15}, " : 3LÜ ETİKET YAZDIRILDI ADET:12"},
        {Kind::Ring, "BESLI-Q", 12, {104, 15}, " : YÜZÜK ETİKET YAZDIRILDI ADET:12"},
        {Kind::Shelf1, "RAF1-Q", 12, {80, 38}, " : RAF1 YAZDIRILDI ADET:12"},
        {Kind::Shelf2, "RAF2-Q", 12, {38, 100}, " : RAF2 YAZDIRILDI ADET:12"},
        {Kind::Shelf3, "RAF3-Q", 12, {38, 60}, " : RAF3 YAZDIRILDI ADET:12"},
        {Kind::Shelf4, "RAF4-Q", 12, {60, 38}, " : RAF4 YAZDIRILDI ADET:12"},
    };
    QStringList audit;
    for (const Case& c : cases) {
        SCOPED_TRACE(L::info(c.kind).command.toStdString());
        const QString pdf = env.print(card, c.kind);
        ASSERT_FALSE(pdf.isEmpty()) << env.dialogs.lastText().toStdString();
        EXPECT_EQ(env.printers.printerOf(pdf), c.printer);
        EXPECT_EQ(labelpdf::pageCount(pdf), c.pages);
        const QSizeF size = labelpdf::pageSizeMm(pdf);
        EXPECT_NEAR(size.width(), c.size.width(), 0.5);
        EXPECT_NEAR(size.height(), c.size.height(), 0.5);
        EXPECT_EQ(card->kopya, 12);
        EXPECT_EQ(card->yazici, c.printer);
        // Each audit row joins the barcode and the kind's message with the uid, the barcode again
        // and the screen name, separated by "|".
        audit << QString("8690000000012") + c.audit + "|" + QString::number(uid) + "|8690000000012|ÜRÜNLER";
    }
    audit.sort();
    EXPECT_EQ(env.audit("BARKOD YAZDIRMA"), audit);
    // The copies themselves.
    EXPECT_EQ(L::copiesFor(Kind::Five, 12), 3);
    EXPECT_EQ(L::copiesFor(Kind::Five, 10), 2);
    EXPECT_EQ(L::copiesFor(Kind::Three, 12), 4);
    EXPECT_EQ(L::copiesFor(Kind::Three, 13), 5);
    EXPECT_EQ(L::copiesFor(Kind::Ring, 12), 12);
}

// Empty and zero counts are refused without a message and leave kopya 0. 501 is refused with a
// message, while 500 passes with the boxes as set. A label type whose printer is missing opens
// with no printer chosen; cancel prints nothing; Esc rejects.
TEST(Labels, TheDialogRefusesNothingAndMoreThanFiveHundredAndCancelPrintsNothing) {
    LabelEnv env;
    TForm34 dialog;
    // Type "r2" preselects the second shelf printer, RAF2-Q.
    dialog.bartipi = "r2";
    dialog.fillPrinters();
    EXPECT_EQ(dialog.ComboBox1->currentText(), "RAF2-Q");
    EXPECT_EQ(dialog.windowTitle(), "Yazdır");
    for (const char* text : {"", "0"}) {
        dialog.Edit1->setText(text);
        EXPECT_FALSE(dialog.Yazdir());
        EXPECT_EQ(dialog.choice().kopya, 0);
    }
    // Neither the empty nor the zero refusal showed any message.
    EXPECT_TRUE(env.dialogs.log().isEmpty());
    dialog.Edit1->setText("501");
    EXPECT_FALSE(dialog.Yazdir());
    EXPECT_EQ(env.dialogs.lastText(), "500 den fazla yazdıramazsınız");
    dialog.Edit1->setText("500");
    dialog.CheckBox1->setChecked(false);
    dialog.CheckBox2->setChecked(true);
    ASSERT_TRUE(dialog.Yazdir());
    EXPECT_EQ(dialog.choice().kopya, 500);
    EXPECT_EQ(dialog.choice().yazici, "RAF2-Q");
    EXPECT_FALSE(dialog.choice().fiyatgoster);
    EXPECT_TRUE(dialog.choice().tarihgoster);

    // A label type whose printer is not installed opens with no printer chosen.
    Form3->UCLU = "YOK";
    TForm34 other;
    other.bartipi = "3";
    // Type "3" looks up UCLU, now set to a name no printer has.
    other.fillPrinters();
    EXPECT_EQ(other.ComboBox1->currentIndex(), -1);

    // Cancel: no output, no audit row, kopya 0.
    TForm8* card = env.cardOn(env.product());
    // Cancel is answered before the count is typed, so the card's kopya stays 0.
    env.answer.cancel = true;
    EXPECT_TRUE(env.print(card, Kind::Shelf1).isEmpty());
    EXPECT_EQ(card->kopya, 0);
    EXPECT_TRUE(env.audit("BARKOD YAZDIRMA").isEmpty());
    // Esc closes the dialog as "İptal" does.
    TForm34 esc;
    esc.show();
    QTest::keyClick(esc.Edit1, Qt::Key_Escape);
    EXPECT_EQ(esc.result(), QDialog::Rejected);
    EXPECT_FALSE(esc.isVisible());
}

// Opening state per kind: price is ticked except on the ring label, and the date box is shown and
// ticked only on shelf labels. With both settings set to "H", the 5-up label opens unpriced, while
// a shelf label opens undated but still priced.
TEST(Labels, TheCheckBoxesOpenAsTheSettingsSayAndDecideWhatPrints) {
    LabelEnv env;
    TForm8* card = env.cardOn(env.product());
    struct Open {
        Kind kind;
        bool price, dateShown, date;
    } opens[] = {{Kind::Five, true, false, false},
                 {Kind::Three, true, false, false},
                 {Kind::Ring, false, false, false},
                 {Kind::Shelf1, true, true, true},
                 {Kind::Shelf4, true, true, true}};
    for (const Open& o : opens) {
        SCOPED_TRACE(int(o.kind));
        env.print(card, o.kind);
        EXPECT_EQ(env.priceAtOpen, o.price);
        EXPECT_EQ(env.dateShown, o.dateShown);
        EXPECT_EQ(env.dateAtOpen, o.date);
    }
    Form3->BARKOD_FIYAT = "H";
    Form3->BARKOD_TARIH = "H";
    env.print(card, Kind::Five);
    EXPECT_FALSE(env.priceAtOpen);
    env.print(card, Kind::Shelf2);
    EXPECT_FALSE(env.dateAtOpen);
    EXPECT_TRUE(env.priceAtOpen);

    // Price and date as ticked, on every shelf label; the 5-up label always
    // dates its labels with today.
    struct Shown {
        Kind kind;
        const char* dateText;
    } shelves[] = {{Kind::Shelf1, "Fiyat Değ.Tar: 20.02.2024"},
                   {Kind::Shelf2, "Fiy.Değ.Tar:20.02.2024"},
                   {Kind::Shelf3, "20.02.2024"},
                   {Kind::Shelf4, "20.02.2024"}};
    // Each shelf kind is printed once ticked and once unticked. Price and date are checked both in
    // the prepared page's texts and in the PDF text, while the name and the INSTAGRAM_ADRES text
    // must always print.
    for (const Shown& s : shelves) {
        SCOPED_TRACE(int(s.kind));
        for (bool on : {true, false}) {
            env.answer.price = on;
            env.answer.date = on;
            const QString pdf = env.print(card, s.kind);
            ASSERT_FALSE(pdf.isEmpty());
            const QString text = labelpdf::pageText(pdf, 1).simplified();
            const QStringList items = allTexts(env.firstPage(card, s.kind));
            EXPECT_EQ(items.contains(s.dateText), on) << items.join('|').toStdString();
            EXPECT_EQ(items.contains("189,75₺"), on) << items.join('|').toStdString();
            EXPECT_EQ(text.contains("189,75"), on) << text.toStdString();
            EXPECT_EQ(text.contains("20.02.2024"), on) << text.toStdString();
            EXPECT_TRUE(text.contains("ÇAY FİLİZ 1000 GR")) << text.toStdString();
            EXPECT_TRUE(text.contains("@kavrun.market")) << text.toStdString();
        }
    }
    env.answer.price = false;
    const QString five = env.print(card, Kind::Five);
    const QString text = labelpdf::pageText(five, 1);
    // With the price unticked, the 5-up label still prints the date and the shop name on each of
    // its five labels.
    EXPECT_EQ(text.count("01.03.2024"), 5) << text.toStdString();
    EXPECT_EQ(text.count("KAVRUN MARKET"), 5) << text.toStdString();
    EXPECT_FALSE(text.contains("189,75"));
}

// Only "YERLİ" prints the domestic line; null, empty and any other origin print the imported line,
// on all four shelf kinds.
TEST(Labels, TheOriginMemoSaysDomesticOnlyForYerli) {
    LabelEnv env;
    struct Case {
        QVariant origin;
        const char* text;
    } cases[] = {{"YERLİ", "* YERLİ ÜRÜN *"},
                 {QVariant(QMetaType(QMetaType::QString)), "* İTHAL ÜRÜN *"},
                 {"", "* İTHAL ÜRÜN *"},
                 {"ÇİN", "* İTHAL ÜRÜN *"}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own 12-digit barcode, counting up from 869000000100, so each origin
        // is printed from a distinct product.
        const qint64 uid =
            env.product({{"UBARKOD", QString("869000000%1").arg(100 + n++)}, {"UMENSEI", c.origin}});
        TForm8* card = env.cardOn(uid);
        for (Kind k : {Kind::Shelf1, Kind::Shelf2, Kind::Shelf3, Kind::Shelf4}) {
            const QString pdf = env.print(card, k);
            ASSERT_FALSE(pdf.isEmpty()) << env.dialogs.lastText().toStdString();
            EXPECT_TRUE(allTexts(env.firstPage(card, k)).contains(c.text)) << c.text;
        }
    }
}

// The six codes cover each branch of expectedReading: 12 and 13 digits as EAN-13, 8 and 7 as
// EAN-8, and 5 digits or letters as Code 128. Every barcode object of every kind must decode from
// a 1200 dpi picture to exactly that reading, check digit included.
TEST(Labels, BarcodesPrintAsTheirDigitsNeedAndReadBackFromThePicture) {
    LabelEnv env;
    struct Case {
        const char* code;
    } cases[] = {{"869000000001"}, {"4006381333931"}, {"96385074"}, {"9638507"}, {"12345"}, {"ABC-12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TForm8* card = env.cardOn(env.product({{"UBARKOD", c.code}, {"UAD", QString("ÜRÜN ") + c.code}}));
        for (const L::KindInfo& k : L::kinds()) {
            SCOPED_TRACE(k.command.toStdString());
            const QString pdf = env.print(card, k.kind);
            ASSERT_FALSE(pdf.isEmpty()) << env.dialogs.lastText().toStdString();
            const QImage picture = labelpdf::pageImage(pdf, 1, 1200);
            const report::PreparedPage& page = env.firstPage(card, k.kind);
            for (const QString& name : L::barcodeObjects(k.kind)) {
                // Each barcode object must appear exactly once on the first page. Its rectangle
                // and rotation tell readBarcode where to scan and in which direction.
                const auto items = page.itemsNamed(name);
                ASSERT_EQ(items.size(), 1u) << name.toStdString();
                EXPECT_EQ(labelpdf::readBarcode(picture, 1200, items[0]->rect, items[0]->object->rotation),
                          labelpdf::expectedReading(c.code))
                    << name.toStdString();
            }
        }
    }
}

TEST(Labels, AWrongCheckDigitPrintsNothingAndSaysWhy) {
    LabelEnv env;
    // 8690000000013 differs from the valid 8690000000012 only in its check digit.
    TForm8* card = env.cardOn(env.product({{"UBARKOD", "8690000000013"}}));
    for (const L::KindInfo& k : L::kinds()) {
        env.dialogs.clearLog();
        EXPECT_TRUE(env.print(card, k.kind).isEmpty());
        EXPECT_TRUE(env.dialogs.contains(
            "Etiket yazdırılmadı: EAN-13 barkodunun kontrol hanesi hatalı: 8690000000013"))
            << env.dialogs.lastText().toStdString();
    }
    EXPECT_TRUE(env.audit("BARKOD YAZDIRMA").isEmpty());
}

// With a dollar rate of 0 the price stays in dollars. At 32.4567, 10 dollars are 324.567 lira,
// printed rounded as 324,57₺; the ring label converts the same way.
TEST(Labels, ForeignPricesPrintInLiraAtTheRateOrInTheirOwnCurrency) {
    LabelEnv env;
    TForm8* dollar = env.cardOn(env.product({{"UPARTINO", "DOLAR"}, {"USONSATFIY", 10.0}}));
    Form3->setExchangeRates(0, 0);
    env.print(dollar, Kind::Shelf1);
    EXPECT_TRUE(allTexts(env.firstPage(dollar, Kind::Shelf1)).contains("10,00$"));
    Form3->setExchangeRates(32.4567, 0);
    env.print(dollar, Kind::Shelf1);
    EXPECT_TRUE(allTexts(env.firstPage(dollar, Kind::Shelf1)).contains("324,57₺"));
    env.answer.price = true; // the ring label opens with the price unticked
    env.print(dollar, Kind::Ring);
    EXPECT_TRUE(allTexts(env.firstPage(dollar, Kind::Ring)).contains("324,57₺"));

    // Called directly, priceText shows 2 euros as 2,00€ without a rate and as 2 × 35.5 = 71,00₺
    // with one. A TL product ignores the rate.
    L::Product euro;
    euro.price = 2;
    euro.currency = "EURO";
    L::Options o;
    EXPECT_EQ(L::priceText(euro, o), "2,00€");
    o.euroRate = 35.5;
    EXPECT_EQ(L::priceText(euro, o), "71,00₺");
    euro.currency = "TL";
    EXPECT_EQ(L::priceText(euro, o), "2,00₺");
}

TEST(Labels, TemplatesReplaceTheDesignAndAMissingObjectIsSkipped) {
    LabelEnv env;
    TForm8* card = env.cardOn(env.product({{"UAD", "KUTU [12 ADET]"}}));
    // raf2 without kfiyat: no price, no error.
    report::Report raf2 = report::builtinShelfLabel(2);
    // Drops kfiyat from every band of the built-in second shelf design. Saved as the template,
    // this design is then printed in place of the built-in one, with no price.
    for (auto& band : raf2.pages.front().bands)
        std::erase_if(band.objects,
                      [](const auto& o) { return o->name.compare("kfiyat", Qt::CaseInsensitive) == 0; });
    ASSERT_TRUE(raf2.saveToFile("report/raf2.fr3"));
    const QString pdf = env.print(card, Kind::Shelf2);
    ASSERT_FALSE(pdf.isEmpty()) << env.dialogs.lastText().toStdString();
    EXPECT_FALSE(labelpdf::pageText(pdf, 1).contains("189,75"));
    // Brackets in a name print as they are.
    EXPECT_TRUE(allTexts(env.firstPage(card, Kind::Shelf2)).contains("KUTU [12 ADET]"));

    // Without report/bar52.fr3 the 5-up label has no design: nothing prints.
    QFile::remove("report/bar52.fr3");
    env.dialogs.clearLog();
    EXPECT_TRUE(env.print(card, Kind::Five).isEmpty());
    EXPECT_TRUE(env.dialogs.contains("bar52")) << env.dialogs.lastText().toStdString();
    // The single audit row comes from the earlier Shelf2 print, so the refused 5-up print added
    // none.
    EXPECT_TRUE(env.audit("BARKOD YAZDIRMA").count() == 1);
}

// With no list open, each of the seven keys gives only the no-record message. The same happens on
// a list that found nothing, and the dialog never opens. With a product, F12 reaches the second
// shelf printer and F9 the 5-up printer.
TEST(Labels, EveryKeyRefusesAClosedOrEmptyList) {
    LabelEnv env;
    TForm8* card = env.openCard();
    const int keys[] = {Qt::Key_F9,  Qt::Key_F3, Qt::Key_F10, Qt::Key_F11,
                        Qt::Key_F12, Qt::Key_F6, Qt::Key_F8};
    for (int key : keys) {
        env.dialogs.clearLog();
        QTest::keyClick(card->Edit3, Qt::Key(key));
        EXPECT_EQ(env.dialogs.texts(), QStringList{"Aktif Kayıt Yok.."}) << key;
    }
    card->openList(backoffice::products::byBarcodeText("999999", false)); // finds nothing
    env.dialogs.clearLog();
    QTest::keyClick(card->Edit3, Qt::Key_F10);
    EXPECT_EQ(env.dialogs.texts(), QStringList{"Aktif Kayıt Yok.."});
    EXPECT_EQ(env.dialogRuns, 0); // refused before the dialog
    EXPECT_TRUE(env.printers.outputFiles().isEmpty());

    // With a product, the keys reach their kinds.
    card->openList(backoffice::products::byId(env.product()));
    QTest::keyClick(card->Edit3, Qt::Key_F12);
    EXPECT_EQ(env.printers.printerOf(env.printers.lastOutputFile()), "RAF2-Q");
    QTest::keyClick(card->Edit3, Qt::Key_F9);
    EXPECT_EQ(env.printers.printerOf(env.printers.lastOutputFile()), "BESLI-Q");
}

// The design entry for the first shelf label returns the card's own Shelf1 report object, with its
// template under the current folder. previewData fills a copy with a real product, so the copy
// prepares with that product's name. The pool entry likewise returns Form38's layout 2 report.
TEST(Labels, TheDesignEntriesEditTheScreensOwnReportsAndPreviewARealProduct) {
    LabelEnv env;
    env.product({{"UAD", "GÜNEŞ ÇAY 1 KG"}});
    backoffice::registerProductCard();
    const shell::DesignTarget raf1 = shell::designTargetFor("DizaynRaf1");
    ASSERT_NE(Form8, nullptr); // the entry creates the card
    // Compared by address, so editing through this target changes the very report the card prints
    // from.
    EXPECT_EQ(raf1.report, &L::cardReport(*Form8, Kind::Shelf1));
    EXPECT_EQ(raf1.templatePath, QDir::current().filePath("report/raf1.fr3"));
    report::Report preview = *raf1.report;
    shell::designerOptionsFor("DizaynRaf1").previewData(preview);
    ASSERT_TRUE(preview.prepare()) << preview.errorText().toStdString();
    EXPECT_TRUE(preview.preparedPages().front().texts().contains("GÜNEŞ ÇAY 1 KG"));

    const shell::DesignTarget pool = shell::designTargetFor("DizaynRafbrk");
    ASSERT_NE(Form38, nullptr);
    EXPECT_EQ(pool.report, &Form38->poolReport(2));
    report::Report poolPreview = *pool.report;
    shell::designerOptionsFor("DizaynRafbrk").previewData(poolPreview);
    ASSERT_TRUE(poolPreview.prepare()) << poolPreview.errorText().toStdString();
    EXPECT_TRUE(poolPreview.preparedPages().front().texts().contains("GÜNEŞ ÇAY 1 KG"));
    // Both are undone here, so the next test starts without this test's pool screen or
    // registrations.
    delete Form38;
    shell::clearProvided();
}
