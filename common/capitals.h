// Capital letters as the shop program types them, in one place.
//
// The program works as if Caps Lock were always on: once force() has run,
// every letter typed into any widget arrives upper-cased the Turkish way
// (UpperCaseTr: i -> İ, ı -> I), at the login as in every editor, so
// passwords come out the same everywhere. Keys with Ctrl, Alt or Meta pass
// unchanged (shortcuts).
//
// Fields whose text must keep its letters (paths, host and printer names,
// web addresses, SQL, device addresses, report texts) carry the keep-case
// mark: keepCase(widget), or the property "kvKeepCase" set to true. The mark
// counts for the widget and everything inside it, up to its window. Qt's
// file, print and page setup dialogs keep every letter without a mark.
//
// The letters are changed where the key is delivered to a widget: window-
// system input reaches the top-level window first, and that window hands the
// key to the widget that has the focus, so the mark is read on that widget.
//
// A field that must hold capitals whatever reaches it (a pasted text too,
// or with the filter off) uses typeInCapitals().
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace caps {

// Installs the application-wide filter; calling it again does nothing.
void force();
bool forced();
// Removes the filter (tests).
void release();

// Marks a widget (and its children) to keep the letters as typed.
void keepCase(QWidget* w, bool on = true);
// True when the widget or one of its parents within its window keeps case.
bool keepsCase(const QWidget* w);

// Upper-cases whatever the user puts into the edit (typed or pasted),
// keeping the cursor where it was.
void typeInCapitals(QLineEdit* e);
// The same as one step, for an edit's own textEdited handler: upper-cases the
// edit's text in place when `typed` holds small letters and returns the text.
QString upperTyped(QLineEdit* e, const QString& typed);

} // namespace caps
