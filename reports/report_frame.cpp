/*
 * Provides the base for report screens: a vertical body with a grid-laid top panel for inputs,
 * plus helpers that create dates, labels, queries and grids parented to the screen. Queries made
 * by newQuery run their selects through runLongSelect, which moves the work to a worker thread,
 * keeps the screen disabled under a wait cursor and shows a progress list only after a delay.
 * busy_ counts those selects so closeEvent can refuse to close meanwhile, and stepStarted_ marks a
 * running step so nested openQuery and openWithSums calls share one start time.
 */
#include "reports/report_frame.h"

#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/select_runner.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_return.h"
#include "platform/ui/written_file.h"
#include "shell/main_session.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace reports {

namespace {
// Title of the error dialogs of both export helpers.
const QString kTitle = QStringLiteral("Kavrun");
const QString kXlsFilter = QStringLiteral("Excel 97-2003 Çalışma Kitabı (*.xls)");

PreviewRunner& previewRunner() {
    // A function-local static, replaceable through setPreviewRunner; the default shows the
    // report's own preview.
    static PreviewRunner runner = [](report::Report& r, QWidget* parent, const QString& printer) {
        return r.showPreview(parent, printer, true);
    };
    return runner;
}
} // namespace

PreviewRunner setPreviewRunner(PreviewRunner runner) {
    // Returns the replaced runner so a caller can put it back.
    PreviewRunner old = previewRunner();
    previewRunner() = std::move(runner);
    return old;
}

bool showPreview(report::Report& report, QWidget* parent, const QString& printer) {
    return previewRunner()(report, parent, printer);
}

void runLongSelect(QWidget* screen, const QString& what, const std::function<void()>& work,
                   const QElapsedTimer& since) {
    // The progress list's seconds count from the step's start, not from the
    // list's appearing.
    QElapsedTimer started = since;
    if (!started.isValid()) started.start();
    // The screen can be destroyed while the loop below runs, so afterwards it is reached only
    // through this guard.
    QPointer<QWidget> guard(screen);
    // Disabled and maybe under a progress list: the keyboard comes back.
    ui::FocusReturn back(screen);
    // Re-enabled at the end only if it was enabled here, so an already disabled screen stays
    // disabled.
    const bool wasEnabled = screen && screen->isEnabled();
    if (screen) screen->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    QEventLoop loop;
    const ib::WorkAside aside;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    // An exception from the work is caught on the worker and rethrown after the join, on the
    // calling thread.
    std::thread worker([&]() {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // done is set before the quit is queued, so the timer and the check below both see a
        // finished worker.
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });

    // The progress list only for selects that take a while.
    TWaitForm* progress = nullptr;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&]() {
        // No list when the work has finished or another progress list already exists.
        if (done || WaitForm) return;
        progress = new TWaitForm(nullptr);
        WaitForm = progress;
        progress->ListBox1->addItem(what.isEmpty() ? QStringLiteral("Rapor hazırlanıyor...") : what);
        progress->show();
        progress->raise();
        progress->setBusy(true, started);
    });
    later.start(kProgressDelayMs);
    // A caller's own progress list (as "Stok Say" keeps) moves while the work
    // runs, its seconds those of the caller's step since the list opened.
    QPointer<TWaitForm> callers(WaitForm);
    if (callers) callers->setBusy(true);
    // No loop when the work has already finished; during the loop user input is held back while
    // timers and queued calls still run.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    later.stop();
    if (callers) callers->setBusy(false);
    if (progress) progress->close(); // releases the dialog and clears WaitForm

    QApplication::restoreOverrideCursor();
    if (guard && wasEnabled) guard->setEnabled(true);
    if (failure) std::rethrow_exception(failure);
}

ReportFrame::ReportFrame(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // Panel1 goes first in the body; grids added by newGrid take the rest with stretch 1.
    body_ = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panelLayout_ = new QGridLayout(Panel1);
    panelLayout_->setContentsMargins(4, 4, 4, 4);
    body_->addWidget(Panel1);
}

ReportFrame::~ReportFrame() = default;

ib::Query* ReportFrame::newQuery(const QString& name, const QString& what) {
    const kv::Session s = shell::currentSession();
    // The query uses the current session's database and transaction and is owned by this screen.
    auto* q = new ib::Query(s.db, s.tr, this);
    q->setObjectName(name);
    QPointer<ReportFrame> self(this);
    ib::setSelectRunner(*q, [self, what](const std::function<void()>& work) {
        // With the screen gone the work runs directly on this thread, without the progress
        // handling.
        if (!self) {
            work();
            return;
        }
        // busy_ is raised for the whole select and lowered on both the normal and the exception
        // path, once the screen is checked to still exist.
        ++self->busy_;
        try {
            runLongSelect(self, what, work, self->stepStarted());
        } catch (...) {
            if (self) --self->busy_;
            throw;
        }
        if (self) --self->busy_;
    });
    return q;
}

data::DataGrid* ReportFrame::newGrid(const QString& name, ib::Query* q, const QList<data::Column>& columns,
                                     bool add) {
    auto* grid = new data::DataGrid(this);
    grid->setObjectName(name);
    grid->setDataSet(q);
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSortOnHeaderClick(true);
    // With add false the caller places the grid itself.
    if (add) body_->addWidget(grid, 1);
    return grid;
}

bool ReportFrame::openQuery(ib::Query& q) {
    // Only the outermost call starts and ends the step, so an openQuery inside openWithSums keeps
    // the outer start time.
    const bool own = !stepStarted_.isValid();
    if (own) beginStep();
    auto end = qScopeGuard([&] {
        if (own) endStep();
    });
    return ui::runStep([&] {
        auto closeList = qScopeGuard([&] { q.close(); }); // a list that failed, before the message
        q.close();
        q.open();
        closeList.dismiss();
    });
}

std::optional<QVariantList> ReportFrame::openWithSums(ib::Query& q, const QString& sumsSql) {
    const bool own = !stepStarted_.isValid();
    if (own) beginStep();
    auto end = qScopeGuard([&] {
        if (own) endStep();
    });
    if (!openQuery(q)) return std::nullopt;
    // The first screenful on the screen before the figures over every row.
    for (QWidget* w : findChildren<data::DataGrid*>())
        if (w->isVisible()) w->repaint();
    QVariantList row;
    QVariantMap params;
    // The sums statement gets the list's parameter values by name, so both select the same lines.
    for (int i = 0; i < q.paramCount(); ++i)
        params.insert(q.param(i).name(), q.param(i).value());
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            // Counted in busy_ so the screen refuses to close while the sums are selected.
            ++busy_;
            auto less = qScopeGuard([&] { --busy_; });
            runLongSelect(
                this, QString(),
                [&] {
                    ib::Statement st(s.db, s.tr);
                    st.setSQL(sumsSql);
                    ib::bindAll(st, params);
                    st.execQuery();
                    for (int c = 0; c < st.fieldCount(); ++c)
                        row << st.field(c);
                },
                stepStarted_);
        }))
        return std::nullopt;
    // One value per field of the sums statement, in its column order.
    return row;
}

bool ReportFrame::fetchAllRows(ib::Query& q) {
    // An inactive or fully read query needs nothing and counts as success.
    if (!q.active() || q.allFetched()) return true;
    return ui::runStep([&] { q.fetchAll(); });
}

void ReportFrame::beginStep() {
    // A valid timer marks a running step; endStep invalidates it again.
    stepStarted_.start();
}

void ReportFrame::endStep() {
    stepStarted_.invalidate();
}

bool ReportFrame::exportWithDialog(const data::DataGrid& grid, const QString& suggestedName) {
    const QString path =
        ui::dialogs().saveFile(QStringLiteral("Excel'e Aktar"), QDir::homePath(), kXlsFilter, suggestedName);
    // An empty path from the dialog ends the export with false and writes nothing.
    if (path.isEmpty()) return false;
    QString error;
    if (!grid.exportXls(path, &error)) {
        ui::dialogs().error(kTitle, error);
        return false;
    }
    return true;
}

bool ReportFrame::exportToFile(const data::DataGrid& grid, const QString& fileName) {
    // A relative name is resolved against the current directory; the written file is then opened.
    const QString path = QDir::current().absoluteFilePath(fileName);
    QString error;
    if (!grid.exportXls(path, &error)) {
        ui::dialogs().error(kTitle, error);
        return false;
    }
    ui::openWrittenFile(path); // the file is written either way
    return true;
}

void ReportFrame::copyBarcodeOnDoubleClick(data::DataGrid* grid, const QString& field) {
    connect(grid, &data::DataGrid::cellDoubleClicked, this, [grid, field](int row, int, const QString&) {
        // A negative row copies nothing.
        if (row < 0) return;
        os::clipboard().setText(grid->value(row, field).toString());
    });
}

void ReportFrame::allowGrouping(data::DataGrid* grid, ib::Query* rows) {
    QHeaderView* header = grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, grid, [this, grid, header, rows](const QPoint& at) {
        const int column = header->logicalIndexAt(at);
        QMenu menu(grid);
        if (column >= 0) {
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            menu.addAction(QStringLiteral("Gruplama: %1").arg(caption), grid,
                           [this, grid, column, rows]() {
                               // Grouping covers only the rows read, so every row is fetched
                               // first; a failed fetch leaves the grouping as it was.
                               if (rows && !fetchAllRows(*rows)) return;
                               grid->setGroupColumn(column);
                           });
        }
        // The remove action appears only while a grouping is set; an empty menu, outside any
        // column with no grouping, isn't shown.
        if (grid->groupColumn() >= 0)
            menu.addAction(QStringLiteral("Gruplamayı Kaldır"), grid, [grid]() { grid->setGroupColumn(-1); });
        if (!menu.isEmpty()) menu.exec(header->mapToGlobal(at));
    });
}

QDateEdit* ReportFrame::newDateEdit(const QString& name, const QDate& date) {
    auto* e = new QDateEdit(date, Panel1);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    return e;
}

QLabel* ReportFrame::addLabelled(const QString& caption, QWidget* control, int row, int column) {
    auto* label = new QLabel(caption, Panel1);
    // The control sits at column + 1, and as the label's buddy it takes focus from the label's
    // shortcut.
    label->setBuddy(control);
    panelLayout_->addWidget(label, row, column);
    panelLayout_->addWidget(control, row, column + 1);
    return label;
}

void ReportFrame::closeEvent(QCloseEvent* event) {
    // A close requested while busy() is true is ignored and the screen stays open.
    if (busy()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace reports
