/*
 * Registers each administration screen with provideScreen. Each factory is wrapped in
 * singleScreen, which is given the screen's global pointer. Where a callback is given, it receives
 * the form and whether this call has just created it.
 */
#include "shell/admin_screens.h"

#include "shell/about_form.h"
#include "shell/audit_log_form.h"
#include "shell/screens.h"
#include "shell/settings_form.h"
#include "shell/sql_console.h"
#include "shell/users_form.h"

namespace shell {

void registerAdminScreens() {
    // The users screen opens its list when it is created.
    provideScreen<TForm4>(singleScreen<TForm4>(Form4, [] { return new TForm4(); }));
    // Only a newly created settings screen whose loaded() is false is closed at once; a screen
    // that already existed is left as it is.
    provideScreen<TForm26>(singleScreen<TForm26>(Form26, [] { return new TForm26(); },
                                                    [](TForm26& f, bool created) {
                                                        // Without its settings file the screen has nothing to show.
                                                        if (created && !f.loaded()) f.close();
                                                    }));
    provideScreen<TIslemLog>(singleScreen<TIslemLog>(IslemLog, [] { return new TIslemLog(); },
                                                       [](TIslemLog& f, bool created) {
                                                           // The list is opened only when the window is
                                                           // created; an existing window is not reopened here.
                                                           if (created) f.openList();
                                                       }));
    provideScreen<TForm31>(singleScreen<TForm31>(Form31, [] { return new TForm31(); }));
    provideScreen<TSqlForm>(singleScreen<TSqlForm>(SqlForm, [] { return new TSqlForm(); }));
}

} // namespace shell
