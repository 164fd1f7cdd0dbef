// A box the program fills with a value the user usually types over (a
// price, a quantity): whenever it gets the focus (the Enter chain's
// setFocus, Tab, a click) its whole text is selected, so the first key
// typed replaces the value instead of being added to it.
//
//   ui::selectTextOnEntry(edit6); // "28,53" shown, "29,50" typed: 29,50
#pragma once

class QLineEdit;

namespace ui {

void selectTextOnEntry(QLineEdit* box);

} // namespace ui
