// The purchase screen's test bench: the product card's bench (a private shop
// database, the data module, a main form with ADMIN, the seams) with the
// product finder wired to the purchase screen as the program wires it, a
// report password, suppliers, and a retail sale written as the till's close
// writes it (for the keys that sales and purchases share).
//
//   PurchaseEnv env;
//   const qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONALFIYAT", 10.0}});
//   env.addSupplier("ABC TOPTAN");
//   TForm9* f = env.openScreen();
//   const qint64 alid = env.newInvoice("ABC TOPTAN");   // F2, the picker, a choice
//   env.scan("8690000000011");                           // barcode box + Enter
#pragma once

#include "tests/backoffice/product_env.h"

#include <QString>

class TForm9;
class QLineEdit;

class PurchaseEnv : public ProductEnv {
public:
    static constexpr int kReportPassword = 777;

    explicit PurchaseEnv(const std::function<void(TestDb&)>& prepare = {});
    ~PurchaseEnv();

    qint64 addSupplier(const QString& name, int discount = 0);
    TForm9* openScreen();
    TForm9* screen() const;
    void closeScreen();
    // "Yeni Alış (F2)" and the named account chosen in the picker; the new ALID.
    qint64 newInvoice(const QString& supplier);
    // Text into a box of the screen and Enter there.
    void enter(QLineEdit* box, const QString& text);
    void scan(const QString& code);

    // A closed retail sale with key satid (SATFATNO the same): one line of
    // the product, its STOK rows through ST_EKLE and its "Satış" account row.
    void addClosedSale(qint64 satid, qint64 uid, int quantity, double total);
    // The sale closed again as its screens do: ck_SIL, the account row, ST_EKLE.
    void recloseSale(qint64 satid, double total);
    // The sale's stock and account rows removed as its cancel does.
    void cancelSale(qint64 satid);

    // Rows of a document key, as "kind|quantity-or-amount" texts, sorted.
    QStringList stockRows(qint64 key);
    QStringList accountRows(qint64 key);
};
