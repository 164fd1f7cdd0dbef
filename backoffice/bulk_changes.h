// Bulk product changes TForm17 ("Toplu İşlemler Ekranı (Ürünler)", global
// Form17), opened from the product card's "İşlemler" behind the access
// code: list products, then give every listed product the same change.
//
// Steps (buttons, boxes and tests run the same):
//   fillSuppliers()        opening and "Y": the supplier boxes from CARI
//   levelChanged()         ComboBox1: ComboBox2 gets the level's group names
//   searchGroup()          ComboBox2: products of that group
//   searchSupplier()       ComboBox3: products of that supplier
//   searchName()           Enter in Edit2: names holding the words in order
//   runQuery()             "Run": the product query typed in Edit5; only one
//                          SELECT of URUNLER columns (UID among them) runs
//   changePercent(raise)   "Ekle" / "Çıkar": each sale price by Edit1 %,
//                          rounded to whole units (halves to even)
//   fixedSalePrice()       "A" of "Sbt.Sat.Fiy:" (Edit3)
//   fixedBuyPrice()        "A" of "Sbt.Al.Fiy:" (Edit4)
//   setGroup()             "A" of "Ürün Grup Ayarla" (ComboBox4, ComboBox5)
//   setSupplier()          "A" of "Firma Adı Değiştir" (ComboBox6)
//
// The list ib1 runs in a read-only transaction of the screen's own, so no
// list query can change anything. A change asks first, then writes exactly
// the listed products (by UID) on the shared transaction under the progress
// list and commits once (the steps of bulk_steps.h): a failure leaves every
// product as it was. Then the list is opened again with the same query.
#pragma once

#include "backoffice/bulk_queries.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TForm8;

namespace ib {
class Query;
class Transaction;
} // namespace ib
namespace data {
class DataGrid;
}

class TForm17 : public QWidget {
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);
    ~TForm17() override;

    // Brings the open screen to the front or creates it as a child window.
    static TForm17* bringToFrontOrCreate();

    ib::Transaction* ibtRead = nullptr; // read-only, for the list
    ib::Query* ib1 = nullptr;           // the list
    data::DataGrid* DBGrid1 = nullptr;
    QLineEdit* Edit5 = nullptr;     // query text of the list
    QPushButton* Button7 = nullptr; // "Run"
    QLabel* Label4 = nullptr;       // row / row count
    QProgressBar* pb1 = nullptr;

    // search
    QComboBox* ComboBox1 = nullptr; // level UGRUP1..UGRUP3
    QComboBox* ComboBox2 = nullptr; // group name
    QComboBox* ComboBox3 = nullptr; // supplier
    QPushButton* Button8 = nullptr; // "Y"
    QLineEdit* Edit2 = nullptr;     // name words

    // changes
    QLineEdit* Edit1 = nullptr;     // percentage
    QPushButton* Button1 = nullptr; // "Ekle"
    QPushButton* Button2 = nullptr; // "Çıkar"
    QLineEdit* Edit3 = nullptr;     // fixed sale price
    QPushButton* Button3 = nullptr; // its "A"
    QLineEdit* Edit4 = nullptr;     // fixed buy price
    QPushButton* Button4 = nullptr; // its "A"
    QComboBox* ComboBox4 = nullptr; // level GRUP1..GRUP3
    QComboBox* ComboBox5 = nullptr; // group name
    QPushButton* Button5 = nullptr; // its "A"
    QComboBox* ComboBox6 = nullptr; // supplier
    QPushButton* Button6 = nullptr; // its "A"

    // ---- list steps
    void fillSuppliers();
    void levelChanged();
    void searchGroup();
    void searchSupplier();
    void searchName();
    bool runQuery();
    // ---- change steps; true when the listed products were changed
    bool changePercent(bool raise);
    bool fixedSalePrice();
    bool fixedBuyPrice();
    bool setGroup();
    bool setSupplier();

    // The selection behind the current list (what a change reopens).
    const backoffice::Selection& currentList() const { return m_current; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Change = std::function<void(const QList<backoffice::bulk::ListedProduct>& listed,
                                      const backoffice::bulk::Progress& progress)>;
    bool openList(const backoffice::Selection& s);
    void showPosition();
    bool hasRows() const;
    bool confirmChange();
    void fillGroupNames(QComboBox* names, const QString& level);
    QList<qint64> listedIds();
    // Runs a change step (bulk_steps.h: one commit) on the listed products
    // under the progress list, then opens the list again (on the same row
    // when `keepRow`).
    bool applyToList(const QString& title, const Change& change, bool keepRow = false);
    bool setAll(backoffice::bulk::Column column, const QVariant& value, const QString& title);

    backoffice::Selection m_current;
};

extern TForm17* Form17;

namespace backoffice {
// "İşlemler" of the product card: after the access code, closes the card's
// lists and brings the bulk-changes screen to the front or creates it.
// Returns the screen, nullptr when the code was wrong.
TForm17* openBulkChanges(TForm8& card);
} // namespace backoffice
