// The product card TForm8 ("Ürün Tanımı", global Form8): the back-office
// screen on which products are found, shown with their stock figures and
// price history, edited, added with their barcodes, priced, given initial
// stock, renamed and deleted.
//
// Opening the card on products of another screen's choosing (the opener
// contract): every opener goes through TForm8::openOn, which brings the open
// card to the front or creates it as a child window of the main frame (no
// "EKRAN GİRİŞ" row: only the toolbar entry writes one), closes the card's
// product list ib1, gives it the opener's selection over URUNLER (all
// columns) and opens it. The card's dataset events then run as for its own
// lists; the card's current list query is not changed.
//
//   TForm8::openOn(backoffice::products::byId(uid));           // one product
//   TForm8::openOn(backoffice::products::byIds(ids));          // a list of ids
//   TForm8* card = TForm8::openOn(backoffice::products::none()); // "yokad": finds nothing
//   card->ib1->append(); ...fill... card->postProduct(); card->DBEdit3->setFocus();
//
// On an inserted row the card supplies UKOD := UID, an empty price history,
// kayitsayisi = 1, the detail panel enabled and the barcode check before the
// post (a product without a barcode is not posted: the new-product dialog of
// "Ekle (F2)" opens instead).
//
// Where the steps live:
//   product_card.cpp    layout, dataset events, searches, price range, re-sort,
//                       the stock refresh's figures, save, delete, price-history
//                       delete, web search, pick lists, keys and the Enter
//                       chain; card(): the record and questions the steps use
//   product_new.cpp     the barcode dialog TForm37 and the handlers of "Ekle
//                       (F2)", "Denetle", "YB", the barcode unlock, the extra
//                       barcodes and the group VAT
//   product_prices.cpp  the handlers of the price exits, the two calculators,
//                       the initial stock, the rename and "Stok Onar"
//   product_steps.*     what those handlers run: a new product, the barcode
//                       check and a new system barcode, the extra barcode and
//                       the merge, a price change, an initial stock, a rename,
//                       "Stok Onar", a delete, the stock figures, each one
//                       business action on the session's connection; the
//                       list's own events (bindProductList: the post rules,
//                       the commits of a post and of the close)
//   labels.cpp          the seven label commands (label_dialog.h: their print
//                       dialog TForm34); shelf_pool.cpp: "Raf Hav. Ekle (F4)"
//                       and "Raf Havuzu Aç"
//   product_queries.*   every statement, as named functions
#pragma once

#include "backoffice/product_queries.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TForm37;

namespace ib {
class Query;
}
namespace backoffice::products {
struct Card;
}
namespace report {
class Report;
}
namespace data {
class DataGrid;
class DBComboBox;
class DBEdit;
class DBMemo;
class DBNumberEdit;
class DBText;
} // namespace data

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

    // ---- the opener contract (see the top of this file)
    static TForm8* bringToFrontOrCreate();
    static TForm8* openOn(const backoffice::Selection& selection);
    // Rows read per step of the product list (the rest is read as it is shown).
    static constexpr int kFetchPacket = 500;

    // ---- public fields of the dialogs
    int kopya = 0;
    int kayitsayisi = 0; // 0: the list holds no product
    int fiyatgoster = 0;
    int tarihgoster = 0;
    QString brkd; // answer of the barcode dialog: "" cancel, "0" new system barcode, else the code
    QString yazici;

    // The barcode dialog as "Ekle (F2)" asks it (replaceable: tests answer it).
    static std::function<QString(TForm8& card)> askBarcode;
    // Label printing of the seven label commands (kind: "5", "3", "yuzuk",
    // "r1".."r4"; backoffice::labels::printFromCard); while nobody provides
    // it the label buttons stay disabled.
    static std::function<void(TForm8& card, const QString& kind)> printLabel;
    // The report components of the seven label kinds (labels.h: cardReport).
    std::array<std::unique_ptr<report::Report>, 7> labelReports;

    // ---- datasets
    ib::Query* ib1 = nullptr; // product list and current product
    ib::Query* ib2 = nullptr; // price history of the current product

    // ---- search panel
    QLineEdit* Edit1 = nullptr;        // barcode search
    QLineEdit* Edit3 = nullptr;        // name words
    QComboBox* ComboBox2 = nullptr;    // group level
    QComboBox* ComboBox1 = nullptr;    // group name
    QLineEdit* Edit2 = nullptr;        // supplier
    QLineEdit* Edit8 = nullptr;        // minimum price
    QLineEdit* Edit9 = nullptr;        // maximum price
    QCheckBox* CheckBox1 = nullptr;    // "Fiyatı Girilenleri Göster"
    QPushButton* cxButton11 = nullptr; // "Tüm Ürünler"
    QPushButton* cxButton2 = nullptr;  // "Fiyatlılar"
    QPushButton* cxButton12 = nullptr; // "Sist.Bar.Ürünler"
    QPushButton* cxButton13 = nullptr; // "Stoksuz"
    QPushButton* cxButton17 = nullptr; // "Fiyatı Değişenler"
    QPushButton* cxButton9 = nullptr;  // "Stoklular"
    QLabel* Label28 = nullptr;         // row / row count
    data::DataGrid* DBGrid1 = nullptr;

    // ---- button bar
    QPushButton* Button4 = nullptr; // "Ekle (F2)"
    QPushButton* btnKaydet = nullptr;
    QPushButton* btnSil = nullptr;
    QPushButton* btn5li = nullptr;
    QPushButton* btn3lu = nullptr;
    QPushButton* btnYuzuk = nullptr;
    QPushButton* btnRaf1 = nullptr;
    QPushButton* btnRaf2 = nullptr;
    QPushButton* btnRaf3 = nullptr;
    QPushButton* btnRaf4 = nullptr;
    QPushButton* btnAra = nullptr;    // "Ara (F1)"
    QPushButton* btnFdsSil = nullptr; // "FDS.Sil"

    // ---- detail panel
    QWidget* Panel3 = nullptr;
    data::DBEdit* DBEdit2 = nullptr;         // UBARKOD (read-only until unlocked)
    QLabel* Label27 = nullptr;               // barcode length
    QToolButton* SpeedButton7 = nullptr;     // "YB"
    data::DBText* DBText1 = nullptr;         // UKOD
    data::DBEdit* DBEdit3 = nullptr;         // UAD
    data::DBComboBox* DBComboBox7 = nullptr; // UFIRMA
    data::DBComboBox* DBComboBox2 = nullptr; // UGRUP1
    data::DBComboBox* DBComboBox3 = nullptr; // UGRUP2
    data::DBComboBox* DBComboBox4 = nullptr; // UGRUP3
    data::DBNumberEdit* DBEdit7 = nullptr;   // USONALFIYAT
    data::DBNumberEdit* DBEdit8 = nullptr;   // USONSATFIY
    QLineEdit* Edit7 = nullptr;              // markup percentage
    QPushButton* sp5 = nullptr;              // markup result
    QLineEdit* Edit10 = nullptr;             // VAT percentage
    QPushButton* sp8 = nullptr;              // buy price with VAT
    data::DBComboBox* DBComboBox9 = nullptr; // UKDVMATRAH
    QLineEdit* Edit4 = nullptr;              // initial stock
    data::DBEdit* DBEdit20 = nullptr;        // USTKGTAR
    data::DBComboBox* DBComboBox1 = nullptr; // UAKPAS
    data::DBComboBox* DBComboBox8 = nullptr; // UMENSEI
    data::DBEdit* DBEdit5 = nullptr;         // UDEPOALTSINIR
    data::DBEdit* DBEdit6 = nullptr;         // UDEPOUSTSINIR
    data::DBComboBox* DBComboBox5 = nullptr; // UBIRIM
    data::DBComboBox* DBComboBox6 = nullptr; // UPARTINO
    QLabel* Label31 = nullptr;               // stock on hand
    QLabel* Label16 = nullptr;               // units sold
    data::DBMemo* DBMemo1 = nullptr;         // OBRK2
    QLineEdit* Edit6 = nullptr;              // barcode to add
    QPushButton* BitBtn3 = nullptr;          // "+"
    QPushButton* BitBtn4 = nullptr;          // "Sil"
    QToolButton* SpeedButton1 = nullptr;     // "Hızlı Ürün Ekle"
    QToolButton* SpeedButton2 = nullptr;     // "Raf Hav. Ekle (F4)"
    QToolButton* SpeedButton5 = nullptr;     // "Raf Havuzu Aç"
    QToolButton* SpeedButton4 = nullptr;     // "Data Al"
    QToolButton* SpeedButton3 = nullptr;     // "İşlemler": bulk changes behind the access code
    data::DataGrid* DBGrid2 = nullptr;       // price history
    // Present, never shown; clicked from code.
    QPushButton* Button3 = nullptr; // pick-list refresh
    QPushButton* Button5 = nullptr; // stock refresh
    QPushButton* Button7 = nullptr; // "Denetle"
    QPushButton* button8 = nullptr; // "Stok Onar"

    // ---- state the steps share
    QString currentListSql() const { return m_current.sql; }
    const backoffice::Selection& currentList() const { return m_current; }
    QString lastGroup1() const { return m_group1; }
    QString lastGroup2() const { return m_group2; }
    double rememberedBuyPrice() const { return m_buyBefore; }
    double rememberedSalePrice() const { return m_saleBefore; }
    bool listHasProducts() const;
    qint64 currentUid() const;

    // ---- list steps (product_card.cpp)
    // Opens a selection on ib1; `becomesCurrent`: it is the new current list query.
    bool openList(const backoffice::Selection& s, bool becomesCurrent = true);
    void searchBarcode();  // Enter in Edit1
    void pasteBarcode();   // "Yapıştır"
    void searchName();     // Enter in Edit3
    void searchSupplier(); // Enter in Edit2
    void searchGroup();    // ComboBox1 changed
    void levelChanged();   // ComboBox2 changed: fills ComboBox1
    void listAll();
    void listPriced();
    void listSystemBarcodes();
    void listPassive();
    void listActive();
    void listPriceChanged(); // asks the date
    void listCamel();
    void applyPriceRange(); // Enter in Edit8 or Edit9
    void resort(const QString& field);
    void stockRefresh();  // Button5
    void rowClicked();    // a cell of the list
    void copyBarcode();   // double-click on the list
    bool Kaydet();        // "Kaydet (F5)"; true when something was posted
    bool Sil();           // "Sil (F7)"; true when the product was deleted
    void fdsSil();        // "FDS.Sil"
    void webSearch();     // "Ara (F1)"
    void fillPickLists(); // Button3
    // Posts the product being edited or inserted (the card's one post path);
    // false when nothing was posted.
    bool postProduct();

    // ---- new product and barcodes (product_new.cpp)
    void Ekle();              // "Ekle (F2)"
    void Denetle();           // Button7: the barcode check
    void newSystemBarcode();  // "YB"
    void unlockBarcode();     // double-click on DBEdit2
    void barcodeExit();       // leaving DBEdit2
    void addExtraBarcode();   // "+" / Enter in Edit6
    void editExtraBarcodes(); // "Sil" beside the memo
    void extraBarcodesExit(); // leaving the memo
    void group1Changed();     // DBComboBox2 changed

    // ---- prices, initial stock, rename (product_prices.cpp)
    void salePriceEnter();    // entering DBEdit8
    void buyPriceEnter();     // entering DBEdit7
    void salePriceExit();     // leaving DBEdit8
    void buyPriceExit();      // leaving DBEdit7
    void markupCalc();        // "OSF % :"
    void vatCalc();           // "O.Kdv % :"
    void initialStockEnter(); // Enter in Edit4
    void nameEnter();         // entering DBEdit3
    void nameExit();          // leaving DBEdit3
    void stokOnar();          // button8

    // ---- shelf-label pool (shelf_pool.cpp)
    // "Raf Hav. Ekle (F4)": the current product into the pool, once; true
    // when a row was added.
    bool rafHavuzuEkle();
    void rafHavuzuAc(); // "Raf Havuzu Aç"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchPanel(QWidget* host);
    void buildButtonBar(QWidget* host);
    void buildDetailPanel(QWidget* host);
    void wireDataSets();
    void wireEnterChain();
    bool handleKey(QObject* watched, int key);
    void afterOpen();
    void showPosition();
    void showFigures(const QString& stock, const QString& sold);
    void reopenPriceHistory();
    void rememberPrices();
    void labelButtonsEnabled();
    bool confirmAccessCode(const QString& caption);
    bool priceLeft(bool salePrice);
    // The product record and the questions, as the product steps take them.
    backoffice::products::Card card();

    backoffice::Selection m_current;
    QString m_group1, m_group2;
    double m_buyBefore = 0, m_saleBefore = 0;
    QString m_nameBefore;
    int m_listTotal = 0;
    bool m_barcodeUnlocked = false;
    bool m_memoEditing = false;
    bool m_inAfterOpen = false;
    bool m_openScroll = false;
    bool m_closing = false;
};

extern TForm8* Form8;

namespace backoffice {
// The toolbar's "Ürünler" and the label design entries' owner.
void registerProductCard();
} // namespace backoffice
