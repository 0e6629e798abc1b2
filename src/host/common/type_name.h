#pragma once
// The full type name of a C++ type as scripts spell it: namespaces joined by dots.
#include <string>
#include <typeinfo>

namespace Common::Template {

std::string FullTypeNameOf(const std::type_info& type);

template <typename T>
std::string FullTypeName() {
  return FullTypeNameOf(typeid(T));
}

}  // namespace Common::Template
