/*
 * Wraps the fiscal device library. Most operations first check the link (FConnected) and the
 * library entry point, then call the library with FTimeout. On a failing code they record the raw
 * code and its text in FLastCode and FLastError, and log both. Initialize saves the connection
 * parameters that Reconnect later reuses, and after connecting it reads the eight departments and
 * the sale limit. EcrState and SaleState retry once through Reconnect after a connection error.
 * The sale steps skip the connection test and fill the library's zeroed fixed-size records from
 * lines and invoice data.
 */
#include "fiscal/tinposgmp.h"

#include "fiscal/inpos_errors.h"
#include "platform/os/seams.h"
#include "shell/log/tlog.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// 10^|d| for d in -19..19, index d + 19; shared by every instance.
long double g_powersOfTen[39];

// Every log line of an operation starts with this prefix, e.g. op "SaleLimit" gives
// "TInposGMP.SaleLimit(): ".
QString prefixOf(const char* op) {
    return QStringLiteral("TInposGMP.") + QLatin1String(op) + QStringLiteral("(): ");
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// SaleState reads receipt seconds as UTC through this helper, while LastZDateTime and EcrDateTime
// read their seconds as local time.
QDateTime fromUnixUtc(quint32 seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

// The UTF-8 bytes of text into a fixed field of `size` bytes: a text that
// does not fit is cut at a character boundary, never inside a letter such as
// "Ş" (two bytes). The field keeps its zeros after the text; a text that
// fills it exactly has no terminating zero.
void copyUtf8(char* field, size_t size, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    size_t n = std::min(size, size_t(bytes.size()));
    // Only a text that does not fit is walked back: if bytes[n] is a continuation byte, cutting
    // there would split a character. Example: "abcŞ" is five bytes; with size 4, bytes[4]
    // continues Ş, so n drops to 3 and only "abc" is copied.
    if (n < size_t(bytes.size()))
        while (n > 0 && (uchar(bytes[qsizetype(n)]) & 0xC0) == 0x80) // bytes[n] continues a character
            --n;
    // Only n bytes are written and no terminator is added; every caller zeroes its record with
    // memset beforehand, which supplies the zeros after the text.
    std::memcpy(field, bytes.constData(), n);
}

} // namespace

// ======================================================================
// construction

TInposGMP::TInposGMP(QObject* AOwner) : QObject(AOwner) {
    // The default log directory lies next to the executable; setLogDir can replace it later.
    FLogDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("InposGMPLog"));
    // The log has no Qt parent; the destructor deletes it explicitly and only after the library
    // release, which may still log an error.
    FLog = new TLog(nullptr);
    FLog->setBaseDir(FLogDir);
    // The daily file name pattern is in TLog's format; files older than 45 days are deleted
    // automatically.
    FLog->setLogFilename(QStringLiteral("yyyy-mm-dd\"-InposGMP.log\""));
    FLog->setAutoDeleteOldLogFiles(true);
    FLog->setDaysToKeepLogFiles(45);
    FLog->setWriteInLog(FLogActive);
    // RoundAmount needs the table of powers of ten.
    InitPowersOfTen();
}

TInposGMP::~TInposGMP() {
    // The link is closed only when connected and the close export exists, so a library that never
    // loaded is not called.
    if (FConnected && E().FInposClose) E().FInposClose();
    FConnected = false;
    QString why;
    // A failed release is only logged; the destructor still goes on to delete the log.
    if (!FLib.release(&why)) {
        FLog->LogError(QStringLiteral("TInposGMP.Destroy(): FreeLibrary() returned false"));
    }
    delete FLog;
}

void TInposGMP::InitPowersOfTen() {
    // call_once builds the table exactly once, even when several instances or threads get here at
    // the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        long double p = 1.0L;
        // Each step stores 10^d in both slots 19 + d and 19 - d, e.g. d = 2 puts 100 at indexes 21
        // and 17, and index 19 holds 1. Only magnitudes are stored; RoundAmount multiplies or
        // divides depending on the sign of Digits.
        for (int d = 0; d <= 19; ++d) {
            g_powersOfTen[19 + d] = p;
            g_powersOfTen[19 - d] = p;
            p *= 10.0L;
        }
    });
}

void TInposGMP::setLogActive(bool value) {
    FLogActive = value;
    FLog->setWriteInLog(value);
}

void TInposGMP::setLogDir(const QString& value) {
    FLogDir = value;
    FLog->setBaseDir(value);
}

void TInposGMP::setDLL(const QString& value) {
    // The resolved path is compared with the loaded library's path. Only a switch to another file
    // while connected closes the link first; reloading the same file keeps the connection.
    const QString file = InposLibrary::resolvePath(value);
    if (FLib.loaded() && FConnected && file != FLib.path()) Close(); // the old library's link ends with it
    FLib.load(value);                                                // throws; the old library then stays
    // FDLL changes only when load did not throw, so DLL() keeps naming the library in use.
    FDLL = value;
    // Missing exports do not fail the load. They are logged here, and later each affected
    // operation refuses through entryMissing.
    if (!FLib.missing().isEmpty())
        FLog->LogError(QStringLiteral("TInposGMP.DLL: entry points missing: ") +
                       FLib.missing().join(QLatin1String(", ")));
}

// ======================================================================
// the shared pattern

void TInposGMP::logInfo(const char* op, const QString& text) {
    FLog->LogInfo(prefixOf(op) + text);
}
void TInposGMP::logError(const char* op, const QString& text) {
    FLog->LogError(prefixOf(op) + text);
}

bool TInposGMP::refuseNotConnected(const char* op) {
    // Returns true when the call must be refused, so callers write "if (refuseNotConnected(op))
    // return false"; FLastCode is left as it was.
    if (FConnected) return false;
    FLastError = QStringLiteral("Not connected");
    logError(op, FLastError);
    return true;
}

bool TInposGMP::entryMissing(const void* fn, const char* op, const char* exportName) {
    // A null entry point has two causes, no library at all or a library without this export, and
    // FLib.loaded() tells them apart for LastError.
    if (fn) return false;
    FLastError = FLib.loaded() ? QStringLiteral("Entry point not found: ") + QLatin1String(exportName)
                               : QStringLiteral("DLL not loaded");
    logError(op, FLastError);
    return true;
}

bool TInposGMP::failed(const char* op, int32_t code) {
    // Always returns false, so a caller can end with "return failed(op, code)".
    FLastCode = code;
    FLastError = InposErrorText(code);
    logError(op, FLastError);
    return false;
}

double TInposGMP::RoundAmount(double Value, int Digits) {
    // Called here too because this static method can run before any constructor has built the
    // table.
    InitPowersOfTen();
    // Values outside the table's range are clamped, e.g. Digits 25 acts as 19.
    Digits = std::clamp(Digits, -19, 19);
    const long double p = g_powersOfTen[Digits + 19];
    // Rounding works on the magnitude and restores the sign at the end, which makes halves of
    // negatives round away from zero: -2.675 is rounded as 2.675 and returns -2.68.
    const long double v = std::fabs(static_cast<long double>(Value));
    // This nudge, proportional to the value, lifts results stored just below a half over it. 1.005
    // is held as slightly less than 1.005, so v * p alone is just under 100.5; adding tiny * p
    // puts it above, nearbyint gives 101, and the result is 1.01.
    const long double tiny = std::fabs(static_cast<long double>(Value) * 5.481726184209375e-16L);
    long double r;
    if (Digits >= 0) {
        r = std::nearbyint(v * p + tiny * p) / p;
    } else {
        r = std::nearbyint(v / p + tiny / p) * p;
    }
    return double(Value < 0 ? -r : r);
}

// ======================================================================
// connection

QString TInposGMP::Version() {
    // Needs no connection; a missing export and a null text from the library both give an empty
    // string.
    if (!E().FInposVersion) return QString();
    const char* text = E().FInposVersion();
    return text ? QString::fromLocal8Bit(text) : QString();
}

void TInposGMP::SetStatusCallback(TInposCallback CallbackFunction) {
    if (E().FInposSetEcrStateCallback) E().FInposSetEcrStateCallback(CallbackFunction);
}

bool TInposGMP::Initialize(quint32 ApplicationNo, const QString& SerialNo, const QString& IPNumber,
                           quint16 Port) {
    const char* op = "Initialize";
    if (FConnected) {
        // A second connect (the till's "InPOS Bağlan") must not switch a working link off.
        if (ApplicationNo == FApplicationNo && SerialNo == FSerialNo && IPNumber == FIPNumber &&
            Port == FPort) {
            logInfo(op, QStringLiteral("Already connected"));
            return true;
        }
        logInfo(op, QStringLiteral("Connected to another device, closing first"));
        // Close clears FConnected, so the rest of the method runs as a fresh connect.
        Close();
    }
    // These argument checks set LastError but, unlike later failures, write nothing to the log.
    if (SerialNo.isEmpty()) {
        FLastError = QStringLiteral("SerialNo is empty");
        return false;
    }
    if (SerialNo.size() != kInposSerialLength) {
        FLastError = QStringLiteral("SerialNo is not correct");
        return false;
    }
    if (entryMissing(reinterpret_cast<const void*>(E().FInposInitialize), op, "inposext_initialize"))
        return false;

    FConnected = false;
    const QByteArray serial = SerialNo.toLocal8Bit();
    const QByteArray address = IPNumber.toLocal8Bit();
    int32_t code = -1;
    // The loop runs from 0 to FConnectionTrialCount inclusive, making trial count + 1 calls, so
    // the default of 5 allows six. Only a connection error is retried; success or any other code
    // ends the loop at once.
    for (int attempt = 0; attempt <= FConnectionTrialCount; ++attempt) {
        code = E().FInposInitialize(ApplicationNo, serial.constData(), address.constData(), Port, FTimeout);
        if (code == InposNoError) break;
        if (code != InposConnectionError) break;
    }
    if (code != InposNoError) {
        // Here LastError comes from InposErrorName rather than the InposErrorText that failed()
        // uses, and FLastCode is not set.
        FLastError = InposErrorName(code);
        logError(op, FLastError);
        return false;
    }

    // FConnected must be true before the department reads, because SectionData refuses when not
    // connected.
    FConnected = true;
    FApplicationNo = ApplicationNo;
    FSerialNo = SerialNo;
    FIPNumber = IPNumber;
    FPort = Port;
    // Eight default items are created first, so index i always stands for department i + 1. A
    // department whose read fails keeps its default entry, with Section 0.
    FDepartments = QList<TInposGMPItem>(8);
    for (quint8 section = 1; section <= 8; ++section) {
        TInposGMPItem item;
        if (SectionData(section, item)) FDepartments[section - 1] = item;
    }
    // The limit is read only while still unknown (0). SaleLimit stores it in FMaxReceiptAmount,
    // and its failure does not fail the connect.
    if (FMaxReceiptAmount == 0) {
        double limit = 0;
        SaleLimit(limit);
    }
    return true;
}

bool TInposGMP::Reconnect() {
    // The link is marked down first, so a failed reconnect leaves Connected() false.
    FConnected = false;
    if (!E().FInposInitialize) return false;
    const QByteArray serial = FSerialNo.toLocal8Bit();
    const QByteArray address = FIPNumber.toLocal8Bit();
    // Uses the parameters saved by the last successful Initialize. It makes up to 10 attempts and
    // retries on any failing code, not only on connection errors.
    for (int attempt = 0; attempt < 10; ++attempt) {
        logInfo("Reconnect",
                QStringLiteral("Retrying connection...[") + QString::number(attempt) + QLatin1Char(']'));
        if (E().FInposInitialize(FApplicationNo, serial.constData(), address.constData(), FPort, FTimeout) ==
            InposNoError) {
            FConnected = true;
            break;
        }
    }
    return FConnected;
}

void TInposGMP::Close() {
    // FConnected is cleared even when the library or its close export is absent.
    if (E().FInposClose) E().FInposClose();
    FConnected = false;
}

// ======================================================================
// thin operations

bool TInposGMP::SaleLimit(double& Limit) {
    const char* op = "SaleLimit";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposSaleLimit;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_sale_limit")) return false;
    uint64_t value = 0;
    // Any non-zero code counts as a failure, here and in the other thin operations.
    if (int32_t code = fn(FTimeout, &value)) return failed(op, code);
    // The device answers in hundredths, which are kept raw in FMaxReceiptAmount; Limit gets
    // currency units, e.g. 150000 becomes 1500.0.
    FMaxReceiptAmount = value;
    Limit = double(value) / 100.0;
    return true;
}

bool TInposGMP::LastZDateTime(QDateTime& ZDateTime) {
    const char* op = "LastZDateTime";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposLastZDateTime;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_last_z_datetime")) return false;
    int32_t seconds = 0;
    if (int32_t code = fn(FTimeout, &seconds)) return failed(op, code);
    ZDateTime = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    return true;
}

bool TInposGMP::EcrDateTime(QDateTime& EcrDateTime) {
    const char* op = "EcrDateTime";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposEcrDateTime;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_ecr_datetime")) return false;
    int32_t seconds = 0;
    if (int32_t code = fn(FTimeout, &seconds)) return failed(op, code);
    EcrDateTime = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    return true;
}

bool TInposGMP::ActiveDevice(QString& SerialNo) {
    const char* op = "ActiveDevice";
    // Cleared first, so a refused or failed call leaves an empty string.
    SerialNo.clear();
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposActiveDevice;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_active_device")) return false;
    char buffer[kInposSerialBufferSize] = {};
    if (int32_t code = fn(buffer)) return failed(op, code);
    // strnlen stops at the buffer size, so a reply that fills the buffer without a terminator is
    // still read within bounds.
    SerialNo = QString::fromLocal8Bit(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
    return true;
}

bool TInposGMP::ActiveDeviceIP(QString& IPAddress) {
    const char* op = "ActiveDeviceIP";
    IPAddress.clear();
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposActiveDeviceIP;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_active_device_ip")) return false;
    char buffer[kInposIpBufferSize] = {};
    if (int32_t code = fn(buffer)) return failed(op, code);
    IPAddress = QString::fromLocal8Bit(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
    return true;
}

bool TInposGMP::Login() {
    const char* op = "Login";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposLogin;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_login")) return false;
    if (int32_t code = fn(FTimeout)) return failed(op, code);
    return true;
}

bool TInposGMP::Logout() {
    const char* op = "Logout";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposLogout;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_logout")) return false;
    if (int32_t code = fn(FTimeout)) return failed(op, code);
    return true;
}

bool TInposGMP::SectionData(quint8 Section, TInposGMPItem& Item) {
    const char* op = "SectionData";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposSectionData;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_section_data")) return false;
    TInposEcrSaleItem record;
    // The record is zeroed and only Section is set; it tells the library which department to
    // return.
    std::memset(&record, 0, sizeof record);
    record.Section = Section;
    if (int32_t code = fn(FTimeout, &record)) return failed(op, code);
    Item.UnitPrice = record.UnitPrice;
    Item.Multiplier = record.Multiplier;
    Item.DiscountRate = record.DiscountRate;
    Item.DiscountAmount = record.DiscountAmount;
    // The name is decoded from 96 bytes and cut at the first zero character, which drops the
    // padding after a shorter name.
    const QString name = QString::fromUtf8(record.Name, 96);
    const qsizetype zero = name.indexOf(QChar(0));
    Item.Name = zero < 0 ? name : name.left(zero);
    Item.Section = record.Section;
    Item.Unit = record.Unit;
    return true;
}

bool TInposGMP::XReport() {
    const char* op = "XReport";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposXReport;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_x_report")) return false;
    if (int32_t code = fn()) return failed(op, code);
    return true;
}

bool TInposGMP::ZReport() {
    const char* op = "ZReport";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposZReport;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_z_report")) return false;
    if (int32_t code = fn()) return failed(op, code);
    return true;
}

bool TInposGMP::EcrState(TInposEcrStateEnum& State) {
    const char* op = "EcrState";
    // There is no connection test here: EcrState asks the device even after the link has dropped,
    // which lets it reach Reconnect.
    const auto fn = E().FInposEcrState;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_ecr_state")) return false;
    int32_t state = 0;
    int32_t code = fn(FTimeout, &state);
    if (code == InposNoError) {
        // The library's 32-bit state is narrowed to its low byte for the enumeration.
        State = TInposEcrStateEnum(uint8_t(state));
        return true;
    }
    failed(op, code);
    // The first failure has been recorded and logged; only a connection error leads on to one
    // reconnect and a single second query.
    if (code != InposConnectionError) return false;
    if (!Reconnect()) return false;
    code = fn(FTimeout, &state);
    // A second failure returns false, with LastError still describing the first one.
    if (code != InposNoError) return false;
    State = TInposEcrStateEnum(uint8_t(state));
    return true;
}

bool TInposGMP::SaleState(TInposEcrStateEnum& SaleState, TInposGMPSaleTotals& SaleTotals,
                          TInposGMPSaleReceipt& SaleReceipt) {
    const char* op = "SaleState";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposSaleState;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_sale_state")) return false;
    int32_t state = 0;
    TInposEcrSaleTotals totals;
    TInposSaleReceipt receipt;
    // ask zeroes both records before every call, so the retry after Reconnect cannot hand back
    // leftovers from the failed first call.
    auto ask = [&] {
        std::memset(&totals, 0, sizeof totals);
        std::memset(&receipt, 0, sizeof receipt);
        return fn(FTimeout, &state, &totals, &receipt);
    };
    auto give = [&] {
        SaleState = TInposEcrStateEnum(uint8_t(state));
        SaleTotals.TotalAmount = totals.TotalAmount;
        SaleTotals.TotalVat = totals.TotalVat;
        SaleTotals.AmountToPay = totals.AmountToPay;
        SaleTotals.CashPaymentAmount = totals.CashPaymentAmount;
        SaleTotals.CreditCardPaymentAmount = totals.CreditCardPaymentAmount;
        SaleTotals.ItemCount = totals.ItemCount;
        SaleReceipt.ReceiptNo = receipt.ReceiptNo;
        SaleReceipt.ZNo = receipt.ZNo;
        SaleReceipt.EruNo = receipt.EruNo;
        SaleReceipt.DateTime = fromUnixUtc(receipt.DateTime);
        return true;
    };
    int32_t code = ask();
    if (code == InposNoError) return give();
    failed(op, code);
    if (code != InposConnectionError) return false;
    if (!Reconnect()) return false;
    code = ask();
    if (code == InposNoError) return give();
    // The retry's failure gets its own log line tagged "(2)"; FLastCode keeps the first call's
    // code.
    FLastError = InposErrorText(code);
    FLog->LogError(QStringLiteral("TInposGMP.SaleState(2): ") + FLastError);
    return false;
}

bool TInposGMP::CancelSale() {
    const char* op = "CancelSale";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposCancelSale;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_cancel_sale")) return false;
    if (int32_t code = fn(FTimeout)) return failed(op, code);
    return true;
}

bool TInposGMP::EndSale(TInposGMPPaymentType PaymentType) {
    const char* op = "EndSale";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposEndSale;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_end_sale")) return false;
    logInfo(op, QStringLiteral("PaymentType: ") + QString::number(int(PaymentType)));
    if (int32_t code = fn(int32_t(PaymentType))) return failed(op, code);
    return true;
}

bool TInposGMP::ActiveAcquirers(QList<qint32>& IdList) {
    const char* op = "ActiveAcquirers";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposActiveAcquirers;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_active_acquirers")) return false;
    // The list grows by 10 entries while the library answers that it is too
    // short (-1), and never beyond 100.
    QList<qint32> list;
    // capacity starts at -1, so the passes ask with 9, 19, 29 … 99 slots; the next step, 109,
    // exceeds 100 and stops.
    int32_t capacity = -1;
    int32_t size = -1;
    while (size == -1) {
        capacity += 10;
        if (capacity > 100) {
            FLastError = QStringLiteral("Size is bigger than 100. Stopping for caution.");
            logError(op, FLastError);
            return false;
        }
        list = QList<qint32>(capacity, 0);
        // size goes in as the list's capacity and comes back as the number of entries; -1 runs the
        // loop again with a longer list.
        size = capacity;
        const int32_t code = fn(FTimeout, list.data(), &size);
        // An invalid-argument code does not fail the call; the loop then goes by the size the
        // library wrote back.
        if (code != InposNoError && code != InposInvalidArgumentError) return failed(op, code);
        if (size > 100) {
            FLastError = QStringLiteral("Size is bigger than 100. Stopping for caution.");
            logError(op, FLastError);
            return false;
        }
        // Any negative size other than -1 is taken as an empty list, which also ends the loop.
        if (size < -1) size = 0;
    }
    // The result is cut to the reported size but never past the list, e.g. 12 entries reported in
    // a 19-slot list yield the first 12.
    IdList = list.mid(0, std::min<qsizetype>(size, list.size()));
    return true;
}

bool TInposGMP::CheckPrinterPaper() {
    const char* op = "CheckPrinterPaper";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposCheckPrinterPaper;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_check_printer_paper")) return false;
    if (int32_t code = fn(FTimeout)) return failed(op, code);
    return true;
}

bool TInposGMP::BlockEcrKeys() {
    const char* op = "BlockEcrKeys";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposBlockEcrKeys;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_block_ecr_keys")) return false;
    if (int32_t code = fn()) return failed(op, code);
    return true;
}

bool TInposGMP::UnblockEcrKeys() {
    const char* op = "UnblockEcrKeys";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposUnblockEcrKeys;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_unblock_ecr_keys")) return false;
    if (int32_t code = fn()) return failed(op, code);
    return true;
}

bool TInposGMP::EcrKeyBlockingStatus(qint32& Status) {
    const char* op = "EcrKeyBlockingStatus";
    if (refuseNotConnected(op)) return false;
    const auto fn = E().FInposEcrKeyBlockingStatus;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_ecr_key_blocking_status")) return false;
    int32_t blocked = 0;
    if (int32_t code = fn(FTimeout, &blocked)) return failed(op, code);
    Status = blocked;
    return true;
}

// ======================================================================
// sale steps (no connected test: PrintReceipt tests once)

bool TInposGMP::StartSale() {
    const char* op = "StartSale";
    const auto fn = E().FInposStartSale;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_start_sale")) return false;
    if (int32_t code = fn(FTimeout)) return failed(op, code);
    return true;
}

bool TInposGMP::StartSaleWithInvoice() {
    const char* op = "StartSaleWithInvoice";
    const auto fn = E().FInposStartSaleWithInvoice;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_start_sale_with_invoice")) return false;
    if (int32_t code = fn(FTimeout)) return failed(op, code);
    return true;
}

bool TInposGMP::SetCashierName(const QString& Name) {
    const char* op = "SetCashierName";
    const auto fn = E().FInposSetCashierName;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_set_cashier_name")) return false;
    const QByteArray bytes = Name.toUtf8(); // constData() ends with one zero byte
    if (int32_t code = fn(FTimeout, bytes.constData())) return failed(op, code);
    return true;
}

bool TInposGMP::AddSaleItem(const TInposGMPReceiptLineInternal& Line) {
    const char* op = "AddSaleItem";
    const auto fn = E().FInposAddSaleItem;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_add_sale_item")) return false;
    TInposEcrSaleItem item;
    // Zeroing the record supplies the zeros after the name that copyUtf8 leaves, and clears every
    // field not set below.
    std::memset(&item, 0, sizeof item);
    item.UnitPrice = Line.PiecePrice;
    item.Multiplier = Line.Multiplier;
    item.DiscountRate = Line.DiscountRate;
    item.DiscountAmount = Line.DiscountAmount;
    copyUtf8(item.Name, sizeof item.Name, Line.ProductName);
    // The department number is narrowed to the library's 8-bit field.
    item.Section = quint8(Line.Section);
    item.Unit = Line.SaleUnit;
    TInposEcrSaleTotals totals;
    // The running totals the library writes back are dropped when the method returns.
    std::memset(&totals, 0, sizeof totals);
    logInfo(op, QStringLiteral("PiecePrice: ") + QString::number(Line.PiecePrice) +
                    QStringLiteral(", Multiplier: ") + QString::number(Line.Multiplier) +
                    QStringLiteral(", DiscountRate: ") + QString::number(Line.DiscountRate) +
                    QStringLiteral(", DiscountAmount: ") + QString::number(Line.DiscountAmount) +
                    QStringLiteral(", ProductName: ") + quoted(Line.ProductName) +
                    QStringLiteral(", Section: ") + QString::number(Line.Section) +
                    QStringLiteral(", SaleUnit: ") + QString::number(int(Line.SaleUnit)));
    if (int32_t code = fn(FTimeout, &item, &totals)) return failed(op, code);
    return true;
}

bool TInposGMP::AddPayment(TInposGMPPaymentType PaymentType, quint64 Amount) {
    const char* op = "AddPayment";
    const auto fn = E().FInposAddPayment;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_add_payment")) return false;
    logInfo(op, QStringLiteral("Payment: ") + QString::number(int(PaymentType)) +
                    QStringLiteral(", Amount: ") + QString::number(Amount));
    // This export takes no timeout, and Amount is passed on unchanged.
    if (int32_t code = fn(int32_t(PaymentType), Amount)) return failed(op, code);
    return true;
}

bool TInposGMP::SetSaleType(TInposSaleType SaleType) {
    const char* op = "SetSaleType";
    const auto fn = E().FInposSetSaleType;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_set_sale_type")) return false;
    logInfo(op, QStringLiteral("SaleType: ") + QString::number(int(SaleType)));
    if (int32_t code = fn(FTimeout, int32_t(SaleType))) return failed(op, code);
    return true;
}

bool TInposGMP::EndSaleWithInvoice(const TInposInvoice& inv) {
    const char* op = "EndSaleWithInvoice";
    const auto fn = E().FInposEndSaleWithInvoice;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_end_sale_with_invoice")) return false;
    TInposInvoiceData data;
    // Zeroed first, so each text field has zeros after its copied bytes and the unset fields are
    // zero.
    std::memset(&data, 0, sizeof data);
    data.invoiceType = int32_t(inv.InvoiceType);
    data.noType = int32_t(inv.CustomerType);
    // the number as CheckInvoiceDetails checked it: without surrounding blanks
    copyUtf8(data.customerNo, sizeof data.customerNo, inv.CustomerNo.trimmed());
    copyUtf8(data.invoiceNo, 18, inv.InvoiceNo); // at most 18 bytes; the rest of the field stays zero
    data.slipCount = inv.SlipCount;
    // The library receives the integer 1 or 0 rather than a C++ bool.
    data.printDeliveryNote = inv.DeliveryNote ? 1 : 0;
    if (int32_t code = fn(&data)) return failed(op, code);
    return true;
}

bool TInposGMP::ReceiptData(const TInposSaleReceipt& Query, TInposEcrSaleTotals& Totals) {
    const char* op = "ReceiptData";
    const auto fn = E().FInposReceiptData;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_receipt_data")) return false;
    TInposEcrSaleTotals totals;
    // The answer goes into a zeroed local and reaches Totals only on success, so a failed call
    // leaves the caller's record as it was.
    std::memset(&totals, 0, sizeof totals);
    if (int32_t code = fn(FTimeout, &Query, &totals)) return failed(op, code);
    Totals = totals;
    return true;
}

bool TInposGMP::ReceiptDataExt(const TInposSaleReceipt& Query, TInposEcrSaleTotalsExt& Totals) {
    const char* op = "ReceiptDataExt";
    const auto fn = E().FInposReceiptDataExt;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_receipt_data_ext")) return false;
    TInposEcrSaleTotalsExt totals;
    std::memset(&totals, 0, sizeof totals);
    if (int32_t code = fn(FTimeout, &Query, &totals)) return failed(op, code);
    Totals = totals;
    return true;
}
