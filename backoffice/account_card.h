// The account card TForm15 ("Cari Kart", global Form15): three tabs.
//
// "Cari Kartlar" (account_card.cpp): the accounts of CARI (ib1), the chosen
// account's movements of CARIKART (ib2) with their running balance, the
// totals, payments made and received, deletion of payment rows, date and
// amount corrections of manual rows, the grid's Enter chain and the source
// invoice of a movement.
// "Genel Durum" and "Ödeme Raporları" (account_reports.cpp): every
// account's balance (ib3) and the movements of a date range (ib4).
// The three "Excel" buttons run one export, one workbook per open list.
//
// Sign convention: balance = "Alacak" − "Borç"; plus means the shop is owed.
//
// Steps (named functions; buttons, keys and tests run the same):
//   tumKayitlar() / ara(text)         the account list
//   hesapSec() / hesapGezildi()       a click on an account / a keyboard move
//   toplamlariHesapla()               "Alacak:", "Borç/Tahs.:", "Toplam:"
//   yuruyenBakiye()                   CKBAKIYE of every listed movement (accounts::storeRunningBalance)
//   odemeYap() / odemeAl()            "Ödeme Yap / Borç" / "Ödeme Al / Alacak" (accounts::recordPayment)
//   sil()                             "Sil": manual rows only (accounts::deleteMovement)
//   tarihDegistir() / tutarDegistir() the pop-up menu of the movements
//   sonHucredeEnter()                 Enter on the last cell: "Yeni Satıra Geçilsinmi?"
//   kaynakBelgeyiAc()                 double-click: the sale or purchase behind a row
//   genelDurumuGoster() / raporHazirla()
//   excel()                           every open list into a workbook of its own
//
// Source documents open through hooks that the screens owning them set:
// openSale (wholesale sales, "Satış" rows) and openPurchase (purchase
// invoices, "Alış" rows), each given the key held in CKASFID. An unset hook
// opens nothing.
#pragma once

#include "backoffice/account_queries.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
class DBText;
} // namespace data
namespace sheet {
class XlsWriter;
}

class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);
    ~TForm15() override;

    // Where the source document of a movement opens (CKASFID as given).
    static std::function<void(const QString& key)> openSale;
    static std::function<void(const QString& key)> openPurchase;

    QTabWidget* cxPageControl1 = nullptr;
    ib::Query* ib1 = nullptr; // CARI: the account list
    ib::Query* ib2 = nullptr; // CARIKART: the chosen account's movements
    ib::Query* ib3 = nullptr; // the overall status rows
    ib::Query* ib4 = nullptr; // the payment report rows

    // ---- "Cari Kartlar"
    QLineEdit* Edit2 = nullptr;       // search, "FİRMA ADI"
    QPushButton* cxButton5 = nullptr; // "Tüm Kayıtlar"
    QPushButton* cxButton1 = nullptr; // "Yeni"
    data::DataGrid* DBGrid1 = nullptr;
    QGroupBox* gb2 = nullptr;       // "Ödeme Giriş:"
    QLineEdit* edt1 = nullptr;      // "Öd.Tarihi:" (dd.mm.yyyy)
    QLineEdit* edt2 = nullptr;      // "Tutar:"
    QComboBox* cb2 = nullptr;       // "Öd. Şekli:"
    QLineEdit* edt3 = nullptr;      // "Ödeme Detayları:"
    QPushButton* Button2 = nullptr; // "Ödeme Yap / Borç"
    QPushButton* Button4 = nullptr; // "Ödeme Al / Alacak"
    data::DataGrid* DBGrid2 = nullptr;
    QMenu* PopupMenu1 = nullptr;     // "Tarih Değiştir", "Tutar Değiştir"
    QPushButton* Button3 = nullptr;  // "Sil"
    QLabel* lblAlacak = nullptr;     // "Alacak:" total
    QLabel* lblBorc = nullptr;       // "Borç/Tahs.:" total
    QLabel* lblToplam = nullptr;     // "Toplam:" total
    QPlainTextEdit* Memo1 = nullptr; // the sign note
    QPushButton* Button9 = nullptr;  // "Excel"

    // ---- "Genel Durum"
    QComboBox* ComboBox2 = nullptr;  // "Tümü", "Müşteriler", "Firmalar"
    QCheckBox* CheckBox1 = nullptr;  // "Sıfır Bakiyeleri Gizle"
    QPushButton* Button5 = nullptr;  // "Genel Durumu Göster"
    QPushButton* Button12 = nullptr; // "Excel"
    data::DataGrid* DBGrid3 = nullptr;
    QLabel* lblGdAlacak = nullptr; // "Alacak:"
    QLabel* lblGdBorc = nullptr;   // "Borç:"
    QLabel* lblGdToplam = nullptr; // "Toplam:"

    // ---- "Ödeme Raporları"
    QDateEdit* DatePicker1 = nullptr; // "Başlangıç Tarihi:"
    QDateEdit* DatePicker2 = nullptr; // "Bitiş Tarihi:"
    QComboBox* ComboBox1 = nullptr;   // "Rapor Türü:": "Tümü", "Alacak", "Verecek"
    QPushButton* Button11 = nullptr;  // "Rapor Hazırla"
    QPushButton* Button13 = nullptr;  // "Excel"
    data::DataGrid* DBGrid4 = nullptr;
    QLabel* Label26 = nullptr; // the report total

    // Screen state: the chosen account's sums.
    double alacakToplam = 0;
    double borcToplam = 0;

    // ---- steps of "Cari Kartlar"
    void tumKayitlar();
    void ara(const QString& text);
    void hesapSec();
    void hesapGezildi();
    void toplamlariHesapla();
    void yuruyenBakiye();
    bool odemeYap();
    bool odemeAl();
    bool sil();
    bool tarihDegistir();
    bool tutarDegistir();
    void sonHucredeEnter();
    void kaynakBelgeyiAc();
    qint64 currentAccount() const; // CID at ib1's cursor, 0 without one

    // ---- steps of the other tabs (account_reports.cpp)
    void genelDurumuGoster();
    void raporHazirla();
    // Every open list into a workbook of its own, each opened in the
    // spreadsheet program; returns the files written.
    QStringList excel();
    sheet::XlsWriter movementsSheet() const;
    sheet::XlsWriter overviewSheet() const;
    sheet::XlsWriter reportSheet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCardTab();
    QWidget* buildOverviewTab();
    QWidget* buildReportTab();
    void showTotals(double alacak, double borc);
    void resetTotals();
    void listMovements(bool fullOrder);
    bool recordPayment(bool made);
    void clearPaymentBoxes();
    bool manualRowChosen(); // the correction rules, with their messages
    void relistAfterCorrection();
    void closeMovements();

    double m_reportTotal = 0; // the payment report's total Label26 shows
    backoffice::accounts::OverviewTotals m_overview; // what lblGdAlacak, lblGdBorc, lblGdToplam show
};

extern TForm15* Form15;

namespace backoffice {
// Registers the main window's "Müşteri Tanımı" and "Cari Kart" entries.
void registerAccountScreens();
} // namespace backoffice
