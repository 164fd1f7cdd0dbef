// The initial stock ledger TForm32 ("İlk Stok Düzenle", global Form32): the
// rows of the stock ledger STOK, above all the opening stock written by the
// product card, listed by name, barcode, mark or date; a row's quantity or
// date corrected in place and a row deleted, each with its audit row and one
// commit.
//
// Opened from the stock status screen's "İlk Stok" (empty list) and from a
// double click on the product card's "İlk Stok:" (openForProduct: that
// product's rows by date, the tag "yokad" in Edit3; closing then refreshes the
// card's stock figures).
//
// Steps (buttons, keys and tests run the same):
//   listByName()        Enter in Edit1 ("İlk Stok" ticked: only "ILK STOK" rows)
//   listByBarcode()     Enter in Edit2
//   listAll()           "Tüm"
//   listAdjustments()   "Bul": the "STKDZN" rows
//   listMovements()     "Stok Hareketleri": me5 .. me6
//   resort(column)      a click on a column title
//   Kaydet()            "Kaydet (F5)": posts the edited row, then closes (ledger::saveRow)
//   Sil()               "Sil": after the question, the row and its audit row (ledger::deleteRow)
//   baseFromCurrent()   Button3: the current list becomes the base for sorting
// Every post of a row writes "STOK DÜZELTME" when its quantity changed (old
// quantity: the row's own as read) and commits with it (ledger::rowPosted).
// The steps are in stock_ledger_steps.h.
#pragma once

#include "backoffice/product_queries.h"
#include "backoffice/stock_ledger_steps.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm32 : public QWidget {
    Q_OBJECT
public:
    explicit TForm32(QWidget* parent = nullptr);
    ~TForm32() override;

    // Brings the open ledger to the front or creates it as a child window.
    static TForm32* bringToFrontOrCreate();
    // The product card's opening: the product's rows by date, tagged "yokad".
    static TForm32* openForProduct(qint64 uid);

    ib::Query* ibs = nullptr;
    data::DataGrid* DBGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr; // "Ürün Adı:"
    QLineEdit* Edit2 = nullptr; // "Barkod:"
    QLineEdit* Edit3 = nullptr; // the opener's tag (hidden)
    QCheckBox* cb1 = nullptr;   // "İlk Stok"
    QToolButton* SpeedButton1 = nullptr; // "Tüm"
    QToolButton* SpeedButton7 = nullptr; // "Bul"
    QPushButton* BitBtn5 = nullptr;      // "Stok Hareketleri"
    QLineEdit* me5 = nullptr;
    QLineEdit* me6 = nullptr;
    QPushButton* Button1 = nullptr; // "Kaydet (F5)"
    QPushButton* Button2 = nullptr; // "Sil"
    QPushButton* Button3 = nullptr; // hidden: the list becomes the base for sorting
    QPushButton* BitBtn1 = nullptr; // close
    QLabel* Label5 = nullptr;       // row count

    bool listByName();
    bool listByBarcode();
    bool listAll();
    bool listAdjustments();
    bool listMovements();
    void resort(const QString& column);
    bool Kaydet();
    bool Sil();
    void baseFromCurrent();
    // Opens a list; `becomesBase`: re-sorting builds on it.
    bool openList(const backoffice::Selection& s, bool becomesBase, const QString& orderBy = {});
    const backoffice::Selection& base() const { return m_base; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void afterOpen();
    void beforePost();
    void afterPost();
    backoffice::stock::ledger::Row currentRow() const; // the audit's values of the row at the cursor

    backoffice::Selection m_base;
    backoffice::Selection m_shown;
    QString m_shownOrder;
    QVariant m_oldQuantity;
    QVariant m_newQuantity;
    bool m_closing = false;
};

extern TForm32* Form32;
