// Contacts with the machine that tests must control: the clock, processes,
// printers, sounds and the clipboard. Each is one replaceable object; the
// installed default is the real one.
//
// Code always goes through the accessors (os::clock().now(), os::processes()
// .kill("mobil.exe"), os::printers().select(printer, name), ...), never to Qt
// or the system directly. Tests install the fakes of tests/fixtures/test_seams.h
// (TestClock, TestProcesses, TestPrinters, TestSound, TestClipboard); each
// installs itself when constructed and puts the previous one back when
// destroyed, so a test simply declares one on its stack.
//
// Windows names on Linux: the auxiliary programs keep their ".exe" file names;
// a process matches a wanted name when the file name of its executable (or the
// whole path) equals it ignoring the case of a..z, with or without ".exe".
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPrinter;

namespace os {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // Waits ms milliseconds. The real clock sleeps (letting the UI breathe where
    // asked); a test clock only moves its time forward.
    virtual void sleepMs(int ms, bool processEvents = false) = 0;
    virtual qint64 monotonicMs() const = 0;
};

struct ProcessInfo {
    qint64 pid = 0;
    QString name; // executable file name, as the system shows it
    QString path; // full path of the executable when known
};

// True when a process with that executable name/path is what `wanted` names
// (case of a..z ignored, a trailing ".exe" on either side optional).
bool exeNameMatches(const ProcessInfo& process, const QString& wanted);

// Maps a Windows path the system names to where the file lives here:
// "C:\windows\media\x.wav" -> <program folder>/media/x.wav; backslashes
// of relative paths become slashes. Other paths are returned unchanged.
QString mapWindowsPath(const QString& path);

class Processes {
public:
    virtual ~Processes() = default;
    virtual QList<ProcessInfo> list() const = 0;
    virtual bool isRunning(const QString& exeName) const = 0;
    // Ends every process with that executable name; returns how many.
    virtual int kill(const QString& exeName) = 0;
    // Ends every process of each of those names; returns how many per name,
    // in the order given. The real one reads the process list once for all
    // of them; by default it is kill() of each name in turn.
    virtual QList<int> killEach(const QStringList& exeNames);
    virtual bool startDetached(const QString& program, const QStringList& args,
                               const QString& workingDir = QString(), bool hidden = false) = 0;
    // Opens a document or address with the desktop's handler.
    virtual bool shellOpen(const QString& target) = 0;
};

// What a print job carries besides its pages.
struct PrintJob {
    QString title;  // names the document in the print system's queue
    int copies = 1; // used when the printer makes the copies itself
    QSizeF pageMm;  // the first page's paper size
};

class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() const = 0;
    virtual QString defaultPrinter() const = 0;
    // Margins (mm) the named printer ("" = default) cannot print on, for paper
    // of that size; zero where it does not say.
    virtual QMarginsF printableMargins(const QString& name, const QSizeF& pageMm) const;
    // Points printer at the named printer ("" = default). In tests every
    // printer writes a PDF into the test's folder; outputFile() tells which.
    virtual bool select(QPrinter& printer, const QString& name) = 0;
    // Whether submit() has the printer make the copies (else every copy is
    // drawn into the document).
    virtual bool makesCopies() const { return false; }
    // Hands what was drawn on a selected printer to the print system. False,
    // with a Turkish sentence naming the printer and what happened in *error
    // and the print system's own words (its reason, in its language) in
    // *details, when the job was refused or failed; nothing was printed then.
    // True with *error set: the job was taken but waits (behind a stopped
    // printer), and the text tells the user so.
    virtual bool submit(QPrinter& printer, const PrintJob& job, QString* error, QString* details);
    // Drops what was drawn on a selected printer (drawing it failed).
    virtual void discard(QPrinter& /*printer*/) {}
};

class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString& file) = 0; // a missing file plays nothing
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

Clock& clock();
Processes& processes();
// In kv_os, not kv_os_core: a printer is a QPrinter, of Qt Print Support,
// which links Qt Widgets.
Printers& printers();
Sound& sound();
Clipboard& clipboard();

// Install a replacement (not owned); nullptr restores the real one. Returns the previous.
Clock* installClock(Clock* c);
Processes* installProcesses(Processes* p);
Printers* installPrinters(Printers* p);
Sound* installSound(Sound* s);
Clipboard* installClipboard(Clipboard* c);

} // namespace os
