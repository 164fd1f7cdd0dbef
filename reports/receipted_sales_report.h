// Fiscally receipted sales Tpossat ("POS Detay Raporu", global possat): the
// sale headers of a date range with a receipt total, with the receipt data
// the till stored. The range starts 30 days before the first picker's date.
//
// Steps: report() (SpeedButton1).
#pragma once

#include "reports/report_frame.h"

class QDateEdit;
class QPushButton;

class Tpossat : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit Tpossat(QWidget* parent = nullptr);
    ~Tpossat() override;

    QDateEdit *mc1 = nullptr, *mc2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    bool report();
};

extern Tpossat* possat;
