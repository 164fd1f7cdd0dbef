/*
 * Loads the network module beside the executable at most once per process and hands out its
 * function table.
 */
#include "common/net_api.h"

#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>

namespace net {

const Api* module() {
    static QMutex mutex;
    static bool tried = false;
    static const Api* loaded = nullptr;
    QMutexLocker lock(&mutex);
    // tried is set before the load, so a failed load is not retried; later calls get nullptr and
    // nothing more is logged. The mutex ensures that concurrent first calls load the module only
    // once.
    if (tried) return loaded;
    tried = true;
    // Never unloaded: replies and jobs it made may outlive any caller.
    auto* library =
        new QLibrary(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kModuleName)));
    // The exported function is looked up by its unmangled C name and returns the filled table.
    const auto table = library->load() ? reinterpret_cast<const Api* (*)()>(library->resolve(KV_NET_API)) : nullptr;
    loaded = table ? table() : nullptr;
    if (!loaded) {
        programLog().LogError(moduleMissingText() + QStringLiteral(": ") + library->errorString());
        // The library object is kept only when the table was obtained.
        delete library;
    }
    return loaded;
}

} // namespace net
