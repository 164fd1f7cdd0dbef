// Printing and PDF export of prepared pages.
#include "platform/os/seams.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

// Builds a zero-margin layout of exactly paperMm, so the printer page matches the prepared page
// and all margin handling stays in placeOnPaper's offset and scale.
QPageLayout layoutFor(const QSizeF& paperMm) {
    // A custom size exactly as designed: labels are often wider than high.
    const QPageSize size(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

// Records why there is nothing to print and returns false, so callers can return it directly; the
// message names the template when missingTemplate_ is set.
bool Report::noPages() {
    error_ =
        missingTemplate_.isEmpty()
            ? QStringLiteral("Raporda yazdırılacak sayfa yok.")
            : QStringLiteral("Rapor şablonu bulunamadı: %1\nYazdırılacak sayfa yok.").arg(missingTemplate_);
    return false;
}

bool Report::paintOn(QPrinter& printer, int passes, const QMarginsF& printerMargins) {
    if (prepared_.empty()) return noPages();
    // Full-page mode puts the painter origin at the paper corner, which placeOnPaper's offsets
    // assume; copies come from passes or from the print job, not from this printer's copy count.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    // The first page's layout must be set before begin(); later pages set theirs before newPage(),
    // so pages of different sizes or roll heights each get their own paper.
    printer.setPageLayout(layoutFor(placeOnPaper(prepared_.front(), printerMargins).paper));
    if (printer.docName().isEmpty()) printer.setDocName(jobTitle());

    QPainter painter;
    if (!painter.begin(&printer)) {
        error_ = QStringLiteral("Yazıcıya yazdırılamadı: %1")
                     .arg(printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                        : printer.printerName());
        return false;
    }
    // Dots per millimetre, about 47.24 at 1200 dpi, used to turn millimetre offsets and item rects
    // into device units.
    const double dpm = printer.resolution() / 25.4;
    bool first = true;
    // Each pass paints every prepared page once, so 3 passes over a 2-page report give pages
    // 1,2,1,2,1,2; a passes value below 1 still paints one pass.
    for (int pass = 0; pass < std::max(1, passes); ++pass)
        for (const PreparedPage& page : prepared_) {
            const Placement place = placeOnPaper(page, printerMargins);
            if (!first) {
                printer.setPageLayout(layoutFor(place.paper));
                printer.newPage();
            }
            first = false;
            // save/restore keeps one page's translate and scale from adding up on the next page.
            painter.save();
            painter.translate(place.offset * dpm);
            painter.scale(place.scale, place.scale);
            paintPage(painter, page, dpm);
            painter.restore();
        }
    if (!painter.end()) {
        error_ = QStringLiteral("Yazdırma tamamlanamadı: %1").arg(printer.printerName());
        return false;
    }
    return true;
}

bool Report::printOn(QPrinter& printer, int copies) {
    // Zero printer margins keep each page at its designed placement; copies become repeated
    // passes.
    return paintOn(printer, copies, QMarginsF());
}

bool Report::printTo(const QString& printerName, int copies) {
    notice_.clear();
    if (!prepare()) return false;
    if (prepared_.empty()) return noPages();
    copies = std::max(1, copies);
    os::Printers& printers = os::printers();
    QPrinter printer(QPrinter::HighResolution);
    if (!printers.select(printer, printerName)) {
        error_ = printerName.isEmpty() ? QStringLiteral("Varsayılan yazıcı bulunamadı.")
                                       : QStringLiteral("Yazıcı bulunamadı: %1").arg(printerName);
        return false;
    }
    // Content goes inside what the printer can reach; a roll stays as long
    // as what is on it.
    const QMarginsF margins = printers.printableMargins(printerName, prepared_.front().size);
    printer.setDocName(jobTitle());
    // When the print system makes copies itself the pages are painted once and the job asks for
    // copies; otherwise they are painted as passes and the job asks for one, e.g. copies 3 gives
    // one pass with job.copies 3, or three passes with job.copies 1.
    const bool byPrinter = printers.makesCopies();
    if (!paintOn(printer, byPrinter ? 1 : copies, margins)) {
        // A failed paint hands the printer to discard instead of submit.
        printers.discard(printer);
        return false;
    }
    os::PrintJob job;
    job.title = jobTitle();
    job.copies = byPrinter ? copies : 1;
    // The job's page size is the first page after placement, which for a roll is its
    // content-fitted height.
    job.pageMm = placeOnPaper(prepared_.front(), margins).paper;
    QString error, details;
    if (!printers.submit(printer, job, &error, &details)) {
        error_ = error;
        errorDetails_ = details;
        return false;
    }
    notice_ = error; // taken, but the print system says it waits
    return true;
}

bool Report::printWithDialog(QWidget* parent, const QString& printerName, int copies) {
    notice_.clear();
    if (!prepare()) return false;
    QPrinter printer(QPrinter::HighResolution);
    // A printer the settings name that is not there (removed, renamed) is
    // said before the dialog, which would otherwise quietly offer another.
    QString preset = printerName;
    if (!preset.isEmpty() && !os::printers().names().contains(preset)) {
        ui::dialogs().warning(QStringLiteral("Yazdır"),
                              QStringLiteral("Ayarlarda seçili yazıcı bulunamadı: %1\n"
                                             "Yazdırma penceresinde başka bir yazıcı seçebilirsiniz.")
                                  .arg(preset));
        preset.clear();
    }
    if (preset.isEmpty()) preset = os::printers().defaultPrinter();
    if (!preset.isEmpty()) printer.setPrinterName(preset);
    printer.setCopyCount(std::max(1, copies));
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, parent);
    // The range spans all pages and the range option is hidden, so the dialog prints the whole
    // report.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (ui::showModal(dialog) != QDialog::Accepted) {
        // Clearing error_ on cancel lets callers that show an error only when errorText() is
        // non-empty stay silent.
        error_.clear();
        return false;
    }
    const int wanted = std::max(1, printer.copyCount());
    // "Print to file" writes the file here; a printer gets the job through
    // the print system, which says whether it took it.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return paintOn(printer, wanted, {});
    return printTo(printer.printerName(), wanted);
}

void showError(const Report& r, const QString& title) {
    if (r.errorDetails().isEmpty())
        ui::dialogs().error(title, r.errorText());
    else
        ui::dialogs().errorWithDetails(title, r.errorText(), r.errorDetails());
}

bool Report::exportPdf(const QString& path) {
    if (!prepare()) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (!printOn(printer, 1)) return false;
    if (!QFileInfo(path).isFile()) {
        error_ = QStringLiteral("PDF dosyası yazılamadı: %1").arg(path);
        return false;
    }
    return true;
}

bool Report::showPreview(QWidget* parent, const QString& printerName, bool printDialog, bool* printed) {
    if (printed) *printed = false;
    PreviewDialog dialog(*this, printerName, printDialog, parent);
    if (!dialog.ready()) return false;
    ui::showModal(dialog);
    if (printed) *printed = dialog.printedCount() > 0;
    return true;
}

} // namespace report
