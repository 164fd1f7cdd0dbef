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
// The user reads a Turkish sentence under the program's title
// (ui::appTitle()), never the engine's English:
//   - a condition of the engine a screen can meet (a duplicate key, a record
//     still in use or one that is gone, an empty required field, a value a
//     rule refuses, another user's lock, a text or number too large, an
//     exception of the shop database's own procedures) has its own sentence
//     (dbErrorText); any other engine error reads "Veritabanı hatası";
//     the engine's own text is kept under the box's details;
//   - the data layer's own sentences (a letter in a number, an empty list)
//     are Turkish already and are shown as they are;
//   - a mistake of the program's code (a field that is not in the dataset)
//     reads "İşlem yapılamadı." with the layer's text in the details.
// A lost connection to the server (ib::Error::connectionLost) reads
// kConnectionLostText, and the handler set with setConnectionLostHandler (the
// data module's) is told, so the program connects again once the server
// answers.
// The program log (shell/log/program_log.h) gets one line with the SQLCODE,
// the GDS code, the original text and the statement that failed.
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
// What the user reads for an engine error without a sentence of its own.
inline const QString kDbErrorText = QStringLiteral("Veritabanı hatası");
// What the user reads for a mistake of the program's own code.
inline const QString kNotDoneText = QStringLiteral("İşlem yapılamadı.");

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

// The Turkish sentence the user reads for the error, for the few places
// that show it their own way (data-aware edits and grids); a lost connection
// is also told to the handler, as showDbError does.
QString dbErrorText(const ib::Error& e);
// What the box keeps under its details: the engine's or the programmer's
// text; empty for the layer's own Turkish sentences.
QString dbErrorDetails(const ib::Error& e);

// The message box (db_error_box.cpp, kv_common: a box is a widget; the
// texts and the log line here are in kv_common_core).
void showDbError(const ib::Error& e);
// The same with a sentence of the screen's own before the error's
// (lead + text), for the messages that say first what could not be done.
void showDbError(const ib::Error& e, const QString& lead);
// The same under a screen's own title, with a sentence after the error's
// too (lead + text + tail).
void showDbErrorIn(const QString& title, const ib::Error& e, const QString& lead = {},
                   const QString& tail = {});
// An error of another database than the shop's own (a branch's, on the
// second connection): the Turkish sentence as dbErrorText gives it, except
// that a lost or refused connection reads kOtherServerLostText; and its log
// line. Neither tells the lost-connection handler: the program's own
// connection is not affected.
inline const QString kOtherServerLostText =
    QStringLiteral("Sunucu ile bağlantı kurulamadı ya da bağlantı koptu.");
QString otherDatabaseErrorText(const ib::Error& e);
void logOtherDatabaseError(const ib::Error& e);

// Only the log line: for the few places that go on without telling the user
// (ending the program, retrying a connection).
void logDbError(const ib::Error& e);

// The line showDbError writes to the program log: the codes, the engine's
// text, the statement and the place in the program it was raised
// (" | Yer: sales/till_returns.cpp:212").
QString dbErrorLogLine(const ib::Error& e);

namespace detail {
// What the user reads of the error, telling no one of a lost connection.
QString userText(const ib::Error& e);
} // namespace detail

} // namespace ui
