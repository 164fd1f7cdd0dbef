// The wholesale screen TForm13 ("Satış", global Form13): sales invoices to
// customer accounts. A sale header of SBASLIK (ib1, the listed sales, the
// current row the sale worked on) with its lines of SFATDETAY (ib2).
// Everything that addresses a sale uses its key SATID; SATFATNO is shown
// only (it equals the key).
//
// Steps (buttons, keys, other screens and tests run the same):
//   yeniSatis()              "Yeni Satış (F2)": Firma Bul for a new sale
//   firmaBul()               "Firma Bul": the customer picker ("sat")
//   barkodGir(text)          Enter in "Barkod:" (Edit1)
//   adGir(text)              Enter in "Ürün Adı:" (Edit4)
//   adetGir(text)            Enter in "Adet:" (Edit6)
//   fiyatGir(text)           Enter in "Sat.Fiy" (Edit7)
//   satirHesapla()           Button8: the focused line recomputed and posted
//   tumSatirlariHesapla()    Button4: every line
//   sonSatiriSil()           "Sil" (Button10)
//   Kaydet()                 "Kaydet (F4)"
//   listele(kind, text)      the eleven lists (date pickers, radio buttons,
//                            "Bugün", "Açık Satışlar", "Satış İadeleri", the
//                            two drop-downs, Edit2, the account card's key)
//   satirStok()              Button9 "Stok": Label26
//   urunHareketleri()        double-click in the lines: TForm36
//   rafBarkod()              "Raf Bar.": the product card on the sale's products
//   kar()                    "Kâr"
//   fiyatDegis()             "F.Değiş."
//   excel(path)              "Excel"
// Close, cancel, reopen and printing (wholesale_close.cpp):
//   satisKapat()             "Satış Kapat(F10)" (Button2), one commit, then
//                            the branch transfer (Button5, branch_transfer.h)
//   acikKapat()              "A.Kapat" (Button3)
//   faturaIptal()            "Fat.İptali (F12)" behind the report password
//   satisiAc()               "Satışı Aç"
//   faturaYazdir()           "Fatura": report/fatura.fr3 or the built-in design
//   fisYazdir()              "Fiş": report/fis.fr3 or the built-in design
//
// Each step that writes is one business action of wholesale_steps.h, run
// with the session (shell::currentSession()) and the screen's datasets: its
// rows and its audit row under a savepoint, then one commit; a failure rolls
// the action back and the step runner shows the error. The handlers here
// read the edits, run the step and show what it returns.
#pragma once

#include "sales/wholesale_steps.h"

#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
class DataSetModel;
} // namespace data
namespace report {
class Report;
}

class TForm13 : public QWidget {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
    ~TForm13() override;

    // The invoice's preview (print dialog and preview window): true when the
    // user printed from it (shell/printed.h). Tests may print straight to the
    // printer instead; an empty runner is the real preview.
    using PreviewRunner = std::function<bool(report::Report&, QWidget* parent, const QString& printer)>;
    static PreviewRunner setPreviewRunner(PreviewRunner runner);

    // ---- fields
    QString islem = QStringLiteral("yeni"); // "yeni" while a new sale starts, "eski" once one is shown
    QString gonderen = QStringLiteral("B"); // last product entry: "B" barcode box, "U" name box
    int acik_kapat = 0;                     // 1 while "A.Kapat" closes a sale
    QString idler;                          // the sale's product ids, for "Raf Bar."

    // ---- data (on the shop connection and its transaction)
    ib::Query* ib1 = nullptr; // SBASLIK: the listed sales
    ib::Query* ib2 = nullptr; // SFATDETAY: the current sale's lines
    ib::Query* ib4 = nullptr; // URUNLER: product look-ups
    ib::Query* ibTotal = nullptr;   // the line total after a line change
    ib::Query* ibStock = nullptr;   // the stock of the current line's product
    data::DataSetModel* DataSource1 = nullptr;

    // ---- widgets
    QDateEdit *mc1 = nullptr, *mc2 = nullptr;
    QRadioButton *rbSiparis = nullptr, *rbSatis = nullptr, *rbTumu = nullptr;
    QPushButton *cxButton5 = nullptr, *cxButton7 = nullptr, *cxButton2 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    QLineEdit* Edit2 = nullptr; // "Fat.No:"
    data::DataGrid* DBGrid1 = nullptr;
    QWidget* Panel2 = nullptr; // the header
    QPushButton* BitBtn1 = nullptr; // "Firma Bul"
    QGroupBox* GroupBox4 = nullptr; // the line entry
    QLineEdit *Edit1 = nullptr, *Edit4 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr;
    QPushButton* Button10 = nullptr; // "Sil"
    QLabel *Label16 = nullptr, *Label26 = nullptr, *Label24 = nullptr;
    data::DataGrid* cxGrid1DBTableView1 = nullptr;
    QLabel *Label5 = nullptr, *Label19 = nullptr, *Label22 = nullptr;
    QPushButton *Button2 = nullptr, *Button7 = nullptr, *Button3 = nullptr, *Button5 = nullptr;
    QPushButton *cxButton1 = nullptr, *cxButton3 = nullptr, *cxButton4 = nullptr, *cxButton8 = nullptr,
                *cxButton6 = nullptr, *cxButton9 = nullptr, *cxButton12 = nullptr, *cxButton11 = nullptr,
                *cxButton10 = nullptr, *cxButton13 = nullptr;
    QLineEdit *Edit3 = nullptr, *Edit5 = nullptr; // the customer's address and note (hidden)
    QPlainTextEdit* Memo2 = nullptr;              // the close log
    QPushButton *Button1 = nullptr, *Button4 = nullptr, *Button8 = nullptr, *Button9 = nullptr;

    // ---- steps
    void yeniSatis();
    void firmaBul();
    bool barkodGir(const QString& text);
    bool adGir(const QString& text);
    bool adetGir(const QString& text);
    bool fiyatGir(const QString& text);
    bool satirHesapla();
    bool tumSatirlariHesapla();
    bool sonSatiriSil();
    bool Kaydet();
    void listele(sales::wholesale::ListKind kind, const QString& text = QString());
    void openSale(qint64 satid); // the account card: the sale by its key
    void satirStok();
    void urunHareketleri();
    void rafBarkod();
    QString kar();
    bool fiyatDegis();
    QString excel(const QString& path = QString());

    bool satisKapat();
    void acikKapat();
    bool faturaIptal();
    bool satisiAc();
    bool faturaYazdir();
    bool fisYazdir();
    void transfer(); // Button5

    // ---- state read by the steps
    bool saleListed() const;   // the list is open with a current sale
    bool saleOpen() const;     // ... and that sale is open ("A")
    bool linesLoaded() const;  // the lines of the current sale are shown
    qint64 currentSale() const; // SATID, 0 when none
    void applyEditingState();
    void loadLines();
    void addLog(const QString& step); // a line of Memo2

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void wireData();
    sales::wholesale::ListRequest request(sales::wholesale::ListKind kind, const QString& text) const;
    void afterListOpen();
    void afterListClose();
    void afterSaleMove();
    sales::wholesale::SaleView view() const; // ib1, ib2 and the line total's query
    bool addProductLine(ib::Query& product);
    bool postLine(const sales::wholesale::LineChange& change);
    bool lineEntry(const QString& text, bool byName);
    void afterLineEntry();
    void showStock(qint64 uid);
    bool closeOne(bool bulk);
    // The list re-read with the cursor on the sale; a sale the list's
    // selection no longer holds is listed by its key.
    void reshowSale(qint64 satid);
    bool m_closing = false;   // the close runs
    bool m_transferStopped = false; // the close's branch transfer stopped on a database error
    bool m_listing = false;
    sales::wholesale::ListRequest m_lastRequest;
};

extern TForm13* Form13;

namespace sales {
// The toolbar's "Toptan", the account card's sale rows, the finder and
// picker callers.
void registerWholesale();
} // namespace sales
