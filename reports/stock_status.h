// The stock status TForm14 ("Stok Raporları", global Form14): for every
// product the stock on hand with its minimum, entries and exits, last prices
// and supplier, first entry and last exit dates, and its value at buying and
// sale prices. The database rebuilds the work table STOKDRM from the ledger in
// one statement (STOK_SAY, "Stok Say"); the screen filters it and reads the
// list as it is shown (fetched in steps), so a shop of 100 000 products stays
// usable. Its sums (footer, value figures, row count) come from the server.
//
// Steps (buttons and tests run the same):
//   stokSay()              "Stok Say": rebuild with the progress list
//   sonListe()             "Son Listeyi Aç"
//   addDates()             "İlk/Son Stok Tarihleri Ekle"
//   filterGroup()          the group filter's "Filtrele" (with "Stoğu Azalanlar")
//   filterName()           the name filter's "Filtrele", Enter in Edit1
//   filterSupplier()       the supplier filter's "Filtrele" (with "Stoğu Azalanlar")
//   filterLastExit()       "Yenile": last exit on or before me4
//   resort(column)         a click on a column title (sorted by the server)
//   openProduct(row)       a double click: the product card on that product
//   deleteProduct(row)     "Ürün/Stok Sil"
//   deleteStock(row)       "Stoğu Sil": the ledger rows, the product passive
//   exportExcel()          the first "Yazdır": the whole list to an .xls
//   printLabels()          the second "Yazdır": stock labels, previewed
//   openLedger()           "İlk Stok": TForm32
//   openCount()            hidden "Stok Sayımı": TForm18
//   stokOnar()             hidden "Stok Onar"
//   refillSuppliers()      the supplier box from the last count (also when
//                          the box first gets the focus after a change)
// Each deletion, the dates, the rebuild and "Stok Onar" are one transaction
// unit with one commit: the steps of stock_status_steps.h.
#pragma once

#include "backoffice/product_queries.h"
#include "backoffice/stock_queries.h"
#include "reports/report_frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm14 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
    ~TForm14() override;

    static constexpr int kFetchPacket = 100; // a few screenfuls; the rest as the grid scrolls

    ib::Query* stdr = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    QPushButton* Button3 = nullptr;  // "Stok Say"
    QPushButton* Button1 = nullptr;  // "Son Listeyi Aç"
    QPushButton* Button2 = nullptr;  // "İlk/Son Stok Tarihleri Ekle"
    QPushButton* Button6 = nullptr;  // "Yazdır" (Excel)
    QPushButton* Button10 = nullptr; // "Yazdır" (labels)
    QPushButton* Button7 = nullptr;  // "İlk Stok"
    QPushButton* Button4 = nullptr;  // "Ürün/Stok Sil"
    QPushButton* Button11 = nullptr; // "Stoğu Sil"
    QPushButton* Button5 = nullptr;  // "Stok Sayımı" (hidden)
    QPushButton* Button9 = nullptr;  // "Stok Onar" (hidden)
    QPushButton* Button8 = nullptr;  // refills the supplier list (hidden)
    QComboBox* ComboBox2 = nullptr;  // "Ürün Grubu:"
    QCheckBox* CheckBox1 = nullptr;  // "Stoğu Azalanlar" (group)
    QPushButton* BitBtn2 = nullptr;
    QLineEdit* Edit1 = nullptr;      // "Ürün Adı:"
    QPushButton* BitBtn3 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // "Firma Adı:"
    QCheckBox* CheckBox2 = nullptr;  // "Stoğu Azalanlar" (supplier)
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* me4 = nullptr;        // "Son Stok Tar.Filtrele"
    QPushButton* BitBtn1 = nullptr;  // "Yenile"
    QLabel* Label8 = nullptr;        // "Alış Fiyatı Değeri..:"
    QLabel* Label9 = nullptr;        // "Satış Fiyatı Değeri:"
    QLabel* Label3 = nullptr;        // "Alınan Top.Değeri:"
    QLabel* Label4 = nullptr;        // "Satılan Top.Değeri:"
    QLabel* Label19 = nullptr;       // margin
    QLabel* Label14 = nullptr;       // row count

    bool stokSay();
    bool sonListe();
    bool addDates();
    bool filterGroup();
    bool filterName();
    bool filterSupplier();
    bool filterLastExit();
    void resort(const QString& column);
    void openProduct(int row);
    bool deleteProduct(int row);
    bool deleteStock(int row);
    QString exportExcel(); // the file written, "" when none
    bool printLabels();
    void openLedger();
    void openCount();
    bool stokOnar();
    void refillSuppliers();

    // The number of rows the current list holds (all of them, fetched or not).
    int listRows() const { return m_rows; }
    const backoffice::Selection& currentList() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool openList(const backoffice::stock::StatusFilter& filter, bool values);
    bool reopen();
    void showValues();
    void zeroValues();
    void showCount();
    bool confirmDelete(const QString& question);
    void suppliersChanged();

    backoffice::stock::StatusFilter m_filter;
    backoffice::Selection m_list;
    QString m_order;
    int m_rows = 0;
    bool m_openedCard = false;
    bool m_placed = false;
    bool m_suppliersStale = true; // the supplier box is filled when first used
};

extern TForm14* Form14;
