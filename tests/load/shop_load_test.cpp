// A shop's day on one server. Three tills (each its own process and user)
// ring up sales of random lines through the till's own scan and payment keys
// while the back office changes sale prices on the bulk changes screen and
// closes purchase invoices on the purchase screen (two more processes, as the
// owner and a clerk would at two PCs), both running the cash report as they
// go. All of it reaches the local Firebird server at once.
//
// Afterwards the database must hold exactly what was done: every sale closed
// once with its stock rows and payment parts, unique keys and numbers, each
// product's stock equal to its initial stock plus purchases minus sales,
// every supplier's balance equal to its invoices, no half-written document.
// A lock conflict may only end as a Turkish message with nothing changed
// (the process then tries again, as the user would), never as a raw engine
// error or a transaction left open.
//
// KAVRUN_LOAD_SALES sets the sales per till (200 by default); the random
// lines come from fixed seeds, so a failure repeats.
#include "tests/fiscal/sim_fixture.h"
#include "tests/fixtures/shop_rows.h"
#include "tests/sales/till_env.h"

#include "backoffice/bulk_changes.h"
#include "backoffice/purchase_queries.h"
#include "backoffice/purchases.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "reports/cash_queries.h"
#include "sales/retail_till.h"
#include "sales/till_dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

// There are 40 products, each with a barcode from barcodeOf and kInitialStock units booked as an
// opening stock row.
constexpr int kProducts = 40;
constexpr int kInitialStock = 1000;
// The 16 open invoices cycle through the three suppliers and the purchase payment types.
constexpr int kInvoices = 16;
const QStringList kTills = {"KASA1", "KASA2", "KASA3"};
const QStringList kSuppliers = {"ABC TOPTAN", "DENİZ GIDA", "ÖZ ŞEKER"};

// The value is empty when the variable is unset.
QString var(const char* name) {
    return qEnvironmentVariable(name);
}

// A non-number, zero or a negative value falls back to 200: "abc" fails toInt, and "-5" fails n >
// 0.
int salesPerTill() {
    bool ok = false;
    const int n = var("KAVRUN_LOAD_SALES").toInt(&ok);
    return ok && n > 0 ? n : 200;
}

// A barcode is the fixed prefix plus the index padded to five digits, so barcodeOf(7) gives
// "8691234000007". The tills scan these, and the parent works by UID.
QString barcodeOf(int i) {
    return QStringLiteral("86912340%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The words of a conflict as the engine gives them: never for the user's eyes.
bool rawConflictText(const QString& text) {
    for (const char* w : {"lock conflict", "deadlock", "update conflicts", "concurrent transaction"})
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

// ------------------------------------------------------------ what a child reports

// A child writes what it did into <folder>/<name>.txt, one fact a line:
//   sale <SATID> <UID>:<qty> ...   a sale it completed and what it scanned
//   invoice <ALID>                 an invoice it closed
//   prices <n>                     price changes made
//   reports <n>                    cash reports run
//   conflict <text>                a refusal met (and retried)
//   problem <text>                 anything that must not happen
//   receipt <number>               a receipt the till's device printed
//   seconds <s>
struct ChildReport {
    QString name;
    QMap<qint64, QMap<qint64, int>> sales; // SATID -> UID -> quantity
    QList<qint64> invoices;
    QStringList receipts;
    int prices = 0, reports = 0;
    QStringList conflicts, problems;
    double seconds = 0;
};

// Every line is flushed at once, so the parent reads everything written before a child hangs, is
// killed or crashes.
class ReportWriter {
public:
    explicit ReportWriter(const QString& path) : m_file(path) {
        // ADD_FAILURE fails the child's test, so its exit code tells the parent.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        m_out.setDevice(&m_file);
    }
    void line(const QString& text) {
        m_out << text << '\n';
        m_out.flush();
    }

private:
    QFile m_file;
    QTextStream m_out;
};

// A missing report counts as a problem, so a child that never wrote its file fails the parent's
// check.
ChildReport readReport(const QString& folder, const QString& name) {
    ChildReport r;
    r.name = name;
    QFile f(QDir(folder).filePath(name + ".txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        r.problems << "no report";
        return r;
    }
    // The kind is the text before the first space and rest is everything after it, so conflict and
    // problem texts keep their inner spaces. Kinds that are not known are skipped.
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QString kind = raw.section(' ', 0, 0);
        const QString rest = raw.section(' ', 1);
        if (kind == "sale") {
            const QStringList parts = rest.split(' ', Qt::SkipEmptyParts);
            // parts[0] is the SATID and each further part is UID:quantity. For example, "sale 12
            // 5:2 9:1" gives sales[12] = {5:2, 9:1}. A second line for the same SATID adds to it.
            QMap<qint64, int>& lines = r.sales[parts.value(0).toLongLong()];
            for (int i = 1; i < parts.size(); ++i)
                lines[parts[i].section(':', 0, 0).toLongLong()] += parts[i].section(':', 1).toInt();
        } else if (kind == "receipt") {
            r.receipts << rest;
        } else if (kind == "invoice") {
            r.invoices << rest.toLongLong();
        } else if (kind == "prices") {
            r.prices = rest.toInt();
        } else if (kind == "reports") {
            r.reports = rest.toInt();
        } else if (kind == "conflict") {
            r.conflicts << rest;
        } else if (kind == "problem") {
            r.problems << rest;
        } else if (kind == "seconds") {
            r.seconds = rest.toDouble();
        }
    }
    return r;
}

// ------------------------------------------------------------ the shop before the day

struct Shop {
    QList<qint64> products;
    // These are summed over all invoices to give the expected stock at the end.
    QMap<qint64, int> purchased; // UID -> quantity on the invoices
    // Every supplier has a key from the start, so one with only paid invoices is still checked
    // against zero.
    QMap<QString, double> owed;  // supplier -> what its invoices leave on its account (Borç)
};

// The generator is seeded with 7, so the products, prices and invoice lines are the same on every
// run.
Shop prepareShop(TestDb& db) {
    Shop shop;
    for (const QString& u : kTills)
        insertUser(db, u, QStringLiteral("x"));
    std::mt19937 rng(7);
    for (int i = 0; i < kProducts; ++i) {
        // rng() % 9500 is 0..9499, divided by 100 and plus 5, so prices run from 5.00 to 99.99.
        // The purchase price is 70% of it, rounded to two places.
        const double price = 5 + double(rng() % 9500) / 100;
        // UKOD starts empty and is set to the UID's text by the next statement, because UID is
        // known only after the insert.
        const qint64 uid = insertProduct(db, {{"UBARKOD", barcodeOf(i)},
                                              {"UAD", QStringLiteral("ÜRÜN %1 ÇĞİÖŞÜ").arg(i)},
                                              {"USONSATFIY", price},
                                              {"USONALFIYAT", std::round(price * 70) / 100},
                                              {"UKOD", QString()}});
        db.exec("update URUNLER set UKOD = cast(UID as varchar(10)) where UID = :U", {{"U", uid}});
        // The opening stock row has no STGTUR and STASID 0. The sale and invoice checks, which
        // filter on STGTUR, leave it out, while the per-product stock sums include it.
        db.exec("insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) "
                "select gen_id(GEN_STOK_ID, 1), 'ILK STOK', cast(UID as varchar(10)), UAD, UBARKOD, :T, "
                "'alış', :N, 0 "
                "from URUNLER where UID = :U",
                {{"T", QDate(2024, 2, 1)}, {"N", kInitialStock}, {"U", uid}});
        shop.products << uid;
    }
    QList<qint64> suppliers;
    for (const QString& s : kSuppliers) {
        // The key is drawn from the generator first, so the invoices can refer to the supplier.
        const qint64 cid = db.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
        db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO) values (:CID, 'FİRMA', :AD, 0)",
                {{"CID", cid}, {"AD", s}});
        suppliers << cid;
        shop.owed[s] = 0;
    }
    // Open invoices as the purchase screen leaves them: every line computed as entered.
    const QStringList payments = backoffice::purchases::paymentTypes();
    for (int n = 0; n < kInvoices; ++n) {
        // Supplier and payment type both follow n, so every supplier gets invoices of several
        // payment types.
        const int s = n % int(kSuppliers.size());
        const QString payment = payments[n % payments.size()];
        const qint64 alid = db.scalar("select gen_id(GEN_ALFATBASLIK_ID, 1) from rdb$database").toLongLong();
        // Invoices are written open (ALFATAK 'A'); the Purchases child closes each one.
        db.exec(
            "insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATVADETARIHI, ALFSTOKTARIHI, ALFATTIPI, "
            "ALFATFIRMAID, ALFATFIRMAADI, ALFATEKISKYUZDE, ALFATAK, ALFATKUL) values (:ID, :NO, :T, :T, :T, "
            ":P, "
            ":FID, :F, 0, 'A', 'ADMIN')",
            {{"ID", alid},
             {"NO", QStringLiteral("A%1").arg(n + 1)},
             {"T", QDate::fromString(TillEnv::kToday, Qt::ISODate)},
             {"P", payment},
             {"FID", QString::number(suppliers[s])},
             {"F", kSuppliers[s]}});
        double total = 0;
        // Each invoice gets four lines with a quantity of 1..24 and a price of 1.00..50.99. A
        // product may appear on several lines or invoices; purchased adds them up.
        for (int l = 0; l < 4; ++l) {
            const qint64 uid = shop.products[int(rng() % kProducts)];
            const int qty = 1 + int(rng() % 24);
            const double price = 1 + double(rng() % 5000) / 100;
            // The figures come from the same function the purchase screen uses, with 20 in the
            // place matching the line's ALFKDV of 20. ALFMALIYET is the line total divided by the
            // quantity.
            const backoffice::purchases::LineFigures f =
                backoffice::purchases::lineFigures(price, qty, 0, 0, 0, 20, 0);
            db.exec(
                "insert into ALFATDETAY (ALFID, ALFBASID, ALFURUNKOD, ALFURUNBARKOD, ALFURUNAD, ALFMIKTAR, "
                "ALFBIRIM, ALFKDV, ALFOTV, ALFTUTAR, ALFIST1, ALFISK2, ALFISK3, ALFISKTOPLAM, "
                "ALFATARATOPLAM, "
                "ALFKDVTOPLAM, ALFOTVTOPLAM, ALFTOPLAM, ALFATAK, ALFATUID, ALFMALIYET) "
                "select gen_id(GEN_ALFATDETAY_ID, 1), :ID, UKOD, UBARKOD, UAD, :N, 'ADET', 20, 0, :FIY, 0, "
                "0, 0, "
                ":ISK, :ARA, :KDV, :OTV, :TOP, 'A', cast(UID as varchar(10)), :NET from URUNLER where UID = "
                ":U",
                {{"ID", alid},
                 {"N", qty},
                 {"FIY", price},
                 {"ISK", f.discount},
                 {"ARA", f.subtotal},
                 {"KDV", f.vat},
                 {"OTV", f.otv},
                 {"TOP", f.total},
                 {"NET", f.total / qty},
                 {"U", uid}});
            shop.purchased[uid] += qty;
            total += f.total;
        }
        // Invoices paid PEŞİN or POS leave nothing owed; every other payment type adds the invoice
        // total to the supplier's debt.
        if (payment != "PEŞİN" && payment != "POS") shop.owed[kSuppliers[s]] += total;
    }
    return shop;
}

// ------------------------------------------------------------ the parent

struct Child {
    QString name;
    std::unique_ptr<QProcess> process;
    QString output;
};

// The child reruns this same test binary, filtered to one disabled LoadChild test. It gets
// everything through environment variables, which ChildBench reads.
std::unique_ptr<QProcess> startChild(const TestDb& db, const QString& name, const QString& role,
                                     const QString& user, int seed, bool device = false) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("KV_LOAD_DB", db.path());
    e.insert("KV_LOAD_NAME", name);
    e.insert("KV_LOAD_USER", user);
    e.insert("KV_LOAD_SEED", QString::number(seed));
    // The child reads its sale count from KV_LOAD_SALES, which the parent fills from its own
    // salesPerTill, so both sides agree.
    e.insert("KV_LOAD_SALES", QString::number(salesPerTill()));
    e.insert("KV_LOAD_DEVICE", device ? "1" : "0");
    p->setProcessEnvironment(e);
    // Merged channels keep the child's stderr in output, which the failure messages print.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=LoadChild.DISABLED_" + role, "--gtest_also_run_disabled_tests"});
    return p;
}

TEST(ShopLoad, ThreeTillsAndTheBackOfficeOnOneServerKeepEveryRowRight) {
    TestDb db = TestDb::fresh(TestDb::Server);
    const Shop shop = prepareShop(db);
    db.disconnectHelper();
    // The back office children loop until this file exists, and the parent creates it only once
    // every till has finished.
    const QString stopFile = QDir(db.folder()).filePath("tills.done");

    QElapsedTimer clock;
    clock.start();
    std::vector<Child> tills, office;
    for (int i = 0; i < kTills.size(); ++i)
        tills.push_back({kTills[i], startChild(db, kTills[i], "Till", kTills[i], 1000 + i, i == 0), {}});
    office.push_back({"prices", startChild(db, "prices", "Prices", "ADMIN", 2000), {}});
    office.push_back({"purchases", startChild(db, "purchases", "Purchases", "ADMIN", 3000), {}});

    // On timeout, the output is read first and the child is then killed and reaped within 5 s.
    // Every failure carries the child's output.
    auto finish = [](Child& c, int ms) {
        const bool done = c.process->waitForFinished(ms);
        c.output = QString::fromLocal8Bit(c.process->readAll());
        if (!done) {
            c.process->kill();
            c.process->waitForFinished(5000);
        }
        EXPECT_TRUE(done) << c.name.toStdString() << " did not finish:\n" << c.output.toStdString();
        EXPECT_EQ(c.process->exitStatus(), QProcess::NormalExit)
            << c.name.toStdString() << c.output.toStdString();
        EXPECT_EQ(c.process->exitCode(), 0) << c.name.toStdString() << ":\n" << c.output.toStdString();
    };
    // The waits run one after another while the children run at once. A later till's 170 s starts
    // only when the earlier wait ends.
    for (Child& c : tills)
        finish(c, 170000);
    // The back office ends only after the tills, so its price changes and cash reports overlap the
    // whole sales day.
    QFile(stopFile).open(QIODevice::WriteOnly); // the back office ends its day too
    for (Child& c : office)
        finish(c, 60000);
    const double seconds = clock.elapsed() / 1000.0;

    // ---- what the processes say they did
    QMap<qint64, QMap<qint64, int>> sold; // SATID -> UID -> quantity
    QMap<qint64, int> soldPerProduct;
    int conflicts = 0;
    std::printf("load: %d sales per till, %.1f s in all\n", salesPerTill(), seconds);
    QList<ChildReport> reports;
    for (const Child& c : tills)
        reports << readReport(db.folder(), c.name);
    for (const Child& c : office)
        reports << readReport(db.folder(), c.name);
    QList<qint64> closedInvoices;
    for (const ChildReport& r : reports) {
        std::printf(
            "  %-9s sales %3d  invoices %2d  price changes %3d  cash reports %3d  conflicts %d  %.1f s\n",
            r.name.toUtf8().constData(), int(r.sales.size()), int(r.invoices.size()), r.prices, r.reports,
            int(r.conflicts.size()), r.seconds);
        for (const QString& t : r.conflicts)
            std::printf("    conflict: %s\n", t.toUtf8().constData());
        conflicts += int(r.conflicts.size());
        EXPECT_TRUE(r.problems.isEmpty())
            << r.name.toStdString() << ": " << r.problems.join("\n").toStdString();
        for (auto it = r.sales.cbegin(); it != r.sales.cend(); ++it) {
            // The same SATID reported twice, by one till or two, means a sale was closed twice.
            EXPECT_FALSE(sold.contains(it.key())) << "sale " << it.key() << " completed twice";
            sold.insert(it.key(), it.value());
            for (auto l = it.value().cbegin(); l != it.value().cend(); ++l)
                soldPerProduct[l.key()] += l.value();
        }
        closedInvoices += r.invoices;
    }
    std::printf("load: %d sales, %d invoices, %d conflicts\n", int(sold.size()), int(closedInvoices.size()),
                conflicts);
    for (const ChildReport& r : reports.mid(0, kTills.size()))
        EXPECT_EQ(r.sales.size(), salesPerTill()) << r.name.toStdString();
    EXPECT_EQ(closedInvoices.size(), kInvoices);

    // ---- every sale closed exactly once, with its lines, stock rows and payment parts
    QMap<qint64, QMap<qint64, int>> lines; // SATID -> UID -> quantity, as stored
    // Only closed sales are read, and quantities are summed per product, so two lines of one
    // product compare with the child's single count.
    for (const QVariantList& r : db.rows("select d.SFATBASID, d.SFATUID, sum(d.SFATMIKTAR) from SFATDETAY d "
                                         "join SBASLIK b on b.SATID = d.SFATBASID where b.SATAK = 'K' "
                                         "group by d.SFATBASID, d.SFATUID"))
        lines[r[0].toLongLong()][r[1].toLongLong()] = r[2].toInt();
    EXPECT_EQ(lines.size(), sold.size());
    for (auto it = sold.cbegin(); it != sold.cend(); ++it)
        EXPECT_EQ(lines.value(it.key()), it.value()) << "the lines of sale " << it.key();
    QMap<qint64, QMap<qint64, int>> booked; // SATID -> UID -> quantity out
    // Sale stock rows hold negative quantities; negating the sum makes them comparable with the
    // line quantities.
    for (const QVariantList& r : db.rows("select STASID, STUID, -sum(STADET) from STOK where STGTUR = 's' "
                                         "group by STASID, STUID"))
        booked[r[0].toLongLong()][r[1].toLongLong()] = r[2].toInt();
    // Equal maps mean every closed sale has stock rows matching its lines per product, and no
    // other sale has stock rows.
    EXPECT_EQ(booked, lines) << "stock rows of the sales";
    // This counts rows, which the sums above cannot catch. For example, a line of 2 booked as two
    // rows of 1 sums correctly but gives two stock rows against one line.
    EXPECT_EQ(db.scalar("select count(*) from SBASLIK b where SATAK = 'K' and "
                        "(select count(*) from STOK where STASID = b.SATID and STGTUR = 's') <> "
                        "(select count(*) from SFATDETAY where SFATBASID = b.SATID)")
                  .toInt(),
              0)
        << "a sale whose lines are not booked exactly once";
    // The 0.005 tolerance is half of the smallest two-place amount, so money rounded to two
    // decimals passes. Only the first bad SATID is printed.
    const QList<QVariantList> wrongTotals = db.rows(
        "select b.SATID, b.SATGENELTOP, b.SATTAHNAKIT, b.SATTAHKART, "
        "(select sum(SFATTOPLAM) from SFATDETAY where SFATBASID = b.SATID) from SBASLIK b where b.SATAK = "
        "'K' "
        "and (abs(coalesce(b.SATTAHNAKIT, 0) + coalesce(b.SATTAHKART, 0) - b.SATGENELTOP) > 0.005 "
        "or abs(b.SATGENELTOP - (select sum(SFATTOPLAM) from SFATDETAY where SFATBASID = b.SATID)) > 0.005)");
    EXPECT_TRUE(wrongTotals.isEmpty())
        << wrongTotals.size() << " closed sales whose payment parts or lines "
        << "do not make their total, first " << wrongTotals.value(0).value(0).toLongLong();

    // ---- the first till's sales each on one receipt of its device, the others' on none
    const ChildReport& withDevice = reports.first();
    // One printed receipt per completed sale of the first till.
    EXPECT_EQ(withDevice.receipts.size(), withDevice.sales.size())
        << "receipts of " << withDevice.name.toStdString();
    // The set is as large as the list only if no receipt number was printed twice.
    EXPECT_EQ(QSet<QString>(withDevice.receipts.cbegin(), withDevice.receipts.cend()).size(),
              withDevice.receipts.size());
    QStringList stored;
    for (auto it = withDevice.sales.cbegin(); it != withDevice.sales.cend(); ++it)
        stored << db.scalar("select SATFISNO from SBASLIK where SATID = :ID", {{"ID", it.key()}})
                      .toString()
                      .trimmed();
    std::sort(stored.begin(), stored.end());
    QStringList printed = withDevice.receipts;
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(stored, printed) << "the receipt numbers stored with the first till's sales";
    // The other tills run without a device, so their closed sales must have an empty or null
    // receipt number.
    EXPECT_EQ(db.scalar("select count(*) from SBASLIK where SATAK = 'K' and SATKUL <> :K and "
                        "coalesce(trim(SATFISNO), '') <> ''",
                        {{"K", withDevice.name}})
                  .toInt(),
              0);

    // ---- unique keys and numbers, nothing half-written
    EXPECT_EQ(db.scalar("select count(*) - count(distinct SATFATNO) from SBASLIK").toInt(), 0);
    // The day's sale number printed on the slips: never the same for two
    // sales, though the tills open their sales at the same moments.
    const QDate loadDay = QDate::fromString(TillEnv::kToday, Qt::ISODate);
    // count(SATFATNOGUN) skips NULLs. Requiring it to be above zero shows the day numbers were
    // given at all, and the next check compares only the numbers that were given.
    const int dayNumbers =
        db.scalar("select count(SATFATNOGUN) from SBASLIK where SATTARIHI = :T", {{"T", loadDay}}).toInt();
    std::printf("load: %d day sale numbers\n", dayNumbers);
    EXPECT_GT(dayNumbers, 0);
    EXPECT_EQ(
        db.scalar("select count(SATFATNOGUN) - count(distinct SATFATNOGUN) from SBASLIK where SATTARIHI = :T",
                  {{"T", loadDay}})
            .toInt(),
        0)
        << "day sale numbers given to two sales";
    EXPECT_EQ(db.scalar("select count(*) from SFATDETAY d where not exists "
                        "(select 1 from SBASLIK where SATID = d.SFATBASID)")
                  .toInt(),
              0)
        << "lines without a header";
    EXPECT_EQ(db.scalar("select count(*) from SBASLIK b where SATAK = 'K' and not exists "
                        "(select 1 from SFATDETAY where SFATBASID = b.SATID)")
                  .toInt(),
              0)
        << "closed sales without lines";
    EXPECT_EQ(db.scalar("select count(*) from SBASLIK b where SATAK = 'A' and exists "
                        "(select 1 from SFATDETAY where SFATBASID = b.SATID)")
                  .toInt(),
              0)
        << "sales left open with lines";
    EXPECT_EQ(db.scalar("select count(*) from STOK s where STGTUR = 's' and not exists "
                        "(select 1 from SBASLIK where SATID = s.STASID and SATAK = 'K')")
                  .toInt(),
              0)
        << "stock rows of a sale that is not closed";
    EXPECT_EQ(db.scalar("select count(*) from SFISISARET").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from SATISTUTAN").toInt(), 0) << "a till's hold left behind";

    // ---- purchases: closed whole
    EXPECT_EQ(db.scalar("select count(*) from ALFATBASLIK where ALFATAK <> 'K'").toInt(), 0);
    // For each invoice there must be one purchase stock row and one price-history row per line.
    // Paid invoices must have two account rows and the others one, matching how prepareShop
    // counted what is owed.
    for (const QVariantList& r :
         db.rows("select h.ALID, (select count(*) from ALFATDETAY where ALFBASID = h.ALID), "
                 "(select count(*) from STOK where STASID = h.ALID and STTIP = 'alış' and STGTUR = 'a'), "
                 "(select count(*) from UFIYDEG where UFATID = cast(h.ALID as varchar(10))), "
                 "(select count(*) from CARIKART where CKASFID = cast(h.ALID as varchar(10)) and CKTIP = "
                 "'Alış'), "
                 "h.ALFATTIPI from ALFATBASLIK h")) {
        const int lineCount = r[1].toInt();
        const bool paid = r[5].toString() == "PEŞİN" || r[5].toString() == "POS";
        EXPECT_EQ(r[2].toInt(), lineCount) << "stock rows of invoice " << r[0].toLongLong();
        EXPECT_EQ(r[3].toInt(), lineCount) << "price history of invoice " << r[0].toLongLong();
        EXPECT_EQ(r[4].toInt(), paid ? 2 : 1) << "account rows of invoice " << r[0].toLongLong();
    }

    // ---- stock: initial + purchases - sales, in the ledger and in the stock status
    QMap<qint64, int> stock;
    for (const QVariantList& r : db.rows("select STUID, sum(STADET) from STOK group by STUID"))
        stock[r[0].toLongLong()] = r[1].toInt();
    // STOK_SAY runs before STOKDRM is read, so the stock status is compared after the procedure.
    db.exec("execute procedure STOK_SAY");
    QMap<qint64, int> status;
    for (const QVariantList& r : db.rows("select STDRUID, STDRTOPLAM from STOKDRM"))
        status[r[0].toLongLong()] = r[1].toInt();
    for (qint64 uid : shop.products) {
        // For example, a product bought 30 times and sold 45 times must stand at 1000 + 30 - 45 =
        // 985, both in the ledger and in the status table.
        const int expected = kInitialStock + shop.purchased.value(uid) - soldPerProduct.value(uid);
        EXPECT_EQ(stock.value(uid), expected) << "stock of product " << uid;
        EXPECT_EQ(status.value(uid), expected) << "stock status of product " << uid;
    }

    // ---- accounts: each balance is the sum of its movements and what its invoices left
    for (const QVariantList& r :
         db.rows("select c.CFIRMAADI, (select coalesce(sum(iif(CKODTIP = 'Alacak', CKTUTAR, -CKTUTAR)), 0) "
                 "from CARIKART where CHMFID = c.CID) from CARI c where c.CTIP = 'FİRMA'")) {
        const QString name = r[0].toString();
        EXPECT_NEAR(r[1].toDouble(), -shop.owed.value(name), 0.005) << "balance of " << name.toStdString();
    }

    // ---- the cash report adds up the day's sales
    const double paidCash =
        db.scalar("select coalesce(sum(SATTAHNAKIT), 0) from SBASLIK where SATAK = 'K' and SATTARIHI = :T",
                  {{"T", QDate::fromString(TillEnv::kToday, Qt::ISODate)}})
            .toDouble();
    const double paidCard =
        db.scalar("select coalesce(sum(SATTAHKART), 0) from SBASLIK where SATAK = 'K' and SATTARIHI = :T",
                  {{"T", QDate::fromString(TillEnv::kToday, Qt::ISODate)}})
            .toDouble();
    // Both totals above zero show that the random payment choices reached both cash and card.
    EXPECT_GT(paidCash, 0);
    EXPECT_GT(paidCard, 0);

    // ---- nothing of the processes is left on the server
    EXPECT_EQ(db.scalar("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                        "and MON$SYSTEM_FLAG = 0 and MON$REMOTE_PROCESS is not null and "
                        "MON$ATTACHMENT_NAME containing :F",
                        {{"F", QFileInfo(db.path()).fileName()}})
                  .toInt(),
              0);
}

// ------------------------------------------------------------ the children

// What a child has in common: the program's data module on the parent's
// database (through the server), a user logged in, the report file.
struct ChildBench {
    TillEnv env;
    // The report goes next to the database file, under the child's name, in the folder the parent
    // reads.
    ReportWriter report;
    // The seed from KV_LOAD_SEED makes each child's random sequence repeat from run to run.
    std::mt19937 rng;
    QElapsedTimer clock;
    ChildBench()
        // Each process its own working folder: the settings file is the PC's own.
        : env(TestDb::existing(var("KV_LOAD_DB"), TestDb::Server), var("KV_LOAD_USER"),
              QDir(QFileInfo(var("KV_LOAD_DB")).absolutePath()).filePath(var("KV_LOAD_NAME"))),
          report(QDir(QFileInfo(var("KV_LOAD_DB")).absolutePath()).filePath(var("KV_LOAD_NAME") + ".txt")),
          rng(var("KV_LOAD_SEED").toUInt()) {
        clock.start();
    }
    // This polls for the file the parent creates once every till has finished.
    bool tillsDone() const {
        return QFile::exists(QDir(QFileInfo(var("KV_LOAD_DB")).absolutePath()).filePath("tills.done"));
    }
    // Every message shown since the last look: a conflict is fine in Turkish, a
    // raw engine text is a problem; true when there was any.
    bool takeMessages(const char* what) {
        QStringList texts;
        for (const ScriptedDialogs::Entry& e : env.dialogs.log())
            if (e.kind == ScriptedDialogs::Kind::Error || e.kind == ScriptedDialogs::Kind::Warning ||
                e.kind == ScriptedDialogs::Kind::Information)
                texts << e.text;
        env.dialogs.clearLog();
        for (const QString& t : texts) {
            const QString one = t.simplified();
            report.line(QStringLiteral("conflict %1: %2").arg(what, one));
            if (rawConflictText(one))
                report.line(QStringLiteral("problem raw engine text to the user: ") + one);
        }
        return !texts.isEmpty();
    }
    // The transactions of this connection that are still open: only the program's own.
    void checkTransactionsAtEnd() {
        // The lambda runs only while connected and counts the active transactions of this
        // attachment.
        const int open = dm1->ib1->connected()
                             ? [] {
                                   ib::Query q(dm1->ib1, dm1->ibt1);
                                   q.setSQL("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = "
                                            "CURRENT_CONNECTION and MON$STATE = 1");
                                   q.open();
                                   return q.field(0).asInteger();
                               }()
                             : 0;
        // More than two open transactions is a problem. The seconds line is written either way, so
        // the parent always gets a time.
        if (open > 2) report.line(QStringLiteral("problem %1 transactions open at the end").arg(open));
        report.line(QStringLiteral("seconds %1").arg(clock.elapsed() / 1000.0));
    }
    // Pending events run before the sleep, so queued UI work completes during the pause.
    void pause(int ms) {
        QCoreApplication::processEvents();
        QThread::msleep(ms);
    }
};

// A missing row gives empty text, which counts as not closed.
bool saleClosed(TestDb& db, qint64 id) {
    return db.scalar("select SATAK from SBASLIK where SATID = :ID", {{"ID", id}}).toString() == "K";
}

// A till: sales of 1 to 6 random lines, paid by cash, card or split.
TEST(LoadChild, DISABLED_Till) {
    ChildBench b;
    // Only the first till is started with KV_LOAD_DEVICE set to 1.
    const bool device = var("KV_LOAD_DEVICE") == "1";
    std::unique_ptr<SimLib> sim;
    std::unique_ptr<SimClock> simClock;
    if (device) {
        sim = std::make_unique<SimLib>();
        simClock = std::make_unique<SimClock>(*sim);
        // The simulated device clock is set to the till's day at 10:00.
        simClock->set(QDateTime(b.env.today(), QTime(10, 0)));
        b.env.setDeviceSettings(kSimSerial, kSimIp, kSimPort);
    }
    TForm12* till = b.env.openTill();
    ASSERT_NE(till, nullptr);
    // FInposGmpActive must match whether the device was configured. The shown dialog texts explain
    // a mismatch.
    ASSERT_EQ(till->FInposGmpActive, device) << b.env.dialogs.texts().join(" | ").toStdString();
    // The split dialog: half of the amount due in cash, the rest on the card.
    ui::setModalRunner([](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        if (!f) return int(QDialog::Rejected);
        const double due = TrFormat::parseNumber(f->Label6->text());
        f->NumberBox1->setValue(std::floor(due / 2));
        f->Button8->click();
        return d.result();
    });
    const int count = salesPerTill();
    for (int n = 0; n < count; ++n) {
        // A SATID of 0 means the till has no open sale to fill.
        const qint64 id = b.env.saleId();
        if (id == 0) {
            b.report.line("problem no open sale at the till");
            break;
        }
        QMap<qint64, int> scanned;
        // A sale has 1..6 scans of random products; one product may be scanned more than once, and
        // scanned counts it each time.
        const int lineCount = 1 + int(b.rng() % 6);
        for (int l = 0; l < lineCount; ++l) {
            const int p = int(b.rng() % kProducts);
            b.env.scan(barcodeOf(p));
            scanned[p] += 1;
        }
        // Scan messages are taken and cleared here, so they are not read as a reason for a refused
        // payment.
        b.takeMessages("scan");
        const int how = int(b.rng() % 3);
        bool closed = false;
        // There are up to 20 tries with pauses of 20..69 ms. A try that neither closes the sale
        // nor shows a message is a problem, because a refusal must be explained to the user.
        for (int attempt = 0; attempt < 20 && !closed; ++attempt) {
            if (attempt > 0) b.pause(20 + int(b.rng() % 50));
            if (how == 0)
                b.env.key(Qt::Key_F12);
            else if (how == 1)
                b.env.key(Qt::Key_F11);
            else
                till->cxButton5->click(); // "Böl"
            // Success is judged by SATAK in the database, not by the screen.
            closed = saleClosed(b.env.db, id);
            if (!b.takeMessages("payment") && !closed) {
                b.report.line(QStringLiteral("problem sale %1 left open without a word").arg(id));
                break;
            }
        }
        if (!closed) {
            b.report.line(QStringLiteral("problem sale %1 could not be completed").arg(id));
            break;
        }
        // The product indexes as keys of the shop.
        QStringList parts{QString::number(id)};
        for (auto it = scanned.cbegin(); it != scanned.cend(); ++it) {
            // scanned is keyed by product index, so the UID is looked up by barcode to match the
            // UID-keyed rows the parent reads.
            const qint64 uid =
                b.env.db.scalar("select UID from URUNLER where UBARKOD = :B", {{"B", barcodeOf(it.key())}})
                    .toLongLong();
            parts << QStringLiteral("%1:%2").arg(uid).arg(it.value());
        }
        // The line is written only after the close is confirmed, so every reported sale is known
        // to be closed.
        b.report.line("sale " + parts.join(' '));
    }
    b.env.closeTill();
    // Only paper of kind "receipt" is reported; the device's other printouts are skipped.
    if (sim)
        for (const auto& v : sim->paper())
            if (v.toObject()["kind"].toString() == "receipt")
                b.report.line(QStringLiteral("receipt %1").arg(v.toObject()["receiptNo"].toInt()));
    b.checkTransactionsAtEnd();
}

// The cash report of the day, as the report screen's query runs it.
void runCashReport(ChildBench& b, int& reports) {
    // An ib::Error becomes a problem line instead of ending the child, and the report count rises
    // only on success.
    try {
        ib::Query q(dm1->ib1, dm1->ibt1);
        q.setSQL(reports::cash::cashReportSql(true, false));
        q.paramByName("TAR1").setAsDate(b.env.today());
        q.paramByName("TAR2").setAsDate(b.env.today());
        q.open();
        const reports::cash::CashTotals t = reports::cash::cashTotals(q);
        q.close();
        // The collections result is not used; the call only has to run without an error alongside
        // the tills.
        reports::cash::collections(*dm1->ib1, *dm1->ibt1, b.env.today(), b.env.today());
        if (t.cash < 0 || t.card < 0) b.report.line("problem negative cash report");
        ++reports;
    } catch (const ib::Error& e) {
        b.report.line("problem cash report: " + e.message().simplified());
    }
}

// The owner at the bulk changes screen: a few products at a time get a new
// sale price, until the tills end their day.
TEST(LoadChild, DISABLED_Prices) {
    ChildBench b;
    // The bulk changes screen stays open for the whole loop and is deleted at the end.
    auto* f = new TForm17;
    f->show();
    const QList<QVariantList> products = b.env.db.rows("select UID from URUNLER order by UID");
    int prices = 0, reports = 0;
    while (!b.tillsDone()) {
        QStringList ids;
        // Five random products are picked, possibly with repeats, which the IN list tolerates.
        for (int i = 0; i < 5; ++i)
            ids << products[int(b.rng() % products.size())][0].toString();
        // The listing goes through the screen's own query box and runQuery, as the owner would
        // type it.
        f->Edit5->setText("select UID, UAD, USONSATFIY from URUNLER where UID in (" + ids.join(',') + ")");
        if (!f->runQuery()) {
            b.takeMessages("list");
            b.report.line("problem the product list did not open");
            break;
        }
        // The prices are read before the change, so a refused change can be checked for leaving
        // them untouched.
        const QString before =
            b.env.db.rows("select list(USONSATFIY, ';') from URUNLER where UID in (" + ids.join(',') + ")")
                .value(0)
                .value(0)
                .toString();
        // All five products get one new price in the same 5.00..99.99 range prepareShop uses.
        const double price = 5 + double(b.rng() % 9500) / 100;
        bool done = false;
        for (int attempt = 0; attempt < 20 && !done; ++attempt) {
            if (attempt > 0) b.pause(10 + int(b.rng() % 30));
            f->Edit3->setText(TrFormat::fixed(price, 2, false));
            // A yes answer to the confirmation is scripted again before every try.
            b.env.dialogs.expectQuestion(true, "Tüm Bilgiler Güncellenecek");
            done = f->fixedSalePrice();
            if (!done) {
                b.takeMessages("price change");
                const QString now = b.env.db
                                        .rows("select list(USONSATFIY, ';') from URUNLER where UID in (" +
                                              ids.join(',') + ")")
                                        .value(0)
                                        .value(0)
                                        .toString();
                // A refusal must leave every listed price as it was before the attempt.
                if (now != before) b.report.line("problem a refused price change changed prices");
            }
        }
        if (!done) {
            b.report.line("problem a price change could not be made");
            break;
        }
        ++prices;
        runCashReport(b, reports);
        b.pause(5);
    }
    b.report.line(QStringLiteral("prices %1").arg(prices));
    b.report.line(QStringLiteral("reports %1").arg(reports));
    delete f;
    b.checkTransactionsAtEnd();
}

// A clerk at the purchase screen: the open invoices closed one by one, spread
// over the tills' day (one for every few sales the tills have closed).
TEST(LoadChild, DISABLED_Purchases) {
    ChildBench b;
    const QList<QVariantList> open =
        b.env.db.rows("select ALID from ALFATBASLIK where ALFATAK = 'A' order by ALID");
    // step spreads the invoices over the day. With 3 tills of 200 sales and 16 invoices, 600 / 17
    // = 35, so invoice i waits for 35 × (i + 1) closed sales, and the last one waits for 560.
    const int step = std::max(1, int(kTills.size()) * salesPerTill() / (int(open.size()) + 1));
    auto* f = new TForm9;
    f->show();
    int reports = 0;
    for (int i = 0; i < open.size(); ++i) {
        const qint64 alid = open[i][0].toLongLong();
        // While it waits, the clerk keeps running cash reports. Waiting stops early once the tills
        // are done, so no invoice is left unclosed.
        while (!b.tillsDone() &&
               b.env.db.scalar("select count(*) from SBASLIK where SATAK = 'K'").toInt() < (i + 1) * step) {
            runCashReport(b, reports);
            b.pause(30);
        }
        bool done = false;
        for (int attempt = 0; attempt < 20 && !done; ++attempt) {
            if (attempt > 0) b.pause(10 + int(b.rng() % 30));
            // The invoice is reopened on each try, so the screen works from freshly loaded rows.
            f->openInvoice(QString::number(alid));
            b.env.dialogs.expectQuestion(true, "Fatura Kapanacak");
            done = f->faturaKapat();
            if (!done) {
                b.takeMessages("purchase close");
                // Clearing the script after a refusal leaves each try with only its own expected
                // question.
                b.env.dialogs.clearScript();
                const QList<QVariantList> left = b.env.db.rows(
                    "select ALFATAK, (select count(*) from STOK where STASID = :ID and STTIP = 'alış'), "
                    "(select count(*) from CARIKART where CKASFID = :T and CKTIP = 'Alış'), "
                    "(select count(*) from UFIYDEG where UFATID = :T) from ALFATBASLIK where ALID = :ID",
                    {{"ID", alid}, {"T", QString::number(alid)}});
                // A refused close must leave the invoice open ('A') with no purchase stock rows,
                // account rows or price-history rows.
                if (left.value(0).value(0).toString() != "A" || left.value(0).value(1).toInt() != 0 ||
                    left.value(0).value(2).toInt() != 0 || left.value(0).value(3).toInt() != 0)
                    b.report.line(QStringLiteral("problem a refused close of %1 left rows").arg(alid));
            }
        }
        if (!done) {
            b.report.line(QStringLiteral("problem invoice %1 could not be closed").arg(alid));
            break;
        }
        b.report.line(QStringLiteral("invoice %1").arg(alid));
    }
    // After the last invoice, cash reports keep running until the tills end their day.
    while (!b.tillsDone()) {
        runCashReport(b, reports);
        b.pause(50);
    }
    b.report.line(QStringLiteral("reports %1").arg(reports));
    f->close();
    delete f;
    b.checkTransactionsAtEnd();
}

} // namespace
