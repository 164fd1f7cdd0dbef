// The statements of the sale completion and of the till's hold on its sale
// (sale_completion.h), one named function each. Each runs on the given
// connection and transaction and never commits: the completion's step
// commits once. The ones every sale runs stay prepared on their connection
// (connectionStatement).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ib {
class Database;
class Statement;
class Transaction;
} // namespace ib

namespace sales {

// A statement prepared once on that connection and kept as long as the
// connection lives (its parameters as last set); it runs in tr.
ib::Statement& connectionStatement(ib::Database* db, ib::Transaction* tr, const QString& sql);

namespace completion {

// ---- the hold of one till on a sale

// SATIS_TUT: true when no other live till holds the sale (it is this one's now).
bool holdSale(ib::Database& db, ib::Transaction& tr, qint64 satId);
// SATIS_BIRAK: every sale this connection's till holds is free.
void releaseHeldSales(ib::Database& db, ib::Transaction& tr);
// Another live connection's till holds the sale (SATISTUTAN), asked without taking it.
bool heldByAnotherTill(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The user's open sales of the day with a total of 0 (of the account firma
// when it is not empty), newest first.
QList<qint64> emptyOpenSales(ib::Database& db, ib::Transaction& tr, const QString& user, const QDate& day,
                             const QString& firma);

// ---- totals

// ck_SIL: the document's account rows go.
void deleteAccountRows(ib::Database& db, ib::Transaction& tr, qint64 satId);
// satis_satir_hesapla and maliyet_hesapla: the lines' amounts and costs.
void computeLines(ib::Database& db, ib::Transaction& tr, qint64 satId);
// ARA_TOPLAM_HESAPLA's first value: the lines' subtotal.
double subtotal(ib::Database& db, ib::Transaction& tr, qint64 satId);
// Every line of the sale takes the day.
void dateLines(ib::Database& db, ib::Transaction& tr, qint64 satId, const QDate& day);

// ---- the sale's state as stored

struct StoredState {
    QString satak; // SATAK
    QString fisNo; // SATFISNO, trimmed
};
std::optional<StoredState> storedState(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The header's fiscal columns (SATFISEKUNO ... SATFISKKART) by name.
const QStringList& fiscalColumns();
std::optional<QVariantMap> storedFiscalData(ib::Database& db, ib::Transaction& tr, qint64 satId);

// ---- the durable mark of a receipt sent to the device (SFISISARET)

struct MarkRow {
    QString device;   // CIHAZ
    QString type;     // TIPI: the sale type sent ("FATURA" for an invoice)
    qint64 total = 0; // TOPLAM, NAKIT, KART: the amounts sent, in kuruş
    qint64 cash = 0;
    qint64 card = 0;
    qint64 receiptNo = 0; // FISNO, ZNO, EKUNO: the receipt's numbers once the device gave them
    qint64 zNo = 0;
    qint64 eku = 0;
    QDateTime receiptTime; // FISZAMAN (invalid when not known)
    // An invoice's data (FATTIPI, MUKELLEF, VERGINO, FATURANO).
    QString invoiceType, taxpayer, taxNo, invoiceNo;
};
std::optional<MarkRow> readMark(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The mark as the completion writes it before the device is asked: the
// device, type, amounts and time; the invoice's data (null for a sale).
void insertMark(ib::Database& db, ib::Transaction& tr, qint64 satId, const MarkRow& mark, const QDateTime& at,
                bool invoice);
// The receipt's numbers into the mark as soon as the device gives them.
void setMarkNumbers(ib::Database& db, ib::Transaction& tr, qint64 satId, qint64 receiptNo, qint64 zNo,
                    qint64 eku, const QDateTime& receiptTime);
void deleteMark(ib::Database& db, ib::Transaction& tr, qint64 satId);
// The open sales of that device left with a mark, by key.
QList<qint64> markedOpenSales(ib::Database& db, ib::Transaction& tr, const QString& device);

// ---- the close

// One statement: the open sale closed and named, its stock booked (ST_EKLE
// "s"), its mark cleared; a sale closed already raises "Satış zaten kapatılmış..".
void closeBookAndName(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& satFatNo,
                      const QString& name);

} // namespace completion
} // namespace sales
