// The removed-lines report TForm46 ("Silinen Ürün Raporu", global Form46):
// the sale lines cashiers removed before completing a sale, as the database
// records them in SATIS_SILINEN, and the emptying of that table behind the
// access code. The stock-entry report TForm47 ("Stok Giriş Raporu", global
// Form47): the stock ledger's purchase and return entries of a date range
// valued at the products' current prices, with each product's margin.
//
// Steps: TForm46::listele(), tabloBosalt() "Tablo Boşalt";
//        TForm47::hazirla() "Raporu Hazırla", overallMargin(), openProduct(row).
#pragma once

#include "reports/report_frame.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reports::stock {
// The smallest whole number not below sales × 100 / cost − 100; "0" when the
// cost sum is 0 or empty.
QString overallMargin(const QVariant& costSum, const QVariant& salesSum);
} // namespace reports::stock

class TForm46 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm46(QWidget* parent = nullptr);
    ~TForm46() override;

    QPushButton* cxButton4 = nullptr; // "Tablo Boşalt"
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    bool listele();
    // True when the access code was right and the table was emptied.
    bool tabloBosalt();
};

class TForm47 : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TForm47(QWidget* parent = nullptr);
    ~TForm47() override;

    QDateEdit *mc1 = nullptr, *mc2 = nullptr;
    QCheckBox* cb1 = nullptr; // "Eksileri Göster"
    QPushButton* SpeedButton1 = nullptr;
    QLineEdit* findBox = nullptr; // the grid's find panel
    QLabel* Label8 = nullptr;     // overall margin
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    // Opens the product card on a product (the back office provides it).
    static std::function<void(qint64 uid, QWidget* owner)> openProductCard;

    bool hazirla();
    void openProduct(int row);
    static constexpr int kFetchPacket = 200; // a few screenfuls; the rest as the grid scrolls

private:
    void footerChanged();
    void showSums();
    void findText(const QString& text);
    QVariantList m_sums; // the footer's sums over every row of the list
};

extern TForm46* Form46;
extern TForm47* Form47;
