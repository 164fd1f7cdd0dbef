#include "shell/user_steps.h"

#include "platform/ib/ib.h"
#include "shell/user_queries.h"

namespace shell::users {

void openList(ib::Database& db, ib::Transaction& tr, ib::Query& q) {
    q.close();
    if (giveMissingKeys(db, tr) > 0) tr.commitRetaining();
    openAll(q);
}

} // namespace shell::users
