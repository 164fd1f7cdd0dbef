// What the fuzz targets share: a Qt application object for readers that need
// one, and a file of the fuzzer's bytes for readers that take a path.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the QCoreApplication once (offscreen, no arguments).
void ensureApplication();

// Writes the bytes to one file of this process (replaced each call) and
// returns its path; suffix as the reader might look at it (".xls").
QString writeInput(const uint8_t* data, size_t size, const QString& suffix = {});

} // namespace fuzz
