// Where the keyboard goes after a step that takes it away from a screen: a
// step that disables the screen or part of it (the widget with the focus
// loses it for good), shows a window of its own (a progress list that, when
// it closes, lets the window system activate whatever window lay beneath),
// or deletes the row the focused fields showed.
//
//   {
//       ui::FocusReturn back(this, DBGrid1); // DBGrid1 when the focused field is gone
//       setEnabled(false);
//       ... the step ...
//       setEnabled(true);
//   } // the screen's window is active again, the focus where it was
#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

class FocusReturn {
public:
    // Takes note of the screen's focused widget now. `fallback` gets the
    // focus when that widget is gone, hidden or disabled at the end.
    explicit FocusReturn(QWidget* screen, QWidget* fallback = nullptr);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> screen_, had_, fallback_;
};

// Makes the screen's window (its child window in the frame, or its own
// window) the active one and gives `to` the focus; when `to` cannot take it
// (null, hidden or disabled), the screen's first widget that can.
void focusOnScreen(QWidget* screen, QWidget* to);

} // namespace ui
