#include "common/db_error.h"

#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <QRegularExpression>

namespace ui {

namespace {

// Firebird's GDS codes of the conditions a screen can meet.
enum : int {
    kArithExcept = 335544321,     // arithmetic exception, numeric overflow, or string truncation
    kConvertError = 335544334,    // conversion error from string
    kDeadlock = 335544336,        // deadlock
    kLockConflict = 335544345,    // lock conflict on no wait transaction
    kNotValid = 335544347,        // validation error for column ..., value ...
    kNoDup = 335544349,           // attempt to store duplicate value in unique index
    kUpdateConflict = 335544451,  // update conflicts with concurrent update
    kForeignKey = 335544466,      // violation of FOREIGN KEY constraint
    kUserException = 335544517,   // exception N (a procedure's or trigger's EXCEPTION)
    kCheckConstraint = 335544558, // Operation violates CHECK constraint
    kUniqueKey = 335544665,       // violation of PRIMARY or UNIQUE KEY constraint
    kIntegerOverflow = 335544779, // Integer overflow
    kFkTargetMissing = 335544838, // Foreign key reference target does not exist
    kFkReferences = 335544839,    // Foreign key references are present for the record
    kConcurrentTransaction = 335544878,
    kNotValidForVar = 335544879, // validation error for variable ..., value ...
    kNotValidFor = 335544880,    // validation error for ..., value ...
    kStringTruncation = 335544914,
    kNumericOutOfRange = 335544916,
};

// "TABLO.ALAN" of a validation message (validation error for column
// "URUNLER"."UADI", value "*** null ***"), empty when it names none.
QString columnOf(const QString& message) {
    static const QRegularExpression quoted(QStringLiteral(R"re(column "([^"]+)"\."([^"]+)")re"));
    static const QRegularExpression plain(QStringLiteral(R"re(column ([A-Za-z0-9_$]+)\.([A-Za-z0-9_$]+))re"));
    QRegularExpressionMatch m = quoted.match(message);
    if (!m.hasMatch()) m = plain.match(message);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : QString();
}

QString withColumn(const QString& sentence, const QString& column) {
    return sentence.arg(column.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(column));
}

// The text of an exception the shop database's procedures and triggers
// raise (EXCEPTION KV_HATA '...'): the line after the exception's name, the
// database's own Turkish sentence.
QString userExceptionText(const ib::Error& e) {
    const QStringList lines = e.message().split(QLatin1Char('\n'));
    for (int i = 0; i + 2 < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String("exception "))) return lines.at(i + 2).trimmed();
    return {};
}

QString engineText(const ib::Error& e) {
    if (isLockConflict(e)) return kConflictText;
    switch (e.gdsCode()) {
    case kUniqueKey:
    case kNoDup:
        return QStringLiteral(
            "Bu bilgilerle kayıtlı bir kayıt zaten var; aynı kayıt ikinci kez kaydedilemez.");
    case kForeignKey:
        if (e.hasCode(kFkReferences))
            return QStringLiteral("Bu kayıt başka kayıtlarda kullanılıyor; silinemez ya da değiştirilemez.");
        if (e.hasCode(kFkTargetMissing))
            return QStringLiteral("Kaydın bağlı olduğu kayıt bulunamadı (silinmiş olabilir); kaydedilemedi.");
        return QStringLiteral("Kayıt, bağlı olduğu kayıtlarla uyuşmuyor; işlem yapılamadı.");
    case kNotValid:
    case kNotValidFor:
    case kNotValidForVar:
        if (e.message().contains(QLatin1String("*** null ***")))
            return withColumn(QStringLiteral("Boş bırakılamayan bir bilgi girilmedi%1; kaydedilemedi."),
                              columnOf(e.message()));
        return withColumn(QStringLiteral("Girilen değer bu alana uygun değil%1; kaydedilemedi."),
                          columnOf(e.message()));
    case kCheckConstraint:
        return QStringLiteral("Girilen değer bu kaydın kurallarına uymuyor; kaydedilemedi.");
    case kArithExcept:
        if (e.hasCode(kStringTruncation))
            return QStringLiteral("Yazılan metin bu alana sığmıyor; kaydedilemedi.");
        if (e.hasCode(kIntegerOverflow) || e.hasCode(kNumericOutOfRange))
            return QStringLiteral("Yazılan ya da hesaplanan sayı bu alan için çok büyük; işlem yapılamadı.");
        return QStringLiteral("Yazılan ya da hesaplanan değer bu alana sığmıyor; işlem yapılamadı.");
    case kStringTruncation:
        return QStringLiteral("Yazılan metin bu alana sığmıyor; kaydedilemedi.");
    case kIntegerOverflow:
    case kNumericOutOfRange:
        return QStringLiteral("Yazılan ya da hesaplanan sayı bu alan için çok büyük; işlem yapılamadı.");
    case kConvertError:
        return QStringLiteral("Yazılan değer bu alanın türüne çevrilemedi (sayı ya da tarih bekleniyor); "
                              "işlem yapılamadı.");
    case kUserException:
        if (const QString text = userExceptionText(e); !text.isEmpty()) return text;
        break;
    default:
        break;
    }
    return kDbErrorText;
}

} // namespace

QString dbErrorLogLine(const ib::Error& e) {
    QString line = QStringLiteral("Veritabanı hatası (SQLCODE %1, GDS %2): %3")
                       .arg(e.sqlCode())
                       .arg(e.gdsCode())
                       .arg(e.message().simplified());
    if (!e.sql().isEmpty()) line += QStringLiteral(" | SQL: ") + e.sql().simplified();
    const QString place = placeText(e.where());
    if (!place.isEmpty()) line += QStringLiteral(" | Yer: ") + place;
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
    case kDeadlock:
    case kLockConflict:
    case kUpdateConflict:
    case kConcurrentTransaction:
        return true;
    default:
        return false;
    }
}

namespace detail {
QString userText(const ib::Error& e) {
    if (e.connectionLost()) return kConnectionLostText;
    switch (e.origin()) {
    case ib::Error::Origin::Layer:
        return e.message();
    case ib::Error::Origin::Programming:
        return kNotDoneText;
    case ib::Error::Origin::Engine:
        break;
    }
    return engineText(e);
}
} // namespace detail

using detail::userText;

QString dbErrorText(const ib::Error& e) {
    // A caller that shows the text its own way still has the lost connection
    // told to the data module, as showDbError does.
    if (e.connectionLost()) logDbError(e);
    return userText(e);
}

QString otherDatabaseErrorText(const ib::Error& e) {
    return e.connectionLost() ? kOtherServerLostText : userText(e);
}

void logOtherDatabaseError(const ib::Error& e) {
    programLog().LogError(dbErrorLogLine(e));
}

QString dbErrorDetails(const ib::Error& e) {
    return e.origin() == ib::Error::Origin::Layer ? QString() : e.message();
}

} // namespace ui
