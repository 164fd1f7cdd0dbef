#include "common/step_runner.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"

#include <exception>

namespace ui {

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
