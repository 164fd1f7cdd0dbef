// Output: printers by name through the seam, copies, PDF export, preview.
#include "platform/report/builtin.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/ui/dialogs.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/report/report_fixture.h"

#include <QPrintDialog>
#include <QPrinter>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace report;

namespace {

using OutputTest = ReportTest;

// Three copies go out as one job; the fixture's PDF holds the slip's page three times.
TEST_F(OutputTest, PrintsOnTheNamedPrinterWithCopies) {
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(r.printTo(QStringLiteral("RAPOR"), 3)) << r.errorText().toStdString();
    ASSERT_EQ(printers.filesWritten().size(), 1);
    EXPECT_EQ(printers.printerOf(printers.lastOutputFile()), QStringLiteral("RAPOR"));
    EXPECT_EQ(pdfPageCount(printers.lastOutputFile()), 3); // a PDF repeats the pages per copy
}

TEST_F(OutputTest, UnknownPrinterIsAnErrorAndPrintsNothing) {
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, fixtureSale());
    // An unknown name fails with the name in the error text, and no file is written.
    EXPECT_FALSE(r.printTo(QStringLiteral("EPSON-YOK")));
    EXPECT_EQ(r.errorText(), QStringLiteral("Yazıcı bulunamadı: EPSON-YOK"));
    EXPECT_TRUE(printers.filesWritten().isEmpty());
    // An empty name is the default printer.
    EXPECT_TRUE(r.printTo(QString())) << r.errorText().toStdString();
    // POS is the default printer of the printer fixture.
    EXPECT_EQ(printers.printerOf(printers.lastOutputFile()), QStringLiteral("POS"));
}

// A 102 × 40 mm page is exported as a PDF of that size within half a millimetre, not fitted to a
// standard paper.
TEST_F(OutputTest, LabelPagesKeepTheirDesignedSize) {
    Report r;
    Page& p = r.addPage(102, 40);
    p.addBand(BandType::MasterData, QStringLiteral("D"), 40).add<MemoObject>(QStringLiteral("urunad1"), QRectF(1, 1, 18, 5)).text =
        QStringLiteral("ETİKET");
    ASSERT_TRUE(r.exportPdf(path("label.pdf"))) << r.errorText().toStdString();
    const QSizeF size = pdfPageSizeMm(path("label.pdf"));
    EXPECT_NEAR(size.width(), 102, 0.5);
    EXPECT_NEAR(size.height(), 40, 0.5);
    EXPECT_TRUE(pdfText(path("label.pdf")).contains(QStringLiteral("ETİKET")));
}

// 80 rows at 36 labels per page make three pages: 36, 36 and 8.
TEST_F(OutputTest, PreviewNavigatesPagesAndPrintsOnItsPrinter) {
    Report r = builtinStockLabels();
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"STDRUAD", "STDRTOPLAM", "STDRUBARKOD"});
    for (int i = 0; i < 80; ++i) rows->addRow(QVariantList{QStringLiteral("Ü%1").arg(i), i, QStringLiteral("96385074")});
    r.setDataSource(kReceiptSource, rows);
    PreviewDialog preview(r, QStringLiteral("RAPOR"), false);
    ASSERT_TRUE(preview.ready()) << r.errorText().toStdString();
    auto* label = preview.findChild<QLabel*>(QStringLiteral("lblPage"));
    EXPECT_EQ(label->text(), QStringLiteral("Sayfa 1 / 3"));
    preview.findChild<QToolButton*>(QStringLiteral("btnNext"))->click();
    preview.findChild<QToolButton*>(QStringLiteral("btnNext"))->click();
    // currentPage counts from 0, so two Next clicks from the first page reach 2, the last page,
    // where Next is disabled.
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.findChild<QToolButton*>(QStringLiteral("btnNext"))->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("Sayfa 3 / 3"));
    auto* zoom = preview.findChild<QComboBox*>(QStringLiteral("cmbZoom"));
    const int before = preview.findChild<QLabel*>(QStringLiteral("pageView"))->pixmap().width();
    // Zoom entries carry their factor as item data; at 2.0 the page image is twice as wide, within
    // 2 px for rounding.
    zoom->setCurrentIndex(zoom->findData(2.0));
    EXPECT_DOUBLE_EQ(preview.zoom(), 2.0);
    EXPECT_NEAR(preview.findChild<QLabel*>(QStringLiteral("pageView"))->pixmap().width(), before * 2, 2);

    // The preview prints every page on the printer it was given, not the default.
    preview.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    ASSERT_EQ(printers.filesWritten().size(), 1);
    EXPECT_EQ(printers.printerOf(printers.lastOutputFile()), QStringLiteral("RAPOR"));
    EXPECT_EQ(pdfPageCount(printers.lastOutputFile()), 3);
}

TEST_F(OutputTest, PreviewOfABrokenReportIsNotReady) {
    Report r = builtinInvoiceSlip(); // no data source bound
    PreviewDialog preview(r, QStringLiteral("POS"), false);
    EXPECT_FALSE(preview.ready());
    // Preparing without the bound data source fails, and the error names the missing dataset.
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("frxDBDataset1")));
}

TEST_F(OutputTest, ContentGoesInsideThePrintersMarginsAndARollStaysAsLongAsItsContent) {
    // Design margins 3 mm on an 80 mm roll: 74 mm of content. A printer that
    // reaches only 72 mm of it gets the content moved in and shrunk evenly.
    struct Case {
        const char* what;
        QMarginsF printer;
        double left, right; // where the content's 74 mm land (mm)
    };
    const Case cases[] = {
        {"printer says nothing", QMarginsF(), 3, 77},
        {"narrower than the design", QMarginsF(4, 0, 4, 0), 4, 76},
        {"wider than the design", QMarginsF(1, 0, 1, 0), 3, 77},
    };
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(r.prepare());
    const PreparedPage page = r.preparedPages()[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // placeOnPaper gives the paper size, the scale and the offset where the design's origin
        // lands.
        const Placement place = placeOnPaper(page, c.printer);
        const double body = page.size.width() - 6;
        // Content begins 3 mm into the design, so its left edge is offset + 3 × scale; with 4 mm
        // printer margins the scale is 72 / 74 and the content spans 4 to 76.
        EXPECT_NEAR(place.offset.x() + 3 * place.scale, c.left, 1e-9);
        EXPECT_NEAR(place.offset.x() + (3 + body) * place.scale, c.right, 1e-9);
        // The paper stays 80 mm wide in every case, and printer margins under 3 mm change nothing.
        EXPECT_NEAR(place.paper.width(), 80, 1e-9);
        // The roll's length follows the (shrunk) content and its margins.
        EXPECT_NEAR(place.paper.height(), 2 + (page.size.height() - 8) * place.scale + 6, 1e-9);

        // The fixture printer's margins are set for each case in turn, and the printed PDF's
        // height must match the computed paper.
        printers.setMargins(QStringLiteral("POS"), c.printer);
        ASSERT_TRUE(r.printTo(QStringLiteral("POS"))) << r.errorText().toStdString();
        EXPECT_NEAR(pdfPageSizeMm(printers.lastOutputFile()).height(), place.paper.height(), 0.5);
    }
}

TEST_F(OutputTest, ARefusedJobIsAFailureWithThePrintersReasonAndTheJobIsTitled) {
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, fixtureSale());
    r.setDocumentTitle(QStringLiteral("Bilgi Fişi 1042"));
    ASSERT_TRUE(r.printTo(QStringLiteral("POS")));
    EXPECT_EQ(printers.titleOf(printers.lastOutputFile()), QStringLiteral("Bilgi Fişi 1042"));
    // A template load keeps the title: it belongs to the report, not its design.
    ASSERT_TRUE(r.loadFromXml(r.toXml()));
    EXPECT_EQ(r.jobTitle(), QStringLiteral("Bilgi Fişi 1042"));

    // refuse makes the fixture printer reject jobs with the given reason.
    printers.refuse(QStringLiteral("POS"), QStringLiteral("Kağıt bitti"));
    EXPECT_FALSE(r.printTo(QStringLiteral("POS")));
    EXPECT_EQ(r.errorText(), QStringLiteral("Yazıcı işi kabul etmedi: POS"));
    EXPECT_EQ(r.errorDetails(), QStringLiteral("Kağıt bitti")) << "the print system's own words";
    // The count is still one from the first print: the refused job left no file.
    EXPECT_EQ(printers.filesWritten().size(), 1);
}

TEST_F(OutputTest, APrinterTheSettingsNameButIsNotThereIsNamedBeforeThePrintDialog) {
    ScriptedDialogs dialogs;
    Report r = builtinInvoice();
    r.setDataSource(kReceiptSource, fixtureSale());
    int warningsBeforeDialog = -1;
    QString offered;
    // The modal runner is swapped so no dialog is shown: it records how many warnings came before
    // the dialog and which printer it offers, then rejects; the previous runner is put back
    // afterwards.
    const ui::ModalRunner previous = ui::setModalRunner([&](QDialog& d) {
        warningsBeforeDialog = dialogs.count(ScriptedDialogs::Kind::Warning);
        if (auto* pd = qobject_cast<QPrintDialog*>(&d)) offered = pd->printer()->printerName();
        return int(QDialog::Rejected);
    });
    // Rejecting the dialog makes printWithDialog return false.
    EXPECT_FALSE(r.printWithDialog(nullptr, QStringLiteral("RAPORA4")));
    ui::setModalRunner(previous);
    // The single warning was shown before the dialog opened.
    EXPECT_EQ(warningsBeforeDialog, 1);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Warning),
              QStringList{QStringLiteral("Ayarlarda seçili yazıcı bulunamadı: RAPORA4\n"
                                         "Yazdırma penceresinde başka bir yazıcı seçebilirsiniz.")});
    // The missing printer is not preselected in the dialog.
    EXPECT_NE(offered, QStringLiteral("RAPORA4"));

    // A printer that is there: no word, the dialog offers it.
    dialogs.clearLog();
    ui::setModalRunner([&](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(r.printWithDialog(nullptr, QStringLiteral("RAPOR")));
    ui::setModalRunner(previous);
    // With a printer that exists, nothing is logged: no warning and no question.
    EXPECT_TRUE(dialogs.log().isEmpty());
}

} // namespace
