// The cash reconciliation TForm45 ("Kasa Sağlama", global Form45): one
// KASIYER row per day and cashier with the counted cash, up to five card
// terminal totals, coins, money taken out, the opening float and the total
// the system shows; the screen works out the till total, the difference and
// whether the till is short or over. One month at a time.
//
// Steps (the business ones in cash_reconciliation_steps.h):
//   reconcile(amounts)     the arithmetic of one row (no database)
//   yearItems(today)       the year list: 2020 up to five years after today
//   openMonth(month, year) the rows of that month
//   ekle() / degistir() / kaydet() / sil() / iptal()   the five buttons (F2, F3, F4, F12, F5)
//                          (kaydet: cash::saveRow, sil: cash::deleteRow)
//   recomputeCurrentRow()  after any cell changed: post, compute, post, one commit (cash::recomputeRow)
// Every change is committed at once (commit-retaining), so a counted till
// is never lost with a later failure elsewhere.
#pragma once

#include "reports/cash_reconciliation_steps.h"
#include "reports/report_frame.h"

#include <QStringList>

class QComboBox;
class QPushButton;

namespace reports {

// "2020" .. today's year + 5.
QStringList yearItems(const QDate& today);

} // namespace reports

class TForm45 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm45(QWidget* parent = nullptr);
    ~TForm45() override;

    ib::Query* ib1 = nullptr;
    ib::Query* ibkul = nullptr; // the user names of the "Kasiyer" list
    data::DataGrid* cxGrid1DBTableView1 = nullptr;
    QComboBox* cbay = nullptr;  // "1".."12"
    QComboBox* cbyil = nullptr; // years
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr, *cxButton3 = nullptr, *cxButton4 = nullptr,
                *cxButton5 = nullptr;
    QStringList kasiyerler; // every KUL.KULAD in the order read

    void FormCreate();
    // The rows of the month of the two boxes; false (after a message) when they make no date.
    bool cbayCloseUp();
    bool openMonth(const QDate& first);
    void ekle();
    void degistir();
    bool kaydet();
    void sil();
    void iptal();
    bool recomputeCurrentRow();

private:
    bool postAndCommit();
};

extern TForm45* Form45;
