#include "shell/backup_steps.h"

#include "platform/ib/ib.h"
#include "shell/admin_queries.h"

namespace backup {

void emptyStockWorkTable(ib::Database& db, ib::Transaction& tr) {
    shell::rebuildStockWorkTable(db, tr);
    tr.commitRetaining();
}

} // namespace backup
