#pragma once
// An owner of loads: any object, compared by identity. It keeps what it names alive while a map of the
// resource manager holds it, so an identity is never reused by another object while recorded.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace Common::Utils {

class Refer {
 public:
  Refer() = default;
  Refer(std::nullptr_t) {}
  // A host object held by shared_ptr: identity is the most-derived object.
  template <typename T>
  Refer(const std::shared_ptr<T>& object) : id_(MostDerived(object.get())), keep_(object) {}
  // An engine object: identity is its handle, which outlives the object, so a destroyed owner keeps
  // its identity.
  Refer(const engine::Object* object) : id_(object ? object->handle().get() : nullptr) {
    if (object) keep_ = object->handle();
  }
  // Any other identity (a script value); `keep` holds it.
  Refer(const void* id, std::shared_ptr<void> keep) : id_(id), keep_(std::move(keep)) {}

  explicit operator bool() const { return id_ != nullptr; }
  const void* id() const { return id_; }
  const std::shared_ptr<void>& keep() const { return keep_; }
  bool operator==(const Refer& other) const { return id_ == other.id_; }

 private:
  template <typename T>
  static const void* MostDerived(const T* p) {
    if constexpr (std::is_polymorphic_v<T>) return p ? dynamic_cast<const void*>(p) : nullptr;
    else return p;
  }
  const void* id_ = nullptr;
  std::shared_ptr<void> keep_;
};

struct ReferHash {
  size_t operator()(const Refer& r) const { return std::hash<const void*>()(r.id()); }
};

}  // namespace Common::Utils
