// One till per sale: which sale each connection's till holds (SATIS_TUT).
#include "sales/sale_hold.h"

#include "platform/ib/ib.h"
#include "sales/sale_completion_queries.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace {

// The sale each connection holds as its last SATIS_TUT left it (SATIS_TUT
// and SATIS_BIRAK run only through the functions below). A hold lives as
// long as the connection's attachment: a new attachment holds nothing.
QHash<const ib::Database*, qint64>& heldSales() {
    static QHash<const ib::Database*, qint64> held;
    return held;
}

void watchConnection(ib::Database* db) {
    static QSet<const ib::Database*> watched;
    if (watched.contains(db)) return;
    watched.insert(db);
    const auto forget = [db] { heldSales().remove(db); };
    QObject::connect(db, &ib::Database::beforeDisconnect, forget);
    QObject::connect(db, &ib::Database::afterConnect, forget);
    QObject::connect(db, &QObject::destroyed, [db] {
        heldSales().remove(db);
        watched.remove(db);
    });
}

void noteHeld(ib::Database* db, qint64 satId) {
    watchConnection(db);
    heldSales().insert(db, satId);
}

} // namespace

bool sales::takeSale(ib::Database* db, ib::Transaction* tr, qint64 satId) {
    // Whatever the answer, the connection's other holds are gone (or, on an
    // error, not known): only a hold just taken is remembered.
    noteHeld(db, 0);
    const bool taken = sales::completion::holdSale(*db, *tr, satId);
    if (taken) noteHeld(db, satId);
    return taken;
}

bool sales::holdsSale(const ib::Database* db, qint64 satId) {
    return satId > 0 && heldSales().value(db, 0) == satId;
}

bool sales::takeSale(ib::Query& header) {
    if (!header.active() || header.isEmpty()) return false;
    return takeSale(header.database(), header.transaction(),
                    header.fieldByName(QStringLiteral("SATID")).asLargeInt());
}

void sales::releaseSales(ib::Database* db, ib::Transaction* tr) {
    heldSales().remove(db);
    sales::completion::releaseHeldSales(*db, *tr);
}

qint64 sales::takeReusableSale(ib::Database* db, ib::Transaction* tr, const QString& user, const QDate& day,
                               const QString& firma) {
    const QList<qint64> ids = sales::completion::emptyOpenSales(*db, *tr, user, day, firma);
    // Another till of the same user may be on one of them: the latest one this till can take.
    for (qint64 id : ids)
        if (takeSale(db, tr, id)) return id;
    return 0;
}

QString sales::markedOnOtherDevice(ib::Database* db, ib::Transaction* tr, qint64 satId,
                                   const QString& thisDevice) {
    const std::optional<sales::completion::MarkRow> mark = sales::completion::readMark(*db, *tr, satId);
    if (!mark) return {};
    const QString device = mark->device.trimmed();
    return device.isEmpty() || device == thisDevice.trimmed() ? QString() : device;
}

QString sales::otherDeviceText(const QString& device) {
    return QStringLiteral(
               "Bu satışın mali fişi %1 seri numaralı cihaza gönderildi; satışı yalnızca bu cihaza "
               "bağlı kasa kapatabilir (o kasa açılınca satış kendiliğinden kapatılır).\n"
               "Bu kasa satışı tutmuyor: Yeni - F2 ile yeni satış açın.")
        .arg(device);
}
