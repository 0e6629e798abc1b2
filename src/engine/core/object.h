#pragma once
// Base of every engine object: a process-unique instance id, a name, and the weak handle Ref<T>.
#include <memory>
#include <string>

namespace engine {

namespace reflect {
struct ClassInfo;
}

class Object;

// Shared by every Ref to one object; the object clears it when it goes away.
struct ObjectHandle {
  Object* object = nullptr;
  int id = 0;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return handle_->id; }
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  // True once Destroy was asked for (the object may still be alive until the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

  // The registered class of the dynamic type, for scripts and templates; null if unregistered.
  virtual const reflect::ClassInfo* GetClass() const;

  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }

  // Deferred: the object goes away at the end of the frame. Immediate: now.
  static void Destroy(Object* object);
  static void DestroyImmediate(Object* object);

 protected:
  friend class World;
  bool destroyRequested_ = false;

 private:
  std::shared_ptr<ObjectHandle> handle_;
  std::string name_;
};

// Weak handle: after the object is destroyed it compares equal to null.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* object) : handle_(object ? object->handle() : nullptr) {}
  template <typename U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  T* get() const { return handle_ && handle_->object ? static_cast<T*>(handle_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <typename U>
  bool operator==(const Ref<U>& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  int id() const { return handle_ ? handle_->id : 0; }
  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }

 private:
  std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace engine
