/*
 * Opens the chart module on first request and keeps its resolved function table in file-level
 * state guarded by one mutex. module() makes one attempt, whether or not it succeeds, and returns
 * the same result until setModuleFolderForTest resets the state so the next call tries again from
 * another folder.
 */
#include "reports/profit_chart.h"

#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>

namespace reports::chart {

namespace {

QMutex mutex;
QString testFolder;
bool tried = false;
const Api* loaded = nullptr;

const Api* open(const QString& folder) {
    // Never unloaded: the views it made belong to windows that outlive any caller.
    auto* library = new QLibrary(QDir(folder).filePath(QString::fromLatin1(kModuleName)));
    // On a load failure the error is logged, the library object is freed and no table is returned.
    if (!library->load()) {
        programLog().LogError(QStringLiteral("Kâr grafiği modülü açılamadı: %1").arg(library->errorString()));
        delete library;
        return nullptr;
    }
    auto* api = new Api;
    api->create = reinterpret_cast<decltype(api->create)>(library->resolve(KV_PROFIT_CHART_CREATE));
    api->widget = reinterpret_cast<decltype(api->widget)>(library->resolve(KV_PROFIT_CHART_WIDGET));
    api->showPie = reinterpret_cast<decltype(api->showPie)>(library->resolve(KV_PROFIT_CHART_SHOW_PIE));
    // If any of the three functions is missing, the table is dropped and nullptr returned, so
    // callers never see a partly filled table.
    if (!api->create || !api->widget || !api->showPie) {
        programLog().LogError(QStringLiteral("Kâr grafiği modülü eksik: %1").arg(library->fileName()));
        delete api;
        return nullptr;
    }
    return api;
}

} // namespace

const Api* module() {
    QMutexLocker lock(&mutex);
    if (!tried) {
        // Set before opening so that a failed attempt is not repeated; later calls get the same
        // nullptr.
        tried = true;
        // An empty test folder means the executable's own folder.
        loaded = open(testFolder.isEmpty() ? QCoreApplication::applicationDirPath() : testFolder);
    }
    return loaded;
}

void setModuleFolderForTest(const QString& folder) {
    QMutexLocker lock(&mutex);
    testFolder = folder;
    tried = false;
    loaded = nullptr;
}

} // namespace reports::chart
