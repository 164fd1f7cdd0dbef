// The shortage list TForm24 ("Eksik Listesi Raporu", global Form24): the
// shop's list of products to re-order. A scanned barcode or a typed name adds
// the product with the staff member's name; whoever orders marks entries done,
// notes the supplier (which becomes the product's last supplier too), adds a
// description and exports the list. Each change is committed at once, by
// its step of shortage_steps.h.
//
// Steps (keys, buttons and tests run the same):
//   urun_ekle(uid)        one entry (also the product finder's "eksik" pick) (shortage::addProduct)
//   addByBarcode(text)    Enter in Edit1 (shortage::addByBarcode)
//   addByName(text)       Enter in Edit3 (several products: the finder)
//   sonListe()            "Son Listeyi Aç"
//   markDone(done)        "Tamamlandı!" / "Tamamlanmadı!"
//   editCell(row, column) a double click: supplier, description, staff name,
//                         else the product card
//   deleteSelected()      "Seçileni Sil": every entry of the product
//   exportExcel()         the Excel button
//   emptyTable()          "Tabloyu Boşalt": keys start again at 1
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm24 : public QWidget {
    Q_OBJECT
public:
    explicit TForm24(QWidget* parent = nullptr);
    ~TForm24() override;

    // Grid positions of the columns a double click edits.
    enum { kSupplierColumn = 7, kDescriptionColumn = 8, kStaffColumn = 10 };

    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr; // "Barkod:"
    QLineEdit* Edit2 = nullptr; // "Personel Adı:"
    QLineEdit* Edit3 = nullptr; // "Ürün Adı:"
    QPushButton* btn1 = nullptr; // "     Tamamlandı!"
    QPushButton* btn2 = nullptr; // "Tamamlanmadı!"
    QPushButton* btn3 = nullptr; // "Tabloyu Boşalt"
    QToolButton* sp2 = nullptr;  // "Seçileni Sil"
    QToolButton* sp3 = nullptr;  // Excel
    QPushButton* Button1 = nullptr; // "Son Listeyi Aç"
    qint64 urid = 0;

    bool urun_ekle(qint64 uid);
    enum class AddResult { Added, Refused, Choosing };
    AddResult addByBarcode(const QString& text);
    AddResult addByName(const QString& text);
    bool sonListe();
    bool markDone(bool done);
    bool editCell(int row, int column);
    bool deleteSelected();
    QString exportExcel(); // the file written, "" when none
    bool emptyTable();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearAndFocus();
    void returnTo(qint64 ulid);
    qint64 currentEntry() const;
};

extern TForm24* Form24;
