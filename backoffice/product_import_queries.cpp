/*
 * Holds the SQL the import runs for each row. Each SQL text is prepared once per ImportStatements
 * and kept in a map keyed by that text, so later rows only bind new parameters. The insert and the
 * update return the stored uid, barcode, name and both prices, and stored() reads these into a
 * StoredProduct; addHistory and addStock copy those values into their rows. The helpers choose how
 * an empty text is bound: as NULL, so that coalesce keeps the column on update, or as an empty
 * text on insert. No method commits.
 */
#include "backoffice/product_import_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace backoffice {

namespace products {

namespace {
// Makes the update return the same five columns, in the same order, as the insert's execute block,
// because stored() reads them by position 0 to 4.
const QString kStored = QStringLiteral(" returning UID, UBARKOD, UAD, USONALFIYAT, USONSATFIY");

// A text of an updated product: null keeps the column (NULL to coalesce).
QVariant orKept(const QString& value) {
    // A null QString binds NULL, which coalesce(:X, X) turns into the column's current value. An
    // empty but non-null text is bound as itself and clears the column.
    return value.isNull() ? QVariant() : QVariant(value);
}

QVariant orKept(const std::optional<double>& value) {
    // An absent price binds NULL and is kept; a present 0 is written as 0.
    return value ? QVariant(*value) : QVariant();
}

// A text a new product stores as it is: null is the empty text.
QVariant textOf(const QString& value) {
    // New products therefore never get NULL in these text columns.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QString stockKind(int quantity) {
    // The sign picks the kind: 5 gives "alış", -3 gives "satış", and 0 also gives "satış",
    // although the callers write no stock row for 0.
    return quantity > 0 ? QStringLiteral("alış") : QStringLiteral("satış");
}
} // namespace

ImportStatements::ImportStatements(ib::Database& db, ib::Transaction& tr) : m_db(db), m_tr(tr) {}

ImportStatements::~ImportStatements() = default;

ib::Statement& ImportStatements::statement(const QString& sql) {
    // Two calls with the same SQL text share one statement. It is created and given its SQL on
    // first use and lives as long as this object. The returned reference stays valid because
    // std::map nodes do not move when others are inserted.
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
    // A statement that returned no row yields a StoredProduct with uid 0 and empty fields.
    if (s.eof()) return p;
    p.uid = s.field(0).toLongLong();
    p.barcode = s.field(1).toString();
    p.name = s.field(2).toString();
    p.buyPrice = s.field(3).toDouble();
    p.salePrice = s.field(4).toDouble();
    // Closing after the single row lets the same prepared statement be run again for the next
    // product.
    s.close();
    return p;
}

QList<ProductRow> ImportStatements::owners(const QString& code) {
    // The statement is looked up by the selection's SQL text, so the cache holds one statement for
    // each distinct text owningBarcode produces.
    const Selection sel = owningBarcode(code);
    ib::Statement& s = statement(sel.sql);
    ib::bindAll(s, sel.params);
    s.execQuery();
    QList<ProductRow> out;
    for (; !s.eof(); s.next())
        out << ProductRow{s.fieldByName(QStringLiteral("UID")).toLongLong(),
                            s.fieldByName(QStringLiteral("UBARKOD")).toString(),
                            s.fieldByName(QStringLiteral("UAD")).toString(),
                            s.fieldByName(QStringLiteral("USONSATFIY")).toDouble(),
                            s.fieldByName(QStringLiteral("OBRK2")).toString()};
    // Closed so the next row's lookup can run the same statement again.
    s.close();
    return out;
}

StoredProduct ImportStatements::insertWithRows(const ImportedProduct& p, int quantity,
                                               const QString& userAndTime, const QDate& day) {
    // An execute block does three inserts in one round trip: the product, an "ILK STOK" stock row
    // only when ADET is not 0, and an "Excelden" history row priced from the values the insert
    // returned. The fixed values (unit 'ADET', 'E', margin and excise 0, depot limits 2 and 50,
    // 'TL') go into every new product, and USTKGTAR takes TARIH, the `day` argument.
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
    // Absent prices bind 0 here, whereas update keeps them. KIM is cut to 30 characters to fit the
    // block's varchar(30); for example, user "KASA" at 14:05:09 gives "KASA - 14:05:09".
    ib::bindAll(s, {{"UBARKOD", textOf(p.barcode)},
                    {"UAD", textOf(p.name)},
                    {"UFIRMA", textOf(p.supplier)},
                    {"USONALFIYAT", p.buyPrice.value_or(0)},
                    {"USONSATFIY", p.salePrice.value_or(0)},
                    {"UGRUP1", textOf(p.group1)},
                    {"UGRUP2", textOf(p.group2)},
                    {"UGRUP3", textOf(p.group3)},
                    {"UKDVMATRAH", p.vat},
                    {"UAKPAS", textOf(p.active)},
                    {"TARIH", day},
                    {"OBRK2", textOf(p.extraBarcodes)},
                    {"KIM", userAndTime.left(30)},
                    {"STADET", quantity},
                    {"STTIP", stockKind(quantity)}});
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
    // A field writeRow left unset binds NULL here, so its column keeps its value.
    ib::bindAll(s, {{"OBRK2", orKept(p.extraBarcodes)},
                    {"UAD", orKept(p.name)},
                    {"UFIRMA", orKept(p.supplier)},
                    {"USONALFIYAT", orKept(p.buyPrice)},
                    {"USONSATFIY", orKept(p.salePrice)},
                    {"UGRUP1", orKept(p.group1)},
                    {"UGRUP2", orKept(p.group2)},
                    {"UGRUP3", orKept(p.group3)},
                    {"UKDVMATRAH", p.vat},
                    {"UAKPAS", orKept(p.active)},
                    {"UID", uid}});
    s.execQuery();
    return stored(s);
}

void ImportStatements::addHistory(const StoredProduct& p, const QString& userAndTime, const QDate& day) {
    ib::Statement& s = statement(
        QStringLiteral("insert into UFIYDEG (UFID, UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID) values "
                       "(gen_id(GEN_UFIYDEG_ID, 1), :UID, :UFIRMA, :UALFIY, :USATFIY, :UTARIH, 'Excelden')"));
    // The prices come from the row the update returned, so a kept price is recorded with its
    // current stored value.
    ib::bindAll(s, {{"UID", p.uid},
                    {"UFIRMA", userAndTime.left(30)},
                    {"UALFIY", p.buyPrice},
                    {"USATFIY", p.salePrice},
                    {"UTARIH", day}});
    s.execQuery();
}

void ImportStatements::addStock(const StoredProduct& p, int quantity, const QDate& day) {
    ib::Statement& s = statement(QStringLiteral(
        "insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) values "
        "(gen_id(GEN_STOK_ID, 1), 'ILK STOK', :STUID, :STUAD, :STBARKOD, :STISTARIH, :STTIP, :STADET, 0)"));
    // The uid is bound as its decimal text. Name and barcode come from the stored row, not from
    // the sheet.
    ib::bindAll(s, {{"STUID", QString::number(p.uid)},
                    {"STUAD", textOf(p.name)},
                    {"STBARKOD", textOf(p.barcode)},
                    {"STISTARIH", day},
                    {"STTIP", stockKind(quantity)},
                    {"STADET", quantity}});
    s.execQuery();
}

} // namespace products

} // namespace backoffice
