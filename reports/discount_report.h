// Discounted sale lines TForm29 ("İskonto Rapor Ekranı", global Form29): the
// lines of a date range that were sold under a discount, per till. A user
// other than ADMIN sees only his own till.
//
// Steps: report() "Raporla", exportIskontoXls() "Excel" (iskonto.xls).
#pragma once

#include "reports/report_frame.h"

class QComboBox;
class QDateEdit;
class QPushButton;

class TForm29 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm29(QWidget* parent = nullptr);
    ~TForm29() override;

    QDateEdit *cxDateEdit1 = nullptr, *cxDateEdit2 = nullptr;
    QComboBox* cxComboBox1 = nullptr; // "Kasa Adı:"
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr;
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    bool report();
    bool exportIskontoXls();
};

extern TForm29* Form29;
