/*
 * Saves a workbook as a time-stamped .xls file in a folder under the system's temporary directory
 * and opens it. A failed save shows the writer's error in a dialog and returns an empty path.
 */
#include "backoffice/workbook_view.h"

#include "platform/os/seams.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/written_file.h"

#include <QDir>
#include <QFileInfo>

namespace backoffice {

QString showWorkbook(const sheet::XlsWriter& workbook, const QString& name) {
    const QString folder = QDir::temp().filePath(QStringLiteral("kavrun-excel"));
    QDir().mkpath(folder);
    const QString stamp = os::clock().now().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    QString path = QDir(folder).filePath(name + QLatin1Char('-') + stamp + QStringLiteral(".xls"));
    // Two saves in the same millisecond get the same stamp, so a counter starting at 2 is appended
    // until the name is free, e.g. name-stamp-2.xls and then name-stamp-3.xls.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(name + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n) +
                                     QStringLiteral(".xls"));
    QString error;
    if (!workbook.save(path, &error)) {
        ui::dialogs().error(QStringLiteral("Excel"), error);
        return QString();
    }
    ui::openWrittenFile(path);
    return path;
}

} // namespace backoffice
