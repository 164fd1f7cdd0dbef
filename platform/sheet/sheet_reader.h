// Reads the first worksheet of a workbook as a table of texts, the way the
// import screens take cells: .xls (Excel 97-2003) through freexl, .xlsx
// (Office Open XML) through libzip and Qt's XML reader; .xls files are read by
// a process of their own (kavrun-xlsread, beside the program), so that a fault
// of freexl on a broken file becomes a message instead of ending the program. The format is told by
// the file's content, not its extension.
//
// Cell texts: text as it is; numbers in Turkish notation with a decimal comma,
// no thousands separator and never an exponent (a 13-digit barcode stays its
// 13 digits); dates "dd.mm.yyyy", times "hh:mm:ss", date and time together
// "dd.mm.yyyy hh:mm:ss"; booleans "1"/"0" (freexl gives .xls booleans as
// integers, so .xlsx reads the same); errors their Excel text (#N/A ...) in
// .xlsx, empty in .xls; empty cells "".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace sheet {

struct SheetTable {
    // rows[r][c] for sheet row r+1 and column c+1 (A = 0); every row has
    // columnCount() cells. Trailing empty rows and columns are not included.
    QList<QStringList> rows;
    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    QString cell(int row, int column) const {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size()) return {};
        return rows.at(row).at(column);
    }
};

// False with a Turkish message in *error when the file is missing or not a
// workbook this reader understands.
bool readFirstSheet(const QString& path, SheetTable* table, QString* error = nullptr);

// The .xls reading itself (freexl) in this process, and the reader process's
// answer for readFirstSheet (the table or the message, on out). Only the
// reader process kavrun-xlsread calls these: programs call readFirstSheet.
bool readXlsInThisProcess(const QString& path, SheetTable* table, QString* error);
bool writeXlsAnswer(const QString& path, QIODevice* out);
// Test seam: the reader program to start ("" = kavrun-xlsread beside the program).
void setXlsReaderProgram(const QString& program);

// A cell's number as the screens expect it: "12,5", "-3,75", "8690000000001".
// Values are taken to Excel's 15 significant digits first, so 0.1+0.2 reads "0,3".
QString numberText(double value);

} // namespace sheet
