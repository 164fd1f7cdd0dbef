/*
 * Lists CUPS queues, reads the default queue and printable margins, and submits PDF files as jobs
 * through a libcups table opened on first use. Every public entry point calls CupsApi::load()
 * first, and only after that do the helpers in the unnamed namespace reach lib(). submit() picks a
 * media name for the page size, sends the file with cupsPrintFile2, then watchJob() polls the job
 * over IPP for up to kVerdictMs. A finished job, an aborted one or a stopped printer decides the
 * verdict; a job still pending or printing at the deadline counts as printed. Owned CUPS objects
 * sit in unique_ptrs whose deleters free them through the same table.
 */
#include "platform/os/cups_printers.h"

#include "platform/os/lazy_library.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace os::cups {

namespace {

// libcups is opened the first time a printer is asked for, not at the
// program's start: it brings a score of libraries (TLS, Kerberos, Avahi) that
// nothing before the first print needs.
#define KV_CUPS_FUNCTIONS(X)                                                                                 \
    X(cupsAddOption)                                                                                         \
    X(cupsCancelJob2)                                                                                        \
    X(cupsCopyDestInfo)                                                                                      \
    X(cupsDoRequest)                                                                                         \
    X(cupsFreeDestInfo)                                                                                      \
    X(cupsFreeDests)                                                                                         \
    X(cupsFreeOptions)                                                                                       \
    X(cupsGetDefault2)                                                                                       \
    X(cupsGetDestMediaBySize)                                                                                \
    X(cupsGetDestMediaDefault)                                                                               \
    X(cupsGetDests2)                                                                                         \
    X(cupsGetNamedDest)                                                                                      \
    X(cupsGetOption)                                                                                         \
    X(cupsLastErrorString)                                                                                   \
    X(cupsPrintFile2)                                                                                        \
    X(cupsUser)                                                                                              \
    X(httpAssembleURIf)                                                                                      \
    X(ippAddString)                                                                                          \
    X(ippAddStrings)                                                                                         \
    X(ippDelete)                                                                                             \
    X(ippFindAttribute)                                                                                      \
    X(ippGetInteger)                                                                                         \
    X(ippGetString)                                                                                          \
    X(ippNewRequest)

// Expands to struct CupsApi with one function pointer per name above, resolved from the cups
// library with file version 2; load() returns nullptr when the library or any one of these
// functions is missing.
KV_LAZY_LIBRARY(CupsApi, "cups", 2, KV_CUPS_FUNCTIONS)

// Only called behind an entry point that found the library.
const CupsApi& lib() {
    return CupsApi::get();
}

// How long a submitted job is watched for the server's verdict. A job still
// waiting or printing after that counts as accepted.
constexpr int kVerdictMs = 1500;
// Poll interval for watchJob() and withdraw(); with kVerdictMs that is at most about 30 polls,
// fewer when each IPP request takes time.
constexpr int kPollMs = 50;

// Frees exactly one destination, the count cupsGetNamedDest hands back; unique_ptr never calls a
// deleter on null, so an empty DestPtr makes no library call.
struct DestDeleter {
    void operator()(cups_dest_t* d) const { lib().cupsFreeDests(1, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

struct InfoDeleter {
    void operator()(cups_dinfo_t* i) const { lib().cupsFreeDestInfo(i); }
};
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

// Frees responses of cupsDoRequest; the requests are not wrapped because cupsDoRequest frees them
// itself.
struct IppDeleter {
    void operator()(ipp_t* i) const { lib().ippDelete(i); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// Null for an empty name without asking the server; otherwise the server's record of the queue, or
// null when it has none. The dest carries the queue's options, from which option() and watchJob()
// read printer-state.
DestPtr namedDest(const QString& name) {
    if (name.isEmpty()) return DestPtr();
    const QByteArray n = name.toUtf8();
    return DestPtr(lib().cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.constData(), nullptr));
}

// A missing option gives an empty string, so option(...).toInt() reads as 0.
QString option(const cups_dest_t* dest, const char* name) {
    const char* v = lib().cupsGetOption(name, dest->num_options, dest->options);
    return v ? QString::fromUtf8(v) : QString();
}

// Describes the last request made on this thread; a blank text falls back to a fixed phrase so the
// details shown are never empty.
QString lastError() {
    const QString text = QString::fromUtf8(lib().cupsLastErrorString()).trimmed();
    return text.isEmpty() ? QStringLiteral("bilinmeyen hata") : text;
}

// "Custom.80x153.5mm": the paper the report was laid out on.
QByteArray mediaOption(const QSizeF& mm) {
    // Rounds to tenths of a millimetre and drops trailing zeros: 80 x 153.46 gives 800/10 = 80 and
    // 1535/10 = 153.5, so the option is Custom.80x153.5mm.
    auto num = [](double v) { return QByteArray::number(qRound(v * 10) / 10.0, 'g', 6); };
    return "Custom." + num(mm.width()) + "x" + num(mm.height()) + "mm";
}

// The printer's own name of paper of that size ("iso_a4_210x297mm", "A4"),
// so an A4 document goes out on the printer's A4; a custom size of exactly
// the report's paper where the printer has no such paper (a roll).
QByteArray mediaFor(const QString& queue, const QSizeF& mm) {
    if (DestPtr dest = namedDest(queue)) {
        InfoPtr info(lib().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
        cups_size_t size{};
        // CUPS media sizes are in hundredths of a millimetre: a 210 x 297 mm page asks for 21000 x
        // 29700.
        const int w = qRound(mm.width() * 100), h = qRound(mm.height() * 100);
        // The printer's match is taken only when each side lies within 100 units (1 mm) of the
        // asked size and the media has a name; otherwise the custom size is sent.
        if (info &&
            lib().cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(), w, h,
                                         CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
            std::abs(size.width - w) <= 100 && std::abs(size.length - h) <= 100 && size.media[0])
            return QByteArray(size.media);
    }
    // Also reached when the queue is gone or reports no size information.
    return mediaOption(mm);
}

// What the printer's state says in words (the reason an administrator gave
// "cupsreject -r" or "cupsdisable -r", or the driver's last message).
QString printerMessage(const QString& queue) {
    ipp_t* request = lib().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    lib().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                           "/printers/%s", queue.toUtf8().constData());
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state-message"};
    lib().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                        wanted);
    IppPtr response(lib().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    ipp_attribute_t* a =
        response ? lib().ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT) : nullptr;
    const char* text = a ? lib().ippGetString(a, 0, nullptr) : nullptr;
    // Empty when the server does not answer, has no message, or the message is blank after
    // trimming.
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// Printed also covers jobs still pending or processing when the watch ends; Queued is a job held
// behind a stopped printer that could not be withdrawn.
enum class Verdict { Printed, Queued, Failed };

struct JobState {
    int state = 0; // ipp_jstate_t, 0 when unknown
    QString message;
};

// Reads one job's state and text with GET_JOB_ATTRIBUTES under the current user's name. A failed
// request leaves state 0, which finished() does not count as an end, so callers keep polling until
// their deadline.
JobState jobState(int jobId) {
    JobState s;
    ipp_t* request = lib().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    lib().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d",
                           jobId);
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                       lib().cupsUser());
    static const char* const wanted[] = {"job-state", "job-printer-state-message", "job-state-message"};
    lib().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                        wanted);
    IppPtr response(lib().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (!response) return s;
    if (ipp_attribute_t* a = lib().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
        s.state = lib().ippGetInteger(a, 0);
    // The printer's message about the job wins over the job's own; an empty text is skipped as if
    // absent.
    for (const char* name : {"job-printer-state-message", "job-state-message"}) {
        ipp_attribute_t* a = lib().ippFindAttribute(response.get(), name, IPP_TAG_TEXT);
        const char* text = a ? lib().ippGetString(a, 0, nullptr) : nullptr;
        if (text && *text) {
            s.message = QString::fromUtf8(text);
            break;
        }
    }
    return s;
}

// Terminal IPP job states only; pending, held, processing and stopped jobs can still change.
bool finished(int state) {
    return state == IPP_JSTATE_COMPLETED || state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED;
}

// Takes a job back out of its queue. True when the server says it is
// cancelled (or it had already failed); false when it printed after all or
// could not be withdrawn (*state says which).
bool withdraw(const QString& queue, int jobId, int* state) {
    const QByteArray name = queue.toUtf8();
    // The cancel result is not checked: the polling below asks the server what actually became of
    // the job.
    lib().cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId, 0);
    QElapsedTimer since;
    since.start();
    // A job that completes meanwhile returns false with *state COMPLETED, which watchJob() reports
    // as printed.
    for (;;) {
        *state = jobState(jobId).state;
        if (finished(*state)) return *state != IPP_JSTATE_COMPLETED;
        if (since.elapsed() >= kVerdictMs) return false;
        QThread::msleep(kPollMs);
    }
}

// Waits for the job to finish, fail, or get stuck behind a stopped printer.
// A job that a stopped (disabled, paused) printer holds is cancelled there
// and then: "not printed" must stay true when the printer is enabled again.
Verdict watchJob(const QString& queue, int jobId, QString* error, QString* details) {
    QElapsedTimer since;
    since.start();
    // Each round checks the job before the printer, so a job that completed or failed is judged by
    // its own state before a stopped printer is considered.
    for (;;) {
        const JobState s = jobState(jobId);
        if (s.state == IPP_JSTATE_COMPLETED) return Verdict::Printed;
        if (s.state == IPP_JSTATE_ABORTED || s.state == IPP_JSTATE_CANCELED) {
            *error = QStringLiteral("Yazdırma işi yarıda kaldı: %1").arg(queue);
            *details = s.message.isEmpty() ? QStringLiteral("iş iptal edildi") : s.message;
            return Verdict::Failed;
        }
        // When the dest cannot be read, the printer check is skipped for this round.
        if (DestPtr dest = namedDest(queue)) {
            if (option(dest.get(), "printer-state").toInt() == IPP_PSTATE_STOPPED) {
                QString why = printerMessage(queue);
                // Without an administrator's text, the raw printer-state-reasons keywords serve as
                // details.
                if (why.isEmpty()) why = option(dest.get(), "printer-state-reasons");
                int state = 0;
                // withdraw() blocks for up to another kVerdictMs, so a submit behind a stopped
                // printer can take about twice that long.
                if (withdraw(queue, jobId, &state)) {
                    *error = QStringLiteral("Yazıcı durdurulmuş, iş yazdırılmadı: %1").arg(queue);
                    *details = why;
                    return Verdict::Failed;
                }
                if (state == IPP_JSTATE_COMPLETED) return Verdict::Printed;
                // The server kept it: the user must know it will come out.
                *error =
                    QStringLiteral("Yazıcı durdurulmuş, iş kuyrukta bekliyor; yazıcı etkinleştirildiğinde "
                                   "yazdırılacak: %1\n%2")
                        .arg(queue, why);
                // *details keeps what submit() cleared; the reason goes into *error instead.
                return Verdict::Queued;
            }
        }
        // The deadline is checked after the states, so a job that ends on the last poll still
        // counts by its state.
        if (since.elapsed() >= kVerdictMs) return Verdict::Printed; // printing, or waiting its turn
        QThread::msleep(kPollMs);
    }
}

} // namespace

// Entries with an instance share their queue's name and are skipped; removeDuplicates drops names
// listed twice. Without the library or any queue the list is empty.
QStringList queueNames() {
    if (!CupsApi::load()) return {};
    cups_dest_t* dests = nullptr;
    const int n = lib().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) names << QString::fromUtf8(dests[i].name);
    lib().cupsFreeDests(n, dests);
    names.removeDuplicates();
    return names;
}

QString defaultQueue() {
    if (!CupsApi::load()) return {};
    // Empty when no default is set or the server cannot be reached.
    const char* name = lib().cupsGetDefault2(CUPS_HTTP_DEFAULT);
    return name ? QString::fromUtf8(name) : QString();
}

bool queueExists(const QString& name) {
    if (!CupsApi::load()) return false;
    return namedDest(name) != nullptr;
}

// Tries the page's own size first, then the printer's default paper; an empty pageMm skips the
// first lookup. Margins come in hundredths of a millimetre, so a left of 420 becomes 4.2 mm.
QMarginsF printableMargins(const QString& queue, const QSizeF& pageMm) {
    if (!CupsApi::load()) return {};
    DestPtr dest = namedDest(queue);
    if (!dest) return {};
    InfoPtr info(lib().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) return {};
    cups_size_t size{};
    bool found = false;
    if (!pageMm.isEmpty())
        found = lib().cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(),
                                             qRound(pageMm.width() * 100), qRound(pageMm.height() * 100),
                                             CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
    if (!found)
        found = lib().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(),
                                              CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
    if (!found) return {};
    return QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
}

int submit(const Job& job, QString* error, QString* details) {
    details->clear();
    // An unloadable library gives the same message as a missing queue.
    if (!CupsApi::load() || !namedDest(job.queue)) {
        *error = QStringLiteral("Yazıcı bulunamadı: %1").arg(job.queue);
        return 0;
    }
    if (!QFileInfo(job.file).isFile()) {
        *error = QStringLiteral("Yazdırılacak dosya yazılamadı: %1").arg(job.queue);
        return 0;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    // Copies below 1 (zero or negative) are sent as 1.
    const QByteArray copies = QByteArray::number(std::max(1, job.copies));
    count = lib().cupsAddOption(CUPS_COPIES, copies.constData(), count, &options);
    // Without a page size no media option is sent, and the printer's default paper is used.
    if (!job.pageMm.isEmpty())
        count = lib().cupsAddOption(CUPS_MEDIA, mediaFor(job.queue, job.pageMm).constData(), count, &options);
    const QByteArray queue = job.queue.toUtf8();
    const QByteArray file = QFile::encodeName(job.file);
    const QByteArray title = (job.title.isEmpty() ? QStringLiteral("Kavrun") : job.title).toUtf8();
    const int id = lib().cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), file.constData(),
                                        title.constData(), count, options);
    lib().cupsFreeOptions(count, options);
    if (id <= 0) {
        // The server's answer, and the reason an administrator gave the
        // queue (cupsreject -r "...") where there is one.
        QString why = lastError();
        const QString reason = printerMessage(job.queue);
        // The queue's reason is added only when the server's error does not already contain it, so
        // a cupsreject -r text is not shown twice.
        if (!reason.isEmpty() && !why.contains(reason)) why += QLatin1Char('\n') + reason;
        *error = QStringLiteral("Yazıcı işi kabul etmedi: %1").arg(job.queue);
        *details = why;
        return 0;
    }
    // watchJob() fills *error and *details only for Failed and Queued.
    switch (watchJob(job.queue, id, error, details)) {
    case Verdict::Failed:
        return 0;
    case Verdict::Queued: // accepted, and *error tells the user it waits
        return id;
    case Verdict::Printed:
        break;
    }
    if (error) error->clear();
    return id;
}

} // namespace os::cups
