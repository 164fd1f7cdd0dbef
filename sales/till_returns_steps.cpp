#include "sales/till_returns_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "sales/till_returns_queries.h"

namespace sales::returns {

bool offsetAgainstReturn(ib::Database& db, ib::Transaction& tr, qint64 returnId, const QString& usedNote,
                         const std::function<void()>& offset) {
    {
        ib::Action reserve(db, tr);
        if (!claimEmptyNote(db, tr, returnId, usedNote)) return false;
        reserve.commit();
    }
    try {
        offset();
    } catch (...) {
        // The sale did not take the offset: the return is free again.
        ib::inAction(db, tr, [&] { releaseNote(db, tr, returnId, usedNote); });
        throw;
    }
    return true;
}

} // namespace sales::returns
