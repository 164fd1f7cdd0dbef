// Readable texts for the device library's return codes.
#pragma once

#include <QString>

#include <cstdint>

// Name of a return code: "InposInvalidArgumentError", or
// "Unknown Inpos error code <n>" for a code outside the table.
QString InposErrorName(int32_t code);
// Detail name of a code in one of the detail ranges (group × 256 + n), else "".
QString InposErrorDetail(int32_t code);
// What an operation keeps in LastError: "<code> " + name + detail, run together.
QString InposErrorText(int32_t code);
