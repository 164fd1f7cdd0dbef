// A file the program has just written (an Excel export) opened with this
// PC's program for it; when there is none, the user is told where the file
// was written, so it can be taken elsewhere.
#pragma once

#include <QString>

namespace ui {

// False when no program took the file (the message was shown).
bool openWrittenFile(const QString& path);

} // namespace ui
