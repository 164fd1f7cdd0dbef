// The designer edits the report in place and saves the template file.
#include "platform/report/builtin.h"
#include "platform/report/designer.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/report/report_fixture.h"

#include "common/capitals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace report;

namespace {

using DesignerTest = ReportTest;

TEST_F(DesignerTest, EditsPropertiesPreviewsAndSavesTheTemplate) {
    Report r = builtinInvoiceSlip(); // no data bound: the preview shows the references
    const QString file = path("report/fis.fr3");
    DesignerWindow designer(r, file);
    // A non-null pixmap shows the designer drew a preview on construction, before any edit and
    // without data bound.
    EXPECT_FALSE(designer.findChild<QLabel*>(QStringLiteral("lblPreview"))->pixmap().isNull());
    EXPECT_GT(designer.findChild<QTreeWidget*>(QStringLiteral("treeObjects"))->topLevelItem(0)->childCount(),
              0);

    // The name is given in lower case but read back as Memo2, so selecting by name ignores case.
    ASSERT_TRUE(designer.selectObject(QStringLiteral("memo2")));
    designer.setProperty(DesignerWindow::Text, QStringLiteral("BAKKAL ALİ"));
    // Rows take the words shown in the property table: "Evet" sets the flag, read back as visible
    // true.
    designer.setProperty(DesignerWindow::Visible, QStringLiteral("Evet"));
    // Numbers are typed with a decimal comma, so "12,5" must reach the model and the saved file as
    // 12.5.
    designer.setProperty(DesignerWindow::FontSize, QStringLiteral("12,5"));
    designer.setProperty(DesignerWindow::Y, QStringLiteral("1,5"));
    // An unknown name makes selectObject return false; all the row edits for Memo2 are already
    // made by this point.
    EXPECT_FALSE(designer.selectObject(QStringLiteral("Memo99")));

    // The save button writes to the path given to the constructor, so the file can be read back by
    // a separate Report.
    designer.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    Report loaded;
    // The error text is streamed on failure, so a parse problem shows up in the test log.
    ASSERT_TRUE(loaded.loadFromFile(file)) << loaded.errorText().toStdString();
    auto* memo = loaded.find<MemoObject>(QStringLiteral("Memo2"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text, QStringLiteral("BAKKAL ALİ"));
    EXPECT_TRUE(memo->visible);
    EXPECT_DOUBLE_EQ(memo->font.size, 12.5);
    EXPECT_DOUBLE_EQ(memo->rect.y(), 1.5);
}

// Memo5 already exists and names are compared without case, so renaming Memo7 to "memo5" must
// leave the name unchanged and show the refusal message that ScriptedDialogs records.
TEST_F(DesignerTest, RenamingOntoAnExistingNameIsRefused) {
    ScriptedDialogs dialogs;
    Report r = builtinExchangeSlip();
    DesignerWindow designer(r, path("degisim.fr3"));
    ASSERT_TRUE(designer.selectObject(QStringLiteral("Memo7")));
    designer.setProperty(DesignerWindow::Name, QStringLiteral("memo5"));
    EXPECT_EQ(designer.selectedObject()->name, QStringLiteral("Memo7"));
    EXPECT_TRUE(dialogs.contains(QStringLiteral("Bu ad kullanılamaz")));
    designer.findChild<QPushButton*>(QStringLiteral("btnAddMemo"))->click(); // the first free name
    // Memo7 exists, yet the new memo gets Memo6, so a free number below a taken one is used before
    // going past the highest.
    EXPECT_TRUE(r.hasObject(QStringLiteral("Memo6")));
    EXPECT_EQ(designer.selectedObject()->name, QStringLiteral("Memo6"));
    // Delete removes the selection, which after adding is the new Memo6.
    designer.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
    EXPECT_FALSE(r.hasObject(QStringLiteral("Memo6")));
}

// Drags on the canvas as a mouse would: press, two moves, release.
void drag(QWidget* canvas, QPointF from, QPointF to) {
    // The midpoint move gives the canvas motion with the button held before the final position, as
    // a real drag would.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from.toPoint());
    QTest::mouseMove(canvas, ((from + to) / 2).toPoint());
    QTest::mouseMove(canvas, to.toPoint());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to.toPoint());
}

TEST_F(DesignerTest, AnObjectMovedABarcodeAddedAndABandHeightDraggedAreSavedReloadedAndPrinted) {
    ScriptedDialogs dialogs;
    Report r = builtinExchangeSlip();
    const QString file = path("report/degisim.fr3");
    DesignerWindow designer(r, file);
    designer.show();
    DesignCanvas* canvas = designer.canvas();
    // zoom is canvas pixels per millimetre, so the offsets below are written as millimetres times
    // zoom.
    const double zoom = canvas->zoom();

    // Memo3 (the sale number) dragged 10 mm to the right and 2 mm down.
    const QPointF start = canvas->objectRect(QStringLiteral("Memo3")).center();
    drag(canvas, start, start + QPointF(10 * zoom, 2 * zoom));
    EXPECT_EQ(designer.selectedObject()->name, QStringLiteral("Memo3"));
    // The expected 10 and 18 are the object's start position plus the 10 mm and 2 mm of the drag;
    // pressing on it also made it the selection.
    EXPECT_NEAR(r.findObject(QStringLiteral("Memo3"))->rect.x(), 10, 1e-9);
    EXPECT_NEAR(r.findObject(QStringLiteral("Memo3"))->rect.y(), 18, 1e-9);
    // Arrow keys move it further in 0,5 mm steps.
    QTest::keyClick(canvas, Qt::Key_Right);
    // One Right press: 10 + 0,5 = 10.5.
    EXPECT_NEAR(r.findObject(QStringLiteral("Memo3"))->rect.x(), 10.5, 1e-9);

    // A new barcode lands in the selected object's band, selected.
    designer.findChild<QPushButton*>(QStringLiteral("btnAddBarcode"))->click();
    // A new object becomes the selection, so the cast reaches it without knowing its name first.
    auto* added = dynamic_cast<BarcodeObject*>(designer.selectedObject());
    ASSERT_TRUE(added);
    // BarCode1 is the first free barcode name and EAN-13 the kind a new barcode gets, shown in the
    // table as "EAN-13".
    EXPECT_EQ(added->name, QStringLiteral("BarCode1"));
    EXPECT_EQ(added->type, BarcodeType::Ean13);
    EXPECT_EQ(designer.property(DesignerWindow::BarcodeKind), QStringLiteral("EAN-13"));
    designer.setProperty(DesignerWindow::Text, QStringLiteral("[SFATURUNBARKOD]"));
    // The kind is set by its table word; after reloading it must be Code128.
    designer.setProperty(DesignerWindow::BarcodeKind, QStringLiteral("Code 128"));

    // The line band's lower edge dragged 5 mm down: 9 mm -> 14 mm.
    const BandRef lines{0, 1};
    // The reference is checked by name first, so the drag below is sure to act on MasterData1.
    ASSERT_EQ(canvas->band(lines)->name, QStringLiteral("MasterData1"));
    const QRectF band = canvas->bandRect(lines);
    // Pressing on the band's lower edge grabs its height; moving 5 mm down turns 9 mm into 14 mm.
    drag(canvas, QPointF(band.center().x(), band.bottom()),
         QPointF(band.center().x(), band.bottom() + 5 * zoom));
    EXPECT_NEAR(canvas->band(lines)->height, 14, 1e-9);
    // The edits mark the designer modified, which is what makes closing ask below.
    EXPECT_TRUE(designer.isModified());

    // Closing asks; "Evet" saves the template and closes.
    dialogs.expectYesNoCancel(1, QStringLiteral("Kaydedilsin mi?"));
    designer.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(designer.isVisible());
    EXPECT_FALSE(designer.isModified());

    Report loaded;
    ASSERT_TRUE(loaded.loadFromFile(file)) << loaded.errorText().toStdString();
    // 10.5 shows that the keyboard step was saved as well as the drag.
    EXPECT_NEAR(loaded.findObject(QStringLiteral("Memo3"))->rect.x(), 10.5, 1e-9);
    auto* barcode = loaded.find<BarcodeObject>(QStringLiteral("BarCode1"));
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->type, BarcodeType::Code128);
    EXPECT_NEAR(loaded.findBand(QStringLiteral("MasterData1"))->height, 14, 1e-9);

    // Printed with the change: three line bands 5 mm taller each, the code drawn.
    loaded.setDataSource(kReceiptSource, fixtureSale());
    Report original = builtinExchangeSlip();
    original.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(original.prepare() && loaded.prepare()) << loaded.errorText().toStdString();
    // The sale's three line rows each print 5 mm taller, so the slip is 3 × 5 = 15 mm longer.
    EXPECT_NEAR(loaded.preparedPages()[0].size.height() - original.preparedPages()[0].size.height(), 3 * 5,
                0.01);
    const auto codes = loaded.preparedPages()[0].itemsNamed(QStringLiteral("BarCode1"));
    ASSERT_EQ(codes.size(), 1u);
    // Non-empty bars show that the barcode text was resolved and encoded, not left blank.
    EXPECT_FALSE(codes[0]->barcode->bars.empty());
    ASSERT_TRUE(loaded.printTo(QStringLiteral("POS"))) << loaded.errorText().toStdString();
    // 1042 is the sale number from the fixture sale, printed on the slip.
    EXPECT_TRUE(pdfText(printers.lastOutputFile()).contains(QStringLiteral("1042")));
}

// Each answer gets a fresh report, designer and file; the height afterwards shows whether the
// in-place edit was kept (20) or rolled back to the designed 9.
TEST_F(DesignerTest, ClosingWithUnsavedChangesAsksAndKeepsOrDropsThem) {
    struct Case {
        const char* what;
        int answer; // Evet 1, Hayır 0, İptal -1
        bool open, written;
        double height; // MasterData1 afterwards
    };
    const Case cases[] = {
        {"İptal stays in the designer", -1, true, false, 20},
        {"Hayır drops the changes", 0, false, false, 9},
        {"Evet saves them", 1, false, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        Report r = builtinExchangeSlip();
        // The file name carries the answer, so a file written by one case cannot satisfy the next
        // case's existence check.
        const QString file = path(QStringLiteral("closing%1.fr3").arg(c.answer));
        DesignerWindow designer(r, file);
        designer.show();
        // The band is named in lower case; the lookup ignores case.
        ASSERT_TRUE(designer.selectBand(QStringLiteral("masterdata1")));
        designer.setProperty(DesignerWindow::BandHeight, QStringLiteral("20"));
        dialogs.expectYesNoCancel(c.answer, QStringLiteral("Değişiklikler kaydedilmedi"));
        // Escape closes the window through the same question as the close button.
        QTest::keyClick(&designer, Qt::Key_Escape);
        EXPECT_EQ(designer.isVisible(), c.open);
        // Only Evet writes the file; İptal and Hayır leave none.
        EXPECT_EQ(QFile::exists(file), c.written);
        // Hayır rolls the change back in the caller's report too, because the designer edits that
        // report in place.
        EXPECT_NEAR(r.findBand(QStringLiteral("MasterData1"))->height, c.height, 1e-9);
    }
    // Nothing changed: closing does not ask (an unscripted question fails).
    ScriptedDialogs dialogs;
    Report r = builtinExchangeSlip();
    DesignerWindow designer(r, path("untouched.fr3"));
    designer.show();
    designer.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(designer.isVisible());
}

// Each row is set and read back in the same words, then read again from a new designer after save
// and reload, so each row's parsing and formatting must undo each other.
TEST_F(DesignerTest, EveryPropertyRowSurvivesSavingAndLoading) {
    Report r = builtinInvoiceSlip();
    const QString file = path("props.fr3");
    DesignerWindow designer(r, file);
    struct Case {
        const char* select; // object, "band:NAME" or "page"
        DesignerWindow::Row row;
        const char* value;
    };
    const Case cases[] = {
        {"Memo11", DesignerWindow::FontName, "DejaVu Serif"},
        {"Memo11", DesignerWindow::Italic, "Evet"},
        {"Memo11", DesignerWindow::Align, "Sağ"},
        {"Memo11", DesignerWindow::VerticalAlign, "Alt"},
        {"Memo11", DesignerWindow::WordWrap, "Hayır"},
        {"Memo11", DesignerWindow::AutoHeight, "Hayır"},
        {"Memo11", DesignerWindow::Frame, "Evet"},
        {"Memo11", DesignerWindow::Rotation, "180"},
        {"Memo11", DesignerWindow::Width, "50,5"},
        {"Memo13", DesignerWindow::Format, "#,##0.00₺"},
        {"QRCode1", DesignerWindow::BarcodeKind, "EAN-8"},
        {"QRCode1", DesignerWindow::CalcChecksum, "Hayır"},
        {"Line1", DesignerWindow::LineStyle, "Kesikli"},
        {"Line1", DesignerWindow::LineWidth, "0,5"},
        {"Picture1", DesignerWindow::KeepAspect, "Hayır"},
        {"band:ReportSummary1", DesignerWindow::BandHeight, "50"},
        {"band:ReportSummary1", DesignerWindow::BandName, "Ozet"},
        {"page", DesignerWindow::PageWidth, "58"},
        {"page", DesignerWindow::MarginLeft, "2"},
        {"page", DesignerWindow::MarginRight, "1,5"},
        {"page", DesignerWindow::PageRoll, "Hayır"},
        {"page", DesignerWindow::PageHeight, "120"},
    };
    // Chooses the page, a band or an object from the case's selector; mid(5) cuts off the "band:"
    // prefix.
    auto select = [&](DesignerWindow& d, const QString& what) {
        if (what == QLatin1String("page")) return d.selectPage(0);
        if (what.startsWith(QLatin1String("band:"))) return d.selectBand(what.mid(5));
        return d.selectObject(what);
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(select(designer, QString::fromUtf8(c.select))) << c.select;
        designer.setProperty(c.row, QString::fromUtf8(c.value));
        // Reading back at once catches a row whose word does not map back to itself.
        EXPECT_EQ(designer.property(c.row), QString::fromUtf8(c.value)) << c.select << " " << c.value;
    }
    // The table's words name the model's values.
    EXPECT_EQ(r.find<BarcodeObject>(QStringLiteral("QRCode1"))->type, BarcodeType::Ean8);
    EXPECT_EQ(r.find<LineObject>(QStringLiteral("Line1"))->style, LineObject::Style::Dash);
    EXPECT_EQ(r.find<MemoObject>(QStringLiteral("Memo11"))->halign, HAlign::Right);
    EXPECT_EQ(r.find<MemoObject>(QStringLiteral("Memo11"))->valign, VAlign::Bottom);
    // save() writes to the path given to the constructor.
    ASSERT_TRUE(designer.save());
    Report loaded;
    ASSERT_TRUE(loaded.loadFromFile(file)) << loaded.errorText().toStdString();
    // A second designer over the loaded report reads the rows from what was parsed, not from the
    // first designer's state.
    DesignerWindow reread(loaded, file);
    for (const Case& c : cases) {
        QString what = QString::fromUtf8(c.select);
        // The BandName row renamed the band to Ozet, so after loading it is found by its new name.
        if (what == QLatin1String("band:ReportSummary1")) what = QStringLiteral("band:Ozet");
        ASSERT_TRUE(select(reread, what)) << c.select;
        EXPECT_EQ(reread.property(c.row), QString::fromUtf8(c.value)) << c.select << " " << c.value;
    }
}

// The capitals filter is forced on and released at the end; text typed into the template must
// still reach the memo with its lower-case letters.
TEST_F(DesignerTest, TypedTemplateTextKeepsItsCaseUnderTheCapitalsFilter) {
    caps::force();
    Report r = builtinExchangeSlip();
    DesignerWindow designer(r, path("case.fr3"));
    designer.show();
    // Making the designer active lets the key events reach the focused editor as they would from a
    // keyboard.
    QApplication::setActiveWindow(&designer);
    ASSERT_TRUE(designer.selectObject(QStringLiteral("Memo7")));
    auto* text = designer.findChild<QPlainTextEdit*>(QStringLiteral("txtText"));
    text->setFocus();
    // Selecting all makes the typed text replace Memo7's current text.
    text->selectAll();
    // Typed key by key as a keyboard would (QTest's key clicks know no Turkish letters).
    for (const QChar c : QStringLiteral("Teşekkürler, yine bekleriz")) {
        // ASCII letters get their Qt key code; for example 'e' gives 'E' - 'A' = 4, and Qt::Key_A
        // + 4 is Qt::Key_E. 'ş', 'ü', spaces and commas get key 0 and travel only as event text.
        const int key = c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(c));
            // Each event goes to the focus widget if there is one, otherwise straight to the
            // editor.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : text, &event);
        }
    }
    // memoText reads the report itself, so the typed text reached the model with its case kept.
    EXPECT_EQ(r.memoText(QStringLiteral("Memo7")), QStringLiteral("Teşekkürler, yine bekleriz"));
    caps::release();
}

// options.printer chooses where Print goes, and previewData fills a copy of the report with data
// before it is printed.
TEST_F(DesignerTest, PrintsTheUnsavedDesignWithTheCallersDataOnItsPrinter) {
    Report r = builtinExchangeSlip();
    DesignerOptions options;
    options.printer = QStringLiteral("RAPOR");
    // The hook receives the copy, so binding data here leaves the caller's report unbound.
    options.previewData = [](Report& copy) { copy.setDataSource(kReceiptSource, fixtureSale()); };
    DesignerWindow designer(r, path("degisim.fr3"), options);
    ASSERT_TRUE(designer.selectObject(QStringLiteral("Memo7")));
    designer.setProperty(DesignerWindow::Text, QStringLiteral("DENEME YAZISI"));
    designer.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    // One file written means one print job on the fixture printers.
    ASSERT_EQ(printers.filesWritten().size(), 1);
    EXPECT_EQ(printers.printerOf(printers.lastOutputFile()), QStringLiteral("RAPOR"));
    const QString text = pdfText(printers.lastOutputFile());
    EXPECT_TRUE(text.contains(QStringLiteral("DENEME YAZISI"))) << text.toStdString();
    // The product name comes from the sale data, so the hook's data was used together with the
    // unsaved text.
    EXPECT_TRUE(text.contains(QStringLiteral("ÇAY FİLİZ 1000 GR"))) << text.toStdString();
    EXPECT_EQ(r.dataSource(kReceiptSource), nullptr); // the data went to a copy
    EXPECT_FALSE(QFile::exists(path("degisim.fr3"))); // printing does not save
}

} // namespace
