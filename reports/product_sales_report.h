// Sales per product TForm33 ("Satış Raporları", global Form33): one row per
// product sold in a date range with its quantity (returns negative), total,
// last supplier and stock on hand; rows with less than 2 in stock are red.
//
// Steps: prepare() "Raporu Hazırla", exportList() "Excele At".
#pragma once

#include "reports/report_frame.h"

class QDateEdit;
class QPushButton;

class TForm33 : public reports::ReportFrame {
    Q_OBJECT
    // The statement's columns holding the sums over all rows.
    static constexpr int kTotalQuantity = 8, kTotalAmount = 9, kTotalStock = 10;
public:
    explicit TForm33(QWidget* parent = nullptr);
    ~TForm33() override;

    QDateEdit *mc1 = nullptr, *mc2 = nullptr;
    QPushButton *cxButton1 = nullptr, *cxButton3 = nullptr;
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    bool prepare();
    bool exportList();

    static constexpr int kFetchPacket = 200; // a few screenfuls; the rest as the grid scrolls

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TForm33* Form33;
