// The price check Tfgor ("Fiyat Gör"): a full-window kiosk view in the main
// frame. A scanned barcode shows the product's barcode and name, its sale
// price and its stock in very large letters; about four seconds later the
// resting texts come back. A shop text scrolls along the bottom. The look-up
// itself is the step sales::lookUpPrice (price_check_steps.h).
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace ib {
class Query;
}

class Tfgor : public QWidget {
    Q_OBJECT
public:
    explicit Tfgor(QWidget* parent = nullptr);
    ~Tfgor() override;

    QWidget* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "Ürünü ARA"
    QToolButton* SpeedButton2 = nullptr; // "Ekranı KAPAT"
    QLabel* Label1 = nullptr;            // barcode and name
    QLabel* Label2 = nullptr;            // price
    QLabel* Label4 = nullptr;            // stock
    QWidget* Panel2 = nullptr;           // the strip of the scrolling text
    QLabel* Label3 = nullptr;            // the scrolling text
    ib::Query* ib1 = nullptr;            // products
    ib::Query* ibs2 = nullptr;           // stock
    QTimer* Timer1 = nullptr;            // back to the resting texts
    QTimer* Timer2 = nullptr;            // the scrolling

    int sonuc_zaman = 0; // ticks since the last lookup

    static QString restingName() { return QStringLiteral("Ürün Fiyatını Görmek için BARKOD Okutun"); }
    static QString restingPrice() { return QStringLiteral("Ürün Fiyatı"); }
    static QString restingStock() { return QStringLiteral("Stok: "); }

    void SpeedButton1Click(); // the lookup of Edit1
    void Timer1Timer();
    void Timer2Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showResting();
};

extern Tfgor* fgor;
