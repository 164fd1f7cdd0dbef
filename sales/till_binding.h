// What the till's steps (the sale completion, returns and offsets, line
// edits) use of the till, in one binding between the steps and the screen:
// the till's datasets and state, and callbacks for what a step does on the
// screen. No widget pointers: a step never reaches into the screen's
// widgets. The retail till fills it (tillBinding()); a test bench fills it
// with its own stand-ins.
#pragma once

#include "common/session.h"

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

// The main form's configuration the till's steps read, handed over as values:
// the till fills it from the main form, a test bench with its own.
struct TillSettings {
    QString user;            // the logged-in user (KULLANICI)
    bool slipAlways = false; // FIS_DETAY_ONAY "EVET": the information slip without asking
    QString slipTitle;       // FIS_BASLIGI, the slips' heading
    QString receiptPrinter;  // POS_YAZICI, the receipt printer
};

struct TillBinding {
    ib::Query* header = nullptr; // the till's ib1: the current sale (SBASLIK)
    ib::Query* lines = nullptr;  // the till's ib2: its lines (SFATDETAY)
    QPointer<QWidget> owner;     // the owner of the steps' dialogs (the till)
    // The configuration as it stands when a step runs (a binding may live as
    // long as the till, across a change of user or settings); empty: none.
    std::function<TillSettings()> settings;
    // The logged-in user; empty: the settings' user.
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

// The main form's configuration as it stands (the logged-in user, the slip
// settings): what the till hands its steps.
TillSettings mainFormSettings();
// The main form's exchange rates as numbers (0 until loaded), never its
// labels' text: what a sale line's foreign price is converted with.
kv::Rates mainFormRates();

// The binding of the retail till's own datasets, state and steps.
TillBinding tillBinding(TForm12* till);

// The binding's settings now (all empty without any).
TillSettings settingsOf(const TillBinding& binding);
// The binding's user, else the settings' user.
QString userOf(const TillBinding& binding);

} // namespace sales
