#include "common/db_error.h"

#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

namespace ui {

QString dbErrorLogLine(const ib::Error& e) {
    QString line = QStringLiteral("Veritabanı hatası (SQLCODE %1, GDS %2): %3")
                       .arg(e.sqlCode())
                       .arg(e.gdsCode())
                       .arg(e.message().simplified());
    if (!e.sql().isEmpty()) line += QStringLiteral(" | SQL: ") + e.sql().simplified();
    return line;
}

namespace {
std::function<void()>& lostHandler() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

void setConnectionLostHandler(std::function<void()> handler) {
    lostHandler() = std::move(handler);
}

void logDbError(const ib::Error& e) {
    programLog().LogError(dbErrorLogLine(e));
    if (e.connectionLost() && lostHandler()) lostHandler()();
}

bool isLockConflict(const ib::Error& e) {
    switch (e.gdsCode()) {
    case 335544336: // isc_deadlock
    case 335544345: // isc_lock_conflict
    case 335544451: // isc_update_conflict
    case 335544878: // isc_concurrent_transaction
        return true;
    default:
        return false;
    }
}

namespace {
QString userText(const ib::Error& e) {
    if (e.connectionLost()) return kConnectionLostText;
    if (isLockConflict(e)) return kConflictText;
    return e.message();
}
} // namespace

QString dbErrorText(const ib::Error& e) {
    if (e.connectionLost()) logDbError(e);
    return userText(e);
}

void showDbError(const ib::Error& e, const QString& lead) {
    // Logged first, so the line is there whatever the dialog leads to.
    logDbError(e);
    dialogs().error(appTitle(), lead + userText(e));
}

void showDbError(const ib::Error& e) {
    showDbError(e, QString());
}

} // namespace ui
