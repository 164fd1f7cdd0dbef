// The Excel product import ("Data Al" of the product card) of 5 000 new
// products on the large shop: the workbook read and every row written as
// the card's import writes them (batches of rows, each one action with one
// commit, under the progress window with its bar and cancel), side by side
// with its bare SQL. The workbooks are made before the timing, by
// LibreOffice (soffice --convert-to xlsx from a CSV) when it is installed,
// else by the program's own .xls writer; `libreoffice` says which. Each
// iteration imports a workbook of its own (codes no product has).
#include "bench/import_bench.h"
#include "bench/shop.h"

#include "backoffice/product_import.h"
#include "backoffice/progress_list.h"
#include "platform/ib/statements.h"
#include "platform/sheet/sheet_reader.h"
#include "platform/sheet/xls_writer.h"
#include "shell/datamodule.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace bench {

namespace {

constexpr int kRows = 5000;

// The rows of workbook `n`: codes "29" + a stamp of this run + the row, names
// as a shop's list has them (some longer than a name can be), groups,
// prices, a stock on every third row, VAT 1, 10 or 20.
QList<QVariantList> workbookRows(qint64 stamp, int n) {
    QList<QVariantList> rows;
    static const char* const groups[] = {"GIDA", "TEMIZLIK", "KIRTASIYE", "ICECEK", "KOZMETIK"};
    for (int i = 0; i < kRows; ++i) {
        const QString code = QStringLiteral("29%1%2%3")
                                 .arg(stamp % 1000000, 6, 10, QLatin1Char('0'))
                                 .arg(n, 1)
                                 .arg(i, 4, 10, QLatin1Char('0'));
        QString name = QStringLiteral("İTHAL ÜRÜN %1 MARKA ÇEŞİT %2 GR").arg(i).arg(100 + i % 900);
        if (i % 50 == 0) name = name.repeated(5); // a name too long for its column
        rows << QVariantList{code,
                             i % 7 == 0 ? QVariant(QStringLiteral("31%1").arg(code.mid(2))) : QVariant(),
                             name,
                             QStringLiteral("TOPTANCI %1").arg(i % 40),
                             1.0 + (i % 300) / 4.0,
                             2.0 + (i % 300) / 3.0,
                             QString::fromLatin1(groups[i % 5]),
                             QStringLiteral("ALT%1").arg(i % 9),
                             QString(),
                             i % 3 == 0 ? QVariant(double(1 + i % 24)) : QVariant(),
                             double(i % 3 == 0 ? 1 : (i % 3 == 1 ? 10 : 20))};
    }
    return rows;
}

const QStringList kHeadings = {"Barkod",  "2.Barkod", "Ürün Adı", "Firma",      "Al.Fiy.", "Sat.Fiy.",
                               "Ü.Grup1", "Ü.Grup2",  "Ü.Grup3",  "Stok Adeti", "KDV"};

// A workbook as LibreOffice saves one: a CSV converted by soffice. Empty
// when LibreOffice is not there or failed.
QString libreOfficeWorkbook(const QString& folder, const QList<QVariantList>& rows, int n) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return {};
    const QString csv = QDir(folder).filePath(QStringLiteral("urunler%1.csv").arg(n));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly)) return {};
        QTextStream out(&f);
        out.setEncoding(QStringConverter::Utf8);
        const auto cell = [](const QVariant& v) {
            if (!v.isValid() || v.isNull()) return QString();
            if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
            return QLatin1Char('"') + v.toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
        };
        QStringList head;
        for (const QString& h : kHeadings)
            head << cell(h);
        out << head.join(QLatin1Char(',')) << '\n';
        for (const QVariantList& r : rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << cell(v);
            out << cells.join(QLatin1Char(',')) << '\n';
        }
    }
    QProcess p;
    // Text cells stay text (the codes), comma separated, UTF-8 (76), columns
    // 1 and 2 as text (2).
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1,1/2/2/2"),
                      QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
                      folder, csv});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) return {};
    const QString xlsx = QDir(folder).filePath(QStringLiteral("urunler%1.xlsx").arg(n));
    return QFile::exists(xlsx) ? xlsx : QString();
}

// Every product whose code starts as this run's codes do ("29" + the
// stamp), with its first stock and price rows.
void removeImported(Shop& shop, qint64 stamp) {
    const QString prefix = QStringLiteral("29%1").arg(stamp % 1000000, 6, 10, QLatin1Char('0'));
    ib::Database& db = shop.bareDb();
    ib::Transaction& tr = shop.bareTr();
    const QVariantMap p{{"P", prefix}};
    ib::exec(db, tr,
             "delete from STOK where STASFNO = 'ILK STOK' and STUID in "
             "(select cast(UID as varchar(20)) from URUNLER where UBARKOD starting with :P)",
             p);
    ib::exec(db, tr, "delete from UFIYDEG where UID in (select UID from URUNLER where UBARKOD starting with :P)", p);
    ib::exec(db, tr, "delete from URUNLER where UBARKOD starting with :P", p);
    tr.commitRetaining();
}

} // namespace

void BM_ProductImport5000(benchmark::State& state) {
    Shop& shop = Shop::get();
    QTemporaryDir folder;
    const qint64 stamp = QDateTime::currentSecsSinceEpoch();
    const int iterations = int(state.max_iterations);
    QStringList workbooks;
    bool byLibreOffice = true;
    for (int n = 0; n < iterations; ++n) {
        const QList<QVariantList> rows = workbookRows(stamp, n);
        QString path = byLibreOffice ? libreOfficeWorkbook(folder.path(), rows, n) : QString();
        if (path.isEmpty()) {
            byLibreOffice = false;
            path = QDir(folder.path()).filePath(QStringLiteral("urunler%1.xls").arg(n));
            QString error;
            if (!sheet::writeXls(path, kHeadings, rows, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
        workbooks << path;
    }
    Paired pair;
    int n = 0, created = 0, cut = 0;
    std::vector<double> readMs;
    for (auto _ : state) {
        backoffice::import::ImportOptions options;
        options.rows = kRows;
        options.path = workbooks.at(n++);
        backoffice::import::ImportSummary summary;
        shop.trace().start();
        pair.real([&] {
            sheet::SheetTable table;
            QString error;
            readMs.push_back(timeMs([&] { sheet::readFirstSheet(options.path, &table, &error); }));
            backoffice::ProgressList progress(nullptr, QStringLiteral("Excel'den ürün tanımları alınıyor"),
                                              backoffice::ProgressList::Cancel::Allowed);
            progress.setTotal(options.rows);
            summary = backoffice::import::runImport(
                table, options, QStringLiteral("ADMIN"),
                [&](int sheetRow, int found) {
                    progress.setValue(sheetRow - 1);
                    progress.show(QStringLiteral("Data Alınıyor:%1/%2   Bulunan:%3")
                                      .arg(sheetRow)
                                      .arg(options.rows)
                                      .arg(found));
                },
                [&] { return progress.cancelled(); });
        });
        shop.trace().stop();
        if (!summary.stoppedAt.isEmpty()) state.SkipWithError(qPrintable(summary.stoppedAt));
        created = summary.created;
        cut = int(summary.cutNames.size());
        const auto events = shop.trace().events();
        pair.bare([&] { Shop::get().bareReplayer().run(events); });
        pair.next(state);
    }
    pair.report(state);
    // The products of this run go again, the bare side's copies with them:
    // they share their codes, and a code two products have opens the
    // product finder at the till's next scan of it (the till benchmarks).
    removeImported(shop, stamp);
    const double real = Paired::median(pair.realTimes());
    state.counters["rows"] = created;
    state.counters["rows_per_s"] = real > 0 ? kRows * 1000.0 / real : 0;
    state.counters["bare_rows_per_s"] =
        Paired::median(pair.bareTimes()) > 0 ? kRows * 1000.0 / Paired::median(pair.bareTimes()) : 0;
    state.counters["read_ms"] = Paired::median(readMs);
    state.counters["cut_names"] = cut;
    state.counters["libreoffice"] = byLibreOffice ? 1 : 0;
    state.counters["statements"] = shop.trace().statements();
}

} // namespace bench
