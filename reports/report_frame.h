// The frame every report screen is built on: a child window of the main
// frame holding a parameter panel (dates, filters, buttons) above a
// read-only grid with footer sums, and the steps the reports share:
//
//   newQuery("ib1")            a dataset on the shared connection whose select
//                              runs on a worker thread (runLongSelect)
//   newGrid("cxGrid1", q, cols) read-only, striped; a header click sorts and
//                              focuses the first row
//   openQuery(q)               close, open; a database error goes through
//                              the step runner and leaves the list empty
//   exportWithDialog(grid)     asks for a file name, writes Excel 97-2003
//   exportToFile(grid, name)   writes <current dir>/name and has the shell open it
//   copyBarcodeOnDoubleClick   a double click copies the row's barcode
//
// A long select never freezes the window: the select runs on a worker thread
// while the screen is disabled and, after a moment, the progress list says
// what is being prepared. Closing the screen waits until the select is over.
#pragma once

#include <QElapsedTimer>

#include "platform/data/dataset_model.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <optional>

class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}
namespace report {
class Report;
}

namespace reports {

// Runs work on a worker thread while `screen` stays painted but disabled;
// after kProgressDelayMs the progress list shows `what` with the seconds
// since `since` (the start of the user's step; this call's start when not
// valid). Returns when work has finished and rethrows what it threw.
void runLongSelect(QWidget* screen, const QString& what, const std::function<void()>& work,
                   const QElapsedTimer& since = QElapsedTimer());
inline constexpr int kProgressDelayMs = 400;

// How a prepared report is shown: the preview window with its print button
// on the named printer (tests put printing to that printer in its place).
using PreviewRunner = std::function<bool(report::Report& report, QWidget* parent, const QString& printer)>;
PreviewRunner setPreviewRunner(PreviewRunner runner); // returns the previous one
bool showPreview(report::Report& report, QWidget* parent, const QString& printer);

class ReportFrame : public QWidget {
    Q_OBJECT
public:
    ReportFrame(const QString& objectName, const QString& caption, QWidget* parent = nullptr);
    ~ReportFrame() override;

    // The parameter panel above the grid, and the column under it.
    QWidget* Panel1 = nullptr;
    QGridLayout* panelLayout() const { return panelLayout_; }
    QVBoxLayout* bodyLayout() const { return body_; }

    // True while a select of this screen runs.
    bool busy() const { return busy_ > 0; }

    // A dataset on the shared connection whose select runs off the window's thread.
    ib::Query* newQuery(const QString& name, const QString& what = QString());
    // A read-only grid over q, added under the panel unless `add` is false.
    data::DataGrid* newGrid(const QString& name, ib::Query* q, const QList<data::Column>& columns,
                            bool add = true);
    // Closes and opens q; false (after the error was shown) when the select
    // failed. It begins a step (beginStep) unless one runs.
    bool openQuery(ib::Query& q);
    // For a list read a packet at a time (q's fetch packet set): opens q,
    // paints its first screenful, then reads the one row of `sumsSql` (the
    // list's figures over all its rows, with q's parameters by name) off the
    // window's thread, the progress list counting on. The row's values, or
    // nullopt when either select failed (shown).
    std::optional<QVariantList> openWithSums(ib::Query& q, const QString& sumsSql);
    // Every row of q read (before a sort, a filter or an export that needs
    // them all); false when it failed (shown).
    bool fetchAllRows(ib::Query& q);
    // The user's step (a button, a key) begins: the progress list of every
    // long select until endStep() counts its seconds from here.
    void beginStep();
    void endStep();
    const QElapsedTimer& stepStarted() const { return stepStarted_; }

    // Asks for a file name and writes the grid's rows; false when cancelled or failed.
    bool exportWithDialog(const data::DataGrid& grid, const QString& suggestedName);
    // Writes the grid's rows to `fileName` in the current directory
    // (overwriting) and has the shell open it.
    bool exportToFile(const data::DataGrid& grid, const QString& fileName);
    // A double click on a row copies its `field` to the clipboard.
    void copyBarcodeOnDoubleClick(data::DataGrid* grid, const QString& field);
    // The header's context menu groups the rows by a column (each group with
    // its footer sums) and ends the grouping; a list read a packet at a time
    // (rows) is read whole first.
    void allowGrouping(data::DataGrid* grid, ib::Query* rows = nullptr);

    // Panel helpers: a caption label and its control in the next free cell.
    QDateEdit* newDateEdit(const QString& name, const QDate& date);
    QLabel* addLabelled(const QString& caption, QWidget* control, int row, int column);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QVBoxLayout* body_ = nullptr;
    QGridLayout* panelLayout_ = nullptr;
    int busy_ = 0;
    QElapsedTimer stepStarted_;
};

} // namespace reports
