// The cash report TForm19 ("Kasa Rapor Ekranı", global Form19): what each
// till took in cash and by card, returned and paid out, for a day, a week,
// this month or a chosen month, with the collections on accounts; printed on
// the receipt printer or exported to kasa.xls.
//
// Steps (the widget handlers only call these):
//   FormCreate()          description cleared, calendar and year box on today,
//                         the query text chosen by user and device link
//   mcClick()             the calendar's day            Button1Click() "Bu Hafta"
//   Button2Click() "Bu Ay"                               ComboBox1Change() the chosen month
//   runReport(period)     every figure to "0", the query over the period, the totals
//   Button3Click() "Yazdır": Excel (kasa.xls) or the receipt printer (kasa.fr3)
#pragma once

#include "reports/cash_queries.h"
#include "reports/report_frame.h"

#include <memory>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace report {
class Report;
}

class TForm19 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);
    ~TForm19() override;

    QCalendarWidget* mc = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QComboBox* ComboBox1 = nullptr; // month "01".."12"
    QComboBox* ComboBox2 = nullptr; // year, editable
    QPlainTextEdit* Memo1 = nullptr; // report description (editable)
    // The four texts of the report query (hidden): ADMIN without and with the
    // device link, any other user without and with it.
    QPlainTextEdit *Memo2 = nullptr, *Memo3 = nullptr, *Memo4 = nullptr, *Memo5 = nullptr;
    QLabel* Label5 = nullptr;  // "Nakit Toplam :"
    QLabel* Label6 = nullptr;  // "Pos Toplam :"
    QLabel* Label7 = nullptr;  // "Evrak Toplam :"
    QLabel* Label17 = nullptr; // "Gider:"
    QLabel* Label23 = nullptr; // "Satış İadesi:"
    QLabel* Label9 = nullptr;  // "Genel Toplam :"
    QLabel* Label15 = nullptr; // "Düşülen İade:"
    QLabel* Label22 = nullptr; // "Açık Hes. Tah. (Cari Kart):"
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;
    std::unique_ptr<report::Report> frxReport1;

    // The query text this screen runs (one of Memo2..Memo5).
    QString chosenSql() const { return sql_; }
    bool isAdmin() const { return admin_; }
    bool deviceLinkOn() const { return deviceOn_; }
    reports::cash::CashTotals totals() const { return totals_; }

    void FormCreate();
    void mcClick();
    void Button1Click();
    void Button2Click();
    void ComboBox1Change();
    // False when the query failed (the figures then show "0").
    bool runReport(const reports::cash::Period& period);
    void Button3Click();
    // The two ways of Button3.
    bool exportKasaXls();
    bool printOnReceiptPrinter();

private:
    void resetFigures();
    void showFigures();

    QString sql_;
    bool admin_ = false;
    bool deviceOn_ = false;
    reports::cash::CashTotals totals_;
};

extern TForm19* Form19;
