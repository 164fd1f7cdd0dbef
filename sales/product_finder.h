// The product finder TForm30 ("Ürün Bul", global Form30): the one window in
// which a product is chosen from a list, shared by the retail till ("par"),
// the wholesale screen ("sat"), the purchase invoice ("al"), the stock count
// ("stksay") and the shortage list ("eksik").
//
// A calling screen registers itself once under its tag with what a pick
// writes into it, then opens the finder:
//
//   TForm30::registerCaller("sat", this, [this](TForm30& f, ib::Query& product) {
//       addSaleLine(product, *ib1, *ib2, sales::mainFormRates(), false);
//       f.ib1->close();
//       setEnabled(true);
//       return true;                      // true: the finder closes
//   });
//   TForm30* f = TForm30::openFor("sat"); // disables the caller, writes the tag
//   f->openSelection("select * from URUNLER where ...", {{"KOD", code}});
//   // or: f->search(words);
//
// A list of exactly one product is picked while it opens. Closing the finder
// enables the caller again; a caller that is gone meanwhile is skipped.
//
// What each caller's pick writes (the finder's ib1 on the picked row):
//   "par"    the retail till: registerTillAsFinderCaller() below
//   "sat"    the wholesale screen: its line step sales::wholesale::addLine
//            (addSaleLine with the session's rates, the header total, one
//            commit), close the list, enable the screen, return true
//   "al"     the purchase invoice: a purchase line (asking "Bu ürün eklenmiş Bir
//            daha eklensin mi?" for a product already on it; No returns false and
//            the finder stays open)
//   "stksay" the stock count: a scan row, then its quantity box takes the focus
//   "eksik"  the shortage list: urun_ekle(UID), then "Son Listeyi Aç"
// Any other tag picks nothing.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "common/session.h"
#include "sales/sale_queries.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm30 : public QWidget {
    Q_OBJECT
public:
    // Writes the picked product (the finder's ib1 on its current row) into
    // the caller; true when the finder is to close.
    using PickHandler = std::function<bool(TForm30& finder, ib::Query& product)>;

    explicit TForm30(QWidget* parent = nullptr);
    ~TForm30() override;

    QLabel* Label1 = nullptr;       // "Ürün Adı:"
    QLineEdit* Edit1 = nullptr;     // search words
    QPushButton* Button2 = nullptr; // "Bul"
    QLabel* Label2 = nullptr;       // row number / row count
    QPushButton* Button1 = nullptr; // "İptal"
    QLabel* Label3 = nullptr;       // "Bu kritere uygun kayıt yok.."
    QLineEdit* Edit2 = nullptr;     // caller tag (hidden)
    QLineEdit* Edit3 = nullptr;     // the selection the list shows (hidden)
    data::DataGrid* DBGrid1 = nullptr;
    ib::Query* ib1 = nullptr; // products over URUNLER, on the shop connection

    // ---- callers
    static void registerCaller(const QString& tag, QWidget* screen, PickHandler pick);
    static void unregisterCaller(const QString& tag);
    static QWidget* callerScreen(const QString& tag);

    // The caller's opening: it is disabled, the open finder is brought to the
    // front (or a new one shown) and the tag written into Edit2.
    static TForm30* openFor(const QString& tag);

    // The list way: the caller's own selection over URUNLER (all columns),
    // kept in Edit3 for re-sorting.
    void openSelection(const QString& sql, const QVariantMap& params = {});
    // The words way: Edit1 := words, then "Bul". False when nothing was found.
    bool search(const QString& words);
    // The caller already read the list (e.g. by productsByNameWords): its
    // rows are shown as they are, without searching again; Edit1 := words.
    // False when it holds nothing.
    bool showResult(ib::Query& result, const QString& words = QString());

    // ---- handlers
    bool Button2Click(); // word search; false when nothing is listed
    void pick();         // the current row into the caller by the tag
    void resort(const QString& field);
    void closeFinder(); // "İptal", Escape

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void afterOpen();
    void afterScroll();
    void openList(const QString& sql, const QVariantMap& params);
    bool listShown(); // after a list opened: the grid takes the focus, or "no record"
    bool m_closing = false;
};

extern TForm30* Form30;

// A sale line for the product (the current row of `product`) at the end of
// `lines`, for the sale `header` (its SATID): the "par" and "sat" pick.
// A foreign price is converted with the rates given (the main form's,
// sales::mainFormRates()). Without its rate the till refuses the product
// (RateMissing::Refuse: it would be sold as lira); the wholesale screen tells
// the missing rate and keeps the price (RateMissing::KeepPrice).
// beep: the till's default beep. False when the line could not be posted.
enum class RateMissing { Refuse, KeepPrice };
bool addSaleLine(ib::Query& product, ib::Query& header, ib::Query& lines, const kv::Rates& rates, bool beep,
                 RateMissing withoutRate = RateMissing::Refuse);

// The retail till as the caller "par": a pick adds a line to ib2 for the sale
// in ib1, enables the till and focuses its barcode box.
void registerTillAsFinderCaller(QWidget* till, ib::Query* ib1, ib::Query* ib2, QLineEdit* Edit3);

// The stock count as the caller "stksay": TForm18::openFinder registers the
// count and opens the finder on its choices; a pick adds a scan of the
// current stocktake, enables the count and focuses its quantity box.
void registerStockCountAsFinderCaller();
