// One running copy per user session, and a way to ask it to close.
//
// The first instance listens on a local (Unix) socket of a fixed name
// ("kavrun.exe" plus the user id) in the temporary folder, open to this user
// alone. A later instance finds it by connecting; when the user
// wants the running copy ended, the later one sends "CLOSE" and the first
// closes its main window the ordinary way (logout row, disconnect), so no
// uncommitted work is lost to a hard kill.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace shell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "kavrun.exe-<uid>", unless replaced (tests give each run a name of its own).
    static QString defaultName();
    static void setDefaultName(const QString& name);

    // True when another instance holds the channel.
    bool anotherRunning() const;
    // Starts listening; false when another instance holds the channel.
    bool acquire();
    bool holds() const;
    void release();
    // Asks the instance holding the channel to close; true when it answered.
    bool askOtherToClose(int timeoutMs = 3000) const;

    QString name() const { return m_name; }

signals:
    // Another instance asked this one to close.
    void closeRequested();

private:
    struct Client;
    void onNewConnection();
    void readClient(Client* c);
    void dropClient(Client* c);

    QString m_name;
    int m_listenFd = -1;
    QSocketNotifier* m_listenNotifier = nullptr;
    QList<Client*> m_clients;
};

} // namespace shell
