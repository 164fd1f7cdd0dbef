// The bench of the account screens: a private copy of the shop database
// (embedded), the data module on it, a main form with ADMIN logged in (no
// start-up, no login window), and the test seams: dialogs, clock (today
// 2024-03-01) and processes (the spreadsheet program is never started).
//
//   AccountsEnv env;
//   const qint64 cid = env.addAccount("ABC LTD", "FİRMA");
//   env.addMovement(cid, "ABC LTD", env.today(), 500, "Borç", "Alış", extra("", "", "7"));
//   TForm15* card = env.openCard();
#pragma once

#include "tests/backoffice/account_rows.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/testdb.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <ostream>


class TForm7;
class TForm15;

class AccountsEnv {
public:
    static constexpr const char* kToday = "2024-03-01";

    AccountsEnv();
    ~AccountsEnv();

    TestDb db;
    ScriptedDialogs dialogs;
    TestClock clock;
    TestProcesses processes;

    QDate today() const;
    QString folder() const { return db.folder(); }

    // A CARI row on the checking connection; returns its CID.
    qint64 addAccount(const QString& name, const QString& type = QStringLiteral("MÜŞTERİ"), int discount = 0,
                      const QString& adi = QString(), const QString& soyadi = QString());
    // A CARIKART row on the checking connection; returns its CKID.
    qint64 addMovement(qint64 cid, const QString& name, const QDate& date, double amount, const QString& side,
                       const QString& kind, const MovementExtra& extra = {});
    // A supplier ("FİRMA") whose name is copied into a movement, a purchase, a
    // sale, a price-history row and a product's last-supplier column; its CID.
    qint64 addAccountWithCopies(const QString& name);

    TForm7* openCustomers();
    TForm15* openCard();
    // Closes and deletes every account screen that is open.
    void closeScreens();

private:
    QString m_oldCwd;
};
