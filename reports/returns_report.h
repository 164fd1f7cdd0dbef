// Returns of a day TForm22 ("Satış İadesi Raporu", global Form22): the
// return documents (account 2) of one day, all tills, and the lines of the
// one clicked.
//
// Steps: listReturns() (date change or "Raporu Hazırla"), listLines(row).
#pragma once

#include "reports/report_frame.h"

class QDateEdit;
class QPushButton;

class TForm22 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);
    ~TForm22() override;

    QDateEdit* mc1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    ib::Query* ib1 = nullptr; // the returns
    ib::Query* ib2 = nullptr; // the lines of one
    data::DataGrid* cxGrid1 = nullptr;
    data::DataGrid* cxGrid2 = nullptr;

    bool listReturns();
    bool listLines(int row);
};

extern TForm22* Form22;
