#pragma once
// Progress and result of an asynchronous read of Lua-table text.
#include <memory>

#include "host/common/async_progress.h"

namespace Common::Utils {

class LuaDataTable;

class ParseResult : public AsyncProgress {
 public:
  // total: the length of the text to be read; obj: the root table the worker fills.
  ParseResult(float total, std::shared_ptr<LuaDataTable> obj) : AsyncProgress(total), m_pObj(std::move(obj)) {}

  // The root table; set when the read starts, complete only once IsDone() is true.
  const std::shared_ptr<LuaDataTable>& Obj() const { return m_pObj; }

 private:
  const std::shared_ptr<LuaDataTable> m_pObj;
};

}  // namespace Common::Utils
