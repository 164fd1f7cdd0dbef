// The shelf-label pool TForm38 ("Raf Havuzu", global Form38): the products
// whose shelf labels are due, collected from the product card (F4), by
// scanning here and from purchase invoices, printed all at once on one of
// three shelf-label layouts with a preview. Its special operations
// THavuz_Islemler (behind the access code) raise the pool's prices by a
// percentage and push them into the products.
//
// Opening from other screens:
//   TForm38::bringToFrontOrCreate();       the card's "Raf Havuzu Aç"
//   TForm38::showRowsOf(kul);              a screen's own rows (the purchase
//                                          invoice: shelfpool::kPurchaseUser)
// The rows themselves are written with shelf_pool_queries.h
// (shelfpool::addProduct, shelfpool::replaceRows) and committed by the caller.
//
// Steps (buttons, keys and tests run the same; what they write is done by
// the named steps of shelf_pool_steps.h, one commit each):
//   scan(text)          Enter in Edit1: the product of a barcode, then plus()
//   plus()              "+": the shown product into the pool (addScannedProduct)
//   minus()             "-": the selected row out of the pool (removeRow)
//   deleteUserRows()    "Kull.Sil": the rows of the chosen user, after the question (removeRowsOf)
//   emptyPool()         "DB Boşalt": every row, keys from 1 again, after the question (emptyPool)
//   userChanged()       ComboBox1: that user's rows, or every row
//   listUserRows()      "Data Getir": the logged-in user's rows
//   printLabels(n)      "Raf-1 (8cm)", "Raf-2 (10cm)", "Raf-3 (6cm)": the preview
//   specialOperations() "Özel İşlemler": the access code, then THavuz_Islemler
//                       (raisePoolPrices, pushPoolPrices)
#pragma once

#include "backoffice/shelf_pool_queries.h"
#include "platform/report/report.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm38 : public QWidget {
    Q_OBJECT
public:
    explicit TForm38(QWidget* parent = nullptr);
    ~TForm38() override;

    static TForm38* bringToFrontOrCreate();
    // Brings the pool up listing the rows of that KUL, the focus in Edit1.
    static TForm38* showRowsOf(const QString& kul);

    // How a prepared pool report is shown: the preview with the print dialog
    // preset to the printer (tests print to that printer instead).
    using PreviewRunner = std::function<bool(report::Report&, QWidget* parent, const QString& printer)>;
    static PreviewRunner previewRunner;

    ib::Query* ibq = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr; // UID of the found product
    QLabel* Label3 = nullptr; // name
    QLabel* Label4 = nullptr; // barcode
    QLabel* Label5 = nullptr; // sale price
    QLabel* Label6 = nullptr; // rows listed
    QLabel* Label7 = nullptr; // "Kullanıcı:"
    QComboBox* ComboBox1 = nullptr;
    data::DataGrid* DBGrid1 = nullptr;
    QPushButton* Button4 = nullptr; // "+"
    QPushButton* Button5 = nullptr; // "-"
    QPushButton* Button3 = nullptr; // "DB Boşalt"
    QPushButton* Button7 = nullptr; // "Kull.Sil"
    QPushButton* Button8 = nullptr; // "Özel İşlemler"
    QPushButton* Button6 = nullptr; // "Raf-1 (8cm)"
    QPushButton* Button2 = nullptr; // "Raf-2 (10cm)"
    QPushButton* Button9 = nullptr; // "Raf-3 (6cm)"
    QPushButton* Button1 = nullptr; // "Data Getir" (hidden)
    QCheckBox* CheckBox2 = nullptr; // "Tarihi Göster" (hidden)

    // The three pool reports with their built-in designs.
    report::Report frxReport1; // "Raf-1 (8cm)", rafbrkyan
    report::Report frxReport4; // "Raf-2 (10cm)", rafbrk
    report::Report frxReport2; // "Raf-3 (6cm)", rafbrk6

    void scan(const QString& text);
    void plus();
    void minus();
    void deleteUserRows();
    void emptyPool();
    void userChanged();
    void listUserRows();
    // 1 "Raf-1 (8cm)", 2 "Raf-2 (10cm)", 3 "Raf-3 (6cm)"; false when nothing was shown.
    bool printLabels(int layout);
    void specialOperations();
    // Opens the list again as it was opened last.
    void reopenList();
    // The report that prints that layout (1..3).
    report::Report& poolReport(int layout);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openRows(const QString& kul);
    void fillUsers();
    void clearFound();
    void afterOpen();

    QString m_listKul;
    bool m_listAll = false;
    backoffice::shelfpool::ScannedProduct m_found; // the product shown (uid 0: none)
};

extern TForm38* Form38;

// The special operations of the pool ("Özel İşlemler").
class THavuz_Islemler : public QDialog {
    Q_OBJECT
public:
    explicit THavuz_Islemler(QWidget* parent = nullptr);
    ~THavuz_Islemler() override;

    static THavuz_Islemler* bringToFrontOrCreate();

    QLineEdit* Edit1 = nullptr;     // the percentage
    QPushButton* Button8 = nullptr; // raise the pool prices
    QPushButton* Button1 = nullptr; // push the pool prices into the products
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;

    bool raisePrices();
    bool pushPrices();
};

extern THavuz_Islemler* Havuz_Islemler;

namespace backoffice::shelfpool {
// The card's "Raf Hav. Ekle (F4)": the product once with its "EKLEME" audit
// row (kopya: the card's last label count) in one commit (addCardProduct),
// then the balloon. False when the product was already in the pool or on
// error.
bool addFromCard(qint64 uid, const QString& barcode, int kopya);
// The purchase invoice's "Raf Hav. Ekle" brings the pool up on its rows.
void registerOpeners();
} // namespace backoffice::shelfpool
