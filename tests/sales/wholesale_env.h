// The wholesale screen's test bench: a private shop database (embedded), a
// working folder with kvayarlar.ini, the data module connected to it, a main
// form with a logged-in user, and the seams: dialogs, clock, printers (PDFs
// in the folder; "A4" is the report printer, "POS" the slip printer).
//
//   WholesaleEnv env;
//   const qint64 cid = env.addAccount("MARKET A");
//   env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 100}});
//   TForm13* f = env.openScreen();
//   env.newSale("MARKET A");
//   f->barkodGir("8690000000011");
//   EXPECT_TRUE(f->satisKapat());
#pragma once

#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/testdb.h"

#include <QDate>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <ostream>

class TForm13;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class WholesaleEnv {
public:
    static constexpr const char* kToday = "2024-03-01";
    static constexpr int kReportPassword = 4321;

    explicit WholesaleEnv(const QString& user = QStringLiteral("ADMIN"));
    ~WholesaleEnv();

    TestDb db;
    ScriptedDialogs dialogs;
    TestClock clock;
    TestPrinters printers;

    QString folder() const { return db.folder(); }
    QDate today() const;

    // A KUL row with every right; logs another user in.
    void addUser(const QString& name);
    void loginAs(const QString& name);
    // An account of CARI; returns its CID.
    qint64 addAccount(const QString& name, int discount = 0, const QString& note = QString());
    // A product (active, TL, ADET, 20 % VAT unless given); returns its UID.
    static qint64 addProduct(TestDb& db, const QVariantMap& columns);
    qint64 addProduct(const QVariantMap& columns) { return addProduct(db, columns); }

    TForm13* openScreen();
    void closeScreen();
    // "Yeni Satış (F2)" and the customer chosen in the picker.
    void newSale(const QString& customer);
    // The open finder's row with this name picked.
    void pickInFinder(const QString& productName);

    qint64 saleId() const; // the screen's current sale
    QVariant header(const QString& column);
    QList<QVariantList> lines(const QString& columns); // of the current sale, by SFATID
    int auditRows(const QString& islem, const QString& detailContains = QString());
    static QString pdfText(const QString& file);
    static QSizeF pdfPageSizeMm(const QString& file); // of the first page

private:
    QString m_oldCwd;
};

// Deletes what deleteLater() left for the event loop.
void processDeletes();
