// How a dataset's open() waits for its select. By default the select runs on
// the calling thread. A runner may hand `work` to another thread and keep the
// window alive meanwhile; it returns only when work has finished and rethrows
// what work threw. While work runs the dataset's state, rows and fields stay
// as they were, so views bound to it may go on painting.
//
//   ib::setSelectRunner(*query, [](const std::function<void()>& work) { ... });
#pragma once

#include <functional>

namespace ib {

class Query;

using SelectRunner = std::function<void(const std::function<void()>& work)>;
void setSelectRunner(Query& query, SelectRunner runner);

} // namespace ib
