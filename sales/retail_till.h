// The retail till TForm12 ("Parekende Satış"): one open sale at a time, its
// header row in SBASLIK (ib1) and its lines in SFATDETAY (ib2), the product
// entry that turns barcodes and names into lines, and the link to the fiscal
// device (pos_baglan, in retail_till_device.cpp).
//
// The screen is a child window of the main frame (a plain QWidget; tests
// create it on its own). Its business steps are named functions, apart from
// the widget wiring, so the keys, the buttons, other screens and tests all
// run the same steps:
//
//   yeniSatis()                 "Yeni - F2": reuse today's empty open sale or open a new one
//   listeBugun() / listeBekleyen() / listeTarih(d) / listeSatisNo(no)
//   satirlariYukle()            Button1: the lines of the selected header
//   kaydet()                    "Kaydet - F4"
//   barkodEkle(code)            Button3: barcode lookup, one hit adds a line
//   adAra(text)                 Enter in the name box
//   urunSatiriEkle(q, merge)    adds the product at q's current row as a line
//   adetF7() / satirSil() / temizle()
//   dip_toplam_hesapla()        header total = sum of the lines less the customer's discount
//   pos_baglan()                device link (also "InPOS Bağlan")
//   FormKeyDown(key)            the hot keys
//   firmaSec()                  F1: the customer picker ("par") puts an account on the sale
//   baglantiYenilendi()         the database connection is back: the sale shown is opened
//                               again (taken again), a receipt left under way settled
//
// Steps that belong to the payment keys, the slips, returns and discounts,
// the till's dialogs, the quick buttons, the customer display and the
// product finder are declared under "Steps of the parts built on this
// screen" below; each part's file holds their bodies. The writes on the
// sale (a header's post and its commit, a line's post with the header total,
// deletes, the emptied sale, the quantity, a new header) are steps of
// till_steps.h and till_entry_steps.h on ib1 and ib2; the till's statements
// are named functions in sale_queries.h.
//
// Widget names (Qt object names), besides those the system names itself:
//   SpeedButton2 "Yeni - F2"     SpeedButton3 "Kaydet - F4"   SpeedButton4 "Bugün"
//   SpeedButton5 "Fiş - F3"      SpeedButton6 "Bekleyen"      SpeedButton7 "Para Üstü (F8)"
//   SpeedButton8 "Değ.Fişi"      SpeedButton9 "InPOS Bağlan"  SpeedButton1 quick-panel toggle
//   btnKilitle "Kilitle (Ctrl+L)"  btnFiyatGor "Fiyat Gör (Ctrl+G)": the main window's lock and price check
//   cxButton11 "Adet (F7)"       cxButton12 "Sil - F5"        cxButton13 "Temizle"
//   cxButton2 "İade Nak."        cxButton4 "İade Pos"         cxButton10 "İndirim"
//   cxButton7 "İade Düş"         cxButton3 "Fatura"           cxButton5 "Böl"
//   cxButton6 "Kart (F11)"       cxButton8 "F6"               cxButton1 "Nakit (F12)"
//   cxButton9 "F9"
//   Label1 "Sat.No:"  Label2 "Toplam:"  cxDBLabel1 the total  Label4 "Verilen:"  cxDBLabel2
//   Label5 "Para Üstü:"  cxDBLabel3   DBGrid1 header list   cxGrid1 / cxGrid1DBTableView1 lines
//   Panel6 the left part, Panel1 upper left, Panel2 upper right, Panel7 sale area, Panel4 entry row, Panel5 key row,
//   Panel3 quick-product panel (filled by the quick buttons).
#pragma once

#include "fiscal/inpos_records.h"
#include "sales/sale_queries.h"
#include "sales/till_entry_steps.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TInposGMP;
class TLog;
class TForm10;

namespace ib {
class Query;
class Statement;
} // namespace ib

namespace sales {
class TypeAhead;
} // namespace sales

namespace data {
class DataGrid;
class DataSetModel;
class DBComboBox;
class DBText;
} // namespace data

class TForm12 : public QWidget {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
    ~TForm12() override;

    // ---- public fields other screens read or write
    TInposGMP* FInposGMP = nullptr;
    bool FInposGmpActive = false;
    double FFisLimit = 0;
    QDateTime FLastZDate;
    QDateTime FEcrDateTime;
    TInposEcrStateEnum LState = TInposEcrStateEnum::InposEcrInitialization;
    QString Serino, PcIP, Port, Durum_Kontrol; // INPOS: SERI_NO, PC_IP, PORTU, DURUM
    QString vergi_no, seri_no, fattipi, mukellefturu; // written by the invoice-data dialog
    QString iade_sat_no = QStringLiteral("1");
    QString iade_firma_no = QStringLiteral("1");
    double dusulecek_tutar = 0;
    int fiskes = 0; // 1: print the information slip after this completion
    // Titles of the eleven quick-product pages (MENU/SAYFA1..11, else "Sayfa1".."Sayfa11").
    QStringList sayfaBasliklari;

    // ---- data components (all on the shop connection and its transaction)
    ib::Query* ib1 = nullptr;   // SBASLIK: the current header and the header list
    ib::Query* ib2 = nullptr;   // SFATDETAY: the current header's lines
    ib::Query* ib4 = nullptr;   // URUNLER: product lookups
    ib::Query* ibc = nullptr;   // CARI: the retail and returns accounts
    ib::Query* ibh = nullptr;   // HIZLI: quick-product buttons
    ib::Query* ibgun = nullptr; // day number of a new sale
    ib::Query* ib22 = nullptr;  // scratch
    ib::Query* ibsorgu = nullptr; // scratch
    ib::Statement* IBSQL1 = nullptr; // statements and procedure calls
    data::DataSetModel* DataSource1 = nullptr; // over ib1 (header list, customer display total)
    data::DataSetModel* DataSource2 = nullptr; // over ib2 (line grid, customer display lines)

    // ---- widgets
    QDateEdit* mc1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton4 = nullptr, *SpeedButton5 = nullptr, *SpeedButton6 = nullptr,
                *SpeedButton7 = nullptr, *SpeedButton8 = nullptr, *SpeedButton9 = nullptr;
    // The main window's screen lock and price check, reachable from the till
    // (the toolbar that holds them is hidden while the till is open).
    QPushButton *btnKilitle = nullptr, *btnFiyatGor = nullptr;
    QLabel* Label1 = nullptr; // "Sat.No:"
    QLineEdit* Edit6 = nullptr;
    data::DBComboBox* DBComboBox1 = nullptr;
    data::DataGrid* DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr,
            *Panel6 = nullptr, *Panel7 = nullptr; // Panel6: the left part, 906 wide
    QLabel* Label2 = nullptr; // "Toplam:"
    QLabel* PosDurumu = nullptr; // the device link's state, shown while INPOS/DURUM is "OPEN"
    data::DBText *cxDBLabel1 = nullptr, *cxDBLabel2 = nullptr, *cxDBLabel3 = nullptr;
    QCheckBox* cb1 = nullptr; // "Ürün Birleştir"
    QLineEdit *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr;
    QPushButton *cxButton11 = nullptr, *cxButton12 = nullptr, *cxButton13 = nullptr;
    QWidget* cxGrid1 = nullptr;
    data::DataGrid* cxGrid1DBTableView1 = nullptr;
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr, *cxButton3 = nullptr, *cxButton4 = nullptr,
                *cxButton5 = nullptr, *cxButton6 = nullptr, *cxButton7 = nullptr, *cxButton8 = nullptr,
                *cxButton9 = nullptr, *cxButton10 = nullptr;
    // Hidden carriers and command buttons.
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button5 = nullptr,
                *Button6 = nullptr;

    // ---- life cycle
    void FormCreate();
    void FormShow();
    // Close query: device logout and the customer display; always true.
    bool FormCloseQuery();
    void FormClose();

    // ---- sale header and lists
    void yeniSatis();
    void listeBugun();
    void listeBekleyen();
    void listeTarih(const QDate& date);
    void listeSatisNo(const QString& number);
    // Shows one sale by its key whoever sold it (the product-sales report opens the till on it).
    void satisYukle(qint64 satId);
    void satirlariYukle();
    void kaydet();
    bool satisAlaniAcik() const; // Panel7 enabled: an open sale is shown
    QString satak() const;       // SATAK of the current header ("" without one)
    bool satisTutulabilir();     // this till may work on the current open sale (it takes it)
    // The current sale's receipt went to another till's device: let go of, and said so.
    bool baskaCihazinSatisi();

    // ---- product entry and lines
    void barkodEkle(const QString& code);
    void adAra(const QString& text);
    // Adds the product at q's current row as a line of the current sale.
    // merge: raise an existing line of the product instead; anaTutar: also
    // set SFATANATUTAR. False when no line was added (rate not loaded, no sale).
    bool urunSatiriEkle(ib::Query& q, bool merge, bool anaTutar = true);
    // The unit price of a product in lira: the sale price times the rate for
    // "DOLAR" / "EURO". nullopt (after the warning) while that rate is not loaded.
    std::optional<double> liraFiyati(const QString& paraBirimi, double fiyat);
    void adetF7();
    void satirSil();
    void temizle();
    void dip_toplam_hesapla();
    // The header total of lines adding up to satirToplami: less the
    // customer's discount (SATEKISKYUZDE), as the customer pays it.
    double odenecekTutar(double satirToplami) const;
    void barkodKutusunaOdaklan(); // empties and focuses the barcode box
    // The focus back to the barcode box (its text kept) unless the cashier is
    // typing in another box of the open sale; after the sale area or the till
    // was disabled for a while (a payment, the product finder, the keypad).
    void odagiBarkodaVer();

    // ---- device link
    void pos_baglan();
    // The link in use and the component connected: sales are registered on the device.
    bool posBagli() const;
    // Shows the link's state (PosDurumu and the look of "InPOS Bağlan") while the setting asks for the
    // device.
    void posDurumunuGoster();
    // The till's device log folder: "log" beside the executable.
    static std::function<QString()> logKlasoru;

    // The connection to the server came back (shell::onReconnected): the sale
    // that was shown is opened again and taken by this till again, a new one
    // when there was none; a sale whose receipt was under way when the
    // connection went is settled with the device (booked ones are closed
    // without a second receipt).
    void baglantiYenilendi();

    // F1 on an open sale: the customer picker with the tag "par" (till_customer.cpp).
    TForm10* firmaSec();
    // "Kilitle (Ctrl+L)" and "Fiyat Gör (Ctrl+G)": the main window's entries.
    void ekranKilitle();
    void fiyatGor();
    // The quick panel's toggle names what a press does.
    static QString hizliMenuYazisi(bool panelAcik);
    void hizliMenuDugmesiniGuncelle();

    // ---- hot keys: true when the key did something
    bool FormKeyDown(int key);

    // ---- type-ahead (type_ahead.h): the keys typed while a payment runs are
    // kept and handed to the barcode box of the sale then current.
    sales::TypeAhead* typeAhead() const { return m_typeAhead; }
    // Runs a payment step with the keys kept meanwhile; they go on when
    // handOn(the step's answer) says the till can take them, else they are
    // dropped with the warning sound and a balloon.
    int odemeSirasinda(const std::function<int()>& step, const std::function<bool(int)>& handOn);

    // ---- the change of the sale just paid stays on "Verilen" and "Para
    // Üstü" until the cashier's next key (the next sale is open meanwhile).
    void paraUstunuTut(double verilen, double paraUstu);
    void paraUstunuBirak();
    bool paraUstuTutuluyor() const { return m_paraUstuTutuluyor; }

    // ---- sounds
    // The warning sound (GENEL/UYARI_SESI, default C:\windows\media\tada.wav).
    static QString uyariSesi();
    void uyariSesiCal();

    // ---- steps of the parts built on this screen (retail_till_payment.cpp, till_returns.cpp, ...)
    void SpeedButton5Click(); // "Fiş - F3": information slip
    void SpeedButton8Click(); // "Değ.Fişi": exchange slip
    void Button2Click();      // "Satış (F10)": completion
    // At the start: a sale this device's receipt was under way for (the
    // program ended meanwhile) is settled with the device first.
    void kalanSatislariKapat();
    void nakitOde();          // "Nakit (F12)"
    void nakitFisli();        // "F9"
    void kartOde();           // "Kart (F11)"
    void kartFisli();         // "F6"
    void odemeBol();          // "Böl"
    void faturaOde();         // "Fatura"
    void paraUstu();          // "Para Üstü (F8)"
    void klavyeAc();          // double-click in the barcode box: the keypad
    void iadeYap(const QString& satisTipi); // "İade Nak." / "İade Pos"
    void indirimYap();        // "İndirim"
    void iadeDus();           // "İade Düş"
    void urunCikar(const QString& code);       // Enter in "Ürün Çıkar"
    void satirDegeriDegisti(const QString& field); // a grid edit of "Adet" / "Ad.Fiy."
    void satirCiftTiklandi(const QString& field);  // after the barcode went to the clipboard
    void SpeedButton1Click(); // quick-product panel toggle
    void Button5Click();      // "Hızlı Güncelle": load the quick buttons
    void Button6Click();      // add the product of Edit8
    void menu_ayarla();       // quick-button layout
    void urunBulBarkod();                // several products for a barcode (in ib4)
    void urunBulAd(const QString& text); // no or several products for a name (in ib4)
    void musteriEkraniKapat(); // closes the customer display when open
    // The main window created the till (created) or brought it to the front:
    // the customer display and the quick panel follow the EKRAN2 setting.
    void ekranAcildi(bool created);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWidgets();
    void buildDataSets();
    void wireHandlers();
    void ayarlariOku();
    void yetkileriUygula();
    void pareKendeHesabiniBul();
    void listeAc(const sales::Selection& selection);
    void basliklariAc(const sales::Selection& selection); // ib1 opened on that selection
    std::optional<QString> listeKullanicisi() const; // whose sales the lists show (none: every user's)

    QString kullanici() const;
    bool adminMi() const;
    bool yetkiVar(ib::Query* rights, const QString& column) const;
    void tanimsizUrunEkle(const QString& code);
    // The scan's look-up into ib4: the exact code first, by index, then a
    // code inside the barcodes; each with a sale price first.
    void barkodAra(const QString& code);
    bool adlaTekFiyatsizUrunEkle(const QString& text);
    bool digitKey(QObject* box, QEvent* event);
    bool taramayiBarkodaVer(data::DataGrid* grid, QKeyEvent* event);
    void ib1AfterOpen();
    void ib1AfterScroll();
    void ib2AfterOpen();
    // Device link steps: adds a line to the progress dialog.
    void beklemeAc(); // the progress dialog, shown and on screen
    void beklemeSatiri(const QString& text);
    void beklemeBitir(bool closeDialog);
    void hata(const QString& text);

    bool m_shown = false;
    bool m_odakGeriVeriliyor = false; // the barcode box keeps its text on this focus
    int m_quiet = 0;           // >0: header scrolls do not reload the lines
    bool m_acilisKaydirmasi = false; // the scroll that ends an opening of ib1
    bool m_satirYenileniyor = false; // the lines are closed to be opened again at once
    qint64 m_lastSoundMs = -1; // price-0 line sound, at most once a second
    TLog* FLog = nullptr;
    qint64 m_yenidenAcilacak = 0; // the sale shown when the connection went
    sales::TypeAhead* m_typeAhead = nullptr;
    bool m_paraUstuTutuluyor = false;
};

extern TForm12* Form12;

namespace sales {
// Makes the main window's "PAREKENDE SATIŞ" entry (btnPerakende) open the till.
void registerRetailTill();
} // namespace sales
