// The shell's test bench: a private shop database reached through the local
// server, a working folder of its own holding kvayarlar.ini, the data module,
// the main form, and the test seams (dialogs, processes, clock). Nothing of
// it reaches a real window manager, process or web server.
#pragma once

#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/testdb.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class TForm1;
class TForm3;

// A small HTTP server on 127.0.0.1 that answers from a table of paths.
class LoopbackHttp : public QObject {
public:
    LoopbackHttp();
    ~LoopbackHttp() override;
    void route(const QString& path, const QByteArray& body, int status = 200);
    QString base() const; // "http://127.0.0.1:<port>"
    QStringList requested() const { return m_requested; }

private:
    void onConnection();
    QTcpServer m_server;
    QHash<QString, std::pair<int, QByteArray>> m_routes;
    QStringList m_requested;
};

// A free local port nothing listens on ("http://127.0.0.1:<port>").
QString unreachableBase();

class ShellEnv {
public:
    ShellEnv();
    ~ShellEnv();

    TestDb db;
    ScriptedDialogs dialogs;
    TestProcesses processes;
    TestClock clock;

    QString folder() const { return db.folder(); }
    QString file(const QString& name) const;
    // Writes kvayarlar.ini for the test database (and the service addresses).
    void writeSettings(const QString& user = QString());
    void setSetting(const QString& section, const QString& key, const QString& value);

    // Creates dm1 and Form3 (nothing started yet).
    TForm3* createMainForm();
    // How the login form is driven in place of its modal loop.
    void loginWith(const QString& user, const QString& password);
    void loginWith(std::function<void(TForm1&)> drive);
    // Full start-up with a good login; true when the main form runs.
    bool startAs(const QString& user = "ADMIN", const QString& password = "1");

    // Adds a user whose right columns are all "E" but those named "H".
    void addUser(const QString& name, const QString& password, const QStringList& deniedRights = {});

    int auditRows(const QString& islem, const QString& detail = QString());

private:
    QString m_oldCwd;
};
