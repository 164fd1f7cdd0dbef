// Customers and suppliers TForm7 ("Müşteri Tanımı", global Form7): the
// accounts of CARI above the reserved keys 1 to 5, their searches, a new
// account after a look for similar names, edits, and the rename that reaches
// every copy of the name.
//
// Steps (named functions; buttons, keys and tests run the same):
//   openList()            the full list (also at creation and showing)
//   ara(column, text)     Enter in "FIRMA ADI" / "ADI" / "SOYADI"
//   ekle()                "Ekle": asks for a name; similar names stop it
//   ekleAd(name)          the rest of "Ekle" for a name already asked for
//   degistir()            "Değiştir": the name becomes editable, rename marked
//   kaydet()              "Kaydet": saves the account; a marked rename writes
//                         the name into CARIKART, ALFATBASLIK, SBASLIK and
//                         UFIYDEG in the same commit as the account row
//                         (backoffice::accounts::saveAccount, customer_steps.h)
//
// While a rename is pending the list is disabled, so the renamed account
// cannot be left (and saved by the move) without its copies. The old name
// that the price history is matched on is the name as stored, not as it
// stood when the box last got the focus.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
class DBComboBox;
class DBEdit;
} // namespace data
namespace backoffice::accounts {
enum class CustomerColumn;
}

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    ib::Query* ib1 = nullptr; // CARI accounts above key 5
    // Search panel "Arama".
    QLineEdit *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr; // FIRMA ADI, ADI, SOYADI
    QPushButton* cxButton5 = nullptr;                               // "Hepsi"
    data::DataGrid* DBGrid1 = nullptr;
    // Panel "İşlemler".
    QPushButton* cxButton1 = nullptr;        // "Ekle"
    QPushButton* cxButton3 = nullptr;        // "Kaydet"
    QPushButton* cxButton2 = nullptr;        // "Değiştir"
    QLabel* Label22 = nullptr;               // progress of a save
    data::DBComboBox* DBComboBox1 = nullptr; // CTIP
    data::DBEdit* nameEdit = nullptr;        // CFIRMAADI (object name DBEdit1)
    // Every edit of the account by column (CTIP is DBComboBox1).
    QHash<QString, QWidget*> fieldEdits;

    // Screen state.
    QString eskiad;          // the name when the name box last got the focus
    bool addegisimi = false; // rename mark

    void openList();
    void ara(backoffice::accounts::CustomerColumn column, const QString& text);
    void ekle();
    void ekleAd(const QString& name);
    void degistir();
    void kaydet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFields(QWidget* box);
    void setNameEditable(bool on);
    void clearRenameMark();
    bool editing() const;

    qint64 m_renameCid = 0; // the account "Değiştir" was pressed on
    bool m_shown = false;
};

extern TForm7* Form7;

namespace backoffice {
// Brings the account screen to the front, or creates it (as a child window of
// the main frame when there is one) and opens its list; for a user whose
// CARIEKRAN right is not "E" nothing opens (the main window's refusal balloon).
TForm7* showCustomers();
} // namespace backoffice
