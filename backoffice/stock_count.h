// The stock count TForm18 ("Stok Sayım Ekranı", global Form18): a physical
// count of the shop's stock as a stocktake. Staff scan each product and type
// the counted quantity; "Hesapla" reads each scanned product's ledger stock,
// "Sayım Sonucu" works out one difference per product valued at the buying
// and sale prices, and "Stok Eşitle" writes one correcting row per product
// into the ledger STOK (marked "St.Sy:" and the stocktake's id in STASFNO,
// STASID empty) and finishes the stocktake.
//
// A finished stocktake ("E") is locked: moving to it disables the scan and
// result areas, and every step that changes a stocktake refuses it. The
// steps are those of stock_count_steps.h, each one business action with one
// commit: the old rows go only together with the new ones being written.
//
// Steps (buttons, keys and tests run the same), each calling its step of
// stock_count_steps.h (namespace backoffice::stock::count):
//   yeniSayim()          "Yeni Sayım": asks "E/H", opens a new stocktake (startStocktake)
//   scan(text)           the barcode edit (Enter or Tab ends the code)
//   addScan(product)     a scan of the current stocktake (also the finder's "stksay" pick) (addLine)
//   setQuantity(text)    the quantity edit: the current scan's count (setLineQuantity)
//   deleteScan()         "-": after the question (deleteLine)
//   Hesapla()            "Hesapla" (computeLedgerStock)
//   sayimSonucu()        "Sayım Sonucu" (computeResults)
//   stokEsitle()         "Stok Eşitle": after the question (equaliseStock)
#pragma once

#include "backoffice/product_queries.h"
#include "backoffice/stock_count_steps.h"
#include "backoffice/stock_queries.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm18 : public QWidget {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);
    ~TForm18() override;

    static TForm18* bringToFrontOrCreate();
    // Opens the product finder as the caller "stksay" on a selection over
    // URUNLER; its pick calls addScan. Provided by the sales library.
    static std::function<void(TForm18& count, const backoffice::Selection& choices)> openFinder;

    ib::Query* ib1 = nullptr; // stocktakes (STSYMTBL)
    ib::Query* ib3 = nullptr; // scans of the current stocktake (STKOKUNAN)
    ib::Query* ib4 = nullptr; // results of the current stocktake (STKSONUC)

    QGroupBox* gb1 = nullptr; // "Stok Sayım No:"
    data::DataGrid* DBGrid1 = nullptr;
    QLineEdit* DBEdit1 = nullptr; // "Sayım No:"
    QPushButton* Button1 = nullptr; // "Yeni Sayım"
    QPushButton* Button2 = nullptr; // "Sayımı Bitir"
    QGroupBox* gb3 = nullptr;       // "Okunan Stok:"
    QLineEdit* Edit1 = nullptr;     // "Barkod:"
    QLineEdit* Edit2 = nullptr;     // "Adet:"
    QLabel* Label9 = nullptr;
    QPushButton* Button4 = nullptr; // "Hesapla"
    QPushButton* Button3 = nullptr; // "-"
    data::DataGrid* DBGrid3 = nullptr;
    QGroupBox* gb4 = nullptr;       // "Sayım Sonucu:"
    QPushButton* Button5 = nullptr; // "Sayım Sonucu"
    QPushButton* Button6 = nullptr; // "Stok Eşitle"
    data::DataGrid* DBGrid4 = nullptr;
    QLabel* Label5 = nullptr;  // "Maliyet Top:"
    QLabel* Label6 = nullptr;  // "Sat.Fiy.Top:"
    QLabel* Label10 = nullptr; // progress

    // The current stocktake's id; 0 when none.
    qint64 currentStocktake() const;
    bool currentFinished() const;

    bool yeniSayim();
    enum class ScanResult { Added, NotFound, Choosing, Refused };
    ScanResult scan(const QString& text);
    bool addScan(const backoffice::products::ProductRow& product);
    bool setQuantity(const QString& text);
    bool deleteScan();
    bool Hesapla();
    bool sayimSonucu();
    bool stokEsitle();
    // Re-reads the stocktakes and goes to one of them.
    void showStocktakes(qint64 goTo = 0);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stocktakeChanged();
    void showScanPosition();
    void showTotals();
    bool refuseFinished();
    void showFinished(); // the areas locked, the message
    // Runs a step of stock_count_steps.h after a count typed into the grid
    // is kept; a finished stocktake is told. Done, or nothing.
    std::optional<backoffice::stock::count::Outcome>
    runUnit(const std::function<backoffice::stock::count::Outcome()>& step);
    qint64 currentLine() const; // STKOKID at ib3's cursor, 0 without one

    bool m_closing = false;
    bool m_shown = false;
};

extern TForm18* Form18;
