// The customer display TForm44 ("Fiyat Ekranı") on the till PC's second
// monitor: the current sale's grand total, the amount received and the
// change after a payment, the sale lines, a scrolling shop text, and the
// "KASA KAPALI" cover while the screen is locked.
//
// It has no data of its own: the total and the grid show the till's header
// and line datasets. It closes itself when either of them is destroyed, so it
// never outlives the till.
//
//   openCustomerDisplay(till->ib1, till->ib2, Form3);   after the till is opened
//   musteriEkraniOdeme(verilen, paraUstu);             the payment keys
//   musteriEkraniKapat();                              the till's close, "2.Ekran Kapat"
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QTimer;

namespace ib {
class Query;
}

namespace data {
class DataGrid;
class DBText;
} // namespace data

class TForm44 : public QWidget {
    Q_OBJECT
public:
    TForm44(ib::Query* header, ib::Query* lines, QWidget* parent = nullptr);
    ~TForm44() override;

    int say = 0; // ticks since the last payment

    QWidget* Panel2 = nullptr; // the strip of the scrolling text
    QLabel* Label2 = nullptr;  // the scrolling text
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr; // "Toplam: "
    data::DBText* DBText1 = nullptr;
    QWidget* GridPanel1 = nullptr;
    QLabel* Label4 = nullptr; // amount received
    QLabel* Label6 = nullptr; // change
    data::DataGrid* cxGrid1 = nullptr;
    QWidget* Panel3 = nullptr; // "KASA KAPALI" cover
    QLabel* Label7 = nullptr;
    QTimer* Timer1 = nullptr; // the reset of the received amount and change
    QTimer* Timer2 = nullptr; // the scrolling

    // After a cash or card payment.
    void odemeGoster(double verilen, double paraUstu);
    // The screen lock's cover.
    void kasaKapali(bool on);

    void Timer1Timer();
    void Timer2Timer();
    void Label1Click();
    void Label2Click();

    // The colour of the window: 8404992 as a Windows colour value.
    static QColor backgroundColor() { return QColor(0x00, 0x40, 0x80); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ib::Query> m_header;
    QPointer<ib::Query> m_lines;
};

extern TForm44* Form44;

// Creates the display on the second monitor (or brings it back there) when
// the settings ask for it (EKRAN2 "AÇIK") and the PC has more than one
// monitor; then gives the keyboard back to mainWindow. Null when no display is wanted.
TForm44* openCustomerDisplay(ib::Query* header, ib::Query* lines, QWidget* mainWindow);
// The amounts of a payment, while the display exists.
void musteriEkraniOdeme(double verilen, double paraUstu);
// Closes the display when it exists.
void musteriEkraniKapat();
