#pragma once
// Binds a scene object to a script object: a script class makes an instance (registered by the scripts
// in luaComponentMap[class][instance]), which gets the component as its owner and the configured numbers.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/lua/value.h"

struct lua_State;

namespace Framework::Lua {

struct LuaKeyValue {
  LuaKeyValue() = default;
  LuaKeyValue(std::string key, float value) : Key(std::move(key)), Value(value) {}
  std::string Key;
  float Value = 0;
};

// A script table seen as a component's script side: each call runs table:Name(args...); a table without
// the function fails with "no such function Name". Errors are thrown as std::runtime_error.
class LuaComponentReflection {
 public:
  // The value at `index` of L's stack (a table).
  LuaComponentReflection(lua_State* L, int index);

  void Awake() { Call("Awake"); }
  void OnEnable() { Call("OnEnable"); }
  void Start() { Call("Start"); }
  void FixedUpdate() { Call("FixedUpdate"); }
  void Update() { Call("Update"); }
  void LateUpdate() { Call("LateUpdate"); }
  void OnDisable() { Call("OnDisable"); }
  void OnDistroy() { Call("OnDistroy"); }
  std::string CreateInst(const std::string& className);
  void DestroyInst(const std::string& instName);
  void LinkValue(const std::string& key, float value);
  void SetOwner(engine::Component* owner);
  engine::Component* owner();
  // Pushes the table; false when the runtime is gone.
  bool Push(lua_State*& L) const { return ref_.Push(L); }

 private:
  // Calls the named function with the table first; leaves `results` values on the stack of the
  // returned state.
  template <typename... A>
  lua_State* Call(const char* name, int results, const A&... args);
  void Call(const char* name) { Call(name, 0); }
  engine::lua::FunctionRef ref_;
};

class LuaBridge : public engine::Behaviour {
 public:
  std::string ScriptName = "DefaultName";
  std::vector<LuaKeyValue> LuaKV;

  // Binds (once) and calls the instance's Awake; a failure is logged and leaves no instance. Runs when
  // the component first becomes enabled: the engine's creation hook comes before template fields are set.
  void BindAndAwake();
  void OnEnable() override {
    if (awakened_) return;
    awakened_ = true;
    BindAndAwake();
  }
  // Runs the instance's OnDistroy and DestroyInst, then forgets the instance name.
  void OnDistroy();
  static std::shared_ptr<LuaComponentReflection> GetInst(const std::string& className, const std::string& instName);

  const std::string& instName() const { return _instName; }
  const std::shared_ptr<LuaComponentReflection>& luaObj() const { return _luaObj; }

 private:
  std::string _instName;
  std::shared_ptr<LuaComponentReflection> _luaObj;
  bool awakened_ = false;
};

}  // namespace Framework::Lua
