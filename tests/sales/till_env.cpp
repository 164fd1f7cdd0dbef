/*
 * Builds a till test around a private database: its folder becomes the working directory, default
 * settings are written, the till's log folder points into it, and every modal dialog is recorded
 * and rejected. The constructor then creates the data module and the Form3 sign-in form, connects
 * the database and signs a user in, adding that user first when needed. Tests open the till, type
 * into its barcode and name boxes with simulated keys, and read the sale header and lines back
 * from the database through the SATID of the till's header dataset. The destructor closes the
 * till, then undoes the setup in reverse order.
 */
#include "tests/sales/till_env.h"

#include "common/kvayarlar.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/signed_in.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The KUL right columns addUser fills: each gets "E", or "H" when listed in deniedRights.
const QStringList kRights = {"KULEKRAN",      "KULEKRANYETKI",   "CARIEKRAN",     "CARIEKRANYETKI",
                             "URUNEKRAN",     "URUNEKRANYETKI",  "STOKEKRAN",     "STOKEKRANYETKI",
                             "SATISEKRAN",    "SATISEKRANYETKI", "CEKSENETEKRAN", "CEKSENETEKRANYETKI",
                             "KASAEKRAN",     "KASAEKRANYETKI",  "RAPOREKRAN",    "RAPOREKRANYETKI",
                             "PARSATEKRAN",   "PARSATEKRANYETKI"};
} // namespace

TillEnv::TillEnv(const QString& user) : TillEnv(TestDb::fresh(), user) {}

// The clock stands at 10:00 on kToday; an empty workFolder means the database's own folder.
TillEnv::TillEnv(TestDb database, const QString& user, const QString& workFolder)
    : db(std::move(database)), clock(QDateTime(QDate::fromString(kToday, Qt::ISODate), QTime(10, 0))),
      m_user(user), m_folder(workFolder.isEmpty() ? db.folder() : workFolder) {
    // The old working directory is kept for the destructor; while the test runs, relative paths
    // resolve inside m_folder.
    m_oldCwd = QDir::currentPath();
    QDir().mkpath(m_folder);
    QDir::setCurrent(m_folder);
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    const QString logDir = QDir(m_folder).filePath("log");
    TForm12::logKlasoru = [logDir] { return logDir; };
    // Returning Rejected keeps any modal dialog from blocking the test; the previous runner is
    // kept so that the destructor can restore it.
    m_previousRunner = ui::setModalRunner([this](QDialog& d) {
        modalDialogs << d.objectName();
        return int(QDialog::Rejected);
    });

    dm1 = new Tdm1;
    // The data module is connected before Form3 exists and before the user look-up below.
    db.connect(*dm1->ib1, *dm1->ibt1);
    new TForm3;
    // A user the database already holds (a child process on its parent's copy) is not added again.
    if (user != QLatin1String("ADMIN") &&
        db.scalar("select count(*) from KUL where KULAD = :AD", {{"AD", user}}).toInt() == 0)
        addUser(user);
    loginAs(user);
}

// Undoes the constructor in reverse: the till goes before the forms and the data module it uses,
// and the working directory is restored last.
TillEnv::~TillEnv() {
    closeTill();
    ui::setModalRunner(m_previousRunner);
    delete Form3;
    delete dm1;
    dm1 = nullptr;
    // Puts the log folder back to "log" beside the application.
    TForm12::logKlasoru = [] { return QDir(QCoreApplication::applicationDirPath()).filePath("log"); };
    QDir::setCurrent(m_oldCwd);
}

QDate TillEnv::today() const { return QDate::fromString(kToday, Qt::ISODate); }

void TillEnv::setSetting(const QString& section, const QString& key, const QString& value) {
    KvAyarlar::write(section, key, value);
}

void TillEnv::setDeviceSettings(const QString& serial, const QString& ip, quint16 port) {
    setSetting("INPOS", "SERI_NO", serial);
    setSetting("INPOS", "PC_IP", ip);
    setSetting("INPOS", "PORTU", QString::number(port));
    setSetting("INPOS", "DURUM", "OPEN");
}

void TillEnv::addUser(const QString& name, const QStringList& deniedRights) {
    QStringList cols{"KULID", "KULAD", "KULSIFRE"};
    QStringList marks{":ID", ":AD", ":SIFRE"};
    // The new KULID is the largest one plus 1, or 1 on an empty table; the column names and the
    // named parameters are built in step.
    QVariantMap params{{"ID", db.scalar("select coalesce(max(KULID), 0) + 1 from KUL")},
                       {"AD", name},
                       {"SIFRE", QStringLiteral("x")}};
    for (const QString& r : kRights) {
        cols << r;
        marks << ":" + r;
        params.insert(r, deniedRights.contains(r) ? "H" : "E");
    }
    db.exec("insert into KUL (" + cols.join(',') + ") values (" + marks.join(',') + ")", params);
}

void TillEnv::loginAs(const QString& name) {
    m_user = name;
    fixtures::signIn(*Form3, name);
}

qint64 TillEnv::addProduct(const QVariantMap& columns) {
    return insertProduct(db, columns);
}

void TillEnv::setRates(const QString& dollar, const QString& euro) {
    Form3->setExchangeRates(TrFormat::parseNumber(dollar), TrFormat::parseNumber(euro));
}

TForm12* TillEnv::openTill() {
    auto* f = new TForm12;
    f->show();
    return f;
}

void TillEnv::closeTill() {
    // Closing clears Form12; WA_DeleteOnClose would only delete the till later.
    if (const QPointer<TForm12> t = Form12) {
        t->close();
        delete t.data();
    }
}

TForm12* TillEnv::till() const { return Form12; }

// Clearing first keeps leftover text from joining the new code; Return then sends the typed code
// to the till.
void TillEnv::scan(const QString& code) {
    Form12->Edit3->clear();
    QTest::keyClicks(Form12->Edit3, code);
    QTest::keyClick(Form12->Edit3, Qt::Key_Return);
}

void TillEnv::searchName(const QString& text) {
    Form12->Edit4->setText(text);
    QTest::keyClick(Form12->Edit4, Qt::Key_Return);
}

// Keys go to the barcode box, so shortcuts such as F5 and F7 arrive the way a cashier presses them
// there.
void TillEnv::key(int qtKey) { QTest::keyClick(Form12->Edit3, Qt::Key(qtKey)); }

qint64 TillEnv::saleId() const {
    // 0 when the header dataset is closed or empty, so header() reads null and lineCount() reads
    // 0.
    if (!Form12->ib1->active() || Form12->ib1->isEmpty()) return 0;
    return Form12->ib1->fieldByName("SATID").asLargeInt();
}

double TillEnv::headerTotal() { return header("SATGENELTOP").toDouble(); }

// The column name is pasted into the SQL unchanged.
QVariant TillEnv::header(const QString& column) {
    return db.scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", saleId()}});
}

int TillEnv::lineCount() {
    return db.scalar("select count(*) from SFATDETAY where SFATBASID = :ID", {{"ID", saleId()}}).toInt();
}

QList<QVariantList> TillEnv::lines(const QString& columns) {
    return db.rows("select " + columns + " from SFATDETAY where SFATBASID = :ID order by SFATID", {{"ID", saleId()}});
}

QStringList TillEnv::tillLog() const {
    // The log is named after kToday inside m_folder/log; when the file is missing the result is
    // empty, and runs of CR and LF split it with blank lines dropped.
    QFile f(QDir(m_folder).filePath("log/" + QString(kToday) + "-InposGMP3Demo.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
}
