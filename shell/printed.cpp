/*
 * Decides when a document counts as printed. print sends a report straight to a printer, and
 * preview runs the caller's runner or showPreview. Both write the audit row through record only
 * after the job was taken. A failure is shown under the title and gives false. A notice the report
 * left is shown as a warning but still lets the row be written.
 */
#include "shell/printed.h"

#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "shell/shop_data.h"

namespace printed {

namespace {

// The paper came out (or will): a failing audit write is shown, the print
// still counts.
void record(const AuditRow& row) {
    ui::runStep(
        [&] { shell::log_yaz(row.user, row.action, row.detail, row.productNo, row.barcode, row.table); });
}

} // namespace

bool print(report::Report& doc, const QString& printer, int copies, const AuditRow* row,
           const QString& title) {
    // A refused job writes no row.
    if (!doc.printTo(printer, copies)) {
        report::showError(doc, title);
        return false;
    }
    if (!doc.noticeText().isEmpty()) ui::dialogs().warning(title, doc.noticeText());
    if (row) record(*row);
    return true;
}

bool showPreview(report::Report& doc, QWidget* parent, const QString& printer) {
    bool printedFromIt = false;
    // False when the preview could not be shown; its error text stays set for the caller.
    if (!doc.showPreview(parent, printer, true, &printedFromIt)) return false;
    // The preview showed its own print errors; closing it is no failure.
    if (!printedFromIt) doc.setError(QString());
    return printedFromIt;
}

bool preview(report::Report& doc, QWidget* parent, const QString& printer, const PreviewRunner& runner,
             const AuditRow& row, const QString& title) {
    // Clears any earlier error, so a stale one is not shown when the user only closed the preview.
    doc.setError(QString());
    const bool printedFromIt = runner ? runner(doc, parent, printer) : showPreview(doc, parent, printer);
    if (!printedFromIt) {
        if (!doc.errorText().isEmpty()) report::showError(doc, title);
        return false;
    }
    // This notice warning is raised only when a runner was used.
    if (!doc.noticeText().isEmpty() && runner) ui::dialogs().warning(title, doc.noticeText());
    record(row);
    return true;
}

} // namespace printed
