// Writes an Excel 97-2003 workbook (.xls): one worksheet in BIFF8 records,
// wrapped in an OLE2 compound file. Text cells are Unicode (shared string
// table), numbers are IEEE doubles, dates and times are date serials with a
// date format; rows can be bold (the grid's captions).
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sheet {

class XlsWriter {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    explicit XlsWriter(const QString& sheetName = QStringLiteral("Sayfa1"));

    // Appends one row. Null values leave the cell empty; numbers become number
    // cells, QDate/QDateTime/QTime date cells, bool a TRUE/FALSE cell, anything
    // else its text.
    void addRow(const QVariantList& cells, bool bold = false);
    // Captions as a bold first row (call before the data rows).
    void addHeader(const QStringList& captions);

    // Column width in characters (Excel's unit, the width of a '0').
    void setColumnWidth(int column, double characters);
    // Number format of a column's number cells in Excel notation ("#,##0.00").
    void setNumberFormat(int column, const QString& format);

    int rowCount() const { return int(rows_.size()); }

    // The whole file. Fails (empty array, message in *error) when the table
    // does not fit the format: more than 65536 rows or 256 columns.
    QByteArray toBytes(QString* error = nullptr) const;
    // Writes the file (overwriting). Messages are Turkish, for the user.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Row {
        QVariantList cells;
        bool bold = false;
    };
    QString sheetName_;
    QList<Row> rows_;
    QHash<int, double> widths_;
    QHash<int, QString> formats_;
};

// Convenience: captions as a bold first row, then the rows.
bool writeXls(const QString& path, const QStringList& captions, const QList<QVariantList>& rows,
              QString* error = nullptr);

} // namespace sheet
