// The print system on Linux: CUPS, reached through its own client library.
//
// Queues are listed and the default read from the CUPS server the machine
// (or the CUPS_SERVER environment variable) names; a job is a PDF file sent
// with a title, and the server's answer is read back: a queue that refuses
// jobs, a stopped printer or a job the server aborts comes back as false with
// a Turkish text naming the printer and the server's own reason. A job that
// lands behind a stopped (disabled) printer is cancelled at once, so that
// "not printed" stays true when the printer is enabled again.
//
// Only RealPrinters (real_seams.cpp) calls these; everything else prints
// through os::printers().
#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace os::cups {

QStringList queueNames();
QString defaultQueue(); // "" when none is set
bool queueExists(const QString& name);

// The margins (mm) the printer reports it cannot print on for a page of that
// size, or for its default paper when no paper of that size is known; zero
// margins when the printer says nothing.
QMarginsF printableMargins(const QString& queue, const QSizeF& pageMm);

struct Job {
    QString queue;
    QString file;  // a PDF
    QString title; // shown in the queue, names the document
    int copies = 1;
    QSizeF pageMm; // paper size asked for; empty: the printer's own
};

// Sends the job and waits briefly for the server's verdict. Returns the job
// id (> 0) with *error empty, or 0 with *error set (a Turkish sentence
// naming the queue and what happened) and *details the server's own words.
// In the rare case that a job behind a stopped printer cannot be withdrawn,
// the id is returned (the server holds the job and will print it) with
// *error saying that it waits.
int submit(const Job& job, QString* error, QString* details);

} // namespace os::cups
