// The back office and reports on the large shop: the product card opened on
// all products (time; memory in a process of its own), the cash report and
// the product-sales report for last month, "Stok Say" and the stock status
// list. Each side by side with its bare SQL.
#include "bench/backoffice_bench.h"
#include "bench/shop.h"

#include "backoffice/product_card.h"
#include "platform/data/data_grid.h"
#include "reports/cash_report.h"
#include "reports/product_sales_report.h"
#include "reports/stock_status.h"
#include "shell/datamodule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace bench {

namespace {

// Runs real (recorded) and then its bare replay, each timed.
template <class F> void pairStep(Paired& pair, F&& real) {
    Shop& shop = Shop::get();
    shop.trace().start();
    pair.real(real);
    shop.trace().stop();
    const auto events = shop.trace().events();
    pair.bare([&] { Shop::get().bareReplayer().run(events); });
}

QDate lastMonthStart() {
    const QDate t = QDate::currentDate().addMonths(-1);
    return QDate(t.year(), t.month(), 1);
}

long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(f.readAll());
    const QRegularExpression re(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(key)));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

void closeCard() {
    if (Form8) {
        Form8->close();
        delete Form8;
    }
}

} // namespace

// "Tüm Ürünler" on a card created for it, as the toolbar's "Ürünler" and then
// the button do; the card is closed untimed after each open.
void BM_ProductCardAllProducts(benchmark::State& state) {
    Shop::get();
    Paired pair;
    int rows = 0;
    for (auto _ : state) {
        closeCard();
        pairStep(pair, [&] {
            TForm8* card = TForm8::bringToFrontOrCreate();
            card->listAll();
            QCoreApplication::processEvents();
            rows = card->ib1->recordCount();
        });
        pair.next(state);
    }
    closeCard();
    pair.report(state);
    state.counters["rows_read"] = rows;
}

// The process of its own that the memory benchmark starts: the program with
// the card opened once on all products; prints its figures on stdout.
int productCardChild() {
    Shop::get();
    const long before = statusKb("VmRSS");
    const double ms = timeMs([] {
        TForm8* card = TForm8::bringToFrontOrCreate();
        card->listAll();
        QCoreApplication::processEvents();
    });
    std::printf("card open_ms=%.3f rss_before_kb=%ld hwm_kb=%ld\n", ms, before, statusKb("VmHWM"));
    closeCard();
    return 0;
}

void BM_ProductCardMemory(benchmark::State& state) {
    std::vector<double> hwm, grew, open;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVRUN_BENCH_CHILD"), QStringLiteral("card"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        p.waitForFinished(-1);
        const QString out = QString::fromLatin1(p.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("open_ms=([0-9.]+) rss_before_kb=(\\d+) hwm_kb=(\\d+)"))
                           .match(out);
        if (!m.hasMatch()) {
            state.SkipWithError("the card process gave no figures");
            break;
        }
        open.push_back(m.captured(1).toDouble());
        hwm.push_back(m.captured(3).toDouble() / 1024);
        grew.push_back((m.captured(3).toDouble() - m.captured(2).toDouble()) / 1024);
        state.SetIterationTime(open.back() / 1000);
    }
    state.counters["open_ms"] = Paired::median(open);
    state.counters["peak_mb"] = Paired::median(hwm);
    state.counters["card_mb"] = Paired::median(grew);
}

// Last month's cash report ("Bu Ay" on last month: the month and year boxes).
void BM_CashReportMonth(benchmark::State& state) {
    Shop::get();
    Form19 = new TForm19;
    Form19->show();
    const QDate from = lastMonthStart();
    const auto period = reports::cash::chosenMonthPeriod(QStringLiteral("%1").arg(from.month(), 2, 10, QLatin1Char('0')),
                                                         QString::number(from.year()), QDate::currentDate());
    Paired pair;
    int rows = 0;
    for (auto _ : state) {
        pairStep(pair, [&] {
            if (!Form19->runReport(*period)) state.SkipWithError("the report failed");
            rows = Form19->ib1->recordCount();
        });
        pair.next(state);
    }
    delete Form19;
    pair.report(state);
    state.counters["rows"] = rows;
}

// "Satış Raporları" over last month.
void BM_ProductSalesReportMonth(benchmark::State& state) {
    Shop::get();
    Form33 = new TForm33;
    Form33->show();
    const QDate from = lastMonthStart();
    Form33->mc1->setDate(from);
    Form33->mc2->setDate(from.addMonths(1).addDays(-1));
    Paired pair;
    int rows = 0;
    for (auto _ : state) {
        pairStep(pair, [&] {
            if (!Form33->prepare()) state.SkipWithError("the report failed");
            rows = Form33->ib1->recordCount();
        });
        pair.next(state);
    }
    delete Form33;
    pair.report(state);
    state.counters["rows"] = rows;
}

// The best set-based statement found for rebuilding the stock status from
// nothing, one row per product in UID order: the stock and exits kept per
// product (STOKTOPLAM) summed in one sorted pass and joined with the products
// by hash (an inner join: the only kind joined without an index), and the
// products without a kept row beside them. It
// fills a table of STOKDRM's shape of its own (kBestTable): written into
// STOKDRM it would leave there rows keyed after the program's, and the
// program's next rebuild, which writes only the rows that differ, would write
// every row again.
static const char* const kBestTable[] = {
    "recreate table KV_BENCH_STOKDRM (STDRID integer not null primary key, STDRUID varchar(10), "
    "STDRTOPLAM integer, STDRUBARKOD varchar(20), STDRALTSNR integer, STDRUSTSNR integer, STDRGRUP1 varchar(10), "
    "STDRGRUP2 varchar(10), STDRGRUP3 varchar(10), STDRUAD varchar(100), STDRALFIY double precision, "
    "STDRSATFIY double precision, STDRTOPSAT integer, STDRTOPAL integer, STDRFIRMA varchar(100), STDRSTGTAR date, "
    "STDRSONSTCIKTAR date, STDRMALTOP double precision, STDRSATTOP double precision)",
    "create index IX_KV_BENCH_STOKDRM_UID on KV_BENCH_STOKDRM (STDRUID)",
    "create or alter sequence GEN_KV_BENCH_STOKDRM start with 0",
    "create or alter trigger KV_BENCH_STOKDRM_BI for KV_BENCH_STOKDRM before insert as begin "
    "if (new.STDRID is null) then new.STDRID = gen_id(GEN_KV_BENCH_STOKDRM, 1); "
    "new.STDRUID = nullif(trim(new.STDRUID), ''); end"};
static const char* const kBestStockStatus =
    "insert into KV_BENCH_STOKDRM (STDRUID, STDRTOPLAM, STDRUBARKOD, STDRALTSNR, STDRUSTSNR, STDRGRUP1, STDRGRUP2, "
    "STDRGRUP3, STDRUAD, STDRALFIY, STDRSATFIY, STDRTOPSAT, STDRTOPAL, STDRFIRMA, STDRMALTOP, STDRSATTOP) "
    "select cast(ID as varchar(10)), T, UBARKOD, UDEPOALTSINIR, UDEPOUSTSINIR, UGRUP1, UGRUP2, UGRUP3, UAD, "
    "USONALFIYAT, USONSATFIY, C, A, UFIRMA, M, N from ("
    " select U.UID as ID, S.TOPLAM as T, U.UBARKOD, U.UDEPOALTSINIR, U.UDEPOUSTSINIR, U.UGRUP1, "
    "  U.UGRUP2, U.UGRUP3, U.UAD, U.USONALFIYAT, U.USONSATFIY, S.CIKAN as C, S.TOPLAM - S.CIKAN as A, U.UFIRMA, "
    "  S.TOPLAM * coalesce(U.USONALFIYAT, 0) as M, S.TOPLAM * coalesce(U.USONSATFIY, 0) as N "
    " from URUNLER U join (select STTUID || '' as K, sum(STTADET) as TOPLAM, sum(STTCIKAN) as CIKAN "
    "  from STOKTOPLAM group by 1) S on S.K = cast(U.UID as varchar(10)) || ''"
    " union all"
    " select U.UID, 0, U.UBARKOD, U.UDEPOALTSINIR, U.UDEPOUSTSINIR, U.UGRUP1, U.UGRUP2, "
    "  U.UGRUP3, U.UAD, U.USONALFIYAT, U.USONSATFIY, 0, 0, U.UFIRMA, 0, 0 from URUNLER U "
    "  where not exists (select 1 from STOKTOPLAM where STTUID = cast(U.UID as varchar(10)))"
    ") D order by ID";

// "Stok Say" as the stock status screen runs it, its statements bare, and the
// best set-based statement on the bare connection (the first two rebuild
// STOKDRM, the third fills its own empty table).
void BM_StokSay(benchmark::State& state) {
    Shop& shop = Shop::get();
    // The best statement's table, made again before each time untimed: it
    // starts empty, without the deleted rows of the time before (they stay
    // while any transaction older than their deletion lives, and this
    // process's connections keep theirs for the whole run).
    const auto freshBestTable = [&] {
        for (const char* sql : kBestTable) {
            shop.bareDb().executeImmediate(QString::fromLatin1(sql));
            shop.bareTr().commitRetaining();
        }
    };
    Form14 = new TForm14;
    Form14->show();
    Paired pair;
    std::vector<double> best;
    for (auto _ : state) {
        pairStep(pair, [&] {
            if (!Form14->stokSay()) state.SkipWithError("Stok Say failed");
        });
        freshBestTable();
        best.push_back(timeMs([&] {
            ib::Statement st(&shop.bareDb(), &shop.bareTr());
            st.setSQL(QString::fromLatin1(kBestStockStatus));
            st.execQuery();
            shop.bareTr().commitRetaining();
        }));
        pair.next(state);
    }
    delete Form14;
    pair.report(state);
    state.counters["best_ms"] = Paired::median(best);
    if (!best.empty()) {
        state.counters["vs_best"] = Paired::median(pair.realTimes()) / Paired::median(best);
        // The first rebuild of a process is apart: when the server has just
        // opened the file, its ledger comes from the disk (a page cache as
        // large as the shop's is kept out of the file system's cache).
        state.counters["first_real_ms"] = pair.realTimes().front();
        state.counters["first_best_ms"] = best.front();
    }
}

namespace {
// The time from start() to the first paint of a widget or its children.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* w) : m_widget(w) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    void start() {
        m_ms = -1;
        m_timer.start();
    }
    double ms() const { return m_ms; }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (m_ms < 0 && e->type() == QEvent::Paint && o->isWidgetType() &&
            (o == m_widget || m_widget->isAncestorOf(static_cast<QWidget*>(o))))
            m_ms = double(m_timer.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QWidget* m_widget;
    QElapsedTimer m_timer;
    double m_ms = -1;
};
} // namespace

// "Son Listeyi Aç": the stock status list as shown (first rows, count, sums,
// values), and the time until its grid's first screenful is painted.
void BM_StockStatusList(benchmark::State& state) {
    Shop::get();
    Form14 = new TForm14;
    Form14->resize(1366, 700);
    Form14->show();
    QCoreApplication::processEvents();
    FirstPaint paint(Form14->cxGrid1);
    Paired pair;
    std::vector<double> first;
    for (auto _ : state) {
        pairStep(pair, [&] {
            paint.start();
            if (!Form14->sonListe()) state.SkipWithError("the list failed");
            QCoreApplication::processEvents();
        });
        if (paint.ms() >= 0) first.push_back(paint.ms());
        pair.next(state);
    }
    delete Form14;
    pair.report(state);
    state.counters["first_screenful_ms"] = Paired::median(first);
}

} // namespace bench
