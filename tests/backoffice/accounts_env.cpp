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
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(db.folder());
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    dm1 = new Tdm1;
    db.connect(*dm1->ib1, *dm1->ibt1);
    new TForm3;
    fixtures::signIn(*Form3, QStringLiteral("ADMIN"));
}

AccountsEnv::~AccountsEnv() {
    closeScreens();
    delete Form3;
    delete dm1;
    dm1 = nullptr;
    QDir::setCurrent(m_oldCwd);
}

QDate AccountsEnv::today() const {
    return QDate::fromString(kToday, Qt::ISODate);
}

qint64 AccountsEnv::addAccount(const QString& name, const QString& type, int discount, const QString& adi,
                               const QString& soyadi) {
    const qint64 cid = db.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
    db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO, CADI, CSOYADI, CADRES, CNOT) "
            "values (:CID, :TIP, :AD, :ISK, :ADI, :SOYADI, :ADRES, :NOT)",
            {{"CID", cid},
             {"TIP", type},
             {"AD", name},
             {"ISK", discount},
             {"ADI", adi},
             {"SOYADI", soyadi},
             {"ADRES", QString("ADRES " + name).left(30)},
             {"NOT", QString("not " + name)}});
    return cid;
}

qint64 AccountsEnv::addMovement(qint64 cid, const QString& name, const QDate& date, double amount,
                                const QString& side, const QString& kind, const MovementExtra& extra) {
    const qint64 ckid = db.scalar("select gen_id(GEN_CARIKART_ID, 1) from rdb$database").toLongLong();
    db.exec("insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, "
            "CKASFID) values (:ID, :CID, :AD, :T, :TUTAR, :SIDE, :KIND, :DETAY, :AK, :ASF)",
            {{"ID", ckid},
             {"CID", cid},
             {"AD", name},
             {"T", date},
             {"TUTAR", amount},
             {"SIDE", side},
             {"KIND", kind},
             {"DETAY", extra.detail},
             {"AK", extra.ckak.isEmpty() ? QVariant() : QVariant(extra.ckak)},
             {"ASF", extra.asfid.isEmpty() ? QVariant() : QVariant(extra.asfid)}});
    return ckid;
}

qint64 AccountsEnv::addAccountWithCopies(const QString& name) {
    const qint64 cid = addAccount(name, "FİRMA");
    addMovement(cid, name, today(), 10, "Borç", "Alış", extra("", "", "1"));
    db.exec("insert into ALFATBASLIK (ALID, ALFATNO, ALFATFIRMAID, ALFATFIRMAADI, ALFATAK) "
            "values (gen_id(GEN_ALFATBASLIK_ID, 1), 'X', :CID, :AD, 'K')",
            {{"CID", QString::number(cid)}, {"AD", name}});
    db.exec("insert into SBASLIK (SATID, SATFATNO, SATFIRMAID, SATFIRMAADI, SATAK) "
            "values (gen_id(GEN_SBASLIK_ID, 1), 'Y', :CID, :AD, 'K')",
            {{"CID", QString::number(cid)}, {"AD", name}});
    db.exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, UFIRMA, UAKPAS) values (gen_id(GEN_URUNLER_ID, 1), "
            "'K1', '8690000000998', 'ÜRÜN', :AD, 'A')",
            {{"AD", name}});
    db.exec("insert into UFIYDEG (UID, UFIRMA, UALFIY, USATFIY, UFATID) values (1, :AD, 1, 2, '1')",
            {{"AD", name}});
    return cid;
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
