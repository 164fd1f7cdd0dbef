// Product groups TForm6 ("Ürün Grup Tanımları", global Form6): the names a
// product may carry in UGRUP1, UGRUP2 and UGRUP3, each tied to its level,
// with the VAT rate the product card gives a new product of that group.
//
// Steps (buttons and tests run the same):
//   openList()   the groups, ordered by level and name (also at showing)
//   Ekle()       "Ekle": a new group row
//   Degistir()   "Değiştir": the current row into edit
//   Kaydet()     "Kaydet": posts the new or edited row and commits
//                (saveGroup, product_group_steps.h)
//   Sil()        "Sil": after "Eminmisiniz(E/H)" answered exactly "E",
//                deletes the current row and commits (deleteGroup)
#pragma once

#include <QWidget>

class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
class DBComboBox;
class DBEdit;
} // namespace data

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    ib::Query* ib1 = nullptr;
    data::DataGrid* DBGrid1 = nullptr;
    data::DBComboBox* DBComboBox1 = nullptr; // "Ürün Grup No:" (UGRUPNO)
    data::DBEdit* DBEdit1 = nullptr;         // "Ürün Grup Adı:" (UGRUPADI)
    data::DBComboBox* DBComboBox2 = nullptr; // "Grup KDV:" (UGRUPKDV)
    QPushButton* Button1 = nullptr;          // "Ekle"
    QPushButton* Button2 = nullptr;          // "Değiştir"
    QPushButton* Button3 = nullptr;          // "Kaydet"
    QPushButton* Button4 = nullptr;          // "Sil"

    void openList();
    void Ekle();
    void Degistir();
    bool Kaydet();
    bool Sil();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm6* Form6;

namespace backoffice {
// Wires the screen into its menu entry.
void registerProductGroups();
} // namespace backoffice
