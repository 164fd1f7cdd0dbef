// What the data module (shell/datamodule.h) does for the screens, without
// the screens reaching into it: the audit row, the receipt query and the
// sale documents bound to it, the branch connection of the wholesale
// transfer, and word of a lost connection that came back. The shop
// connection itself comes with the session value (shell::currentSession()).
//
//   shell::log_yaz(s.user, "EKRAN ÇIKIŞ", "TOPTAN SATIŞ", "", "", "KUL");
//   report::Report* slip = shell::saleDocument(shell::SaleDocument::Slip);
//   ib::Query* r = shell::openReceipt(satId); // the query the document prints
//   shell::onReconnected(this, [this] { ...open again what the screen shows... });
//
// Without a data module (a test that builds none) there is nothing to write
// to and nothing to open: log_yaz writes nothing, the accessors give nullptr.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace report {
class Report;
}

namespace shell {

// Appends one audit row (ISLEM_LOG_SP) on the shop connection and commits
// (retaining). A failure is not caught: the ib::Error reaches the action
// that wrote the row.
void log_yaz(const QString& KULLANICI, const QString& ISLEM, const QString& ISLEM_DETAY, const QString& URUNNO,
             const QString& BARKOD, const QString& TABLO);

// Connects the shop connection to the database it names, up to maxAttempts
// times one second apart; after the last failure shows the Turkish message
// and gives false. False without a data module.
bool connectShop(int maxAttempts);

// Opens the receipt query (one row per line of the sale, each with the
// header's columns as well) on one sale and gives it, the query the sale
// documents print; throws ib::Error. nullptr without a data module.
ib::Query* openReceipt(qint64 satId);

// The report components over the receipt query, each with its built-in
// design that a template file loaded over it replaces.
enum class SaleDocument {
    Invoice,      // the wholesale invoice (report/fatura.fr3)
    Slip,         // the information slip of a sale (report/fis.fr3)
    ExchangeSlip, // the exchange slip (report/degisim.fr3)
};
report::Report* saleDocument(SaleDocument which);

// The branch connection and its transaction (used only to write a wholesale
// sale into a branch's database); nullptr without a data module.
ib::Database* branchDb();
ib::Transaction* branchTr();

// The shop connection is about to be made again after it was lost, and it
// was made: run f (while receiver lives) on each. Nothing without a data
// module.
void onAboutToReconnect(QObject* receiver, std::function<void()> f);
void onReconnected(QObject* receiver, std::function<void()> f);

} // namespace shell
