/*
 * Builds and tears down the setting for wholesale screen tests: a fresh test database used as the
 * working directory, the data module and main window connected to it, a signed-in user, and report
 * previews sent straight to a printer. The constructor must run before any helper, because the
 * helpers reach the screen, customer picker and product finder through the globals Form13, Form10
 * and Form30. The destructor undoes this in reverse order: it closes the screen before deleting
 * the main window and data module, then restores the working directory. The picker and finder
 * helpers act as a user would, then flush deferred deletes before the next assertion. The header
 * and line queries read the current sale by saleId, which is 0 when no screen is open.
 */
#include "tests/sales/wholesale_env.h"

#include "backoffice/customer_picker.h"
#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "platform/report/report.h"
#include "sales/product_finder.h"
#include "sales/wholesale.h"
#include "shell/datamodule.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "tests/fixtures/shop_rows.h"

#include "tests/fixtures/signed_in.h"
#include <QRegularExpression>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
// The rights given to every user added by addUser; each becomes a KUL column set to "E".
const QStringList kRights = {
    "KULEKRAN",  "KULEKRANYETKI",  "CARIEKRAN",  "CARIEKRANYETKI",  "URUNEKRAN",     "URUNEKRANYETKI",
    "STOKEKRAN", "STOKEKRANYETKI", "SATISEKRAN", "SATISEKRANYETKI", "CEKSENETEKRAN", "CEKSENETEKRANYETKI",
    "KASAEKRAN", "KASAEKRANYETKI", "RAPOREKRAN", "RAPOREKRANYETKI", "PARSATEKRAN",   "PARSATEKRANYETKI"};
} // namespace

void processDeletes() {
    // Outside a running event loop, processEvents alone leaves objects marked with deleteLater
    // alive, so DeferredDelete events are sent first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

WholesaleEnv::WholesaleEnv(const QString& user)
    : db(TestDb::fresh()), clock(QDateTime(QDate::fromString(kToday, Qt::ISODate), QTime(10, 0))),
      printers(db.folder(), {QStringLiteral("POS"), QStringLiteral("A4")}) {
    // The working directory becomes the database folder, so files created by relative path land
    // there; the destructor restores the saved one.
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(db.folder());
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    dm1 = new Tdm1;
    db.connect(*dm1->ib1, *dm1->ibt1);
    dm1->setPassword(TestDb::password());
    new TForm3;
    Form3->raporsifre = kReportPassword;
    Form3->RAPOR_YAZICI = QStringLiteral("A4");
    Form3->POS_YAZICI = QStringLiteral("POS");
    Form3->FIS_BASLIGI = QStringLiteral("KAVRUN MAĞAZA");
    Form3->StatusBar1->setPanelText(5, QStringLiteral("KAVRUN MAĞAZA"));
    shell::setFirmName(QStringLiteral("KAVRUN MAĞAZA")); // as the login does
    // Only names other than ADMIN get a KUL row here; ADMIN is signed in as it stands in the fresh
    // database.
    if (user != QLatin1String("ADMIN")) addUser(user);
    loginAs(user);
    // Previews print straight to the named printer instead of opening a window, so reports run
    // without a dialog; the destructor clears this runner.
    TForm13::setPreviewRunner(
        [](report::Report& r, QWidget*, const QString& printer) { return r.printTo(printer); });
}

WholesaleEnv::~WholesaleEnv() {
    closeScreen();
    if (Form30) delete Form30;
    if (Form10) delete Form10;
    TForm13::setPreviewRunner({});
    delete Form3;
    delete dm1;
    dm1 = nullptr;
    QDir::setCurrent(m_oldCwd);
}

QDate WholesaleEnv::today() const {
    return QDate::fromString(kToday, Qt::ISODate);
}

void WholesaleEnv::addUser(const QString& name) {
    QStringList cols{"KULID", "KULAD", "KULSIFRE"};
    QStringList marks{":ID", ":AD", ":SIFRE"};
    // An empty KUL gives ID 1; users 1 and 2 give 3.
    QVariantMap params{{"ID", db.scalar("select coalesce(max(KULID), 0) + 1 from KUL")},
                       {"AD", name},
                       {"SIFRE", QStringLiteral("x")}};
    for (const QString& r : kRights) {
        cols << r;
        marks << ":" + r;
        params.insert(r, "E");
    }
    db.exec("insert into KUL (" + cols.join(',') + ") values (" + marks.join(',') + ")", params);
}

void WholesaleEnv::loginAs(const QString& name) {
    fixtures::signIn(*Form3, name);
}

qint64 WholesaleEnv::addAccount(const QString& name, int discount, const QString& note) {
    // The generator is advanced once per call, so each account gets a new CID.
    const qint64 cid = db.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
    db.exec(
        "insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO, CADRES, CNOT) values (:ID, 'MÜŞTERİ', :AD, :ISK, "
        "'ADRES', :NOT)",
        {{"ID", cid},
         {"AD", name},
         {"ISK", discount},
         {"NOT", note.isEmpty() ? QVariant() : QVariant(note)}});
    return cid;
}

qint64 WholesaleEnv::addProduct(TestDb& db, const QVariantMap& columns) {
    // A product card gives a new product its number as its code.
    QVariantMap p = columns;
    // A generator value of 57 gives UID 57 and, with no UKOD given, UKOD "57"; values passed in
    // columns are kept.
    if (!p.contains("UID")) p.insert("UID", db.scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database"));
    if (!p.contains("UKOD")) p.insert("UKOD", p.value("UID").toString());
    return insertProduct(db, p);
}

TForm13* WholesaleEnv::openScreen() {
    auto* f = new TForm13;
    f->show();
    return f;
}

void WholesaleEnv::closeScreen() {
    if (Form13) {
        Form13->close();
        delete Form13;
    }
    processDeletes();
}

void WholesaleEnv::newSale(const QString& customer) {
    ASSERT_NE(Form13, nullptr);
    Form13->yeniSatis();
    ASSERT_NE(Form10, nullptr) << "the picker opens";
    Form10->show();
    // The customer must be found by company name, or the sale is not started.
    ASSERT_TRUE(Form10->ib1->locate("CFIRMAADI", {customer})) << customer.toStdString();
    ASSERT_TRUE(Form10->choose());
    processDeletes();
    ASSERT_TRUE(Form13->isEnabled());
}

void WholesaleEnv::pickInFinder(const QString& productName) {
    ASSERT_NE(Form30, nullptr) << "the finder is open";
    ASSERT_TRUE(Form30->ib1->locate("UAD", {productName})) << productName.toStdString();
    Form30->pick();
    processDeletes();
}

qint64 WholesaleEnv::saleId() const {
    return Form13 ? Form13->currentSale() : 0;
}

QVariant WholesaleEnv::header(const QString& column) {
    return db.scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", saleId()}});
}

QList<QVariantList> WholesaleEnv::lines(const QString& columns) {
    return db.rows("select " + columns + " from SFATDETAY where SFATBASID = :ID order by SFATID",
                   {{"ID", saleId()}});
}

int WholesaleEnv::auditRows(const QString& islem, const QString& detailContains) {
    return db
        .scalar("select count(*) from ISLEM_LOG where ISLEM = :I and ISLEM_DETAY containing :D",
                {{"I", islem}, {"D", detailContains}})
        .toInt();
}

QString WholesaleEnv::pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Returns an empty string when the tool does not finish within 30 seconds.
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QSizeF WholesaleEnv::pdfPageSizeMm(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000)) return {};
    static const QRegularExpression re(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) return {};
    // The page size is converted from points to millimetres: 595.28 pts × 25.4 / 72 ≈ 210 mm, the
    // width of A4.
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}
