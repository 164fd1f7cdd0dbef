// Profitability TForm5 ("Kârlılık Raporu", global Form5): the sale lines of
// a date range with their cost, sales total and profit, restricted by
// product name, group, supplier or barcode; the profit rate under the sums;
// and the chart TForm43 ("Kâr Grafiği", global Form43): a pie of the sales
// per product group.
//
// Steps: hazirla() "Hazırla", excele() "Excele At", grafik() "Grafik";
// TForm43::ciz() "Çiz".
#pragma once

#include "reports/profit_queries.h"
#include "reports/report_frame.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm5 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    QDateEdit *mc1 = nullptr, *mc2 = nullptr;
    QLineEdit* Edit4 = nullptr;     // "Ürün Adına:"
    QComboBox* ComboBox1 = nullptr; // "Ürün Grubu:"
    QLineEdit* Edit3 = nullptr;     // "Müşteri Adı:" (the supplier)
    QLineEdit* Edit1 = nullptr;     // "Barkod:"
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
                 *RadioButton4 = nullptr, *RadioButton5 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;
    double maltop = 0; // cost sum of the footer
    double sattop = 0; // sales sum of the footer

    reports::profit::Filter checkedFilter() const;
    // False when nothing was run (a supplier search without a text) or the select failed.
    bool hazirla();
    static constexpr int kFetchPacket = 200; // a few screenfuls; the rest as the grid scrolls
    bool excele();
    void grafik();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void footerChanged();
};

class TForm43 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm43(QWidget* parent = nullptr);
    ~TForm43() override;

    QDateEdit *mc1 = nullptr, *mc2 = nullptr;
    QPushButton* Button1 = nullptr; // "Çiz"
    ib::Query* ib1 = nullptr;
    QChartView* Chart1 = nullptr; // nullptr when the chart module can not be opened (profit_chart.h)
    QList<reports::profit::Slice> slices;

    bool ciz();
};

extern TForm5* Form5;
extern TForm43* Form43;
