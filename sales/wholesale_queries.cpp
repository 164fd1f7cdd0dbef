/*
 * Builds the wholesale sale screen's SQL statements and its money arithmetic, each as one plain
 * function taking the caller's database and transaction. The pure helpers compute line and header
 * figures and the profit message. The list functions build a condition and its parameters once in
 * saleListWhere, so the screen's list and its total always filter the same rows. The value readers
 * run single-value selects, some through a query the caller keeps open between scans. The change
 * functions run updates, deletes and stored procedures, with closeSaleRows running a close's whole
 * fixed sequence.
 */
#include "sales/wholesale_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"

#include <cmath>

namespace sales::wholesale {

namespace {

// Runs the select on the given transaction and collects field 0 of every row as text, in the
// select's own order. A select that returns no rows gives an empty list.
QStringList column(ib::Database& db, ib::Transaction& tr, const QString& sql) {
    ib::Query q(&db, &tr);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0).asString();
    return out;
}

// Drops the fraction toward zero, so a discount only counts as a whole percentage: 12.7 becomes 12
// and -3.5 becomes -3.
double cut(double percent) { return std::trunc(percent); }

// Renders an id as decimal text (42 becomes "42") for the parameters this file binds as strings,
// such as SFATUID, STUID and CKASFID.
QString key(qint64 id) { return QString::number(id); }

// The first value of a select run through q, which stays prepared for the
// same text (an invalid QVariant without a row).
QVariant keptValue(ib::Query& q, const QString& sql, const QVariantMap& params) {
    ib::open(q, sql, params);
    const QVariant v = q.isEmpty() ? QVariant() : q.field(0).value();
    // The query is closed after the value is read, so the next call can open it again with new
    // parameters.
    q.close();
    return v;
}

} // namespace

// --------------------------------------------------------------- arithmetic

LineFigures lineFigures(double price, double quantity, double p1, double p2, double p3, double vatRate,
                        double otvRate) {
    LineFigures f;
    // Worked example: price 10, quantity 5, p1 10, p2 5.9 (cut to 5), p3 0. Gross is 50, the first
    // discount leaves 45, the second leaves 42.75 and the third leaves 42.75, so the discount is
    // 7.25.
    f.gross = price * quantity;
    const double first = f.gross - f.gross * cut(p1) / 100;
    const double second = first - first * cut(p2) / 100;
    const double net = second - second * cut(p3) / 100;
    f.discount = f.gross - net;
    // The net is taken back from gross minus discount, which equals the cascade result up to
    // floating-point rounding.
    f.net = f.gross - f.discount;
    // Both taxes are percentages of the net and are only reported; neither is added to the net. At
    // a VAT rate of 18, a net of 42.75 gives 7.695.
    f.vat = f.net * vatRate / 100;
    f.otv = f.net * otvRate / 100;
    return f;
}

HeaderFigures headerFigures(double s, double d, double percent) {
    HeaderFigures h;
    h.toplam = s;
    // Example: s 100, d 10, percent 5 gives an extra discount of 5 × 90 / 100 = 4.5 and a discount
    // total of 14.5. The subtotal is then 90 − 14.5 = 75.5 and the grand total is 100 − 14.5 =
    // 85.5.
    h.ekIskonto = percent * (s - d) / 100;
    h.iskToplam = d + h.ekIskonto;
    h.araToplam = (s - d) - h.iskToplam;
    h.genelToplam = h.toplam - h.iskToplam;
    return h;
}

QString profitText(double cost, double total) {
    // Every amount in the message is rounded to two places, half away from zero, before it is
    // formatted.
    auto two = [](double v) { return TrFormat::floatToStr(TrFormat::roundHalfAwayFromZero(v, 2)); };
    // A sale that cost nothing has no profit rate to show.
    const QString rate = cost == 0 ? QStringLiteral("-") : two(std::round(total * 100 / cost) - 100);
    // The rate is a whole percentage because total × 100 / cost is rounded before 100 is taken
    // off. Cost 80 and total 100 give 25; cost 30 and total 100 give round(333.33) − 100 = 233.
    return QStringLiteral("Maliyet:") + two(cost) + QStringLiteral("\n\r") + QStringLiteral("Sat.Tutarı:") +
           two(total) + QStringLiteral("\n\r") + QStringLiteral("Kâr TL Olarak:") + two(total - cost) +
           QStringLiteral("\n\r") + QStringLiteral("Kâr(Yüzde Olarak): %") + rate;
}

// ------------------------------------------------------------------- lists

SaleListWhere saleListWhere(const ListRequest& r) {
    SaleListWhere w;
    // Non-admins start limited to their own sales. Returns force the limit even for admins, while
    // the cashier, customer, number and key searches lift it for everyone.
    bool ownOnly = !r.admin;
    switch (r.kind) {
    case ListKind::Day:
        w.where = QStringLiteral("SATTARIHI = :TAR1");
        w.params.insert(QStringLiteral("TAR1"), r.from);
        break;
    case ListKind::Range:
        w.where = QStringLiteral("SATTARIHI between :TAR1 and :TAR2");
        w.params.insert(QStringLiteral("TAR1"), r.from);
        w.params.insert(QStringLiteral("TAR2"), r.to);
        break;
    case ListKind::Open:
    case ListKind::Closed:
        w.where = QStringLiteral("SATTARIHI between :TAR1 and :TAR2 and SATAK = :AK");
        w.params.insert(QStringLiteral("TAR1"), r.from);
        w.params.insert(QStringLiteral("TAR2"), r.to);
        // Open lists bind 'A' and closed lists bind 'K', the two SATAK states that closeSaleRows
        // and setSaleOpen switch between.
        w.params.insert(QStringLiteral("AK"), r.kind == ListKind::Open ? QStringLiteral("A") : QStringLiteral("K"));
        break;
    case ListKind::Today:
        w.where = QStringLiteral("SATTARIHI = :TAR1");
        w.params.insert(QStringLiteral("TAR1"), r.today);
        break;
    case ListKind::Returns:
        // Returns are the sales booked to customer id '2', compared as text, on the single date in
        // from.
        w.where = QStringLiteral("SATFIRMAID = '2' and SATTARIHI = :TAR1");
        w.params.insert(QStringLiteral("TAR1"), r.from);
        ownOnly = true; // always the user's own
        break;
    case ListKind::Cashier:
        w.where = QStringLiteral("SATTARIHI = :TAR1 and SATKUL = :KASA");
        w.params.insert(QStringLiteral("TAR1"), r.from);
        w.params.insert(QStringLiteral("KASA"), r.text);
        ownOnly = false;
        break;
    case ListKind::Customer:
        // The pattern from containingPattern is matched with backslash as the escape character,
        // with no date condition.
        w.where = QStringLiteral("SATFIRMAADI like cast(:AD as varchar(250)) escape '\\'");
        w.params.insert(QStringLiteral("AD"), containingPattern(r.text));
        ownOnly = false;
        break;
    case ListKind::Number:
        w.where = QStringLiteral("SATFATNO = :NO");
        w.params.insert(QStringLiteral("NO"), r.text.trimmed());
        ownOnly = false;
        break;
    case ListKind::Key: {
        bool ok = false;
        // A key that does not parse binds -1 instead of failing. For example, ' 57 ' trims to 57,
        // while 'abc' gives -1.
        const qint64 id = r.text.trimmed().toLongLong(&ok);
        w.where = QStringLiteral("SATID = :ID");
        w.params.insert(QStringLiteral("ID"), ok ? id : -1);
        ownOnly = false;
        break;
    }
    }
    // Appended after the switch, so the user condition is ANDed onto whichever case ran. A
    // non-admin's Day list becomes "SATTARIHI = :TAR1 and SATKUL = :KUL".
    if (ownOnly) {
        w.where += QStringLiteral(" and SATKUL = :KUL");
        w.params.insert(QStringLiteral("KUL"), r.user);
    }
    return w;
}

Selection saleList(const ListRequest& request) {
    const SaleListWhere w = saleListWhere(request);
    // Only the condition text is spliced into the statement; every value stays a bound parameter.
    return {QStringLiteral("select * from SBASLIK where ") + w.where + QStringLiteral(" order by SATFATNO desc"),
            w.params};
}

double listTotal(ib::Database& db, ib::Transaction& tr, const ListRequest& request) {
    const SaleListWhere w = saleListWhere(request);
    // Uses the same condition as saleList, so the total covers exactly the listed rows; coalesce
    // makes an empty list sum to 0.
    return ib::scalar(db, tr,
                      QStringLiteral("select coalesce(sum(SATGENELTOP), 0) from SBASLIK where ") + w.where,
                      w.params)
        .toDouble();
}

Selection saleLines(qint64 satid) {
    return {QStringLiteral("select * from SFATDETAY where SFATBASID = :ID order by SFATID"),
            {{QStringLiteral("ID"), satid}}};
}

Selection productsByName(const QString& text) {
    return {QStringLiteral("select * from URUNLER where UAD containing :AD and USONSATFIY > 0 order by UAD"),
            {{QStringLiteral("AD"), text}}};
}

Selection movementsOf(qint64 customerId, qint64 uid) {
    // The lines belong to a sale by its key.
    return {QStringLiteral("select * from SFATDETAY where SFATUID = :UID and SFATBASID in "
                           "(select SATID from SBASLIK where SATFIRMAID = :CID) order by SFATTAR, SFATID"),
            {{QStringLiteral("UID"), key(uid)}, {QStringLiteral("CID"), key(customerId)}}};
}

// ------------------------------------------------------------------ values

double stockOf(ib::Query& q, qint64 uid) {
    // The sum runs over every stock row of the product, and coalesce makes a product with no rows
    // read 0.
    return keptValue(q, QStringLiteral("select coalesce(sum(STADET), 0) from STOK where STUID = :UID"),
                     {{QStringLiteral("UID"), key(uid)}})
        .toDouble();
}

QString customerNote(ib::Database& db, ib::Transaction& tr, qint64 cid) {
    return ib::scalar(db, tr, QStringLiteral("select CNOT from CARI where CID = :CID"),
                      {{QStringLiteral("CID"), cid}})
        .toString();
}

double balanceOf(ib::Database& db, ib::Transaction& tr, qint64 cid) {
    // Example: Alacak rows of 500 and 120 and a Borç row of 200 give a balance of 420. Rows of any
    // other type count as 0.
    return ib::scalar(db, tr,
                      QStringLiteral("select coalesce(sum(case when CKODTIP = 'Alacak' then CKTUTAR "
                                     "when CKODTIP = 'Borç' then -CKTUTAR else 0 end), 0) "
                                     "from CARIKART where CHMFID = :CID"),
                      {{QStringLiteral("CID"), cid}})
        .toDouble();
}

double lineTotal(ib::Query& q, qint64 satid) {
    // This feeds the header's SATGENELTOP, so it sums the stored line totals (the net, without
    // taxes).
    return keptValue(q, QStringLiteral("select coalesce(sum(SFATTOPLAM), 0) from SFATDETAY where SFATBASID = :ID"),
                     {{QStringLiteral("ID"), satid}})
        .toDouble();
}

double saleCost(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    // Reads the line costs that MALIYET_HESAPLA stores; profitOf passes this to profitText as the
    // cost.
    return ib::scalar(
               db, tr,
               QStringLiteral("select coalesce(sum(SFATALMALIYET), 0) from SFATDETAY where SFATBASID = :ID"),
               {{QStringLiteral("ID"), satid}})
        .toDouble();
}

QStringList cashierNames(ib::Database& db, ib::Transaction& tr) {
    return column(db, tr, QStringLiteral("select KULAD from KUL order by KULAD"));
}

QStringList customerNames(ib::Database& db, ib::Transaction& tr) {
    return column(db, tr, QStringLiteral("select CFIRMAADI from CARI order by CFIRMAADI"));
}

// ----------------------------------------------------------------- changes

HeaderFigures closeSaleRows(ib::Database& db, ib::Transaction& tr, const CloseInput& sale,
                            const std::function<void(const QString&)>& step) {
    // The step callback is optional: with the default empty function, nothing is told.
    auto told = [&](const char* text) {
        if (step) step(QString::fromUtf8(text));
    };
    const QVariantMap id{{QStringLiteral("ID"), sale.satid}};
    // The lines by the line arithmetic (the procedure holds the same).
    ib::exec(db, tr, QStringLiteral("execute procedure SATIS_SATIR_HESAPLA(:ID)"), id);
    // Closed, unless another screen closed it meanwhile.
    ib::exec(db, tr,
             QStringLiteral(
                 "EXECUTE BLOCK (ID INTEGER = :ID) AS BEGIN "
                 "UPDATE SBASLIK SET SATAK = 'K' WHERE SATID = :ID AND SATAK = 'A'; "
                 "IF (ROW_COUNT = 0) THEN EXCEPTION KV_HATA 'Satış açık değil (kapatılmış veya silinmiş)..'; "
                 "END"),
             id);
    // Both messages are told only after the close update succeeded. If the sale was not open, the
    // block raises before any text is told.
    told(" - Fatura satır ve dip toplamları hesaplanıyor.");
    told(" - Fatura Kapatıldı");
    // The sale's account rows are removed before the fresh Alacak and Borç inserts at the end, so
    // a sale that is reopened and closed again is not booked twice.
    ib::exec(db, tr, QStringLiteral("execute procedure CK_SIL(:ID)"), id);
    told(" - Cari Kart Düzeltildi.");
    ib::exec(db, tr, QStringLiteral("execute procedure SATIS_SATIR_HESAPLA(:ID)"), id);
    told(" - Satışi Satırları Hesaplatıldı.");

    // ARA_TOPLAM_HESAPLA returns one row read by position: field 0 is the subtotal s, then VAT,
    // then ÖTV, and field 3 is the line-discount total d. A change in the procedure's output order
    // would swap these figures.
    ib::Statement sums(&db, &tr);
    sums.setSQL(QStringLiteral("execute procedure ARA_TOPLAM_HESAPLA(:ID)"));
    ib::bindAll(sums, {{QStringLiteral("ID"), sale.satid}});
    sums.execQuery();
    const double s = sums.field(0).toDouble();
    const double vat = sums.field(1).toDouble();
    const double otv = sums.field(2).toDouble();
    const double d = sums.field(3).toDouble();
    sums.close();
    told(" - Ara Toplam Hesaplatıldı.");

    // Every line takes the header's sale date; movementsOf orders by it.
    ib::exec(db, tr, QStringLiteral("update SFATDETAY set SFATTAR = :TAR where SFATBASID = :ID"),
             {{QStringLiteral("TAR"), sale.saleDate}, {QStringLiteral("ID"), sale.satid}});

    const HeaderFigures h = headerFigures(s, d, sale.extraDiscount);
    // The shared retail customer name gets the current time appended, so each retail sale's header
    // carries its own name.
    const QString name = sale.customerName == QLatin1String("PAREKENDE")
                             ? QStringLiteral("PAREKENDE ") + sale.timeText
                             : sale.customerName;
    // With bulk, SATTAHNAKIT reuses the :GENEL parameter, so the cash part equals the grand total
    // just computed.
    ib::exec(
        db, tr,
        QStringLiteral("update SBASLIK set SATFIRMAADI = :AD, SATTOPLAM = :TOP, SATEKISKONTO = :EKISK, "
                       "SATISKTOPLAM = :ISK, SATARATOPLAM = :ARA, SATGENELTOP = :GENEL, SATKDVTOP = :KDV, "
                       "SATOTVTOP = :OTV") +
            (sale.bulk ? QStringLiteral(", SATTAHNAKIT = :GENEL") : QString()) +
            QStringLiteral(" where SATID = :ID"),
        {{QStringLiteral("AD"), name},
         {QStringLiteral("TOP"), h.toplam},
         {QStringLiteral("EKISK"), h.ekIskonto},
         {QStringLiteral("ISK"), h.iskToplam},
         {QStringLiteral("ARA"), h.araToplam},
         {QStringLiteral("GENEL"), h.genelToplam},
         {QStringLiteral("KDV"), vat},
         {QStringLiteral("OTV"), otv},
         {QStringLiteral("ID"), sale.satid}});
    told(" - SAtış Başlık KDV ÖTV AraToplam, Genel Toplam hesaplandı.");

    // ST_EKLE finds the sale by its number, not its key, and books the stock movement with kind
    // 's'. deleteSale later removes these rows by the sale key.
    ib::exec(db, tr, QStringLiteral("execute procedure ST_EKLE(:NO, 's')"),
             {{QStringLiteral("NO"), sale.fatno}});
    told(" - Stok Eklendi/Çıkarıldı.");
    ib::exec(db, tr, QStringLiteral("execute procedure MALIYET_HESAPLA(:ID)"), id);

    // Customer id '1', compared after trimming, gets no account rows. The text is converted with
    // toLongLong, so text that is not a number binds 0.
    if (sale.customerId.trimmed() != QLatin1String("1")) {
        const QString insert = QStringLiteral(
            "insert into CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID) "
            "values (:CID, :AD, :TAR, :TUTAR, :ODTIP, 'Satış', :DETAY, :AK, :ASFID)");
        QVariantMap row{{QStringLiteral("CID"), sale.customerId.trimmed().toLongLong()},
                        {QStringLiteral("AD"), name},
                        {QStringLiteral("TAR"), sale.dueDate},
                        {QStringLiteral("TUTAR"), h.genelToplam},
                        {QStringLiteral("ODTIP"), QStringLiteral("Alacak")},
                        {QStringLiteral("DETAY"), QVariant()},
                        {QStringLiteral("AK"), QVariant()},
                        {QStringLiteral("ASFID"), key(sale.satid)}};
        ib::exec(db, tr, insert, row);
        // Cash, POS and mixed sales also get a Borç row of the same amount, so the sale adds
        // nothing to the balance (+120 and −120 net to 0). Credit sales keep only the Alacak row.
        if (sale.saleType == QStringLiteral("PEŞİN") || sale.saleType == QLatin1String("POS") ||
            sale.saleType == QLatin1String("KARMA")) {
            row.insert(QStringLiteral("ODTIP"), QStringLiteral("Borç"));
            row.insert(QStringLiteral("DETAY"), key(sale.satid) + QStringLiteral(": nolu Satış.. Peşin/Pos Tah.Yapıldı"));
            row.insert(QStringLiteral("AK"), QStringLiteral("a"));
            ib::exec(db, tr, insert, row);
        }
        told(" - Cari Karta ekleme yapıldı");
    }
    return h;
}

void fillRetailPaymentParts(ib::Database& db, ib::Transaction& tr) {
    // This works across all retail sales, not one sale. Only empty payment parts are filled, so
    // running it again leaves values already set as they are.
    ib::exec(db, tr,
             QStringLiteral("update SBASLIK set SATTAHNAKIT = SATGENELTOP where SATFIRMAID = '1' and "
                            "SATTIPI = :PESIN and SATTAHNAKIT is null"),
             {{QStringLiteral("PESIN"), QStringLiteral("PEŞİN")}});
    ib::exec(db, tr,
             QStringLiteral("update SBASLIK set SATTAHKART = SATGENELTOP where SATFIRMAID = '1' and "
                            "SATTIPI = 'POS' and SATTAHKART is null"));
}

void deleteSale(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    const QVariantMap id{{QStringLiteral("ID"), satid}};
    // The sale's dependent rows are deleted before the header itself; stock rows of kinds 's' and
    // 'i' are matched by STASID.
    ib::exec(db, tr, QStringLiteral("delete from STOK where STASID = :ID and STGTUR in ('s', 'i')"), id);
    ib::exec(db, tr, QStringLiteral("delete from SFATDETAY where SFATBASID = :ID"), id);
    ib::exec(db, tr, QStringLiteral("delete from CARIKART where CKASFID = :ASFID and CKTIP = 'Satış'"),
             {{QStringLiteral("ASFID"), key(satid)}});
    ib::exec(db, tr, QStringLiteral("delete from SSUBESEVK where SATID = :ID"), id);
    ib::exec(db, tr, QStringLiteral("delete from SBASLIK where SATID = :ID"), id);
}

void setSaleOpen(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    // The state is set without checking the current one, so an already open sale stays open.
    ib::exec(db, tr, QStringLiteral("update SBASLIK set SATAK = 'A' where SATID = :ID"),
             {{QStringLiteral("ID"), satid}});
}

void purchasePricesIntoLines(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    const QVariantMap id{{QStringLiteral("ID"), satid}};
    // Each line takes its product's last purchase price; a line whose product is not found keeps
    // its own price.
    ib::exec(
        db, tr,
        QStringLiteral("update SFATDETAY set SFATTUTAR = coalesce((select USONALFIYAT from URUNLER "
                       "where UID = cast(SFATDETAY.SFATUID as bigint)), SFATTUTAR) where SFATBASID = :ID"),
        id);
    // This runs after the price update so the new price is used (12.5 × 4 = 50). The stored
    // discount and tax fields are left untouched, and the line total is set to that product
    // without any discount.
    ib::exec(
        db, tr,
        QStringLiteral("update SFATDETAY set SFATARATOPLAM = SFATTUTAR * SFATMIKTAR where SFATBASID = :ID"),
        id);
    ib::exec(db, tr, QStringLiteral("update SFATDETAY set SFATTOPLAM = SFATARATOPLAM where SFATBASID = :ID"),
             id);
}

void zeroSaleAmounts(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    const QVariantMap id{{QStringLiteral("stid"), satid}};
    // Only money fields become 0; quantities and stock rows are left as they are.
    ib::exec(db, tr,
             QStringLiteral(
                 "update sbaslik set sattoplam=0,satisktoplam=0,sataratoplam=0,satekiskonto=0,satgeneltop=0 "
                 "where satid=:stid"),
             id);
    ib::exec(
        db, tr,
        QStringLiteral("update SFATDETAY set SFATTUTAR = 0, SFATARATOPLAM = 0,SFATIST1 = 0,SFATISK2 = 0,"
                       "SFATISK3 = 0,SFATISKTOPLAM = 0,SFATKDVTOPLAM = 0,SFATOTVTOPLAM = 0,SFATTOPLAM = 0,"
                       "SFATALMALIYET = 0,SFATANATUTAR = 0,SFATISK = 0 where sfatbasid=:stid"),
        id);
}

std::optional<TransferMark> transferOf(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    ib::Query q(&db, &tr);
    ib::open(q, QStringLiteral("select SUBE, ALID, ZAMAN from SSUBESEVK where SATID = :ID"),
             {{QStringLiteral("ID"), satid}});
    // Returns the first row's values, or nothing when the sale has no mark.
    if (q.isEmpty()) return std::nullopt;
    return TransferMark{q.field(0).asString(), q.field(1).asLargeInt(), q.field(2).asDateTime()};
}

void markTransferred(ib::Database& db, ib::Transaction& tr, qint64 satid, const TransferMark& mark) {
    // Matching on SATID keeps at most one mark per sale: a second call overwrites it. The branch
    // text is cut to 100 characters.
    ib::exec(
        db, tr,
        QStringLiteral(
            "update or insert into SSUBESEVK (SATID, SUBE, ALID, ZAMAN) values (:ID, :SUBE, :ALID, :ZAMAN) "
            "matching (SATID)"),
        {{QStringLiteral("ID"), satid},
         {QStringLiteral("SUBE"), mark.branch.left(100)},
         {QStringLiteral("ALID"), mark.alid},
         {QStringLiteral("ZAMAN"), mark.when}});
}

void computeCosts(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    ib::exec(db, tr, QStringLiteral("execute procedure MALIYET_HESAPLA(:ID)"),
             {{QStringLiteral("ID"), satid}});
}

QString productStockState(ib::Database& db, ib::Transaction& tr, const QString& uid) {
    // An empty id is bound as "-1" so the cast to bigint never receives empty text.
    return ib::scalar(db, tr, QStringLiteral("select UAKPAS from URUNLER where UID = cast(:UID as bigint)"),
                      {{QStringLiteral("UID"), uid.isEmpty() ? QStringLiteral("-1") : uid}})
        .toString();
}

} // namespace sales::wholesale
