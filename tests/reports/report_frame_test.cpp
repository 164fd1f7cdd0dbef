// The report frame: a long select keeps the window's event loop running
// with the screen disabled, a failing select goes through the one error
// path, exports write Excel files.
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"
#include "reports/report_frame.h"

#include "shell/waitform/waitform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace {

class Probe : public reports::ReportFrame {
public:
    Probe() : ReportFrame("Probe", "Deneme") {
        q = newQuery("ib1");
        grid = newGrid("cxGrid1", q, {data::Column::of("N", "Sayı", 80), data::Column::of("T", "Metin", 80)});
        grid->setFooterSum(0, "#,##0", "Toplam");
    }
    ib::Query* q;
    data::DataGrid* grid;
};

TEST(ReportFrame, ALongSelectLeavesTheWindowAlive) {
    ReportEnv env;
    // A select that takes a while: a loop in the database.
    env.db.exec("create procedure SLOW (N integer) returns (I integer) as begin I = 0; "
                "while (I < N) do I = I + 1; suspend; end");
    Probe f;
    f.show();
    f.q->setSQL("select I as N, 'X' as T from SLOW(3000000)");
    int ticks = 0, disabledTicks = 0, refusedCloses = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        ++ticks;
        if (!f.isEnabled()) ++disabledTicks;
        if (f.busy() && !f.close()) ++refusedCloses;
    });
    timer.start(5);
    ASSERT_TRUE(f.openQuery(*f.q));
    timer.stop();
    EXPECT_GT(ticks, 0);             // the event loop ran during the select
    EXPECT_EQ(disabledTicks, ticks); // with the screen disabled
    EXPECT_EQ(refusedCloses, ticks); // and closing refused until it is over
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(f.busy());
    EXPECT_EQ(f.grid->visibleRowCount(), 1);
    EXPECT_EQ(f.grid->footerValue(0).toInt(), 3000000);
}

// The progress list's seconds are the step's, true to the clock: counted
// from the step's start (not from the list's appearing after its delay),
// through two long selects one after the other, each second shown as it
// passes.
TEST(ReportFrame, TheProgressSecondsFollowTheClockFromTheStepsStart) {
    ReportEnv env;
    env.db.exec("create procedure WAIT_MS (MS integer) returns (N integer) as declare variable t0 timestamp; "
                "begin t0 = cast('NOW' as timestamp); N = 0; "
                "while (datediff(millisecond from t0 to cast('NOW' as timestamp)) < MS) do N = N + 1; "
                "suspend; end");
    Probe f;
    f.show();
    QElapsedTimer clock;
    struct Look {
        qint64 ms;
        int shown;
    };
    QList<Look> looks;
    const QRegularExpression seconds(QStringLiteral("\\((\\d+) sn\\)$"));
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        if (!WaitForm || !WaitForm->busy()) return;
        const auto m = seconds.match(WaitForm->Label1->text());
        if (m.hasMatch()) looks.append({clock.elapsed(), m.captured(1).toInt()});
    });
    timer.start(30);
    clock.start();
    f.beginStep();
    f.q->setSQL("select N, 'X' as T from WAIT_MS(1300)");
    ASSERT_TRUE(f.openQuery(*f.q));
    f.q->setSQL("select N, 'Y' as T from WAIT_MS(1400)");
    ASSERT_TRUE(f.openQuery(*f.q));
    f.endStep();
    timer.stop();
    ASSERT_GE(looks.size(), 20);
    int most = 0;
    for (const Look& l : looks) {
        // Never ahead of the clock, and behind it by no more than the time
        // a timer may come late on a busy machine.
        EXPECT_LE(l.shown, l.ms / 1000) << l.ms;
        EXPECT_GE(l.shown, (l.ms - 250) / 1000) << l.ms;
        most = std::max(most, l.shown);
    }
    EXPECT_EQ(most, 2);
}

TEST(ReportFrame, AFailingSelectIsADatabaseErrorWithTheEnginesTextInTheDetails) {
    ReportEnv env;
    Probe f;
    f.q->setSQL("select 1 as N, 'A' as T from rdb$database");
    ASSERT_TRUE(f.openQuery(*f.q));
    f.q->setSQL("select N, T from NO_SUCH_TABLE");
    EXPECT_FALSE(f.openQuery(*f.q));
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    ASSERT_FALSE(env.dialogs.log().isEmpty());
    EXPECT_EQ(env.dialogs.lastText(), QStringLiteral("Veritabanı hatası"));
    EXPECT_TRUE(env.dialogs.log().last().details.contains("NO_SUCH_TABLE"));
    EXPECT_FALSE(f.q->active());
    EXPECT_TRUE(f.isEnabled());
}

TEST(ReportFrame, ExportsAndCopies) {
    ReportEnv env;
    Probe f;
    f.q->setSQL(
        "select 12.5 as N, 'ÇAY' as T from rdb$database union all select 3, 'ŞEKER' from rdb$database");
    ASSERT_TRUE(f.openQuery(*f.q));

    // Asked for a file name: cancelled writes nothing, confirmed writes it.
    const QString chosen = QDir(env.folder()).filePath("liste.xls");
    env.dialogs.expectSaveFile("");
    EXPECT_FALSE(f.exportWithDialog(*f.grid, "liste.xls"));
    EXPECT_FALSE(QFile::exists(chosen));
    env.dialogs.expectSaveFile(chosen);
    EXPECT_TRUE(f.exportWithDialog(*f.grid, "liste.xls"));
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::readFirstSheet(chosen, &t));
    EXPECT_EQ(t.rows, (QList<QStringList>{{"Sayı", "Metin"}, {"12,5", "ÇAY"}, {"3", "ŞEKER"}}));
    EXPECT_TRUE(env.processes.opened().isEmpty());

    // A fixed name in the current directory, opened by the shell.
    EXPECT_TRUE(f.exportToFile(*f.grid, "iskonto.xls"));
    EXPECT_EQ(env.processes.opened(), QStringList{QDir::current().absoluteFilePath("iskonto.xls")});

    f.copyBarcodeOnDoubleClick(f.grid, "T");
    emit f.grid->cellDoubleClicked(1, 0, "N");
    EXPECT_EQ(env.clipboard.text(), "ŞEKER");
}

} // namespace
