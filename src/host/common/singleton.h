#pragma once
// The plain singleton: created on first use of Instance; a second construction is misuse.
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "host/common/singleton_exception.h"
#include "host/common/type_name.h"

namespace Common::Template {

template <typename T>
class Singleton {
 public:
  virtual ~Singleton() = default;

  // Creates T on first use. Init runs before the object is reachable through Instance.
  static std::shared_ptr<T> Instance() {
    if (!slot_) {
      auto created = std::make_shared<T>();
      created->Init();
      slot_ = std::move(created);
    }
    return slot_;
  }

  virtual void Init() { engine::Log::Info("init"); }

  // True until the first Instance, and again after Release.
  static bool IsNull() { return slot_ == nullptr; }

  // For tests and shutdown: forgets the instance, so the next Instance creates a new one.
  static void Release() { slot_.reset(); }

 protected:
  Singleton() {
    if (slot_) throw SingletonException("This" + FullTypeName<T>() + "Singleton Instance is not null !!!!!");
  }

 private:
  static inline std::shared_ptr<T> slot_;
};

}  // namespace Common::Template
