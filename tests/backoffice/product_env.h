// The product card's test bench: a private copy of the shop database
// (embedded), a working folder with kvayarlar.ini, the data module connected
// to it, a main form with ADMIN logged in (no start-up, no login window), the
// test seams, and the card with its barcode dialog answered from a script.
//
//   ProductEnv env;
//   qint64 uid = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
//   TForm8* card = env.openCard();
//   env.barcodeAnswers << "8690000000028";   // what the barcode dialog answers
//   card->Ekle();
//   EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 2);
#pragma once

#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/testdb.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <ostream>

class TForm8;
class QWidget;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class ProductEnv {
public:
    static constexpr const char* kToday = "2024-03-01";

    // `prepare` runs on the fresh database before the program connects
    // (triggers or procedures a test replaces).
    explicit ProductEnv(const std::function<void(TestDb&)>& prepare = {});
    ~ProductEnv();

    TestDb db;
    ScriptedDialogs dialogs;
    TestClock clock;
    TestClipboard clipboard;
    TestProcesses processes;
    // Answers of the barcode dialog, in order; "" when they run out.
    QStringList barcodeAnswers;
    int barcodeQuestions = 0;

    QDate today() const;
    // Inserts a product (committed); UID from its generator unless given,
    // active, TL, ADET, 20 % VAT unless given; returns the UID.
    qint64 addProduct(const QVariantMap& columns);
    // A STOK row of the product.
    void addStock(qint64 uid, int quantity, const QString& kind = QStringLiteral("alış"));
    // The shop's passwords (delete password, access code).
    void setPasswords(int deletePassword, int accessCode);

    TForm8* openCard();
    TForm8* card() const;
    void closeCard();
    // Puts the text into a field of the card and presses Enter there.
    void typeEnter(QWidget* field, const QString& text);

    // Audit rows of an action word, as "DETAY|URUNNO|BARKOD|TABLO".
    QStringList audit(const QString& action);

private:
    QString m_oldCwd;
    std::function<QString(TForm8&)> m_previousAsk;
};
