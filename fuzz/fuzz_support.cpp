/*
 * Gives every fuzz target one QCoreApplication for the process, and a temp file that holds the
 * fuzzer's bytes. The file is named by process id and suffix, so each call overwrites the same
 * file.
 */
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace fuzz {

void ensureApplication() {
    // These are static because QCoreApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "kavrun-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static std::unique_ptr<QCoreApplication> app(new QCoreApplication(argc, argv));
    }
}

QString writeInput(const uint8_t* data, size_t size, const QString& suffix) {
    const QString path =
        QDir::tempPath() + QString("/kavrun-fuzz-%1%2").arg(QCoreApplication::applicationPid()).arg(suffix);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
    }
    return path;
}

} // namespace fuzz
