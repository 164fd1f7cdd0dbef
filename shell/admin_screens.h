// Menu wiring of the administration screens: users and rights, settings,
// audit log, about box and the SQL console. Called once at start-up, before
// the main form is created.
#pragma once

namespace shell {

void registerAdminScreens();

} // namespace shell
