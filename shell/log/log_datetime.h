// Date-time patterns of the log component: the file name pattern and the time
// stamp use the classic letters (yyyy mm dd hh nn ss zzz, "m" right after an
// hour meaning minutes) with literal text in double or single quotes.
#pragma once

#include <QDateTime>
#include <QString>

namespace tlog {

QString formatDateTime(const QString& pattern, const QDateTime& at);

} // namespace tlog
