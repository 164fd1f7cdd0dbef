// Expenses TForm20 ("Gider Ekranı", global Form20): money paid out of a till
// with its date, till, note and amount; the list by dates or by text, its
// total, and the export to a workbook. The cash report deducts these rows
// per till and date, so every change is committed at once: the cash report
// on another PC sees it.
//
// Steps (buttons, keys and tests run the same):
//   listDates()      a change of either date picker: mc1 .. mc2
//   search(text)     Enter in the search edit: kind or note containing it
//   Ekle()           "Ekle (F2)": a new expense dated today
//   Degistir()       "Değiştir (F3)": the current expense into edit
//   Kaydet()         "Kaydet (F4)": posts and commits (saveExpense, expense_steps.h)
//   Iptal()          "İptal (F5)": drops the changes
//   Sil()            "Sil (F12)": after the question, deletes and commits (deleteExpense)
//   excelAt()        "Excel At": the listed expenses in a workbook
#pragma once

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBNumberEdit;
} // namespace data

class TForm20 : public QWidget {
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);
    ~TForm20() override;

    ib::Query* ibg = nullptr;
    data::DataGrid* cxGrid1 = nullptr;
    data::DBDateEdit* dateEdit = nullptr;     // GTAR "Gider Tarihi"
    data::DBComboBox* kindEdit = nullptr;     // GACIKLAMA "Gider Adı"
    data::DBEdit* tillEdit = nullptr;         // GCIKKASA "Çıkış Yapılan Kasa:"
    data::DBEdit* noteEdit = nullptr;         // GDURUM "Açıklama"
    data::DBNumberEdit* amountEdit = nullptr; // GTUTAR "Tutar"
    QDateEdit* mc1 = nullptr;
    QDateEdit* mc2 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr; // "Gider arama"
    QLabel* Label1 = nullptr;         // the total
    QPushButton* cxButton1 = nullptr; // "Ekle (F2)"
    QPushButton* cxButton2 = nullptr; // "Değiştir (F3)"
    QPushButton* cxButton3 = nullptr; // "Kaydet (F4)"
    QPushButton* cxButton5 = nullptr; // "İptal (F5)"
    QPushButton* cxButton4 = nullptr; // "Sil (F12)"
    QPushButton* cxButton6 = nullptr; // "Excel At"

    void listDates();
    void search(const QString& text);
    void Ekle();
    void Degistir();
    bool Kaydet();
    void Iptal();
    bool Sil();
    // The file written (empty when nothing was exported).
    QString excelAt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTotal();
};

extern TForm20* Form20;

namespace backoffice {
void registerExpenses();
} // namespace backoffice
