// The session value of the running program (kv::Session, common/session.h),
// filled from what the main window and the data module hold: the shop
// connection and its transaction, the logged-in user, the configuration
// fields and the exchange rates. A screen takes one where it calls a step;
// the step itself never reads the main window.
//
//   backoffice::labels::optionsFromSettings(shell::currentSession(), true, true);
#pragma once

#include "common/session.h"

#include <QStringList>

namespace ib {
class Query;
}

namespace shell {

// What the main window (Form3) and the data module (dm1) hold now; the parts
// that are not there (no main window, no data module) stay empty.
kv::Session currentSession();
// Only the configuration fields of the main window (empty without one).
kv::Settings currentSettings();

// The shop's name the main window read from the firm row after the login
// (shown in its title and status panel 5); tests set it as the login does.
void setFirmName(const QString& name);
QString firmName();

// The user of the last good login, the name status panel 1 shows: whose
// rights row the main window keeps open and for whom it writes "LOGOUT".
// The login sets it with the panel (tests as the login does); the settings
// that name a user (KULLANICI) may change after it, this does not.
void setLoggedInUser(const QString& name);
QString loggedInUser();

// For a guarded screen reached from another screen than its entry: the
// main window reads the user's rights row again and tests the columns in
// order; the first one that is not "E" shows the refusal balloon and gives
// false. False without a main window.
bool userHasRights(const QStringList& columns);
// The logged-in user's rights row (KUL) the main window keeps open; it may
// be closed (an entry that closes it after its gate). nullptr without a
// main window.
ib::Query* rightsRow();

} // namespace shell
