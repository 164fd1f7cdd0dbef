// The printers' seam: os::printers() and the real printers, CUPS queues
// reached through libcups (cups_printers.h). Apart from seams.cpp because a
// printer is a QPrinter (Qt Print Support, which links Qt Widgets): code
// without widgets (kv_os_core) has every other seam but this one.
#include "platform/os/real_seams.h"

#include "platform/os/cups_printers.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryFile>

#include <atomic>

namespace os {

namespace {
std::atomic<Printers*> g_printers{nullptr};
} // namespace

Printers& printers() {
    Printers* p = g_printers.load(std::memory_order_acquire);
    return p ? *p : RealPrinters::instance();
}

Printers* installPrinters(Printers* p) {
    return g_printers.exchange(p, std::memory_order_acq_rel);
}

QMarginsF Printers::printableMargins(const QString& /*name*/, const QSizeF& /*pageMm*/) const {
    return {};
}

bool Printers::submit(QPrinter& /*printer*/, const PrintJob& /*job*/, QString* /*error*/,
                      QString* /*details*/) {
    return true; // what was drawn is the output (a PDF file)
}

// ---- Printers ---------------------------------------------------------------

RealPrinters& RealPrinters::instance() {
    static RealPrinters p;
    return p;
}

QStringList RealPrinters::names() const {
    return cups::queueNames();
}

QString RealPrinters::defaultPrinter() const {
    return cups::defaultQueue();
}

QString RealPrinters::resolve(const QString& name) const {
    const QString wanted = name.isEmpty() ? defaultPrinter() : name;
    return !wanted.isEmpty() && cups::queueExists(wanted) ? wanted : QString();
}

QMarginsF RealPrinters::printableMargins(const QString& name, const QSizeF& pageMm) const {
    const QString queue = resolve(name);
    return queue.isEmpty() ? QMarginsF() : cups::printableMargins(queue, pageMm);
}

bool RealPrinters::select(QPrinter& printer, const QString& name) {
    const QString queue = resolve(name);
    if (queue.isEmpty()) return false;
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kavrun-print-XXXXXX.pdf")));
    file.setAutoRemove(false);
    if (!file.open()) return false;
    const QString path = file.fileName();
    file.close();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    queueOf_.insert(path, queue);
    return true;
}

bool RealPrinters::submit(QPrinter& printer, const PrintJob& job, QString* error, QString* details) {
    const QString path = printer.outputFileName();
    const QString queue = queueOf_.take(path);
    if (queue.isEmpty()) return true; // not one of ours: a PDF file the caller chose
    cups::Job j;
    j.queue = queue;
    j.file = path;
    j.title = job.title;
    j.copies = job.copies;
    j.pageMm = job.pageMm;
    const bool ok = cups::submit(j, error, details) > 0;
    QFile::remove(path);
    return ok;
}

void RealPrinters::discard(QPrinter& printer) {
    const QString path = printer.outputFileName();
    if (queueOf_.remove(path)) QFile::remove(path);
}

} // namespace os
