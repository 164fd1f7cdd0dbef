// The real machine contacts: system clock, /proc process list, CUPS printers
// through libcups (cups_printers.h), a WAV player when one is installed, the desktop clipboard.
// Only seams.cpp (and real_printers.cpp, the printers) hands them out; code
// uses os::clock() etc.
#pragma once

#include "platform/os/seams.h"

#include <QHash>

namespace os {

class RealClock : public Clock {
public:
    static RealClock& instance();
    QDateTime now() const override;
    void sleepMs(int ms, bool processEvents = false) override;
    qint64 monotonicMs() const override;
};

class RealProcesses : public Processes {
public:
    static RealProcesses& instance();
    QList<ProcessInfo> list() const override;
    bool isRunning(const QString& exeName) const override;
    int kill(const QString& exeName) override;
    QList<int> killEach(const QStringList& exeNames) override;
    bool startDetached(const QString& program, const QStringList& args, const QString& workingDir = QString(),
                       bool hidden = false) override;
    bool shellOpen(const QString& target) override;
};

class RealPrinters : public Printers {
public:
    static RealPrinters& instance();
    QStringList names() const override;
    QString defaultPrinter() const override;
    QMarginsF printableMargins(const QString& name, const QSizeF& pageMm) const override;
    // Draws into a private PDF file that submit() sends to the CUPS queue
    // and then removes.
    bool select(QPrinter& printer, const QString& name) override;
    bool makesCopies() const override { return true; }
    bool submit(QPrinter& printer, const PrintJob& job, QString* error, QString* details) override;
    void discard(QPrinter& printer) override;

private:
    QString resolve(const QString& name) const;
    QHash<QString, QString> queueOf_; // output file -> queue
};

class RealSound : public Sound {
public:
    static RealSound& instance();
    void play(const QString& file) override;
};

class RealClipboard : public Clipboard {
public:
    static RealClipboard& instance();
    void setText(const QString& text) override;
    QString text() const override;
};

} // namespace os
