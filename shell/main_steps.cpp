/*
 * Turns database rows and web answers into what the main window shows. loadFirmInfo prepares and
 * opens the firm dataset the caller keeps, reads it, and on the server PC stamps the version into
 * it. saveFirmRow checks the passwords before posting inside ib::inAction. The remaining steps
 * only map their input to texts, colours and flags.
 */
#include "shell/main_steps.h"

#include "common/db_error.h"
#include "common/net_api.h"
#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "shell/main_queries.h"

namespace shell {

FirmInfo loadFirmInfo(ib::Query& firmRow, bool serverPc, int version) {
    prepareFirmRow(firmRow);
    firmRow.open();
    FirmInfo f;
    f.name = firmRow.fieldByName("FIRMAADI").asString();
    f.raporsifre = firmRow.fieldByName("RAPORSIFRE").asInteger();
    f.silmesifre = firmRow.fieldByName("SILSIFRE").asInteger();
    f.ozelsifre = firmRow.fieldByName("OZELSIFRE").asInteger();
    f.surum_yili = firmRow.fieldByName("YIL").asInteger();
    // The stamp is written only when the row exists and its version differs: stored 300 with
    // version 301 writes 301, while equal values write nothing.
    if (serverPc && !firmRow.isEmpty() && firmRow.fieldByName("VERSIYON").asInteger() != version) {
        // Committed at once: a stamp left pending would hold the row, and a
        // second copy started on this PC meanwhile would fail at its own start.
        // The stamp is not needed to run: when the row is held elsewhere (that
        // other copy writing the same stamp) the start goes on without it.
        try {
            ib::inAction(*firmRow.database(), *firmRow.transaction(), [&] {
                firmRow.edit();
                firmRow.fieldByName("VERSIYON").setAsInteger(version);
                firmRow.post();
            });
        } catch (const ib::Error& e) {
            if (!ui::isLockConflict(e)) throw;
            // If the failed post leaves the dataset editing, cancel drops the unposted stamp so
            // the next edit starts from the stored row.
            if (firmRow.state() != ib::DataSetState::Browse) firmRow.cancel();
            programLog().LogWarning(QStringLiteral("Firma satırına program sürümü yazılamadı (satır başka bir "
                                                   "bağlantıda): ") +
                                    e.message());
        }
    }
    // A null SONYEDEKTARIHI leaves lastBackup empty, so lastBackupText gives only the "Son Yedek:
    // " prefix.
    const ib::Field& last = firmRow.fieldByName("SONYEDEKTARIHI");
    if (!last.isNull()) f.lastBackup = last.asDateTime();
    return f;
}

std::optional<QString> saveFirmRow(ib::Database& db, ib::Transaction& tr, ib::Query& firmRow) {
    // The first null password ends the check before anything is posted, so the dataset stays in
    // its edit state.
    for (const char* f : {"RAPORSIFRE", "SILSIFRE", "OZELSIFRE"}) {
        if (firmRow.fieldByName(QString::fromLatin1(f)).isNull())
            return QStringLiteral("Şifreler boş bırakılamaz..");
    }
    ib::inAction(db, tr, [&] { firmRow.post(); });
    return std::nullopt;
}

QString lastBackupText(const FirmInfo& firm) {
    return QStringLiteral("Son Yedek: ") +
           (firm.lastBackup ? TrFormat::dateTime(*firm.lastBackup) : QString());
}

PriceShown checkPrice(ib::Database& db, ib::Transaction& tr, const QString& code) {
    const std::optional<PriceCheckProduct> p = priceCheckProduct(db, tr, code);
    if (!p) return {QStringLiteral("0₺"), QString()};
    return {TrFormat::floatToStr(p->price) + QStringLiteral("₺"), p->name};
}

RatesAnswer readRatesAnswer(const net::Reply& reply) {
    if (reply.failed) {
        if (!reply.detail.isEmpty()) programLog().LogWarning(QStringLiteral("Kur bilgisi istenemedi: ") + reply.detail);
        return {std::nullopt, QStringLiteral("Kur bilgisi okunamadı..\n") + reply.error};
    }
    if (auto rates = parseExchangeRates(reply.body)) return {rates, QString()};
    return {std::nullopt, QStringLiteral("Kur bilgisi okunamadı..")};
}

UpdateOutcome updateOutcome(int ourVersion, int serverVersion, bool failed) {
    if (failed) return {QStringLiteral("Hata oluştu!"), QColor(), false};
    // Only a strictly newer server version offers the update: ours 301 against 302 gives red and
    // true, while 302 against 302 gives the blue up-to-date text.
    if (ourVersion < serverVersion) return {QStringLiteral("Güncelleme Yapınız"), QColor(Qt::red), true};
    return {QStringLiteral("Uygulamanız Güncel"), QColor(Qt::blue), false};
}

} // namespace shell
