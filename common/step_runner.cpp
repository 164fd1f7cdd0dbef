#include "common/step_runner.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <exception>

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

namespace {

// A failure that is not the database's: a mistake of the program. The user
// reads that the action was not done; the log keeps what and where.
void showProgramError(const QString& what, const QString& lead, const Place& where) {
    programLog().LogError(QStringLiteral("Program hatası: %1 | Yer: %2").arg(what, placeText(where)));
    dialogs().errorWithDetails(appTitle(), lead + kNotDoneText, what);
}

} // namespace

namespace detail {

bool runStep(const std::function<void()>& step, const QString& lead, const Place& where) {
    try {
        step();
        return true;
    } catch (const StepAbandoned&) {
    } catch (const ib::Error& e) {
        // An error without a text is a stop of the program's own, raised
        // inside a post (where a data-aware edit may run it too) once the
        // user has been told: abandoned, like StepAbandoned.
        if (!e.message().isEmpty()) showDbError(e, lead);
    } catch (const std::exception& e) {
        showProgramError(QString::fromLocal8Bit(e.what()), lead, where);
    } catch (...) {
        showProgramError(QStringLiteral("bilinmeyen hata"), lead, where);
    }
    return false;
}

} // namespace detail

} // namespace ui
