// The main window's business steps, apart from its widgets: the firm row
// read after the login, the price check, the answer of the rates feed and
// the update check's outcome. Each takes plain values (the connection and
// transaction, the dataset the main window keeps, a typed code, a web
// answer) and returns what the window shows; the window sets its labels
// and panels from it.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

#include "shell/netfetch.h"

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace net {
struct Reply;
}

namespace shell {

// The shop-wide settings of the firm row.
struct FirmInfo {
    QString name; // FIRMAADI
    int raporsifre = 0;
    int silmesifre = 0;
    int ozelsifre = 0;
    int surum_yili = 0;                  // YIL
    std::optional<QDateTime> lastBackup; // SONYEDEKTARIHI
};
// Opens firmRow (prepareFirmRow) and reads it; on the server PC a VERSIYON
// other than version is set to it in the row's edit buffer, made durable by
// the next commit-retaining.
FirmInfo loadFirmInfo(ib::Query& firmRow, bool serverPc, int version);
// The firm panel's "Kaydet": the edited firm row posted and committed once.
// Returns the message to show instead while one of the three passwords is
// empty (nothing written, the edit stays open); nothing when saved.
std::optional<QString> saveFirmRow(ib::Database& db, ib::Transaction& tr, ib::Query& firmRow);
// Status panel 9: "Son Yedek: " and the time as date and time text.
QString lastBackupText(const FirmInfo& firm);

// What the price check shows for a typed code: the price as general number
// text with "₺" ("0₺" when no product has it) and the product's name.
struct PriceShown {
    QString price;
    QString name;
};
PriceShown checkPrice(ib::Database& db, ib::Transaction& tr, const QString& code);

// The rates feed's answer: the rates, or the text the user is shown (a
// failed request's network text goes to the program log).
struct RatesAnswer {
    std::optional<ExchangeRates> rates;
    QString error;
};
RatesAnswer readRatesAnswer(const net::Reply& reply);

// The update check's outcome for status panel 8 and whether to offer the update.
struct UpdateOutcome {
    QString text;
    QColor colour; // invalid: the panel's own colour
    bool offerUpdate = false;
};
UpdateOutcome updateOutcome(int ourVersion, int serverVersion, bool failed);

} // namespace shell
