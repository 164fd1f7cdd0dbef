// The customer picker TForm10 ("Firma Seç", global Form10): one account of
// CARI (built-in ones included) chosen for the screen that opened it, and
// written straight into that screen's document header.
//
// The contract with a calling screen. The caller registers itself once under
// its tag with what a choice writes into it, then opens the picker:
//
//   TForm10::registerCaller("sat", this, [this](TForm10&, const PickedAccount& a) {
//       const QString user = shell::currentSession().user;
//       backoffice::writeWholesaleChoice(*ib1, islem == "yeni", a, os::clock().today(), user,
//                                        user == "ADMIN");
//       ... the screen's own widgets: Edit3 := a.address, Edit5 := a.note, lines
//       reloaded, panels enabled, barcode box focused ...
//   });
//   islem = "yeni";
//   TForm10::openFor("sat");   // disables the caller, shows the picker, Edit2 := "sat"
//
// The tags and their write steps (each posts the header and commits once,
// through the steps of customer_steps.h, and shows a failure itself):
//   "alfat"  purchase screen TForm9:  writePurchaseChoice(ib1, islem == "yeni", account, today)
//   "par"    retail till TForm12:     sales::putCustomerOnSale (sales/till_steps.h, from
//                                     sales/till_customer.cpp), with the sale's total
//   "sat"    wholesale screen TForm13: writeWholesaleChoice(ib1, islem == "yeni", account, today,
//                                                           user, admin)
// The header dataset is the caller's own (editable, its key from its
// generator); the write steps reopen it where a new document is made.
//
// Every way out of the picker (a choice, "İptal", Esc, the close box) closes
// its list and enables the caller named by Edit2 again; a caller that was
// closed meanwhile is skipped, any other tag enables nothing. A choice runs
// the caller's handler and then closes the picker; a handler that fails
// shows its error and the picker closes all the same.
//
// The search runs on every change of the search box, on the text the box
// shows: fewer than 2 characters list every account, otherwise the accounts
// whose CFIRMAADI, CADI or CSOYADI contains the text, without regard to case.
#pragma once

#include "backoffice/customer_steps.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TForm10 : public QWidget {
    Q_OBJECT
public:
    using ChooseHandler = std::function<void(TForm10& picker, const PickedAccount& account)>;

    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    QLineEdit* Edit1 = nullptr; // search box
    QLineEdit* Edit2 = nullptr; // caller tag (hidden)
    data::DataGrid* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // "İptal"
    QPushButton* Button2 = nullptr; // "Yeni Firma"
    ib::Query* ib1 = nullptr;       // CARI rows

    // ---- callers
    static void registerCaller(const QString& tag, QWidget* screen, ChooseHandler choose);
    static void unregisterCaller(const QString& tag);
    static QWidget* callerScreen(const QString& tag);
    // Disables the caller, brings the open picker to the front or shows a new
    // one centred on the caller, and writes the tag into Edit2.
    static TForm10* openFor(const QString& tag);

    // ---- steps
    void openList();                  // the full list
    void search(const QString& text); // the list for a text
    bool choose();                    // the current account into the caller; false on an empty list
    void newAccount();                // "Yeni Firma": the account screen TForm7
    PickedAccount current() const;    // the account at the list's cursor

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_closing = false;
};

extern TForm10* Form10;

namespace backoffice {

// "alfat": with yeni, the header list reopened on the invoices dated today
// and a new header inserted (ALFATNO its key, the three dates today, open,
// "PEŞİN", the account and its discount); otherwise the current header gets
// the account and its discount. Posted and committed; false (error shown)
// when the database refused, with the header's edit cancelled.
bool writePurchaseChoice(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today);

// "sat": with yeni, the header list reopened empty (today's, the user's own
// unless admin) and a new header appended (SATFATNO its key, "VADELİ", dated
// and due today, open, the user); then, in every case, the account and its
// discount. Posted once and committed.
bool writeWholesaleChoice(ib::Query& header, bool yeni, const PickedAccount& account, const QDate& today,
                          const QString& user, bool admin);

} // namespace backoffice
