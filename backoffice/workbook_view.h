// Where the system drives Excel through its automation class (a workbook
// made, filled and shown, never saved by the program), a workbook is written
// into a folder of temporary files and opened with the desktop's handler for
// .xls files (LibreOffice Calc, Gnumeric, Excel under Wine ...).
#pragma once

#include <QString>

namespace sheet {
class XlsWriter;
}

namespace backoffice {

// Writes the workbook as <temp>/kavrun-excel/<name>-<time>.xls and opens it.
// Returns the file, or an empty text after showing the reason.
QString showWorkbook(const sheet::XlsWriter& workbook, const QString& name);

} // namespace backoffice
