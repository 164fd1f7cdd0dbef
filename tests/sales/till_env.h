// The till's test bench: a private copy of the shop database (embedded), a
// working folder holding kvayarlar.ini, the data module connected to the
// copy, a main form with a logged-in user (no start-up, no login window),
// and the test seams: dialogs, clock, sound and clipboard.
//
//   TillEnv env;                       // ADMIN, every right
//   env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
//   TForm12* till = env.openTill();    // created and shown: a new sale is open
//   env.scan("8690000000011");
//   EXPECT_EQ(env.headerTotal(), 57.5);
#pragma once

#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/shop_rows.h"
#include "tests/fixtures/testdb.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <ostream>

class QDialog;
class TForm12;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// insertProduct(db, columns): tests/fixtures/shop_rows.h.

class TillEnv {
public:
    static constexpr const char* kToday = "2024-03-01";

    explicit TillEnv(const QString& user = QStringLiteral("ADMIN"));
    // On a given database (a child process on its parent's copy); the
    // working folder (settings file, logs) is the database's unless given.
    TillEnv(TestDb database, const QString& user, const QString& workFolder = QString());
    ~TillEnv();

    TestDb db;
    ScriptedDialogs dialogs;
    TestClock clock;
    TestSound sound;
    TestClipboard clipboard;
    // Modal till dialogs (change, keypad, split payment, invoice data) that a
    // key opened: none is driven here, each is closed as the cashier's Esc
    // would, and its object name is kept.
    QStringList modalDialogs;

    QString folder() const { return m_folder; }
    QDate today() const;
    QString user() const { return m_user; }

    void setSetting(const QString& section, const QString& key, const QString& value);
    // The INPOS section pointing the till at the device at serial, ip and port,
    // its link state "OPEN".
    void setDeviceSettings(const QString& serial, const QString& ip, quint16 port);
    // A KUL row whose right columns are all "E" but those named.
    void addUser(const QString& name, const QStringList& deniedRights = {});
    // Logs another user in on the main form (KULLANICI, status panel, rights row).
    void loginAs(const QString& name);
    // Inserts a product; UID from its generator unless given; returns the UID.
    qint64 addProduct(const QVariantMap& columns);
    // Sets the main window's rate labels.
    void setRates(const QString& dollar, const QString& euro);

    // Creates the till and shows it (which opens or reuses a sale).
    TForm12* openTill();
    void closeTill();
    TForm12* till() const;

    // Typing into the till as a cashier does.
    void scan(const QString& code);      // barcode box + Enter
    void searchName(const QString& text); // name box + Enter
    void key(int qtKey);                 // a key pressed in the barcode box

    // The till's current sale as stored.
    qint64 saleId() const;
    double headerTotal();
    QVariant header(const QString& column);
    int lineCount();
    QList<QVariantList> lines(const QString& columns); // ordered by SFATID
    // Lines of the till's log file of today.
    QStringList tillLog() const;

private:
    QString m_user;
    QString m_folder;
    QString m_oldCwd;
    std::function<int(QDialog&)> m_previousRunner;
};
