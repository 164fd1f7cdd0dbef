// SATISTOPLAM and STOKGIRISTOPLAM, the sale lines' and the ledger entries'
// sums kept per day and month by the writers' triggers, against the lines and
// the ledger themselves after every kind of writer: lines added, changed,
// repriced by the sale's procedures, returned, deleted, moved to another
// sale and another day, renamed, merged into another product, products
// deleted, rollbacks and savepoints, the sale's state changes; purchases
// closed, reopened and cancelled, returns, ledger rows turned over; two tills
// selling one product on one day at once; the fold of a connection's rows
// when it ends. And the reports' figures from the sums against the same
// figures from the lines, over periods that begin and end inside months.
#include "backoffice/purchase_queries.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "reports/sales_queries.h"
#include "reports/stock_report_queries.h"
#include "tests/database/purchase_rows.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>

namespace {

namespace P = backoffice::purchases;

// The figures of each day (level 0), month (level 1) or of all time (level
// 2) and set of texts as
// the lines give them and as the kept sums give them, where they differ, as
// "day|texts: lines / kept". Amounts to the kuruş.
QStringList salesMismatches(TestDb& db) {
    // One text per disagreement is collected here; an empty list means the lines and the kept sums
    // agree at every level.
    QStringList out;
    // The level is also the SSTAY value the kept rows are read with below, so day rows, month rows
    // and the all-time rows are each checked against the lines on their own.
    for (int level = 0; level <= 2; ++level) {
        // The lines' date is grouped as the day itself, as the month's first day, or as one fixed
        // date. For example, 2026-03-30 becomes dateadd(1 - 30 day), which is 2026-03-01. Keys
        // meet only if the kept rows of that level carry the same date in SSTTARIH.
        const QString day = level == 0   ? QStringLiteral("SFATTAR")
                            : level == 1 ? QStringLiteral("dateadd(1 - extract(day from SFATTAR) day to SFATTAR)")
                                         : QStringLiteral("date '1900-01-01'");
        // The key is made of the first six columns: the date, product uid, barcode, name and both
        // groups, joined by '|'.
        const auto key = [](const QVariantList& r) {
            QStringList k;
            // Texts that differ only in trailing spaces are one group,
            // shown by either.
            for (int i = 0; i < 6; ++i) {
                QString t = r[i].toString();
                while (t.endsWith(QLatin1Char(' '))) t.chop(1);
                // A NULL is written as <null> so that it never matches an empty text.
                k << (r[i].isNull() ? QStringLiteral("<null>") : t);
            }
            return k.join('|');
        };
        // The figures are the count of lines, the signed quantity, and the total in kuruş. For
        // example, 30.704 becomes qRound64(3070.4), which is 3070. An absent quantity or total
        // shows as <null> on both sides.
        const auto figures = [](const QVariantList& r) {
            return QStringLiteral("%1 %2 %3")
                .arg(r[6].toString(), r[7].isNull() ? QStringLiteral("<null>") : r[7].toString(),
                     r[8].isNull() ? QStringLiteral("<null>") : QString::number(qRound64(r[8].toDouble() * 100)));
        };
        // Each map is keyed by the group text. Matching is by key, so the order in which the two
        // statements return their groups does not matter.
        QMap<QString, QString> lines, kept;
        // In the lines, a return line (negative price) counts its quantity negatively. For
        // example, 1 at -15.35 counts as -1. Lines without a date are left out, so the kept sums
        // must leave them out too.
        for (const QVariantList& r :
             db.rows(QStringLiteral("select %1, SFATUID, SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2, count(*), "
                                    "sum(case when SFATTUTAR < 0 then SFATMIKTAR * -1 else SFATMIKTAR end), "
                                    "sum(SFATTOPLAM) from SFATDETAY where SFATTAR is not null group by 1, 2, 3, 4, 5, 6")
                         .arg(day)))
            lines.insert(key(r), figures(r));
        // Each SANBOS bit blanks one column of the key: 1 the uid, 2 the barcode, 4 the name, 8
        // group 1 and 16 group 2. The sums run over all rows of a key, one per connection until
        // they are folded. The sums of a quantity or total come out NULL when no counted value fed
        // them. Groups that net to zero in all three counts are dropped, as a deleted line leaves
        // them.
        for (const QVariantList& r : db.rows(
                 QStringLiteral("select S.SSTTARIH, iif(bin_and(SANBOS, 1) = 0, A.SANUID, null), "
                                "iif(bin_and(SANBOS, 2) = 0, A.SANBARKOD, null), iif(bin_and(SANBOS, 4) = 0, A.SANAD, null), "
                                "iif(bin_and(SANBOS, 8) = 0, A.SANGRUP1, null), iif(bin_and(SANBOS, 16) = 0, A.SANGRUP2, null), "
                                "sum(SSTSAYI), iif(sum(SSTMSAYI) > 0, sum(SSTMIKTAR), null), "
                                "iif(sum(SSTTSAYI) > 0, sum(SSTTOPLAM), null) from SATISTOPLAM S join SATISANAHTAR A "
                                "on A.SANID = S.SSTANID where S.SSTAY = %1 group by 1, 2, 3, 4, 5, 6 "
                                "having sum(SSTSAYI) <> 0 or sum(SSTMSAYI) <> 0 or sum(SSTTSAYI) <> 0")
                     .arg(level)))
            kept.insert(key(r), figures(r));
        // This first pass finds keys whose figures differ or are missing from the kept side.
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            if (kept.value(it.key()) != it.value())
                out << QString::number(level) + "|" + it.key() + ": " + it.value() + " / " + kept.value(it.key());
        // This second pass catches kept keys that no line has; the lines' side is shown as "-".
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (!lines.contains(it.key())) out << QString::number(level) + "|" + it.key() + ": - / " + it.value();
    }
    return out;
}

// The same for the ledger's entries: per day or month, product and sign.
QStringList entryMismatches(TestDb& db) {
    QStringList out;
    for (int level = 0; level <= 1; ++level) {
        // Only day and month rows exist for the entries. The month is computed as in
        // salesMismatches.
        const QString day = level == 0 ? QStringLiteral("STISTARIH")
                                       : QStringLiteral("dateadd(1 - extract(day from STISTARIH) day to STISTARIH)");
        // The key is date|uid|sign, where sign is 1 for negative quantities and 0 otherwise; the
        // value is the summed quantity.
        QMap<QString, qint64> ledger, kept;
        // Only entries of kinds 'a' and 'i' count, and only those with a quantity other than zero,
        // a date and a product.
        for (const QVariantList& r : db.rows(
                 QStringLiteral("select %1, STUID, iif(STADET < 0, 1, 0), sum(STADET) from STOK where STGTUR in "
                                "('a', 'i') and STADET <> 0 and STISTARIH is not null and STUID is not null "
                                "group by 1, 2, 3")
                     .arg(day)))
            ledger.insert(r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString(), r[3].toLongLong());
        // Kept rows of one key from several connections are summed here, and keys that net to zero
        // are dropped.
        for (const QVariantList& r :
             db.rows(QStringLiteral("select SGTTARIH, SGTUID, SGTEKSI, sum(SGTADET) from STOKGIRISTOPLAM where "
                                    "SGTAY = %1 group by 1, 2, 3 having sum(SGTADET) <> 0")
                         .arg(level)))
            kept.insert(r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString(), r[3].toLongLong());
        // Every entry in a group has the same sign, so a ledger group never sums to zero. A key
        // missing from one side therefore reads as 0 there and is reported.
        if (ledger != kept)
            for (const QString& k : QSet<QString>(ledger.keyBegin(), ledger.keyEnd()) | QSet<QString>(kept.keyBegin(), kept.keyEnd()))
                if (ledger.value(k) != kept.value(k))
                    out << QStringLiteral("%1|%2: %3 / %4").arg(level).arg(k).arg(ledger.value(k)).arg(kept.value(k));
    }
    return out;
}

// Shop is a fresh test database with four products and one connection whose transaction every
// helper shares. Nothing is visible to other connections until commit().
class Shop {
public:
    // m_tr is bound to m_db, and both are members declared after m_test, so they are built in the
    // order the connect call needs.
    Shop() : m_test(TestDb::fresh()), m_tr(&m_db) {
        m_test.connect(m_db, m_tr);
        // Products 1 to 4 get code, barcode and name built the way sale() and purchaseLine() build
        // them, group GIDA and sale price 15. Their purchase prices are 9, 10, NULL and 12;
        // product 3 has none, so the price-weighted footer sums skip its entries.
        for (int uid = 1; uid <= 4; ++uid)
            exec(QStringLiteral("insert into URUNLER (UID, UKOD, UBARKOD, UAD, UGRUP1, USONALFIYAT, USONSATFIY) values "
                                "(%1, '%1', '86900000000%1', 'ÜRÜN %1', 'GIDA', %2, 15)")
                     .arg(uid)
                     .arg(uid == 3 ? QStringLiteral("null") : QString::number(8 + uid)));
        // commitRetaining publishes the products but keeps the same transaction for later work.
        commit();
    }
    TestDb& test() { return m_test; }
    ib::Database& db() { return m_db; }
    ib::Transaction& tr() { return m_tr; }
    // The statement runs in the shared transaction and stays uncommitted until commit() or the
    // caller's rollback.
    void exec(const QString& sql, const QVariantMap& params = {}) { ib::exec(m_db, m_tr, sql, params); }
    void commit() { m_tr.commitRetaining(); }

    // A sale of the given (product, quantity) lines on `day`, open; a return
    // (kind "i") has negative prices.
    qint64 sale(const QDate& day, const QList<QPair<int, int>>& lines, const char* kind = "s") {
        // The generator's value serves as both SATID and the invoice number SATFATNO.
        const qint64 id = ib::genId(m_db, m_tr, QStringLiteral("GEN_SBASLIK_ID"));
        // The sale is left open with state 'A'. Returns are booked to account 2, which the schema
        // test shows as the reserved sales-return account; other sales go to account 1.
        exec(QStringLiteral("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATFIRMAID, SATKUL) "
                            "values (:ID, :ID, :D, 'A', :F, 'ADMIN')"),
             {{"ID", id}, {"D", day}, {"F", QString::fromLatin1(*kind == 'i' ? "2" : "1")}});
        // No SFATTOPLAM is written here. The lines get their totals only when complete() runs
        // SATIS_SATIR_HESAPLA.
        for (const auto& [uid, qty] : lines)
            exec(QStringLiteral("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATURUNBARKOD, SFATUGR1, "
                                "SFATMIKTAR, SFATTUTAR, SFATTAR) values (:S, :U, 'ÜRÜN ' || :U, '86900000000' || :U, "
                                "'GIDA', :Q, :P, :D)"),
                 {{"S", id}, {"U", QString::number(uid)}, {"Q", qty}, {"P", *kind == 'i' ? -15.35 : 15.35}, {"D", day}});
        return id;
    }
    // The sale's lines computed and booked to the ledger, closed, as the
    // till's completion does.
    void complete(qint64 sale, const char* kind = "s") {
        // Totals are computed before the sale is closed and booked. ST_EKLE takes the sale number
        // as text, along with the kind.
        exec(QStringLiteral("execute procedure SATIS_SATIR_HESAPLA(:N)"), {{"N", sale}});
        exec(QStringLiteral("update SBASLIK set SATAK = 'K' where SATID = :N"), {{"N", sale}});
        exec(QStringLiteral("execute procedure ST_EKLE(:N, :K)"),
             {{"N", QString::number(sale)}, {"K", QString::fromLatin1(kind)}});
    }

private:
    TestDb m_test;
    ib::Database m_db;
    ib::Transaction m_tr;
};


// With this day, addDays(1) is March 31, while addDays(2) and addDays(3) fall in April, so the
// steps cross a month boundary.
const QDate kDay(2026, 3, 30);

} // namespace

// Each writer in turn, committed (or rolled back where it says so); after
// each the kept figures of every day and month are the lines' and the
// ledger's.
TEST(SalesTotals, EveryWriterOfTheLinesAndTheLedgerKeepsTheFiguresEqual) {
    // One database serves every step, so each step's checks also cover everything the steps before
    // it left.
    Shop shop;
    // The ids of the first sale and the next-month sale are captured by reference, so later steps
    // can change their lines.
    qint64 a = 0, b = 0;
    // A step marked rollback is undone instead of committed, and the kept sums must then read as
    // they did before it.
    const struct Step {
        const char* name;
        std::function<void()> run;
        bool rollback = false;
    } steps[] = {
        {"an open sale's lines", [&] { a = shop.sale(kDay, {{1, 2}, {2, 1}, {1, 3}}); }},
        {"the sale computed and closed", [&] { shop.complete(a); }},
        {"a sale the next day, in the next month, and a return",
         [&] {
             // The sale on April 1 includes product 3, whose purchase price is NULL.
             b = shop.sale(kDay.addDays(2), {{1, 1}, {3, 4}});
             shop.complete(b);
             // The return falls on March 31, between the two sales, as its own day in March.
             shop.complete(shop.sale(kDay.addDays(1), {{2, 1}}, "i"), "i");
         }},
        {"a line's quantity and price changed, then its total computed again",
         [&] {
             // Only the first line of sale b is changed, here to 7 at 2.5, and its total is then
             // recomputed by the procedure.
             shop.exec(QStringLiteral("update SFATDETAY set SFATMIKTAR = 7, SFATTUTAR = 2.5 where SFATID = "
                                      "(select min(SFATID) from SFATDETAY where SFATBASID = :S)"),
                       {{"S", b}});
             shop.exec(QStringLiteral("execute procedure SATIS_SATIR_HESAPLA(:N)"), {{"N", b}});
         }},
        {"a line turned into a return line and its quantity and total emptied",
         [&] {
             // Negating product 2's price makes its quantity count as -1 in the lines' sums.
             shop.exec(QStringLiteral("update SFATDETAY set SFATTUTAR = -SFATTUTAR where SFATBASID = :S and SFATUID = '2'"),
                       {{"S", a}});
             // With both quantity and total NULL, this group's figures must read <null> on both
             // sides.
             shop.exec(QStringLiteral("update SFATDETAY set SFATMIKTAR = null, SFATTOPLAM = null where SFATBASID = :S "
                                      "and SFATUID = '3'"),
                       {{"S", b}});
         }},
        {"a line moved to another sale on another day",
         [&] {
             // The last line of sale a (product 1, quantity 3) leaves March 30 and March and joins
             // April 1 and April.
             shop.exec(QStringLiteral("update SFATDETAY set SFATBASID = :B, SFATTAR = :D where SFATID = "
                                      "(select max(SFATID) from SFATDETAY where SFATBASID = :A)"),
                       {{"A", a}, {"B", b}, {"D", kDay.addDays(2)}});
         }},
        {"names that differ in case, Turkish I's and trailing spaces, a line without a product or a day",
         [&] {
             // These names differ only in case, in a trailing space, or in the Turkish dotted and
             // dotless I. Every line has product 4 with barcode '869' and no group 1.
             for (const char* name : {"ELMA", "elma", "ELMA ", "İNCİR", "INCIR"})
                 shop.exec(QStringLiteral("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATURUNBARKOD, "
                                          "SFATMIKTAR, SFATTUTAR, SFATTOPLAM, SFATTAR) values (:S, '4', :N, '869', 1, "
                                          "1.1, 1.1, :D)"),
                           {{"S", b}, {"N", QString::fromUtf8(name)}, {"D", kDay}});
             // This line has no product and no barcode. The end of the test checks that such a
             // line remains.
             shop.exec(QStringLiteral("insert into SFATDETAY (SFATBASID, SFATURUNAD, SFATMIKTAR, SFATTUTAR, SFATTOPLAM, "
                                      "SFATTAR) values (:S, 'POŞET', 2, 0.25, 0.5, :D)"),
                       {{"S", b}, {"D", kDay}});
             // A line without a date is not counted in the lines, so it must add nothing to the
             // kept sums.
             shop.exec(QStringLiteral("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATMIKTAR, SFATTUTAR, "
                                      "SFATTOPLAM) values (:S, '1', 'GÜNSÜZ', 1, 1, 1)"),
                       {{"S", b}});
         }},
        {"a line given a day, and one's day taken away",
         [&] {
             // The undated line gains March 30 while the bag line loses its date, so one group
             // enters the figures and another leaves.
             shop.exec(QStringLiteral("update SFATDETAY set SFATTAR = :D where SFATTAR is null"), {{"D", kDay}});
             shop.exec(QStringLiteral("update SFATDETAY set SFATTAR = null where SFATURUNAD = 'POŞET'"));
         }},
        {"a name's case changed and a group copied into the lines",
         [&] {
             // Only the case of the name changes, which alters the group text but not its count or
             // amounts.
             shop.exec(QStringLiteral("update SFATDETAY set SFATURUNAD = 'Elma' where SFATURUNAD = 'elma'"));
             // Every product-4 line now gets group 2, which moves them all to new keys.
             shop.exec(QStringLiteral("update SFATDETAY set SFATUGR2 = 'MEYVE' where SFATUID = '4'"));
         }},
        {"only other columns changed (cost, the sale's state)",
         [&] {
             // The cost and the header's state are outside the summed columns, so the figures must
             // stay as they were.
             shop.exec(QStringLiteral("execute procedure MALIYET_HESAPLA(:N)"), {{"N", b}});
             shop.exec(QStringLiteral("update SBASLIK set SATAK = 'A' where SATID = :N"), {{"N", a}});
         }},
        {"a line deleted", [&] { shop.exec(QStringLiteral("delete from SFATDETAY where SFATURUNAD = 'INCIR'")); }},
        {"a sale rolled back", [&] { shop.sale(kDay, {{1, 50}, {4, 2}}); }, true},
        {"a savepoint undone",
         [&] {
             // The sale of 9 made after the savepoint is undone; the sale of 1 made after the
             // rollback stays and is committed.
             shop.exec(QStringLiteral("savepoint S1"));
             shop.sale(kDay, {{2, 9}});
             shop.exec(QStringLiteral("rollback to savepoint S1"));
             shop.sale(kDay, {{2, 1}});
         }},
        {"a purchase closed in one month, reopened, closed in another",
         [&] {
             // Purchase 900 is booked on March 30, then cancelled, then booked again on April 2
             // with a negative line for product 2. This leaves entries of both signs and in two
             // months.
             for (const P::InvoiceLine& l : {purchaseLine(1, 12), purchaseLine(4, 6)})
                 P::addStockRow(shop.db(), shop.tr(), invoice(900, kDay), l);
             P::deleteStockRows(shop.db(), shop.tr(), 900);
             for (const P::InvoiceLine& l : {purchaseLine(1, 10), purchaseLine(2, -3)})
                 P::addStockRow(shop.db(), shop.tr(), invoice(900, kDay.addDays(3)), l);
         }},
        {"entries turned over: sign, day, product and kind changed",
         [&] {
             // Product 1's purchase entries change sign, moving them from the positive to the
             // negative key.
             shop.exec(QStringLiteral("update STOK set STADET = -STADET where STGTUR = 'a' and STUID = '1'"));
             // Product 2's purchase entry moves from April 2 to March 30.
             shop.exec(QStringLiteral("update STOK set STISTARIH = :D where STGTUR = 'a' and STUID = '2'"),
                       {{"D", kDay}});
             // Every return entry is moved to product 3.
             shop.exec(QStringLiteral("update STOK set STUID = '3' where STGTUR = 'i'"));
             // Product 1's sale entries become purchase entries, so they now enter the ledger's
             // sums.
             shop.exec(QStringLiteral("update STOK set STGTUR = 'a' where STGTUR = 's' and STUID = '1'"));
             // Zero quantities drop out of both sides.
             shop.exec(QStringLiteral("update STOK set STADET = 0 where STGTUR = 'a' and STUID = '4'"));
         }},
        {"a purchase cancel rolled back", [&] { P::deleteStockRows(shop.db(), shop.tr(), 900); }, true},
        {"two products merged",
         [&] { shop.exec(QStringLiteral("execute procedure URUN_BIRLESTIR('4', '1', '869000000001', 'ÜRÜN 1')")); }},
        {"a product deleted", [&] { shop.exec(QStringLiteral("execute procedure URUN_SIL('2')")); }},
    };
    // The same checks follow every step, so a failure names the step that broke the sums.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // This text of every kept row is compared only after the rollback steps.
        const QString before =
            shop.test().scalar("select list(SSTANID || '=' || SSTSAYI || '/' || SSTMIKTAR) from SATISTOPLAM").toString();
        s.run();
        if (s.rollback) {
            // rollbackRetaining undoes the step but keeps the transaction open for the steps after
            // it.
            shop.tr().rollbackRetaining();
            EXPECT_EQ(shop.test().scalar("select list(SSTANID || '=' || SSTSAYI || '/' || SSTMIKTAR) from SATISTOPLAM")
                          .toString(),
                      before);
        } else {
            // commitRetaining keeps the same transaction for the next step.
            shop.commit();
        }
        // The joined mismatch texts are compared as a string, so a failure prints every
        // disagreeing key with both sides' figures.
        EXPECT_EQ(salesMismatches(shop.test()).join("\n").toStdString(), "");
        EXPECT_EQ(entryMismatches(shop.test()).join("\n").toStdString(), "");
    }
    // The steps left figures to compare: several days and months, lines
    // without a product, entries of both signs.
    EXPECT_GE(shop.test().scalar("select count(distinct SSTTARIH) from SATISTOPLAM where SSTAY = 1").toInt(), 2);
    EXPECT_GT(shop.test().scalar("select count(*) from SFATDETAY where SFATUID is null").toInt(), 0);
    // Both values of SGTEKSI, 0 and 1, must be present among nonzero rows.
    EXPECT_EQ(shop.test().scalar("select count(distinct SGTEKSI) from STOKGIRISTOPLAM where SGTADET <> 0").toInt(), 2);
}

// Two tills selling one product on one day at once, each under a name never
// sold before, never wait or fail for the sums (the program's transactions
// do not wait); the name gets one key; each connection's rows are folded
// when it ends, and so are those of a connection that died.
TEST(SalesTotals, TillsSellingOneProductOnOneDayDoNotConflictAndEndedConnectionsAreFolded) {
    // The test uses the shop's own connection and transaction as one till.
    Shop a;
    // A second connection to the same database acts as the other till.
    ib::Database otherDb;
    ib::Transaction other(&otherDb);
    a.test().connect(otherDb, other);
    // With the default parameters cleared, the second till runs read committed with nowait. Any
    // conflict over a sums row would then raise at once and fail EXPECT_NO_THROW instead of
    // waiting.
    other.params().clear();
    other.params() << "read_committed" << "rec_version" << "nowait";
    // The first sale's header and its own line (product 1 with group GIDA) are committed before
    // the two tills overlap.
    const qint64 first = a.sale(kDay, {{1, 1}});
    a.commit();
    // The second sale's id and header come from the other connection and stay uncommitted.
    const qint64 second = ib::genId(otherDb, other, QStringLiteral("GEN_SBASLIK_ID"));
    ib::exec(otherDb, other,
             QStringLiteral("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATFIRMAID, SATKUL) values "
                            "(:ID, :ID, :D, 'A', '1', 'KASA1')"),
             {{"ID", second}, {"D", kDay}});
    // Each line sets its total directly as 15 times the quantity, with product 1's barcode and no
    // group.
    auto line = [&](ib::Database& db, ib::Transaction& tr, qint64 sale, const char* name, int qty) {
        ib::exec(db, tr,
                 QStringLiteral("insert into SFATDETAY (SFATBASID, SFATUID, SFATURUNAD, SFATURUNBARKOD, SFATMIKTAR, "
                                "SFATTUTAR, SFATTOPLAM, SFATTAR) values (:S, '1', :N, '869000000001', :Q, 15, 15 * :Q, :D)"),
                 {{"S", sale}, {"N", QString::fromUtf8(name)}, {"Q", qty}, {"D", kDay}});
    };
    // Both uncommitted at once: the product's own name and a new one on each.
    EXPECT_NO_THROW(line(a.db(), a.tr(), first, "ÜRÜN 1", 2));
    // The other till writes the same product, name and day while the first till's line is still
    // uncommitted.
    EXPECT_NO_THROW(line(otherDb, other, second, "ÜRÜN 1", 3));
    EXPECT_NO_THROW(line(a.db(), a.tr(), first, "YENİ AD", 1));
    EXPECT_NO_THROW(line(otherDb, other, second, "YENİ AD", 4));
    // Only the first sale is completed; the second stays open, and its lines are still counted
    // because the lines' figures do not look at the sale's state.
    EXPECT_NO_THROW(a.complete(first));
    a.commit();
    // Only once both tills have committed can the lines and the kept sums be compared.
    other.commitRetaining();
    EXPECT_EQ(salesMismatches(a.test()).join("\n").toStdString(), "");
    ib::Query q(&a.db(), &a.tr());
    // The sales-per-product report runs over the single day March 30.
    q.setSQL(reports::sales::productSalesSql());
    q.paramByName("tar1").setAsDate(kDay);
    q.paramByName("tar2").setAsDate(kDay);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fieldByName("SFATURUNAD").asString() + "=" + q.fieldByName("MIKTAR").asString();
    q.close();
    // Sorting is by UTF-16 code, so "YENİ AD" (Y) comes before "ÜRÜN 1" (Ü). The quantities come
    // out as 1 + 4 = 5 and 2 + 3 = 5.
    rows.sort();
    // The first sale's own line has a group, the others none: two rows.
    EXPECT_EQ(rows, QStringList({"YENİ AD=5", "ÜRÜN 1=1", "ÜRÜN 1=5"}));
    // Both tills inserted the new name at once, yet only one key row exists.
    EXPECT_EQ(a.test().scalar("select count(*) from SATISANAHTAR where SANAD = 'YENİ AD'").toInt(), 1);

    // A till that died: rows of a connection that is not there any more.
    a.exec(QStringLiteral("insert into SATISTOPLAM (SSTBAG, SSTAY, SSTTARIH, SSTANID, SSTSAYI) "
                          "select 2000000000, 0, :D, min(SANID), 0 from SATISANAHTAR"),
           {{"D", kDay}});
    // Like the SATISTOPLAM row above it, this row is put under a connection number that no live
    // connection uses, with zero figures.
    a.exec(QStringLiteral("insert into STOKGIRISTOPLAM (SGTBAG, SGTAY, SGTTARIH, SGTUID, SGTEKSI, SGTADET) "
                          "values (2000000001, 0, :D, '1', 0, 0)"),
           {{"D", kDay}});
    // The stray rows must be committed before the other connection ends, so that the fold can see
    // them.
    a.commit();
    // When the other till's connection ends, the test expects its rows and the stray ones to be
    // folded away.
    otherDb.close();
    EXPECT_EQ(a.test().scalar("select count(*) from SATISTOPLAM where SSTBAG >= 2000000000").toInt(), 0);
    EXPECT_EQ(a.test().scalar("select count(*) from STOKGIRISTOPLAM where SGTBAG >= 2000000000").toInt(), 0);
    // A full commit, then closing the last connection, leaves every row folded into connection 0.
    a.tr().commit();
    a.db().close();
    EXPECT_EQ(a.test().scalar("select count(*) from SATISTOPLAM where SSTBAG <> 0").toInt(), 0);
    EXPECT_EQ(a.test().scalar("select count(*) from STOKGIRISTOPLAM where SGTBAG <> 0").toInt(), 0);
    // One folded row per key, day or month.
    EXPECT_EQ(a.test().scalar("select count(*) from (select SSTANID, SSTAY, SSTTARIH from SATISTOPLAM "
                              "group by 1, 2, 3 having count(*) > 1)")
                  .toInt(),
              0);
    // After all the folding, the figures must still match the lines and the ledger.
    EXPECT_EQ(salesMismatches(a.test()).join("\n").toStdString(), "");
    EXPECT_EQ(entryMismatches(a.test()).join("\n").toStdString(), "");
}

namespace {
// The sales-per-product report's statement over the lines, and the stock-entry
// report's footer sums over the ledger rows.
const char* const kProductSalesFromLines =
    "select SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2, sum(case when SFATTUTAR < 0 then SFATMIKTAR * -1 "
    "else SFATMIKTAR end) as MIKTAR, round( sum(SFATTOPLAM), 2) as TOPLAM, (select UFIRMA from URUNLER where "
    "UID = SFATUID) as FIRMA, (Select sum(stadet) from stok where STUID=SFATUID) as KALAN from SFATDETAY where "
    "SFATTAR between :tar1 and :tar2 group by SFATUID, SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2";
// %1 becomes ">" for entries and "<" for negatives. Through the left join, entries of a product
// with no price, or with no product row, add nothing to the sums.
const char* const kEntrySumsFromRows =
    "select sum(U.USONALFIYAT * S.STADET), sum(U.USONSATFIY * S.STADET) from STOK S left join URUNLER U on "
    "U.UID = S.STUID where (S.STISTARIH between :tar1 and :tar2) and S.STGTUR in ('i', 'a') and S.STADET %1 0";

// rowsOf runs a statement with the period as :tar1 and :tar2. It returns each row's first eight
// columns as text, sorted, so the row order does not matter. When asked for sums, it fills the
// footer from columns 8 to 10 of the first row if the statement has them; otherwise it adds up the
// rows' quantity, total and remaining stock itself.
QStringList rowsOf(ib::Database& db, ib::Transaction& tr, const QString& sql, const QDate& from, const QDate& to,
                   QVariantList* sums = nullptr) {
    ib::Query q(&db, &tr);
    q.setSQL(sql);
    q.paramByName("tar1").setAsDate(from);
    q.paramByName("tar2").setAsDate(to);
    q.open();
    QStringList out;
    // The running totals use the same types the footer columns give: a whole quantity, a
    // fractional amount and a whole stock count.
    QVariantList total{0LL, 0.0, 0LL};
    // A flag stays false when no row has a value in its column, and then that footer reads NULL,
    // as an SQL sum over no values does.
    bool anyQuantity = false, anyAmount = false, anyStock = false;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        // The columns are barcode, name, group 1, group 2, quantity, total, firm and remaining
        // stock.
        for (int c = 0; c < 8; ++c) {
            const ib::Field& f = q.field(c);
            // The total is compared in kuruş. For example, 30.704 becomes 3070, so a difference
            // below half a kuruş between the two statements does not show.
            cells << (f.isNull() ? QStringLiteral("<null>")
                                 : c == 5 ? QString::number(qRound64(f.asFloat() * 100)) : f.asString());
        }
        out << cells.join('|');
        if (!q.field(4).isNull()) total[0] = total[0].toLongLong() + q.field(4).asLargeInt(), anyQuantity = true;
        if (!q.field(5).isNull()) total[1] = total[1].toDouble() + q.field(5).asFloat(), anyAmount = true;
        if (!q.field(7).isNull()) total[2] = total[2].toLongLong() + q.field(7).asLargeInt(), anyStock = true;
        // Footer columns repeat on every row, so only the first row's values are taken.
        if (sums && q.fieldCount() > 8 && sums->isEmpty())
            *sums = {q.field(8).value(), q.field(9).value(), q.field(10).value()};
    }
    q.close();
    if (sums && q.fieldCount() <= 8)
        *sums = {anyQuantity ? total[0] : QVariant(), anyAmount ? total[1] : QVariant(), anyStock ? total[2] : QVariant()};
    // Sorting makes the two statements' row lists comparable text for text.
    out.sort();
    return out;
}
} // namespace

// The reports from the kept sums give the lines' rows and footers, and the
// ledger rows' footer sums, over periods of whole months, of days around
// months, of days inside one month, of one day and without sales.
TEST(SalesTotals, TheReportsFromTheSumsGiveTheFiguresOfTheLines) {
    Shop shop;
    // The days run from January 28 through April 7 (28 + 69 days), so the sales cover parts of
    // four months.
    const QDate start(2026, 1, 28);
    // There are 24 days, every third one. Products and quantities rotate with d; for example, d =
    // 3 sells product 4 × 1, product 2 × 2 and product 1 × 1.
    for (int d = 0; d < 70; d += 3) {
        const QDate day = start.addDays(d);
        shop.complete(shop.sale(day, {{1 + d % 4, 1 + d % 3}, {2, 2}, {1 + (d + 1) % 4, 1}}));
        // A return of product 1 comes every ninth day: 8 of them, from d = 0 to d = 63.
        if (d % 9 == 0) shop.complete(shop.sale(day, {{1, 1}}, "i"), "i");
        // Each day's purchase has its own invoice number 1000 + d, for product 1 + d % 4 with
        // quantity 5 + d.
        P::addStockRow(shop.db(), shop.tr(), invoice(1000 + d, day), purchaseLine(1 + d % 4, 5 + d));
        // On d = 0, 21, 42 and 63, product 2 gets a negative purchase entry, so the negatives
        // footer has figures.
        if (d % 7 == 0) P::addStockRow(shop.db(), shop.tr(), invoice(2000 + d, day), purchaseLine(2, -2));
    }
    // Sales and entries on the first and last days of the months too.
    for (const QDate& day : {QDate(2026, 1, 31), QDate(2026, 2, 1), QDate(2026, 2, 28), QDate(2026, 3, 1),
                             QDate(2026, 3, 31), QDate(2026, 4, 1)}) {
        // Product 4's quantity is the day of the month. For example, March 31 sells 31, so first
        // and last days carry distinct figures.
        shop.complete(shop.sale(day, {{3, 1}, {4, day.day()}}));
        // The invoice number 3000 + day of year keeps these purchases apart from the loop's.
        P::addStockRow(shop.db(), shop.tr(), invoice(3000 + day.dayOfYear(), day), purchaseLine(4, day.day()));
    }
    // Every fifth line gets a fraction of a kuruş, so the rounded sums of kept totals must still
    // meet those of the lines.
    shop.exec(QStringLiteral("update SFATDETAY set SFATTOPLAM = SFATTOPLAM + 0.004 where mod(SFATID, 5) = 0"));
    shop.commit();
    const struct Period {
        const char* name;
        QDate from, to;
        bool byComplement; // what the report would read it as
    } periods[] = {{"a whole month", QDate(2026, 2, 1), QDate(2026, 2, 28), false},
                   {"two whole months", QDate(2026, 2, 1), QDate(2026, 3, 31), false},
                   {"days around a month", QDate(2026, 1, 29), QDate(2026, 3, 4), false},
                   {"days inside a month", QDate(2026, 3, 2), QDate(2026, 3, 20), false},
                   {"days of two months", QDate(2026, 2, 20), QDate(2026, 3, 10), false},
                   {"one day", start.addDays(9), start.addDays(9), false},
                   {"the whole shop", QDate(2000, 1, 1), QDate(2030, 12, 31), true},
                   {"the months of sales up to today", QDate(2026, 1, 10), QDate(2026, 4, 10), false},
                   {"no sales", QDate(2025, 1, 1), QDate(2025, 12, 31), true}};
    for (const Period& p : periods) {
        SCOPED_TRACE(p.name);
        // Read as the period's own months and days, and as all time less
        // the months and days around it.
        for (bool complement : {false, true}) {
            SCOPED_TRACE(complement ? "all time less the rest" : "the period's rows");
            // Each statement's footer is filled by rowsOf, either from its own footer columns or
            // from its rows.
            QVariantList kept, lines;
            // The report's statement reads the kept sums, either directly or as all time minus the
            // rest.
            const QStringList rows =
                rowsOf(shop.db(), shop.tr(), reports::sales::productSalesSql(complement), p.from, p.to, &kept);
            // Both statements must give the same rows, group by group, when shown as text.
            EXPECT_EQ(rows.join("\n").toStdString(), rowsOf(shop.db(), shop.tr(), kProductSalesFromLines, p.from, p.to, &lines).join("\n").toStdString());
            // With no rows there is no footer to compare.
            if (!rows.isEmpty()) {
                EXPECT_EQ(kept[0], lines[0]);
                // Amounts are compared in kuruş, since the two sides add their doubles in
                // different orders.
                EXPECT_EQ(qRound64(kept[1].toDouble() * 100), qRound64(lines[1].toDouble() * 100));
                EXPECT_EQ(kept[2], lines[2]);
            }
        }
        // Taking today as April 10, the report chooses to read by complement only for the whole
        // shop and for the year without sales.
        EXPECT_EQ(reports::sales::productSalesByComplement(shop.db(), shop.tr(), p.from, p.to, QDate(2026, 4, 10)),
                  p.byComplement);
        for (bool negatives : {false, true}) {
            SCOPED_TRACE(negatives ? "negatives" : "entries");
            // k reads the stock-entry report's footer statement over the kept sums; l reads the
            // same sums over the ledger rows.
            ib::Query k(&shop.db(), &shop.tr()), l(&shop.db(), &shop.tr());
            k.setSQL(reports::stock::stockEntriesSumsSql(negatives));
            l.setSQL(QString::fromLatin1(kEntrySumsFromRows).arg(negatives ? "<" : ">"));
            // Both queries run over the same period.
            for (ib::Query* q : {&k, &l}) {
                q->paramByName("tar1").setAsDate(p.from);
                q->paramByName("tar2").setAsDate(p.to);
                q->open();
            }
            // Column 0 is purchase price times quantity and column 1 is sale price times quantity.
            // For a period without entries, both must be NULL.
            for (int c = 0; c < 2; ++c) {
                EXPECT_EQ(k.field(c).isNull(), l.field(c).isNull()) << c;
                EXPECT_EQ(qRound64(k.field(c).asFloat() * 100), qRound64(l.field(c).asFloat() * 100)) << c;
            }
        }
    }
}
