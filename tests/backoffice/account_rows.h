// Account rows of the shop database that the account tests need, written
// through TestDb's checking connection (so they are committed before the
// code under test looks). Without a widget: the logic tests use them too.
//
//   const qint64 cid = addAccount(db, "ABC LTD", "FİRMA");
//   addMovement(db, cid, "ABC LTD", day, 500, "Borç", "Alış", extra("", "", "7"));
#pragma once

#include "tests/fixtures/testdb.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

struct MovementExtra {
    QString detail;
    QString ckak;  // "a" on payment rows
    QString asfid; // source document key
};
inline MovementExtra extra(const QString& detail, const QString& ckak, const QString& asfid) {
    MovementExtra e;
    e.detail = detail;
    e.ckak = ckak;
    e.asfid = asfid;
    return e;
}

// A CARI row; returns its CID.
inline qint64 addAccount(TestDb& db, const QString& name, const QString& type = QStringLiteral("MÜŞTERİ"),
                         int discount = 0, const QString& adi = QString(), const QString& soyadi = QString()) {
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

// A CARIKART row; returns its CKID.
inline qint64 addMovement(TestDb& db, qint64 cid, const QString& name, const QDate& date, double amount,
                          const QString& side, const QString& kind, const MovementExtra& extra = {}) {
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

// A supplier ("FİRMA") whose name is copied into a movement (dated today), a
// purchase, a sale, a price-history row and a product's last-supplier column;
// its CID.
inline qint64 addAccountWithCopies(TestDb& db, const QString& name, const QDate& today) {
    const qint64 cid = addAccount(db, name, "FİRMA");
    addMovement(db, cid, name, today, 10, "Borç", "Alış", extra("", "", "1"));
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
