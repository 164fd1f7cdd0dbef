// One product's sales TForm42 ("Ürün Satış Raporu", global Form42): the sale
// lines of the product found by a barcode in a date range, how many of them
// the list holds, the stock on hand and how many were ever sold. A double
// click opens the retail till on the line's sale (behind the till's own right).
//
// Steps: report() "Raporla", openSaleInTill(row).
#pragma once

#include "reports/report_frame.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm42 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm42(QWidget* parent = nullptr);
    ~TForm42() override;

    QDateEdit *DateTimePicker1 = nullptr, *DateTimePicker2 = nullptr;
    QLineEdit* Edit1 = nullptr; // "Barkod No:" digits only
    QPushButton* SpeedButton1 = nullptr;
    QLabel* Label4 = nullptr; // "Listedeki Toplam:"
    QLabel* Label5 = nullptr; // "Toplam Stok:"
    QLabel* Label6 = nullptr; // "Toplam Satılan:"
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    bool report();
    // The till, opened through its menu entry, shows the sale of that row.
    bool openSaleInTill(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm42* Form42;
