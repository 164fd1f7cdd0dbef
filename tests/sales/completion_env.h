// Test bench of the sale completion, the till's dialogs, the slips and the
// product finder: a private copy of the shop database (embedded), the data
// module and a main form with ADMIN logged in, the device simulator in
// virtual time, PDF printers and scripted dialogs.
//
// TillStandIn holds what the completion works on, set up as the retail till
// sets its own up: the header query ib1 over SBASLIK and the line query ib2
// over SFATDETAY writing whole rows through their keys, each post committed,
// a line post recalculating the header total, the sale area Panel7, the
// barcode box Edit3, and the till's fields the completion reads.
#pragma once

#include "sales/sale_completion.h"
#include "tests/fiscal/sim_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/testdb.h"
#include "tests/sales/till_env.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

class TillStandIn : public QWidget {
public:
    // On the data module's connection, or on a connection of its own (a second till).
    explicit TillStandIn(ib::Database* db = nullptr, ib::Transaction* tr = nullptr);
    ~TillStandIn() override;

    ib::Query* ib1 = nullptr;
    ib::Query* ib2 = nullptr;
    ib::Query* ib4 = nullptr;
    QWidget* Panel7 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button3 = nullptr; // the barcode lookup: records the code
    QStringList lookups;

    TInposGMP* FInposGMP = nullptr;
    bool FInposGmpActive = false;
    QString Durum_Kontrol;
    int fiskes = 0;
    InvoiceFields invoice;
    int newSales = 0;

    // "Yeni - F2": reuses today's empty open sale of the user or inserts one.
    void yeniSatis();
    void dip_toplam_hesapla();
    sales::TillBinding link();
    qint64 saleId() const;

private:
    ib::Database* m_db = nullptr;
    ib::Transaction* m_tr = nullptr;
};

class CompletionEnv {
public:
    CompletionEnv();
    ~CompletionEnv();

    TestDb db;
    ScriptedDialogs dialogs;
    SimLib sim;
    SimClock clock;
    TestSound sound;
    std::unique_ptr<TestPrinters> printers;
    std::unique_ptr<TillStandIn> till;
    std::unique_ptr<TInposGMP> device;

    QString folder() const { return db.folder(); }

    // The device link as the till brings it up ("OPEN" in the settings).
    void connectDevice();
    // The retail account's discount percentage (copied into new sales).
    void setRetailDiscount(int percent);

    qint64 addProduct(const QVariantMap& columns);
    // A line of the till's current sale for the product, qty pieces.
    void addLine(qint64 uid, int qty = 1);
    // A new sale on the stand-in (the first one of the test).
    void newSale() { till->yeniSatis(); }

    // The stored header of a sale (default: the stand-in's current one).
    QVariant header(const QString& column, qint64 satId = 0);
    int stockRows(qint64 satId);
    int fiscalReceipts(); // receipts and invoices on the device's paper
    QJsonArray fiscalPaper();

    // Dialogs shown modally are driven by the next scripted step instead.
    void onNextModal(std::function<int(QDialog&)> step);
    int pendingModals() const { return int(m_modals.size()); }
    void dropModals() { m_modals.clear(); }

    // PDF text of an output file.
    static QString pdfText(const QString& file);

private:
    std::deque<std::function<int(QDialog&)>> m_modals;
    ui::ModalRunner m_previousRunner;
    QString m_oldCwd;
};
