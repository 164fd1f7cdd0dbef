#include "backoffice/product_import_queries.h"

#include "platform/ib/ib.h"

namespace backoffice {

namespace products {

namespace {
const QString kStored = QStringLiteral(" returning UID, UBARKOD, UAD, USONALFIYAT, USONSATFIY");

void setText(ib::Statement& s, const char* name, const QString& value) {
    ib::Param& p = s.paramByName(QString::fromLatin1(name));
    if (value.isNull())
        p.clear();
    else
        p.setAsString(value);
}

void setString(ib::Statement& s, const char* name, const QString& value) {
    s.paramByName(QString::fromLatin1(name)).setAsString(value); // null: empty text
}

void setPrice(ib::Statement& s, const char* name, const std::optional<double>& value) {
    ib::Param& p = s.paramByName(QString::fromLatin1(name));
    if (value)
        p.setAsFloat(*value);
    else
        p.clear();
}
} // namespace

ImportStatements::ImportStatements(ib::Database& db, ib::Transaction& tr) : m_db(db), m_tr(tr) {}

ImportStatements::~ImportStatements() = default;

ib::Statement& ImportStatements::statement(const QString& sql) {
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        auto s = std::make_unique<ib::Statement>(&m_db, &m_tr);
        s->setSQL(sql);
        it = m_prepared.emplace(sql, std::move(s)).first;
    }
    return *it->second;
}

StoredProduct ImportStatements::stored(ib::Statement& s) {
    StoredProduct p;
    if (s.eof()) return p;
    p.uid = s.field(0).toLongLong();
    p.barcode = s.field(1).toString();
    p.name = s.field(2).toString();
    p.buyPrice = s.field(3).toDouble();
    p.salePrice = s.field(4).toDouble();
    s.close();
    return p;
}

QList<BarcodeOwner> ImportStatements::owners(const QString& code) {
    const Selection sel = owningBarcode(code);
    ib::Statement& s = statement(sel.sql);
    s.paramByName(QStringLiteral("KOD")).setAsString(code);
    s.execQuery();
    QList<BarcodeOwner> out;
    for (; !s.eof(); s.next())
        out << BarcodeOwner{s.fieldByName(QStringLiteral("UID")).toLongLong(),
                            s.fieldByName(QStringLiteral("UBARKOD")).toString(),
                            s.fieldByName(QStringLiteral("UAD")).toString(),
                            s.fieldByName(QStringLiteral("USONSATFIY")).toDouble(),
                            s.fieldByName(QStringLiteral("OBRK2")).toString()};
    s.close();
    return out;
}

StoredProduct ImportStatements::insertWithRows(const ImportedProduct& p, int quantity,
                                               const QString& userAndTime, const QDate& day) {
    ib::Statement& s = statement(QStringLiteral(
        "execute block (BARKOD varchar(20) = :UBARKOD, AD varchar(100) = :UAD, FIRMA varchar(30) = :UFIRMA, "
        "ALFIY double precision = :USONALFIYAT, SATFIY double precision = :USONSATFIY, G1 varchar(10) = "
        ":UGRUP1, "
        "G2 varchar(10) = :UGRUP2, G3 varchar(10) = :UGRUP3, KDV integer = :UKDVMATRAH, AKPAS varchar(1) = "
        ":UAKPAS, "
        "TARIH date = :TARIH, BARKOD2 varchar(2500) = :OBRK2, KIM varchar(30) = :KIM, ADET integer = "
        ":STADET, "
        "TIP varchar(10) = :STTIP) "
        "returns (UID bigint, UBARKOD varchar(20), UAD varchar(100), USONALFIYAT double precision, "
        "USONSATFIY double precision) as begin "
        "insert into URUNLER (UBARKOD, UAD, UFIRMA, USONALFIYAT, USONSATFIY, UGRUP1, UGRUP2, UGRUP3, UBIRIM, "
        "UKDVMATRAH, UKDVDAHILMI, UKARMARJI, UOTV, UDEPOALTSINIR, UDEPOUSTSINIR, UPARTINO, UAKPAS, USTKGTAR, "
        "OBRK2) "
        "values (:BARKOD, :AD, :FIRMA, :ALFIY, :SATFIY, :G1, :G2, :G3, 'ADET', :KDV, 'E', 0, 0, 2, 50, 'TL', "
        ":AKPAS, "
        ":TARIH, :BARKOD2) returning UID, UBARKOD, UAD, USONALFIYAT, USONSATFIY "
        "into :UID, :UBARKOD, :UAD, :USONALFIYAT, :USONSATFIY; "
        "if (ADET <> 0) then insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, "
        "STADET, "
        "STASID) values (gen_id(GEN_STOK_ID, 1), 'ILK STOK', :UID, :UAD, :UBARKOD, :TARIH, :TIP, :ADET, 0); "
        "insert into UFIYDEG (UFID, UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID) values "
        "(gen_id(GEN_UFIYDEG_ID, 1), :UID, :KIM, :USONALFIYAT, :USONSATFIY, :TARIH, 'Excelden'); "
        "suspend; end"));
    setString(s, "UBARKOD", p.barcode);
    setString(s, "UAD", p.name);
    setString(s, "UFIRMA", p.supplier);
    s.paramByName(QStringLiteral("USONALFIYAT")).setAsFloat(p.buyPrice.value_or(0));
    s.paramByName(QStringLiteral("USONSATFIY")).setAsFloat(p.salePrice.value_or(0));
    setString(s, "UGRUP1", p.group1);
    setString(s, "UGRUP2", p.group2);
    setString(s, "UGRUP3", p.group3);
    s.paramByName(QStringLiteral("UKDVMATRAH")).setAsInteger(p.vat);
    setString(s, "UAKPAS", p.active);
    s.paramByName(QStringLiteral("TARIH")).setAsDate(day);
    setString(s, "OBRK2", p.extraBarcodes);
    s.paramByName(QStringLiteral("KIM")).setAsString(userAndTime.left(30));
    s.paramByName(QStringLiteral("STADET")).setAsInteger(quantity);
    s.paramByName(QStringLiteral("STTIP"))
        .setAsString(quantity > 0 ? QStringLiteral("alış") : QStringLiteral("satış"));
    s.execQuery();
    return stored(s);
}

StoredProduct ImportStatements::update(qint64 uid, const ImportedProduct& p) {
    // One text for every row: a null value keeps the column.
    ib::Statement& s = statement(
        QStringLiteral(
            "update URUNLER set OBRK2 = coalesce(:OBRK2, OBRK2), UAD = coalesce(:UAD, UAD), "
            "UFIRMA = coalesce(:UFIRMA, UFIRMA), USONALFIYAT = coalesce(:USONALFIYAT, USONALFIYAT), "
            "USONSATFIY = coalesce(:USONSATFIY, USONSATFIY), ") +
        QStringLiteral("UGRUP1 = coalesce(:UGRUP1, UGRUP1), UGRUP2 = coalesce(:UGRUP2, UGRUP2), "
                       "UGRUP3 = coalesce(:UGRUP3, UGRUP3), ") +
        QStringLiteral(
            "UBIRIM = 'ADET', UKDVMATRAH = :UKDVMATRAH, UKDVDAHILMI = 'E', UKARMARJI = 0, UOTV = 0, "
            "UDEPOALTSINIR = 2, UDEPOUSTSINIR = 50, UAKPAS = coalesce(:UAKPAS, UAKPAS) "
            "where UID = :UID") +
        kStored);
    setText(s, "OBRK2", p.extraBarcodes);
    setText(s, "UAD", p.name);
    setText(s, "UFIRMA", p.supplier);
    setPrice(s, "USONALFIYAT", p.buyPrice);
    setPrice(s, "USONSATFIY", p.salePrice);
    setText(s, "UGRUP1", p.group1);
    setText(s, "UGRUP2", p.group2);
    setText(s, "UGRUP3", p.group3);
    s.paramByName(QStringLiteral("UKDVMATRAH")).setAsInteger(p.vat);
    setText(s, "UAKPAS", p.active);
    s.paramByName(QStringLiteral("UID")).setAsInteger(uid);
    s.execQuery();
    return stored(s);
}

void ImportStatements::addHistory(const StoredProduct& p, const QString& userAndTime, const QDate& day) {
    ib::Statement& s = statement(
        QStringLiteral("insert into UFIYDEG (UFID, UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID) values "
                       "(gen_id(GEN_UFIYDEG_ID, 1), :UID, :UFIRMA, :UALFIY, :USATFIY, :UTARIH, 'Excelden')"));
    s.paramByName(QStringLiteral("UID")).setAsInteger(p.uid);
    s.paramByName(QStringLiteral("UFIRMA")).setAsString(userAndTime.left(30));
    s.paramByName(QStringLiteral("UALFIY")).setAsFloat(p.buyPrice);
    s.paramByName(QStringLiteral("USATFIY")).setAsFloat(p.salePrice);
    s.paramByName(QStringLiteral("UTARIH")).setAsDate(day);
    s.execQuery();
}

void ImportStatements::addStock(const StoredProduct& p, int quantity, const QDate& day) {
    ib::Statement& s = statement(QStringLiteral(
        "insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) values "
        "(gen_id(GEN_STOK_ID, 1), 'ILK STOK', :STUID, :STUAD, :STBARKOD, :STISTARIH, :STTIP, :STADET, 0)"));
    s.paramByName(QStringLiteral("STUID")).setAsString(QString::number(p.uid));
    s.paramByName(QStringLiteral("STUAD")).setAsString(p.name);
    s.paramByName(QStringLiteral("STBARKOD")).setAsString(p.barcode);
    s.paramByName(QStringLiteral("STISTARIH")).setAsDate(day);
    s.paramByName(QStringLiteral("STTIP"))
        .setAsString(quantity > 0 ? QStringLiteral("alış") : QStringLiteral("satış"));
    s.paramByName(QStringLiteral("STADET")).setAsInteger(quantity);
    s.execQuery();
}

} // namespace products

} // namespace backoffice
