// Benchmarks on a large generated shop: the product list a till searches, the
// product card's list read on demand, barcode look-ups, the stock status
// rebuilt from a large ledger and listed as it is shown, Turkish formatting
// of amounts and log writes.
//
//   cmake -B build -DKAVRUN_BENCH=ON && ninja -C build kavrun_bench
//   build/bin/kavrun_bench
//
// The database is created once in a temporary folder with tools/createdb and
// filled with KAVRUN_BENCH_PRODUCTS products (default 50000); the stock
// benchmarks add KAVRUN_BENCH_STOCK_ROWS ledger rows (default 2000000).
#include "backoffice/stock_queries.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "shell/log/tlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct BenchDb {
    QTemporaryDir dir;
    QString path;
    ib::Database db;
    ib::Transaction tr{&db};

    BenchDb() {
        path = dir.filePath("bench.fdb");
        const int rc = QProcess::execute(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/createdb"), {path});
        if (rc != 0) qFatal("createdb failed");
        db.setDatabaseName(path);
        db.params() = {"user_name=sysdba", "lc_ctype=WIN1254"};
        tr.params() = {"read_committed", "rec_version", "nowait"};
        db.setDefaultTransaction(&tr);
        db.open();
        const int n = qEnvironmentVariableIntValue("KAVRUN_BENCH_PRODUCTS") > 0
                          ? qEnvironmentVariableIntValue("KAVRUN_BENCH_PRODUCTS")
                          : 50000;
        ib::Query q(&db, &tr);
        q.setSQL("execute block (n integer = :n, base bigint = :base) as declare i integer = 0; begin "
                 "while (i < n) do begin "
                 "insert into urunler (ubarkod, uad, usonsatfiy, usonalfiyat, upartino, ukdvmatrah, uakpas) "
                 "values (lpad(:base + :i, 13, '0'), 'ÜRÜN ŞEKER ' || :i, 10 + mod(:i, 90), 5, 'TL', 20, 'A'); "
                 "i = i + 1; end end");
        q.paramByName("n").setAsInteger(n);
        q.paramByName("base").setAsInteger(8690000000000LL);
        q.execSQL();
        tr.commitRetaining();
    }
    static BenchDb& get() {
        static BenchDb b;
        return b;
    }
};

void BM_OpenProductList(benchmark::State& state) {
    auto& b = BenchDb::get();
    ib::Query q(&b.db, &b.tr);
    q.setSQL("select * from urunler order by uad");
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        q.close();
    }
}
BENCHMARK(BM_OpenProductList)->Unit(benchmark::kMillisecond);

// The product card's "Tüm Ürünler": the list is read as it is shown, 500 rows at open.
void BM_OpenProductListOnDemand(benchmark::State& state) {
    auto& b = BenchDb::get();
    ib::Query q(&b.db, &b.tr);
    q.setSQL("select * from URUNLER ");
    q.setFetchPacket(500);
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        q.close();
    }
}
BENCHMARK(BM_OpenProductListOnDemand)->Unit(benchmark::kMillisecond);

void BM_BarcodeLookup(benchmark::State& state) {
    auto& b = BenchDb::get();
    ib::Query q(&b.db, &b.tr);
    q.setSQL("select * from urunler where ubarkod = :b");
    qint64 i = 0;
    for (auto _ : state) {
        q.close();
        q.paramByName("b").setAsString(QString::number(8690000000000LL + (i++ % 50000)).rightJustified(13, '0'));
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}
BENCHMARK(BM_BarcodeLookup)->Unit(benchmark::kMicrosecond);

void BM_NameSearchContaining(benchmark::State& state) {
    auto& b = BenchDb::get();
    ib::Query q(&b.db, &b.tr);
    q.setSQL("select uid, uad from urunler where uad containing :w");
    for (auto _ : state) {
        q.close();
        q.paramByName("w").setAsString("şeker 123");
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}
BENCHMARK(BM_NameSearchContaining)->Unit(benchmark::kMillisecond);

// The ledger of the stock benchmarks: rows spread over every product, one in
// three a sale.
ib::Database& stockDb() {
    static bool filled = false;
    auto& b = BenchDb::get();
    if (!filled) {
        filled = true;
        const int rows = qEnvironmentVariableIntValue("KAVRUN_BENCH_STOCK_ROWS") > 0
                             ? qEnvironmentVariableIntValue("KAVRUN_BENCH_STOCK_ROWS")
                             : 2000000;
        ib::Query q(&b.db, &b.tr);
        q.setSQL("execute block (n integer = :n) as declare i integer = 0; declare lo bigint; declare c bigint; "
                 "begin select min(UID), count(*) from URUNLER into :lo, :c; "
                 "while (i < n) do begin "
                 "insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STGTUR) values ("
                 "'B', cast(:lo + mod(:i, :c) as varchar(10)), 'X', 'X', current_date - mod(:i, 365), "
                 "iif(mod(:i, 3) = 0, 'satış', 'alış'), iif(mod(:i, 3) = 0, -1, 2), iif(mod(:i, 3) = 0, 's', 'a')); "
                 "i = i + 1; end end");
        q.paramByName("n").setAsInteger(rows);
        q.execSQL();
        b.tr.commitRetaining();
    }
    return b.db;
}

// "Stok Say": STOKDRM rebuilt from the whole ledger in the database.
void BM_StockStatusRebuild(benchmark::State& state) {
    ib::Database& db = stockDb();
    auto& tr = BenchDb::get().tr;
    for (auto _ : state) {
        backoffice::stock::rebuildStatus(db, tr);
        tr.commitRetaining();
    }
}
BENCHMARK(BM_StockStatusRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stock status list as the screen opens it: the first 500 rows, the
// row count, the footer sums and the value figures from the server.
void BM_StockStatusOpen(benchmark::State& state) {
    ib::Database& db = stockDb();
    auto& tr = BenchDb::get().tr;
    backoffice::stock::rebuildStatus(db, tr);
    tr.commitRetaining();
    const backoffice::Selection list = backoffice::stock::statusList({});
    ib::Query q(&db, &tr);
    q.setFetchPacket(500);
    q.setSQL(list.sql);
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(backoffice::stock::countRows(db, tr, list));
        benchmark::DoNotOptimize(backoffice::stock::statusListSums(db, tr, list));
        benchmark::DoNotOptimize(backoffice::stock::statusValues(db, tr));
        q.close();
    }
}
BENCHMARK(BM_StockStatusOpen)->Unit(benchmark::kMillisecond);

void BM_FormatMoney(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrFormat::display("#,##0.00", v));
        v += 1.37;
    }
}
BENCHMARK(BM_FormatMoney);

void BM_LogWrite(benchmark::State& state) {
    QTemporaryDir dir;
    TLog log;
    log.setBaseDir(dir.path());
    for (auto _ : state) log.LogInfo("Satış satırı eklendi: 8690000000001 ŞEKER 1 x 10,00");
}
BENCHMARK(BM_LogWrite);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
