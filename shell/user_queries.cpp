#include "shell/user_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace shell::users {

int giveMissingKeys(ib::Database& db, ib::Transaction& tr) {
    return ib::exec(db, tr,
                    QStringLiteral("update KUL set KULID = gen_id(GEN_KUL_ID, 1) where KULID is null"));
}

void openAll(ib::Query& q) {
    q.close();
    q.setSQL(QStringLiteral("select * from KUL"));
    q.open();
}

} // namespace shell::users
