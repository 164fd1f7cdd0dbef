// Purchase invoices TForm9 ("Alış Faturaları", global Form9): the invoices of
// goods bought from suppliers, one ALFATBASLIK header and its ALFATDETAY
// lines; the list and its filters, line entry by barcode, by name through the
// product finder ("al") and by a new product made on the product card, the
// line arithmetic, and the close, reopen and cancel (purchase_steps.h) that
// turn an invoice into stock, prices and the supplier's account.
//
// Steps (buttons, keys and tests run the same):
//   searchNumber()       Enter in Edit1: ALFATNO equal ("fatura")
//   searchSupplier(name) ComboBox1 changed: supplier containing ("firma")
//   searchSupplierText() Enter in Edit3: the same, islem unchanged
//   searchDates()        "Bul": Maskedit1 .. Maskedit2 ("tarih2")
//   listOpen()           "Açık"        listClosed()  "Kapalı"
//   headerChanged()      moving in DBGrid1: lines loaded, panels enabled for "A"
//   yeniAlis()           "Yeni Alış (F2)": a new invoice through the customer picker
//   firmaBul()           "Firma Bul (F6)": another supplier for the open invoice
//   barcodeEnter()       Enter in Edit2: a line, the finder, or a new product
//   nameEnter()          Enter in Edit4: the finder on the typed words
//   addProductLine(q)    a line for the product at q's cursor (barcode and finder)
//   quantityEnter()      Enter in edit5     buyPriceEnter()   Enter in edit6
//   salePriceEnter()     Enter in edit7     gridColumnLeft()  leaving a grid column
//   Sil() / Bul()        the line commands  lineDoubleClicked() product card
//   faturaKapat()        "Fatura Kapat (F10)"   faturaAc()  "Fatura Aç (F4)"
//   faturaIptal()        "Fat.İptal (F12)"
//   rafBarkodu() satListesi() rafHavEkle() satDegHesapla() exceldenAl() exceleAt()
//                        the invoice helpers (purchase_helpers.cpp)
//   openInvoice(key)     the account card's "open the document"
//
// Where they live:
//   purchases.cpp         layout, lists, header, keys
//   purchase_lines.cpp    line entry, grid edits, line commands
//   purchase_helpers.cpp  close/reopen/cancel of the screen, the six helpers
//   purchase_steps.*      what they store: the business steps, apart from the widgets
//   purchase_queries.*    every statement
#pragma once

#include "backoffice/product_queries.h"
#include "backoffice/purchase_steps.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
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
class DBText;
} // namespace data

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    // The product finder belongs to the sales library, which sets this hook
    // (sales::registerPurchaseFinder): it opens the finder for this screen on
    // the words, or on the selection when one is given.
    static std::function<void(TForm9& screen, const QString& words,
                              const std::optional<backoffice::Selection>& list)>
        openFinder;
    // The shelf-label pool screen on a source's rows ("Raf Hav.Ekle"); set by
    // the screen that owns the pool. Unset: the rows are written, no screen opens.
    static std::function<void(const QString& source)> openShelfPool;

    // ---- state
    QString islem;             // last header search word, "yeni" / "eski" before the picker
    QString gonderenal = "B";  // where the last line came from: "B" barcode, "U" finder

    // ---- datasets
    ib::Query* ib1 = nullptr; // headers
    ib::Query* ib2 = nullptr; // lines of the current header
    ib::Query* ib4 = nullptr; // product search results

    // ---- search panel "Alış Faturası Arama"
    QLineEdit* Edit1 = nullptr;      // "Al.Fat.No:"
    QComboBox* ComboBox1 = nullptr;  // "Firma Adı:"
    QLineEdit* Edit3 = nullptr;      // the supplier text under the combo box
    QDateEdit* Maskedit1 = nullptr;  // "Başlangıç Tarihi:"
    QDateEdit* Maskedit2 = nullptr;  // "Bitiş Tarihi:"
    QPushButton* Button5 = nullptr;  // "Bul"
    QPushButton* BitBtn3 = nullptr;  // "Açık"
    QPushButton* BitBtn2 = nullptr;  // "Kapalı"
    data::DataGrid* DBGrid1 = nullptr;
    QLabel* Label25 = nullptr; // the list total

    // ---- header panel
    QWidget* Panel2 = nullptr;
    data::DBEdit* DBEditNo = nullptr;        // ALFATNO
    data::DBDateEdit* DBDate1 = nullptr;     // ALFATTARIHI
    data::DBDateEdit* DBDate2 = nullptr;     // ALFATVADETARIHI
    data::DBDateEdit* DBDate3 = nullptr;     // ALFSTOKTARIHI
    data::DBComboBox* DBComboBox1 = nullptr; // ALFATTIPI
    data::DBEdit* DBEditFirma = nullptr;     // ALFATFIRMAADI (read only)
    data::DBNumberEdit* DBEditIsk = nullptr; // ALFATEKISKYUZDE
    QPushButton* cxButton9 = nullptr;        // "Firma Bul (F6)"
    QList<data::DBText*> totals;             // the seven header totals

    // ---- line panel
    QGroupBox* GroupBox4 = nullptr;
    QLineEdit* Edit4 = nullptr; // "Ürün Adı:"
    QLineEdit* Edit2 = nullptr; // "Barkod:"
    QLineEdit* edit5 = nullptr; // "Adet:"
    QLineEdit* edit6 = nullptr; // "Alış Fiy.:"
    QLineEdit* edit7 = nullptr; // "Sat.Fiy.:"
    QLabel* Label21 = nullptr;  // line count
    QLabel* Label27 = nullptr;  // status
    QPushButton* cxButton5 = nullptr;  // "Sil"
    QPushButton* cxButton13 = nullptr; // "Bul"
    QPushButton* cxButton8 = nullptr;  // "Fatura Kapat (F10)"
    data::DataGrid* DBGrid2 = nullptr;

    // ---- button bar
    QPushButton* Button1 = nullptr;  // "Yeni Alış (F2)"
    QPushButton* Button3 = nullptr;  // "Fatura Aç (F4)"
    QPushButton* Button4 = nullptr;  // "Fat.İptal (F12)"
    QPushButton* Button6 = nullptr;  // "Sat.Listesi"
    QPushButton* Button7 = nullptr;  // "Excelden Al"
    QPushButton* Button8 = nullptr;  // "Excele At"
    QPushButton* Button9 = nullptr;  // "Sat.Değ.Hesapla"
    QPushButton* Button10 = nullptr; // "Raf Badkodu"
    QPushButton* Button11 = nullptr; // "Raf Hav.Ekle"
    QPushButton* Button2 = nullptr;  // hidden: reloads the lines

    // ---- the list (purchases.cpp)
    void searchNumber();
    void searchSupplier(const QString& name);
    void searchSupplierText();
    void searchDates();
    void listOpen();
    void listClosed();
    void headerChanged();
    void reloadLines(); // Button2
    void yeniAlis();
    void firmaBul();
    void openInvoice(const QString& key);
    qint64 currentAlid() const; // 0 without a current header
    bool currentIsOpen() const;

    // ---- lines (purchase_lines.cpp)
    void barcodeEnter();
    void nameEnter();
    // Appends a line for the product at the cursor of `product`; false when
    // nothing was added (a duplicate refused, or the database refused).
    bool addProductLine(ib::Query& product, bool askDuplicate = true);
    void quantityEnter();
    void buyPriceEnter();
    void salePriceEnter();
    void gridColumnLeft(const QString& field);
    bool Sil();
    void Bul();
    void lineDoubleClicked();
    void lineClicked();

    // ---- close, reopen, cancel and the helpers (purchase_helpers.cpp)
    bool faturaKapat();
    bool faturaAc();
    bool faturaIptal();
    void rafBarkodu();
    void satListesi();
    bool rafHavEkle();
    QString satDegHesapla(); // the text shown ("" when refused)
    void exceldenAl();
    QString exceleAt(); // the workbook written ("" when none)

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchPanel(QWidget* host);
    void buildHeaderPanel(QWidget* host);
    void buildLinePanel(QWidget* host);
    void buildButtonBar(QWidget* host);
    void registerPicker();
    void afterHeaderSearch(bool lastRow);
    void showListTotal();
    void setPanelsEnabled(bool on);
    void refreshAfterChange(qint64 alid);
    // The header list read again with the invoice alid current: when it is
    // no longer among the listed ones, the list shows that invoice alone.
    // False when the invoice is gone. The lines are left as they are.
    bool reshowInvoice(qint64 alid);
    void status(const QString& text);
    // The screen's datasets and questions for the steps.
    backoffice::purchases::InvoiceView view();
    backoffice::purchases::Questions questions();
    // A line for the product at product's cursor; duplicateOf: the code
    // that asks before a second line (empty: none).
    backoffice::purchases::LineEntry lineFor(ib::Query& product, const QString& duplicateOf);
    bool handleKey(int key);
    bool editing(const ib::Query& q) const;
    bool lineBoxKey(QObject* watched, QEvent* event);

    QString m_buyBefore, m_saleBefore;
    QString m_lastGridField;
    bool m_closing = false;
};

extern TForm9* Form9;

namespace backoffice {
// The purchase screen for its entry ("Alışlar"), and the account card's purchase rows.
void registerPurchases();
} // namespace backoffice
