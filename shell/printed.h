// The audit rows that say a document was printed ("SATIŞ YAZDIR" of the
// slips and invoices, "BARKOD YAZDIRMA" of the labels), decided here and
// nowhere else:
//
//   - a row is written only when the print system took the job;
//   - a preview writes it only when the user printed from it, not when he
//     only looked and closed it;
//   - a refused job, or one sent to a stopped printer, writes none (the
//     print layer takes a job back out of a stopped printer's queue, so
//     "not printed" stays true when the printer is enabled again; in the
//     rare case the server keeps it, the user reads that it waits in the
//     queue and will print, and the row is written, since it will).
//
//   printed::AuditRow row{user, "SATIŞ YAZDIR", fatno + " NOLU SATIŞ YAZDIRILDI", fatno, "", "SBASLIK"};
//   if (!printed::print(slip, s.settings.POS_YAZICI, 1, row, title)) return false;
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace report {
class Report;
}

namespace printed {

struct AuditRow {
    QString user;
    QString action; // "SATIŞ YAZDIR", "BARKOD YAZDIRMA"
    QString detail;
    QString productNo; // URUNNO
    QString barcode;   // BARKOD
    QString table;     // TABLO
};

// Prints without a dialog on that printer ("" = the default) and writes the
// row when the print system took the job. False, with the reason shown under
// title, when nothing was printed. row == nullptr: a document with no row.
bool print(report::Report& doc, const QString& printer, int copies, const AuditRow* row,
           const QString& title);
inline bool print(report::Report& doc, const QString& printer, int copies, const AuditRow& row,
                  const QString& title) {
    return print(doc, printer, copies, &row, title);
}

// What shows a preview: true when the user printed from it (the print
// system took the job); false when he did not, with doc.errorText() saying
// why when it could not be shown, empty when he only looked.
using PreviewRunner = std::function<bool(report::Report& doc, QWidget* parent, const QString& printer)>;

// The preview window with its print button (through the print dialog).
bool showPreview(report::Report& doc, QWidget* parent, const QString& printer);

// Runs the preview and writes the row only when the user printed from it.
// False when nothing was printed (a reason, if any, shown under title).
bool preview(report::Report& doc, QWidget* parent, const QString& printer, const PreviewRunner& runner,
             const AuditRow& row, const QString& title);

} // namespace printed
