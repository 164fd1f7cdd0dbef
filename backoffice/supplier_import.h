// The supplier list import TForm39 ("Excel Data Al", global Form39): a
// supplier's product list read from the first sheet of an .xls or .xlsx
// workbook into a string grid beside the open purchase invoice, its barcodes
// matched with the products, sorted, thinned out and copied. Nothing here
// writes to the database.
//
// The grid sg1 is a string grid: row 0 holds the sheet's first row (the
// titles), every further row one later sheet row (sheet column c in grid
// column c), column 0 numbers the data rows from 1. After a load column 11 is
// headed "Ürün ID" and column 12 "Bulundu"; the matching writes there the
// product's UID and "E" (one product), "0" and "H" (none), "X" and "X"
// (several).
//
// Steps:
//   excelSec()       "Excel Seç": file dialog, then Xls_To_StringGrid
//   urunEslestir()   "Ürün Eşleştir"
//   dbAc()           "DB Aç": opens the staging table (shown nowhere)
//   seciliSil()      "Seçileni Sil"
//   sirala()         "Sırala (Brkd)"
//   "Ürünleri Ekle" has no effect. Selecting a cell copies its row's first
//   barcode to the clipboard.
// The spreadsheet program is never started or ended: the file is read
// directly (platform/sheet).
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ib {
class Query;
}

class TForm39 : public QWidget {
    Q_OBJECT
public:
    explicit TForm39(QWidget* parent = nullptr);
    ~TForm39() override;

    // Disables the purchase screen, shows the import (or brings it to the
    // front) for the invoice; closing it enables the caller again.
    static TForm39* openFor(QWidget* caller, qint64 alid);

    QLabel* Label1 = nullptr; // the expected column order
    QLabel* Label3 = nullptr; // the invoice key
    QTableWidget* sg1 = nullptr;
    QPushButton* cxButton1 = nullptr; // "Excel Seç"
    QPushButton* cxButton2 = nullptr; // "Ürün Eşleştir"
    QPushButton* cxButton3 = nullptr; // "DB Aç"
    QPushButton* cxButton4 = nullptr; // "Seçileni Sil"
    QPushButton* cxButton6 = nullptr; // "Ürünleri Ekle"
    QPushButton* cxButton7 = nullptr; // "Sırala (Brkd)"
    ib::Query* ibExcel = nullptr;     // the staging table ALFEXCEL

    // ---- the grid functions
    bool Xls_To_StringGrid(QTableWidget* AGrid, const QString& AXLSFile);
    void SortStringGrid(QTableWidget* GenStrGrid, int ThatCol);
    void DeleteRow(QTableWidget* grid, int ARow);
    void ClearStringGrid(QTableWidget* grid);
    void AutoSizeCol(QTableWidget* grid, int Column);
    // A cell's text ("" when empty).
    QString cell(int row, int column) const;

    // ---- steps
    bool excelSec();
    // Loads a workbook as "Excel Seç" does after its dialog.
    bool loadWorkbook(const QString& path);
    void urunEslestir();
    void dbAc();
    void seciliSil();
    void sirala();
    void rowSelected(int row);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_caller;
};

extern TForm39* Form39;
