// The movements screen TForm36 ("Firma/Ürün Hareketleri", global Form36):
// one product's sale lines to one customer, read-only. The wholesale screen
// (a double-click on a line) and any report that wants it open it through
// TForm36::openFor; the screen itself only shows the list.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm36 : public QWidget {
    Q_OBJECT
public:
    explicit TForm36(QWidget* parent = nullptr);
    ~TForm36() override;

    // Brings the open screen to the front or creates it, then lists the
    // product's lines in the customer's sales (by the sales' keys).
    static TForm36* openFor(qint64 customerId, const QString& customerName, qint64 uid, const QString& productName);

    QLabel* Label4 = nullptr; // the customer name
    QLabel* Label3 = nullptr; // the product name
    ib::Query* ib1 = nullptr; // SFATDETAY
    data::DataGrid* cxGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // "Kapat"

    void list(qint64 customerId, qint64 uid);
};

extern TForm36* Form36;
