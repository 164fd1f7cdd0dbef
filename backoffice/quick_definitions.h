// Quick-product button definitions TForm35 ("Par.Satış Hızlı Ürün
// Tanımlama", global Form35): which product sits on which of the 24 buttons
// of the till's 11 quick pages (rows of HIZLI; pages by their titles, keys
// SAYFA1..SAYFA11 of section MENU of kvayarlar.ini).
//
// Steps (buttons, keys and tests run the same):
//   Bul()        "Bul" / Enter in the barcode box: the product by main barcode
//   Ekle()       "Ekle": the found product on the chosen page and button
//                (a taken button is refused), with its audit row
//                (placeOnButton, quick_button_steps.h)
//   Ara()        "Ara" / Enter in the criterion: search by page, barcode or name
//   tumListe()   "Tüm Liste": every definition
//   seciliSil()  "Seçileni Sil": after the question, deletes and commits (deleteDefinition)
//   Kaydet()     "Kaydet": posts a row edited in the grid and commits (saveDefinition)
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm35 : public QWidget {
    Q_OBJECT
public:
    explicit TForm35(QWidget* parent = nullptr);
    ~TForm35() override;

    QString SAYFA1, SAYFA2, SAYFA3, SAYFA4, SAYFA5, SAYFA6, SAYFA7, SAYFA8, SAYFA9, SAYFA10, SAYFA11;

    ib::Query* ib1 = nullptr; // HIZLI
    QListWidget* ListBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Bul"
    QLabel* Label4 = nullptr;       // result of the look-up
    QLabel* Label5 = nullptr;       // id of the found product ("0": none)
    QPushButton* Button2 = nullptr; // "Ekle"
    QPushButton* Button3 = nullptr; // "Seçileni Sil"
    QPushButton* Button4 = nullptr; // "Kaydet"
    QPushButton* Button5 = nullptr; // "Tüm Liste"
    QPushButton* Button6 = nullptr; // "ÇIKIŞ"
    data::DataGrid* DBGrid1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Sayfa"
    QRadioButton* RadioButton2 = nullptr; // "Barkod"
    QRadioButton* RadioButton3 = nullptr; // "Ürün Adı"
    QLineEdit* Edit2 = nullptr;           // "Arama Kriteri"
    QPushButton* Ara1 = nullptr;          // "Ara"

    void Bul();
    bool Ekle();
    void Ara();
    void tumListe();
    bool seciliSil();
    bool Kaydet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    qint64 m_foundUid = 0; // the product Label5 shows (0: none)
};

extern TForm35* Form35;

namespace backoffice {
void registerQuickDefinitions();
// "Hızlı Ürün Ekle" of the product card: brings the open screen to the front
// (its button box moves to the next button) or creates it, and looks the
// barcode up; for a user whose KULEKRAN right is not "E" nothing opens (the
// main window's refusal balloon).
TForm35* quickDefinitionsFor(const QString& barcode);
} // namespace backoffice
