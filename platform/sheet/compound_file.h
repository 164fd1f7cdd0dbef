// A writer for the OLE2 compound file that wraps an Excel 97-2003 workbook:
// one root storage holding named streams. Streams are stored in regular
// 512-byte sectors; a stream shorter than the 4096-byte mini-stream cut-off
// is padded up to it, which BIFF readers accept (everything after the
// workbook's last EOF record is ignored).
#pragma once

#include <QByteArray>
#include <QString>

namespace sheet {

// Builds a compound file (version 3, 512-byte sectors) with one stream
// `streamName` directly under the root storage.
QByteArray buildCompoundFile(const QString& streamName, QByteArray stream);

} // namespace sheet
