#pragma once
// Progress and completion of an asynchronous write of Lua-table text: total is the table's TotalWrite
// when the write starts; IsDone once the file is written and closed.
#include "host/common/async_progress.h"

namespace Common::Utils {

class WriteResult : public AsyncProgress {
 public:
  explicit WriteResult(float total) : AsyncProgress(total) {}
};

}  // namespace Common::Utils
