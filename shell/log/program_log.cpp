#include "shell/log/program_log.h"

#include "shell/log/tlog.h"

#include <QCoreApplication>
#include <QDir>

TLog& programLog() {
    // Made once and kept to the end of the process: it writes from any
    // thread and must outlive every screen that may still report an error.
    static TLog* const log = [] {
        auto* l = new TLog(nullptr);
        l->setBaseDir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("log")));
        l->setLogFilename(QStringLiteral("yyyy-mm-dd\"-Kavrun.log\""));
        return l;
    }();
    return *log;
}
