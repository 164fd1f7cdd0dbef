// The runner's parts without a message box (kv_common_core): a step stops
// with abandonStep() and the log names places with placeText() whether or
// not a screen runs it (step_runner.h).
#include "common/step_runner.h"

namespace ui {

void abandonStep() {
    throw StepAbandoned{};
}

QString placeText(const Place& where) {
    const QString file = QString::fromUtf8(where.file ? where.file : "").replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (file.isEmpty() || where.line == 0) return QString();
    // The folder and the file's name: enough to find it, the same on every machine.
    const int last = file.lastIndexOf(QLatin1Char('/'));
    const int folder = last > 0 ? file.lastIndexOf(QLatin1Char('/'), last - 1) : -1;
    return file.mid(folder + 1) + QLatin1Char(':') + QString::number(where.line);
}

} // namespace ui
