// The data module: the one connection every screen reads and writes through,
// the branch connection, the audit-log statement, the receipt query and the
// three report components.
#pragma once

#include "platform/ib/ib.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

#include <memory>

namespace report {
class Report;
}

class Tdm1 : public QObject {
    Q_OBJECT
public:
    explicit Tdm1(QObject* parent = nullptr);
    ~Tdm1() override;

    ib::Database* ib1;     // the shop database
    ib::Transaction* ibt1; // its one long transaction: read committed, record versions, no wait
    ib::Database* ib3;     // a branch database, only during a transfer
    ib::Transaction* ibt3;
    ib::Statement* ibs;    // used only by log_yaz
    ib::Query* QGlobal;    // receipt query: a sale header joined with its lines

    // Report components with their built-in designs, bound to the receipt
    // query; printing screens load their templates over them.
    report::Report* frxReport1 = nullptr; // wholesale invoice (always from report/fatura.fr3)
    report::Report* frxReport2 = nullptr; // information slip (report/fis.fr3 when present)
    report::Report* frxReport3 = nullptr; // exchange slip (report/degisim.fr3 when present)

    // Name of the SQL role the program sends with the shop connection.
    static QString sqlRole();

    // Sets the password of both connections (the DB_SIFRE setting).
    void setPassword(const QString& password);

    // Connects up to maxAttempts times, one second apart; after the last
    // failure shows the Turkish message and returns false.
    bool TryConnectToDatabase(ib::Database* conn, int maxAttempts);

    // Appends one audit row through ISLEM_LOG_SP and commits (retaining).
    void log_yaz(const QString& KULLANICI, const QString& ISLEM, const QString& ISLEM_DETAY,
                 const QString& URUNNO, const QString& BARKOD, const QString& TABLO);

    // Opens the receipt query on one sale.
    void openReceipt(qint64 satId);

    // Makes every change of ibt1 durable (commit-retaining). The one way
    // any screen commits: once per business action, after its last write.
    void commit();

    // ---- a lost connection to the server
    // ib1's attachment was lost (the server stopped or restarted, the network
    // went down). The program learns it either from an action that failed
    // (ui::showDbError, with the Turkish message, tells noteConnectionLost) or
    // from the attachment watch, before anything failed: while the program
    // is quiet it asks the attachment itself (fb_ping) once a second, and
    // again before the first key or click after half a second without any,
    // so a server that went away and came back between two scans is known
    // before the next scan runs. From then on the program tries to connect
    // again once a second and before every key or click, each time the
    // server's port answers, but never inside a dialog or an action (a
    // nested event loop): the screens open their datasets again on
    // reconnected(), and the action the key or click starts runs on the new
    // attachment.
    bool connectionLost() const { return m_lost; }
    void noteConnectionLost();
    // One try now; true when ib1 is connected afterwards. anywhere: also from
    // inside a dialog or a nested loop (the program's close).
    bool reconnectNow(bool anywhere = false);

signals:
    // ib1 is about to try a new attachment (when it is made its datasets close).
    void aboutToReconnect();
    // ib1 is connected again: the screens open what they show.
    void reconnected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool serverAnswers() const;
    void endWatch();
    void markLost();
    // The attachment watch: one round trip when the program has been quiet
    // for quietMs; a lost attachment is noted and, at the top level, made
    // again at once.
    void checkAttachment(qint64 quietMs);

    bool m_lost = false;
    bool m_reconnecting = false;
    QTimer* m_retry = nullptr;
    QTimer* m_watch = nullptr;
    QElapsedTimer m_quiet; // since the last key, click or round trip of the watch
};

extern Tdm1* dm1;
