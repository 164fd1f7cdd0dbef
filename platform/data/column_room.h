// The room a grid's columns take in its viewport once its values are known:
// a column whose values are cut (a supplier's name longer than the column)
// takes the room left beside the columns, each up to what its widest value
// needs. When that room does not suffice, or the columns run past the
// viewport, a read-only grid that has values also narrows the columns wider
// than their values and their caption need, down to that width, and gives
// what it gains to the cut ones. A column is never
// narrower than its values and caption need while it is shown narrower than
// its set width, and the columns never grow past the viewport, so a window
// sized for its columns keeps every column in view; only where the columns
// run past the viewport already (a window on a screen too small for them,
// the list scrolls sideways) does a cut column take what its values need.
// Every grid of the program has one (DataGrid makes it).
//
// Only columns of a set width in the interactive resize mode move; the
// others keep theirs. The first kRowsMeasured rows of the shown order, the
// rows in view and the footer are measured, once per change of the rows or
// the footer (after the events in hand); rows scrolled into view further
// down are measured as they come, so a value cut there takes free width too.
#pragma once

#include <QList>

#include <QObject>
#include <utility>

namespace data {

class DataGrid;

class ColumnRoom : public QObject {
public:
    static constexpr int kRowsMeasured = 1000;

    explicit ColumnRoom(DataGrid* grid);
    // The values changed: measure them again.
    void valuesChanged();
    // The columns' set widths or the viewport changed: share the room again.
    void schedule();
    // What each column's shown values need (the last measure).
    const QList<int>& needs() const { return need_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measure();
    // Measures the rows [first, last) into need_; true when a need grew.
    bool measureRows(std::pair<int, int> range);
    std::pair<int, int> shownRows() const; // the rows in view
    void viewMoved();
    void apply();

    DataGrid* grid_;
    QList<int> need_;
    bool measured_ = false;
    bool pending_ = false;
};

} // namespace data
