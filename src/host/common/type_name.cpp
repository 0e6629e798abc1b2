/*
 * Gets the name of a type from the engine's reflection by type_info.
 */
#include "host/common/type_name.h"

#include "engine/core/reflect.h"

namespace Common::Template {

std::string FullTypeNameOf(const std::type_info& type) { return engine::reflect::TypeName(type); }

}  // namespace Common::Template
