#include "shell/datamodule.h"
#include "shell/shop_data.h"

#include "shell/admin_queries.h"

#include "common/db_error.h"
#include "common/netutil.h"
#include "platform/data/kept_datasets.h"
#include "platform/ib/action.h"
#include "platform/os/seams.h"
#include "platform/report/builtin.h"
#include "platform/report/ib_datasource.h"
#include "platform/ui/dialogs.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <utility>

Tdm1* dm1 = nullptr;

namespace {
void setTransactionParams(ib::Transaction* t) {
    t->params() = QStringList{"read_committed", "rec_version", "nowait"};
}
} // namespace

QString Tdm1::sqlRole() { return QStringLiteral("KAVRUN_ROLE"); }

Tdm1::Tdm1(QObject* parent) : QObject(parent) {
    ib1 = new ib::Database(this);
    ibt1 = new ib::Transaction(ib1, this);
    setTransactionParams(ibt1);
    ibt1->setDefaultAction(ib::Transaction::EndAction::CommitRetaining);
    ibt1->setAutoStopAction(ib::Transaction::EndAction::CommitRetaining);
    ib1->setDefaultTransaction(ibt1);
    ib1->params() = QStringList{"user_name=sysdba", "password=", "lc_ctype=WIN1254",
                                "sql_role_name=" + sqlRole()};

    ib3 = new ib::Database(this);
    ibt3 = new ib::Transaction(ib3, this);
    setTransactionParams(ibt3);
    ibt3->setDefaultAction(ib::Transaction::EndAction::CommitRetaining);
    ibt3->setAutoStopAction(ib::Transaction::EndAction::Rollback);
    ib3->setDefaultTransaction(ibt3);
    ib3->params() = QStringList{"user_name=sysdba", "password=", "lc_ctype=WIN1254"};

    ibs = new ib::Statement(ib1, ibt1);
    QGlobal = new ib::Query(ib1, ibt1, this);

    frxReport1 = new report::Report(report::builtinInvoice());
    frxReport2 = new report::Report(report::builtinInvoiceSlip());
    frxReport3 = new report::Report(report::builtinExchangeSlip());
    for (report::Report* r : {frxReport1, frxReport2, frxReport3})
        r->setDataSource(report::kReceiptSource, std::make_shared<report::IbQueryDataSource>(*QGlobal));

    ib1->close();
    ib3->close();

    m_retry = new QTimer(this);
    m_retry->setInterval(1000);
    connect(m_retry, &QTimer::timeout, this, [this] { reconnectNow(); });
    m_watch = new QTimer(this);
    m_watch->setInterval(1000);
    connect(m_watch, &QTimer::timeout, this, [this] { checkAttachment(1000); });
    connect(ib1, &ib::Database::afterConnect, this, [this] {
        m_quiet.start();
        if (!m_watch->isActive()) m_watch->start();
    });
    if (qApp) qApp->installEventFilter(this);
    ui::setConnectionLostHandler([this] { noteConnectionLost(); });
    // A business action whose undo failed as well: the program log has it.
    ib::setUndoFailureHandler([](const ib::Error& e) { ui::logDbError(e); });
}

Tdm1::~Tdm1() {
    ui::setConnectionLostHandler({});
    ib::setUndoFailureHandler({});
    if (qApp) qApp->removeEventFilter(this);
    delete ibs;
    ibs = nullptr;
    for (report::Report** r : {&frxReport1, &frxReport2, &frxReport3}) {
        delete *r;
        *r = nullptr;
    }
    ib1->close();
    ib3->close();
    if (dm1 == this) dm1 = nullptr;
}

void Tdm1::setPassword(const QString& password) {
    ib1->setParam("password", password);
    ib3->setParam("password", password);
}

bool Tdm1::TryConnectToDatabase(ib::Database* conn, int maxAttempts) {
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        try {
            conn->open();
            return true;
        } catch (const ib::Error& e) {
            if (attempt < maxAttempts) {
                os::clock().sleepMs(1000, true);
            } else {
                ui::logDbError(e);
                ui::dialogs().error(ui::appTitle(), "Veritabanına bağlanılamadı. Uygulama kapatılıyor.");
            }
        }
    }
    return false;
}

void Tdm1::log_yaz(const QString& KULLANICI, const QString& ISLEM, const QString& ISLEM_DETAY,
                   const QString& URUNNO, const QString& BARKOD, const QString& TABLO) {
    shell::appendAuditRow(*ibs, {KULLANICI, ISLEM, ISLEM_DETAY, URUNNO, BARKOD, TABLO});
    commit();
}

void Tdm1::openReceipt(qint64 satId) {
    shell::openReceipt(*QGlobal, satId);
}

void Tdm1::commit() { ibt1->commitRetaining(); }

// ---------------------------------------------------------------- for the screens (shell/shop_data.h)

namespace shell {

void log_yaz(const QString& KULLANICI, const QString& ISLEM, const QString& ISLEM_DETAY, const QString& URUNNO,
             const QString& BARKOD, const QString& TABLO) {
    if (dm1) dm1->log_yaz(KULLANICI, ISLEM, ISLEM_DETAY, URUNNO, BARKOD, TABLO);
}

bool connectShop(int maxAttempts) {
    return dm1 && dm1->TryConnectToDatabase(dm1->ib1, maxAttempts);
}

ib::Query* openReceipt(qint64 satId) {
    if (!dm1) return nullptr;
    dm1->openReceipt(satId);
    return dm1->QGlobal;
}

report::Report* saleDocument(SaleDocument which) {
    if (!dm1) return nullptr;
    switch (which) {
    case SaleDocument::Invoice:
        return dm1->frxReport1;
    case SaleDocument::Slip:
        return dm1->frxReport2;
    case SaleDocument::ExchangeSlip:
        return dm1->frxReport3;
    }
    return nullptr;
}

ib::Database* branchDb() { return dm1 ? dm1->ib3 : nullptr; }
ib::Transaction* branchTr() { return dm1 ? dm1->ibt3 : nullptr; }

void onAboutToReconnect(QObject* receiver, std::function<void()> f) {
    if (dm1) QObject::connect(dm1, &Tdm1::aboutToReconnect, receiver, std::move(f));
}

void onReconnected(QObject* receiver, std::function<void()> f) {
    if (dm1) QObject::connect(dm1, &Tdm1::reconnected, receiver, std::move(f));
}

} // namespace shell

// ---------------------------------------------------------------- a lost connection

namespace {
bool g_failLogged = false; // the failed tries of this lost connection are in the log
} // namespace

void Tdm1::noteConnectionLost() {
    if (m_lost || m_reconnecting) return;
    // Only an attachment that was made and went counts (not a first connect
    // that failed: the login says so itself), and the error may have been the
    // branch connection's: ib1 is asked.
    if (!ib1->connected() || ib1->ping()) return;
    markLost();
}

void Tdm1::markLost() {
    m_lost = true;
    g_failLogged = false;
    programLog().LogError(QStringLiteral("Sunucu bağlantısı koptu: %1").arg(ib1->databaseName()));
    m_retry->start();
}

void Tdm1::checkAttachment(qint64 quietMs) {
    if (m_lost || m_reconnecting || !ib1->connected()) return;
    // A report's select running on its own thread holds the attachment; its
    // own failure tells of a lost server.
    if (ib::WorkAside::running()) return;
    if (m_quiet.isValid() && m_quiet.elapsed() < quietMs) return;
    // A round trip on the attachment itself: a server that restarted answers
    // on its port but no longer knows this attachment.
    const bool answers = ib1->ping();
    m_quiet.start();
    if (answers) return;
    markLost();
    reconnectNow();
}

// "host:path" and "host/port:path" through the server; a plain path is the
// embedded engine, which has no server to wait for.
bool Tdm1::serverAnswers() const {
    const QString name = ib1->databaseName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (name.startsWith(QLatin1Char('/')) || colon <= 1) return true;
    QString host = name.left(colon);
    quint16 port = 3050;
    if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0) {
        port = quint16(host.mid(slash + 1).toUInt());
        host = host.left(slash);
    }
    return tcpPortOpen(host, port, 300);
}

bool Tdm1::reconnectNow(bool anywhere) {
    if (!m_lost) return ib1->connected();
    if (m_reconnecting) return false;
    // Not while an action runs either (a wait window lets events in between its steps).
    if (!anywhere && (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1 ||
                      ib::inAction(*ibt1) || ib::WorkAside::running()))
        return false;
    if (!serverAnswers()) return false;
    m_reconnecting = true;
    emit aboutToReconnect();
    data::KeptDatasets kept = data::KeptDatasets::take(*ib1);
    try {
        ib1->reconnect();
    } catch (const ib::Error& e) {
        m_reconnecting = false;
        // Once per lost connection: the tries go on every second.
        if (!std::exchange(g_failLogged, true))
            programLog().LogError(QStringLiteral("Sunucuya yeniden bağlanılamadı (denemeye devam ediliyor): ") +
                                  ui::dbErrorLogLine(e));
        return false;
    }
    endWatch();
    programLog().LogInfo(QStringLiteral("Sunucu bağlantısı yeniden kuruldu: %1").arg(ib1->databaseName()));
    // Every screen shows what it showed, an edit under way begun again.
    const data::KeptDatasets::Outcome back = kept.restore();
    m_reconnecting = false;
    emit reconnected();
    if (!back.lostEdits.isEmpty()) {
        const QString text =
            QStringLiteral("Sunucu bağlantısı yeniden kuruldu, ancak kaydedilmemiş değişiklik geri "
                           "getirilemedi (kayıt artık yok): %1. Değişikliği yeniden girin.")
                .arg(back.lostEdits.join(QStringLiteral(", ")));
        programLog().LogWarning(text);
        // After the key or click that brought the connection back has done its work.
        QTimer::singleShot(0, this, [text] { ui::dialogs().warning(ui::appTitle(), text); });
    }
    return true;
}

void Tdm1::endWatch() {
    m_lost = false;
    m_retry->stop();
    m_quiet.start();
}

bool Tdm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
        // Before the key or click starts its action, while the program waits at
        // its top level (the key of an error message only closes the message):
        // the first key after a quiet moment asks the attachment first.
        if (!watched->isWidgetType()) break;
        checkAttachment(250);
        if (m_lost) reconnectNow();
        m_quiet.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
