/*
 * A test bench for the account screens, built and torn down in a fixed order. The constructor
 * gives each test a fresh database and moves the working directory into its folder. It then writes
 * the default settings, creates the data module on that database and creates the main form, signed
 * in as ADMIN. The destructor undoes this in reverse and restores the old directory. The add
 * helpers only pass the bench's database on to the shared row builders.
 */
#include "tests/backoffice/accounts_env.h"

#include "backoffice/account_card.h"
#include "backoffice/customer_picker.h"
#include "backoffice/customers.h"
#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/signed_in.h"

#include <QCoreApplication>
#include <QDir>

AccountsEnv::AccountsEnv()
    : db(TestDb::fresh()), clock(QDateTime(QDate::fromString(kToday, Qt::ISODate), QTime(10, 0))) {
    // The old directory is kept so the destructor can restore it; without this, the next test
    // would start inside a deleted folder.
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(db.folder());
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    dm1 = new Tdm1;
    db.connect(*dm1->ib1, *dm1->ibt1);
    // The pointer is not kept; the next line and the destructor reach this form only through the
    // global Form3.
    new TForm3;
    fixtures::signIn(*Form3, QStringLiteral("ADMIN"));
}

AccountsEnv::~AccountsEnv() {
    // Screens go first, so they are deleted while the main form and data module still exist.
    closeScreens();
    delete Form3;
    delete dm1;
    // The global is cleared so nothing after this bench sees a deleted data module.
    dm1 = nullptr;
    QDir::setCurrent(m_oldCwd);
}

QDate AccountsEnv::today() const {
    return QDate::fromString(kToday, Qt::ISODate);
}

qint64 AccountsEnv::addAccount(const QString& name, const QString& type, int discount, const QString& adi,
                               const QString& soyadi) {
    return ::addAccount(db, name, type, discount, adi, soyadi);
}

qint64 AccountsEnv::addMovement(qint64 cid, const QString& name, const QDate& date, double amount,
                                const QString& side, const QString& kind, const MovementExtra& extra) {
    return ::addMovement(db, cid, name, date, amount, side, kind, extra);
}

qint64 AccountsEnv::addAccountWithCopies(const QString& name) {
    return ::addAccountWithCopies(db, name, today());
}

TForm7* AccountsEnv::openCustomers() {
    auto* f = new TForm7;
    f->resize(1100, 650);
    f->show();
    return f;
}

TForm15* AccountsEnv::openCard() {
    auto* f = new TForm15;
    f->resize(1300, 700);
    f->show();
    return f;
}

void AccountsEnv::closeScreens() {
    delete Form10;
    delete Form7;
    delete Form15;
    // Deletions queued with deleteLater by the closed screens happen here, before the main form
    // and data module are deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
