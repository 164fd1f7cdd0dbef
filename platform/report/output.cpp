// Printing and PDF export of prepared pages.
#include "platform/os/seams.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

QPageLayout layoutFor(const PreparedPage& page) {
    // A custom size exactly as designed: labels are often wider than high.
    const QPageSize size(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

bool Report::printOn(QPrinter& printer, int copies) {
    if (prepared_.empty()) {
        error_ = missingTemplate_.isEmpty()
                     ? QStringLiteral("Raporda yazdırılacak sayfa yok.")
                     : QStringLiteral("Rapor şablonu bulunamadı: %1\nYazdırılacak sayfa yok.").arg(missingTemplate_);
        return false;
    }
    copies = std::max(1, copies);
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(prepared_.front()));
    // Printers that make copies themselves get the count; PDF files and the
    // like get the pages repeated.
    int passes = copies;
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        passes = 1;
    } else {
        printer.setCopyCount(1);
    }
    if (!name.isEmpty() && printer.docName().isEmpty()) printer.setDocName(name);

    QPainter painter;
    if (!painter.begin(&printer)) {
        error_ = QStringLiteral("Yazıcıya yazdırılamadı: %1")
                     .arg(printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName());
        return false;
    }
    bool first = true;
    for (int pass = 0; pass < passes; ++pass)
        for (const PreparedPage& page : prepared_) {
            if (!first) {
                printer.setPageLayout(layoutFor(page));
                printer.newPage();
            }
            first = false;
            paintPage(painter, page, printer.resolution() / 25.4);
        }
    if (!painter.end()) {
        error_ = QStringLiteral("Yazdırma tamamlanamadı: %1").arg(printer.printerName());
        return false;
    }
    return true;
}

bool Report::printTo(const QString& printerName, int copies) {
    if (!prepare()) return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!os::printers().select(printer, printerName)) {
        error_ = printerName.isEmpty() ? QStringLiteral("Varsayılan yazıcı bulunamadı.")
                                       : QStringLiteral("Yazıcı bulunamadı: %1").arg(printerName);
        return false;
    }
    return printOn(printer, copies);
}

bool Report::printWithDialog(QWidget* parent, const QString& printerName, int copies) {
    if (!prepare()) return false;
    QPrinter printer(QPrinter::HighResolution);
    os::printers().select(printer, printerName); // a missing printer is chosen in the dialog
    printer.setCopyCount(std::max(1, copies));
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) {
        error_.clear();
        return false;
    }
    const int wanted = printer.copyCount();
    return printOn(printer, wanted);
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

bool Report::showPreview(QWidget* parent, const QString& printerName, bool printDialog) {
    PreviewDialog dialog(*this, printerName, printDialog, parent);
    if (!dialog.ready()) return false;
    dialog.exec();
    return true;
}

} // namespace report
