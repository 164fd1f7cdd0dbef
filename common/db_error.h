// The application's standard handling of a database error. Every screen's
// catch site comes here:
//
//   try {
//       ...
//   } catch (const ib::Error& e) {
//       ui::showDbError(e);
//       return false;
//   }
//
// The user reads Firebird's own text, unchanged, under the program's title
// (ui::appTitle()); the program log (shell/log/program_log.h) gets one line
// with the SQLCODE, the GDS code and the statement that failed. A lock
// conflict (another user's transaction holds the row) is the one exception:
// the user reads kConflictText, in Turkish, and may try again; the log line
// keeps Firebird's text. A lost connection to the server (ib::Error::
// connectionLost) is the other: the user reads kConnectionLostText, and the
// handler set with setConnectionLostHandler (the data module's) is told, so
// the program connects again once the server answers.
#pragma once

#include <QString>

#include <functional>

namespace ib {
class Error;
}

namespace ui {

// What the user reads when another user's change held a row the action needed.
inline const QString kConflictText =
    QStringLiteral("Kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; işlem yapılamadı.\n"
                   "Biraz sonra tekrar deneyin.");

// What the user reads when the connection to the database server is gone.
inline const QString kConnectionLostText =
    QStringLiteral("Sunucu bağlantısı koptu; işlem yapılamadı ve yarım kalan hiçbir değişiklik kaydedilmedi.\n"
                   "Sunucu yeniden yanıt verdiğinde program kendiliğinden yeniden bağlanır; "
                   "sonra işlemi tekrarlayın.");

// Called (on the main thread) for every error of a lost connection that
// reaches showDbError or logDbError, before the message is shown.
void setConnectionLostHandler(std::function<void()> handler);

// The error is a lock or update conflict with another transaction (deadlock,
// lock conflict on a no-wait transaction, update conflict).
bool isLockConflict(const ib::Error& e);

void showDbError(const ib::Error& e);
// What showDbError shows of the error, for the few places that show it their
// own way (data-aware edits and grids); a lost connection is also told to the
// handler, as showDbError does.
QString dbErrorText(const ib::Error& e);
// The same with a sentence of the screen's own before Firebird's text
// (lead + text), for the messages that say first what could not be done.
void showDbError(const ib::Error& e, const QString& lead);
// Only the log line: for the few places that go on without telling the user
// (ending the program, retrying a connection).
void logDbError(const ib::Error& e);

// The line showDbError writes to the program log.
QString dbErrorLogLine(const ib::Error& e);

} // namespace ui
