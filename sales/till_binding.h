// What the till's steps (the sale completion, returns and offsets, line
// edits) use of the till, in one binding between the steps and the screen:
// the till's datasets and state, and callbacks for what a step does on the
// screen. No widget pointers: a step never reaches into the screen's
// widgets. The retail till fills it (tillBinding()); a test bench fills it
// with its own stand-ins.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class TForm12;
class TInposGMP;

namespace ib {
class Query;
}

namespace sales {

struct TillBinding {
    ib::Query* header = nullptr; // the till's ib1: the current sale (SBASLIK)
    ib::Query* lines = nullptr;  // the till's ib2: its lines (SFATDETAY)
    QPointer<QWidget> owner;     // the owner of the steps' dialogs (the till)
    // The logged-in user; empty: the main form's KULLANICI.
    std::function<QString()> user;

    // ---- what a step does on the screen (each may be empty)
    std::function<bool()> saleAreaEnabled;             // an open sale is shown
    std::function<void(bool)> setSaleAreaEnabled;      // the sale area takes input or not
    std::function<void()> focusBarcode;                // the barcode box gets the focus, its text kept
    std::function<void()> clearAndFocusBarcode;        // the barcode box emptied and focused
    std::function<void()> reloadLines;                 // re-reads the lines of the header
    std::function<void()> newSale;                     // "Yeni - F2" (the till sets fiskes back to 0)
    std::function<void(qint64 satId)> loadSale;        // makes the sale the till's current one
    std::function<void(double verilen, double paraustu)> customerDisplay; // the customer display step
    std::function<void(const QString&)> waitText;      // what a device wait waits for (empty: over)
    std::function<void()> printInfoSlip;               // the information slip of the lines

    // ---- the till's own state the steps read and write (owned by the till; may be null)
    TInposGMP** FInposGMP = nullptr; // the device component
    bool* FInposGmpActive = nullptr;
    QString* Durum_Kontrol = nullptr; // device setting INPOS/DURUM ("OPEN" = on)
    int* fiskes = nullptr;            // 1 = print the information slip after this completion
    // The invoice data the invoice dialog hands the till.
    QString* vergi_no = nullptr;
    QString* seri_no = nullptr;
    QString* fattipi = nullptr;
    QString* mukellefturu = nullptr;
    // The offset ("İade Düş").
    QString* iadeSatNo = nullptr;
    QString* iadeFirmaNo = nullptr;
    double* dusulecekTutar = nullptr;
};

// The binding of the retail till's own datasets, state and steps.
TillBinding tillBinding(TForm12* till);

// The binding's user, else the main form's KULLANICI.
QString userOf(const TillBinding& binding);

} // namespace sales
