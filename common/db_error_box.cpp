// showDbError: the database error's sentence in a message box (db_error.h).
#include "common/db_error.h"

#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"

namespace ui {

void showDbErrorIn(const QString& title, const ib::Error& e, const QString& lead, const QString& tail) {
    // Logged first, so the line is there whatever the dialog leads to.
    logDbError(e);
    const QString text = lead + detail::userText(e) + tail;
    const QString details = dbErrorDetails(e);
    if (details.isEmpty() || details == text)
        dialogs().error(title, text);
    else
        dialogs().errorWithDetails(title, text, details);
}

void showDbError(const ib::Error& e, const QString& lead) {
    showDbErrorIn(appTitle(), e, lead);
}

void showDbError(const ib::Error& e) {
    showDbError(e, QString());
}

} // namespace ui
