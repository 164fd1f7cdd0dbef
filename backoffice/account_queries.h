// The statements of the account screens (customers TForm7, the picker
// TForm10, the account card TForm15 with its overview and payment reports),
// one named function each. A function that opens a list takes the screen's
// Query and opens it on that query's connection; the others run on the
// connection and transaction given and take and return plain values. Every
// typed value reaches the database as a parameter. None of them commits: the
// business steps that change rows (account_steps.h) commit once.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace backoffice::accounts {

// Keys 1 to 5 are the built-in accounts (retail customer, returns account
// and three reserved rows); the account lists of TForm7 start above them.
constexpr int kLastReservedAccount = 5;
// Balance lists count movements of accounts above this key.
constexpr int kLastNonBalanceAccount = 4;

// ---- accounts (CARI)

// Makes q TForm7's account list: every column of CARI written by CID.
void makeAccountDataSet(ib::Query& q);
// TForm7: every account above the reserved keys, ordered by name.
void openCustomerList(ib::Query& q);
// TForm7's searches: accounts above the reserved keys whose column contains
// the text (like '%text%'), ordered by name.
enum class CustomerColumn { FirmaAdi, Adi, Soyadi };
void openCustomersContaining(ib::Query& q, CustomerColumn column, const QString& text);
// "Ekle": the accounts above the reserved keys whose name contains the text.
void openSimilarNames(ib::Query& q, const QString& name);
// A new account "MÜŞTERİ" with the name as typed. Returns its CID.
qint64 insertAccount(ib::Database& db, ib::Transaction& tr, const QString& name);

// The rows that hold a copy of an account's name, each with the text that
// reports it once it is written.
struct NameCopy {
    QString table;
    QString progressText;
};
const QList<NameCopy>& nameCopies();
// Writes the copies of an account's new name into CARIKART (by CHMFID),
// ALFATBASLIK (by ALFATFIRMAID), SBASLIK (by SATFIRMAID) and UFIYDEG (the
// rows that held oldName); progress gets each copy's text after its update.
void copyAccountName(ib::Database& db, ib::Transaction& tr, qint64 cid, const QString& newName,
                     const QString& oldName, const std::function<void(const QString&)>& progress = {});

// TForm10: every account (built-in ones included) when the text is shorter
// than 2 characters, else those whose CFIRMAADI, CADI or CSOYADI contains it
// without regard to case; ordered by name.
void openPickerList(ib::Query& q, const QString& text);
// The header lists a new document is appended to when the picker's choice
// starts one: the purchase invoices of the day (ALFATBASLIK) ...
void openPurchaseHeadersOn(ib::Query& q, const QDate& day);
// ... and, for a wholesale sale, no row of SBASLIK (SATID -1) under the
// day's filter and, unless every user's sales are shown (the
// administrator), the user's.
void openNoWholesaleHeader(ib::Query& q, const QDate& day, const QString& user, bool allUsers);

// TForm15: every account ordered by name ("Tüm Kayıtlar").
void openCardAccounts(ib::Query& q);
// TForm15's search: CFIRMAADI or CADI like '%text%', ordered by name.
void searchCardAccounts(ib::Query& q, const QString& text);

// ---- movements (CARIKART)

enum class MovementOrder {
    DateAccountKey, // a click on an account, after corrections: CKTARIH, CHMFID, CKID
    DateOnly,       // keyboard moves through the account list
};
// The account's movements, editable (CKTIPDETAY and CKBAKIYE through the grid).
void openMovements(ib::Query& q, qint64 cid, MovementOrder order);

struct Totals {
    double alacak = 0; // sum of the "Alacak" amounts
    double borc = 0;   // sum of the "Borç" amounts
    double balance() const { return alacak - borc; }
};
Totals accountTotals(ib::Database& db, ib::Transaction& tr, qint64 cid);

// The running balance over movements in the order given: a "Borç" row
// subtracts its amount, every other row adds it; each entry is the balance
// after its row, held with 4 decimals.
struct LedgerRow {
    QString side; // CKODTIP
    double amount = 0;
};
QList<double> runningBalance(const QList<LedgerRow>& rows);

enum class PaymentSide {
    Made,     // "Ödeme Yap / Borç": a payment made to the account, an "Alacak" row
    Received, // "Ödeme Al / Alacak": a payment received from it, a "Borç" row
};
QString sideWord(PaymentSide side); // "Alacak" / "Borç"

struct Payment {
    qint64 cid = 0;
    QString accountName;
    QDate date;
    double amount = 0; // stored with 4 decimals
    PaymentSide side = PaymentSide::Made;
    QString kind;   // "Nakit", "K.Kartı", "Havale", "Çek", "Senet"
    QString detail; // CKTIPDETAY
};
// Appends the payment row (CKAK "a", no source document). Returns CKID.
qint64 insertPayment(ib::Database& db, ib::Transaction& tr, const Payment& p);

// Corrections of a manual movement (one with a key and no source document).
void setMovementDate(ib::Database& db, ib::Transaction& tr, qint64 ckid, const QDate& date);
void setMovementAmount(ib::Database& db, ib::Transaction& tr, qint64 ckid, double amount);
// The running balance stored with a movement (CKBAKIYE).
void setMovementBalance(ib::Database& db, ib::Transaction& tr, qint64 ckid, double balance);
// A movement's mark CKAK ("a": a payment or a manual row; empty: a row of a
// sale or purchase); nullopt when there is no movement with that key.
std::optional<QString> movementMark(ib::Database& db, ib::Transaction& tr, qint64 ckid);
// Deletes the movement with that key if it is a manual one (CKAK "a").
// Returns the rows deleted.
int deleteManualMovement(ib::Database& db, ib::Transaction& tr, qint64 ckid);

// ---- overview and payment reports

enum class OverviewKind { All, Customers, Suppliers }; // "Tümü", "Müşteriler", "Firmalar"
// One row per account name of the movements of accounts above key 4:
// CKMFAD, CTIP (of the CARI row with that name, empty when none) and
// TOPLAM2 (+"Alacak" −"Borç", rounded to 2 decimals); ordered by name.
void openOverview(ib::Query& q, OverviewKind kind, bool hideZero);
struct OverviewTotals {
    double alacak = 0; // totals above 0
    double borc = 0;   // the others
    double toplam() const { return alacak + borc; }
};
OverviewTotals overviewTotals(const QList<double>& rowTotals);

enum class ReportSide { All, Alacak, Verecek }; // "Tümü", "Alacak", "Verecek"
// CKTARIH, CKMFAD, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY of the movements
// between the dates (both included), of one side unless All; by date, name.
void openPaymentReport(ib::Query& q, const QDate& from, const QDate& to, ReportSide side);
// The sum of CKTUTAR over the same rows; for All both sides' amounts are
// added as they stand (a turnover, not a balance).
double paymentReportTotal(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to,
                          ReportSide side);

} // namespace backoffice::accounts
