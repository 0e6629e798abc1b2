#include "host/common/type_name.h"

#include "engine/lua/bind.h"

namespace Common::Template {

std::string FullTypeNameOf(const std::type_info& type) { return engine::lua::TypeName(type); }

}  // namespace Common::Template
