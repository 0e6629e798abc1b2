/*
 * Owns one Lua state and connects it to the reflection registry, so that scripts see registered
 * classes as tables and native values as boxes with metatables. The constructor opens the state
 * and hooks namespace tables; class tables and box metatables are filled in later, when a script
 * names a class or a value of it arrives. Calls from the host run under a message handler that
 * parks the traceback in the registry, from where the failure path collects it for the log.
 * FunctionRef keeps a Lua function by registry reference and hands that reference back through the
 * runtime's link, which Tick drains.
 */
#include "engine/lua/runtime.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/lua/box.h"
#include "engine/lua/native_modules.h"
#include "engine/lua/value.h"

namespace engine::lua {
namespace {

// The addresses of these two serve as registry keys, so their equal values do not matter, but they
// must stay separate objects.
const char kRuntimeKey = 0;
const char kTracebackKey = 0;

// Message handler: keeps the traceback beside the message, for the host's error format.
int MessageHandler(lua_State* L) {
  // Leaves the message with the traceback on top of it. The store below pops the traceback, so the
  // message is what gets returned as the error value.
  PushMessageAndTraceback(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
  return 1;
}

// Reads and clears the slot, so a later failure that never ran the handler (Lua skips it when out
// of memory) yields an empty string and not an old traceback.
std::string TakeTraceback(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
  std::string tb = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
  return tb;
}

// __index of boxes: getters (called at once), then methods, then the class's indexer.
int BoxIndex(lua_State* L) {
  // Upvalues in the order BuildMetatable pushes them: 1 methods, 2 getters, 3 indexer or nil. A
  // light userdata marks an accessor, so the type test tells a hit from a miss.
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
    // The getter must find the box alone, at index 1; its pointer was read before this drops it
    // from the stack.
    lua_settop(L, 1);
    return fn(L);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  if (lua_type(L, lua_upvalueindex(3)) == LUA_TLIGHTUSERDATA) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(3)));
    // The indexer needs the key as well, so box and key both stay.
    lua_settop(L, 2);
    return fn(L);
  }
  lua_pushnil(L);
  return 1;
}

// Mirrors BoxIndex for writes: upvalue 1 holds the setters, upvalue 2 the new-indexer or nil. A
// write that neither takes raises a Lua error, so a mistyped field name does not pass silently.
int BoxNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // Takes the key out, so the setter sees the box at 1 and the value at 2. The new-indexer
    // further down gets box, key and value untouched.
    lua_remove(L, 2);
    return fn(L);
  }
  lua_pop(L, 1);
  if (lua_type(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(2)));
    return fn(L);
  }
  const char* key = lua_tostring(L, 2);
  return luaL_error(L, "cannot set '%s': no such field or property", key ? key : "?");
}

// __index of class tables: static getters.
void BuildClassTable(lua_State* L, const reflect::ClassInfo* cls);

// Reading a name a namespace or class table lacks: the class of that full name, bound now (most
// registered classes are never used in a run, so class tables are made on first use). Leaves the value
// (nil when there is no such class) on the stack.
void PushLazyClass(lua_State* L, int table, std::string_view prefix) {
  // Checked by exact type because lua_tostring would accept a number too and turn it into a string
  // in place.
  if (lua_type(L, 2) != LUA_TSTRING) {
    lua_pushnil(L);
    return;
  }
  // Key "Button" read from the "Engine.UI" table gives "Engine.UI.Button".
  std::string full(prefix);
  full += '.';
  full += lua_tostring(L, 2);
  const reflect::ClassInfo* cls = reflect::Registry::Instance().FindFullName(full);
  if (!cls) {
    lua_pushnil(L);
    return;
  }
  BuildClassTable(L, cls);
  // BuildClassTable has stored the class under its full path, so the parent now holds it. The raw
  // read fetches it without entering __index again, and later reads of the name find the field
  // directly.
  lua_pushvalue(L, 2);
  lua_rawget(L, table);
}

// __index of a namespace table (upvalue 1: its path, "Engine.UI").
int NamespaceIndex(lua_State* L) {
  size_t n = 0;
  const char* path = lua_tolstring(L, lua_upvalueindex(1), &n);
  PushLazyClass(L, 1, std::string_view(path, n));
  return 1;
}

// __index of a class table: its static getters (upvalue 1), then its nested classes (upvalue 2: the
// class).
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
    // Static getters take no arguments, so the table and key are dropped.
    lua_settop(L, 0);
    return fn(L);
  }
  lua_pop(L, 1);
  const auto* cls = static_cast<const reflect::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  PushLazyClass(L, 1, cls->fullName);
  return 1;
}

int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // Removes the table, then the key, which leaves the value at index 1 for the static setter.
    lua_remove(L, 1);
    lua_remove(L, 1);
    return fn(L);
  }
  lua_pop(L, 1);
  // Stack is table, key, value here. A plain set would call this same __newindex again.
  lua_rawset(L, 1);  // scripts may add their own fields to a class table
  return 0;
}

// destroyValue is set for boxes that must destroy their value, and needs ptr, so it runs before
// the Box destructor. Lua frees the userdata's memory itself, hence the explicit destructor call
// and no delete.
int BoxGc(lua_State* L) {
  auto* b = static_cast<Box*>(lua_touserdata(L, 1));
  if (b->destroyValue) b->destroyValue(b->ptr);
  b->~Box();
  return 0;
}

// Tells a destroyed engine object by object() returning null, and then prints the class name
// without touching the object.
int BoxToString(lua_State* L) {
  auto* b = static_cast<Box*>(lua_touserdata(L, 1));
  const char* cls = b->cls ? b->cls->fullName.c_str() : "object";
  if (b->kind == reflect::ClassKind::EngineObject) {
    Object* o = b->object();
    if (!o) lua_pushfstring(L, "%s (destroyed)", cls);
    else lua_pushfstring(L, "%s '%s' (%d)", cls, o->name().c_str(), o->GetInstanceID());
  } else {
    lua_pushfstring(L, "%s: %p", cls, b->ptr);
  }
  return 1;
}

// Engine objects compare by handle, with no lookup of the object, so this also works once it is
// destroyed. Other pairs compare by address: two boxes holding separate copies of equal values are
// not equal.
int BoxEq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  if (!a || !b) {
    lua_pushboolean(L, 0);
    return 1;
  }
  if (a->kind == reflect::ClassKind::EngineObject && b->kind == reflect::ClassKind::EngineObject)
    lua_pushboolean(L, a->handle == b->handle);
  else
    lua_pushboolean(L, a->ptr == b->ptr);
  return 1;
}

// True for nil, a missing argument, or a box whose engine object is gone. Numbers, strings and
// boxes of other kinds give false.
int IsNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  Box* b = ToBox(L, 1);
  lua_pushboolean(L, b && b->kind == reflect::ClassKind::EngineObject && !b->object());
  return 1;
}

// Walks or creates the nested tables of a dotted path below the globals; leaves the last on the stack.
void PushPath(lua_State* L, const std::string& path) {
  lua_pushglobaltable(L);
  size_t start = 0;
  // For "Engine.UI" the first pass takes "Engine" and moves start to 7, the second takes "UI" and
  // stops. An empty path skips the loop and leaves the globals table.
  while (start <= path.size() && !path.empty()) {
    size_t dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    lua_pushlstring(L, part.data(), part.size());
    // Must be raw: a normal read of a missing class would reach NamespaceIndex, which calls
    // BuildClassTable and so this function again, without end. A value there that is not a table
    // is replaced by a new one.
    if (lua_rawget(L, -2) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    // Drops the parent, so one table is on the stack after each step.
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
}

// The class's chain, base first, so a derived class's member of the same name is set last and wins.
std::vector<const reflect::ClassInfo*> ChainBaseFirst(const reflect::ClassInfo* cls) {
  std::vector<const reflect::ClassInfo*> chain;
  for (const reflect::ClassInfo* c = cls; c; c = c->base) chain.push_back(c);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// A table of the chain's members of one kind: functions for methods, light userdata for accessors.
void PushMemberTable(lua_State* L, const std::vector<const reflect::ClassInfo*>& chain, reflect::MemberKind kind) {
  // Just a size hint: a name that a derived class overrides is counted twice but fills one slot.
  int count = 0;
  for (const reflect::ClassInfo* c : chain)
    for (const auto& m : c->members) count += m.kind == kind;
  lua_createtable(L, 0, count);
  for (const reflect::ClassInfo* c : chain)
    for (const auto& m : c->members) {
      if (m.kind != kind) continue;
      if (kind == reflect::MemberKind::Method) lua_pushcfunction(L, m.lua);
      else lua_pushlightuserdata(L, reinterpret_cast<void*>(m.lua));
      lua_setfield(L, -2, m.name.c_str());
    }
}

// Stores the finished metatable in the registry under the ClassInfo pointer and leaves the stack
// as it was. With the chain base first, the most derived indexer and new-indexer win.
void BuildMetatable(lua_State* L, const reflect::ClassInfo* cls) {
  const std::vector<const reflect::ClassInfo*> chain = ChainBaseFirst(cls);
  reflect::LuaFunction indexer = nullptr, newIndexer = nullptr;
  for (const reflect::ClassInfo* c : chain) {
    if (c->indexer) indexer = c->indexer;
    if (c->newIndexer) newIndexer = c->newIndexer;
  }

  lua_newtable(L);  // metatable
  lua_pushboolean(L, 1);
  lua_rawsetp(L, -2, &kBoxMark);

  // Push order fixes the upvalue numbers BoxIndex reads; nil stands in for a missing indexer to
  // keep the count at three.
  PushMemberTable(L, chain, reflect::MemberKind::Method);
  PushMemberTable(L, chain, reflect::MemberKind::Getter);
  if (indexer) lua_pushlightuserdata(L, reinterpret_cast<void*>(indexer));
  else lua_pushnil(L);
  lua_pushcclosure(L, BoxIndex, 3);
  lua_setfield(L, -2, "__index");

  PushMemberTable(L, chain, reflect::MemberKind::Setter);
  if (newIndexer) lua_pushlightuserdata(L, reinterpret_cast<void*>(newIndexer));
  else lua_pushnil(L);
  lua_pushcclosure(L, BoxNewIndex, 2);
  lua_setfield(L, -2, "__newindex");

  // Lua marks a userdata for finalization when its metatable is set, so __gc has to be in place
  // before any box receives this table.
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, BoxEq);
  lua_setfield(L, -2, "__eq");
  // Goes from derived to base. The class's own entries replace the defaults set above, such as
  // BoxEq, while a base's entry fills a name that is still empty.
  for (const reflect::ClassInfo* c = cls; c; c = c->base)
    for (auto& [name, fn] : c->metamethods) {
      if (lua_getfield(L, -1, name.c_str()) != LUA_TNIL && c != cls) {
        lua_pop(L, 1);
        continue;  // the derived class's own metamethod wins
      }
      lua_pop(L, 1);
      lua_pushcfunction(L, fn);
      lua_setfield(L, -2, name.c_str());
    }
  lua_pushstring(L, cls->fullName.c_str());
  lua_setfield(L, -2, "__name");
  lua_rawsetp(L, LUA_REGISTRYINDEX, cls);
}

// Uses the members of cls itself, not those of its bases. PushPath reuses a table already at that
// path, and the stack ends balanced.
void BuildClassTable(lua_State* L, const reflect::ClassInfo* cls) {
  PushPath(L, cls->fullName);
  for (const auto& m : cls->members) {
    if (m.kind != reflect::MemberKind::StaticMethod) continue;
    lua_pushcfunction(L, m.lua);
    lua_setfield(L, -2, m.name.c_str());
  }
  for (const auto& e : cls->enums) {
    lua_newtable(L);
    for (const auto& [name, value] : e.values) {
      lua_pushinteger(L, value);
      lua_setfield(L, -2, name.c_str());
    }
    lua_setfield(L, -2, e.name.c_str());
  }
  lua_newtable(L);  // class table's metatable
  lua_newtable(L);
  for (const auto& m : cls->members)
    if (m.kind == reflect::MemberKind::StaticGetter) {
      lua_pushlightuserdata(L, reinterpret_cast<void*>(m.lua));
      lua_setfield(L, -2, m.name.c_str());
    }
  // Upvalue 2 of StaticIndex, which uses fullName as the prefix for nested classes. It is a bare
  // pointer, so the ClassInfo has to outlive the state.
  lua_pushlightuserdata(L, const_cast<reflect::ClassInfo*>(cls));
  lua_pushcclosure(L, StaticIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_newtable(L);
  for (const auto& m : cls->members)
    if (m.kind == reflect::MemberKind::StaticSetter) {
      lua_pushlightuserdata(L, reinterpret_cast<void*>(m.lua));
      lua_setfield(L, -2, m.name.c_str());
    }
  lua_pushcclosure(L, StaticNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  // Makes Class(...) construct. Lua passes the called table first, so the constructor finds the
  // class table at 1 and the script's arguments from 2.
  if (cls->constructor) {
    lua_pushcfunction(L, cls->constructor);
    lua_setfield(L, -2, "__call");
  }
  lua_setmetatable(L, -2);
  // The class table knows its class, so AddComponent(Class) and GetComponent(Class) can take it.
  lua_pushlightuserdata(L, const_cast<reflect::ClassInfo*>(cls));
  // The metatable is already attached, so this new key goes through StaticNewIndex, which stores
  // it raw when no static setter has that name.
  lua_setfield(L, -2, "__class");
  lua_pop(L, 1);
}

}  // namespace

// Returns false for null and for static classes, which have no instances to box. On success
// nothing is left on the stack; the metatable is found in the registry under cls.
bool BuildClassMetatable(lua_State* L, const reflect::ClassInfo* cls) {
  if (!cls || cls->kind == reflect::ClassKind::Static) return false;
  BuildMetatable(L, cls);
  return true;
}

namespace {
Runtime* g_current = nullptr;
}

Runtime* Runtime::Current() { return g_current; }

// Order matters: the standard libraries come first because RegisterNativeModules needs package,
// and the new runtime becomes current before any binding. The one it displaces is kept in
// previous_ for the destructor.
Runtime::Runtime() : link_(std::make_shared<RuntimeLink>()) {
  previous_ = g_current;
  g_current = this;
  L_ = luaL_newstate();
  link_->L = L_;
  luaL_openlibs(L_);
  RegisterNativeModules(L_);
  lua_pushlightuserdata(L_, this);
  lua_rawsetp(L_, LUA_REGISTRYINDEX, &kRuntimeKey);
  // Identity cache with weak values: a script sees one box per object.
  lua_newtable(L_);
  lua_newtable(L_);
  // Lua clears weak values before it runs finalizers, so a box already handed to BoxGc cannot be
  // found here again.
  lua_pushstring(L_, "v");
  lua_setfield(L_, -2, "__mode");
  lua_setmetatable(L_, -2);
  lua_rawsetp(L_, LUA_REGISTRYINDEX, &kIdentityCache);
  BindClasses();
}

Runtime::~Runtime() {
  if (g_current == this) g_current = previous_;
  // Cleared before lua_close, because finalizers run during the close and may destroy
  // FunctionRefs; those then see a null state and queue nothing. References still pending need no
  // release, as the registry goes with the state.
  link_->L = nullptr;
  link_->pendingRelease.clear();
  lua_close(L_);
}

// Works from a coroutine too, since all threads of a state share the registry. Gives null for a
// state that no Runtime set up.
Runtime* Runtime::Of(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kRuntimeKey);
  auto* r = static_cast<Runtime*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return r;
}

void Runtime::BindClasses() {
  reflect::AutoRegister::RunAll();
  auto& classes = reflect::Registry::Instance().classes();
  // Outer classes before nested ones, so Outer.Inner lands in the outer class table.
  std::vector<std::pair<long, const reflect::ClassInfo*>> sorted;
  sorted.reserve(classes.size());
  // Depth is the number of dots: "Engine.UI.Button" has 2. The stable sort keeps registry order
  // within a depth.
  for (auto& c : classes) sorted.emplace_back(std::count(c->fullName.begin(), c->fullName.end(), '.'), c.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Metatables are built when a value of the class first reaches a script (BuildClassMetatable), class
  // tables when a script first names the class: namespace tables (every prefix of a full name that is
  // not itself a class) look their missing names up in the registry. Classes without a namespace are
  // globals, bound now.
  for (auto [depth, c] : sorted) {
    if (depth == 0) {
      BuildClassTable(L_, c);
      continue;
    }
    // "Engine.UI.Button" visits the prefixes "Engine" and "Engine.UI", not the full name itself.
    for (size_t dot = c->fullName.find('.'); dot != std::string::npos; dot = c->fullName.find('.', dot + 1)) {
      const std::string prefix = c->fullName.substr(0, dot);
      if (reflect::Registry::Instance().FindFullName(prefix)) break;  // a class: its table looks up its nested ones
      PushPath(L_, prefix);
      // Pushes nothing when there is no metatable, which is why that branch adds a nil. A
      // namespace hooked by an earlier class is left alone.
      if (!lua_getmetatable(L_, -1)) {
        lua_createtable(L_, 0, 1);
        lua_pushlstring(L_, prefix.data(), prefix.size());
        lua_pushcclosure(L_, NamespaceIndex, 1);
        lua_setfield(L_, -2, "__index");
        lua_setmetatable(L_, -2);
        lua_pushnil(L_);  // balance the pop below
      }
      lua_pop(L_, 2);
    }
  }
  PushPath(L_, "Engine");
  lua_pushcfunction(L_, IsNull);
  lua_setfield(L_, -2, "IsNull");
  lua_pop(L_, 1);
}

void Runtime::LogError(const std::string& message, const std::string& traceback) {
  Log::ErrorFormat("Lua exception : {0}\n {1}", message, traceback);
}

bool Runtime::DoString(const std::string& code, const std::string& chunkName, std::string& error) {
  lua_pushcfunction(L_, MessageHandler);
  int handler = lua_gettop(L_);
  // The "@" makes Lua treat the name as a file name, so messages start with "name:line:". A syntax
  // error fails here, before the handler can run, and is logged with an empty traceback.
  int status = luaL_loadbuffer(L_, code.data(), code.size(), ("@" + chunkName).c_str());
  std::string traceback;
  if (status == LUA_OK) {
    status = lua_pcall(L_, 0, 0, handler);
    if (status != LUA_OK) traceback = TakeTraceback(L_);
  }
  if (status != LUA_OK) {
    // Copied before the settop, which drops the Lua string that the pointer refers to.
    std::string msg = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "error";
    lua_settop(L_, handler - 1);
    LogError(msg, traceback);
    lastError_ = msg;
    error = msg;
    return false;
  }
  lua_settop(L_, handler - 1);
  return true;
}

bool Runtime::DoFile(const std::string& path, std::string& error) {
  // Binary mode hands Lua the file's bytes without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string msg = "cannot open " + path;
    LogError(msg, "");
    error = msg;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return DoString(ss.str(), path, error);
}

// True for functions alone; a table with __call counts as absent.
bool Runtime::HasGlobal(const char* name) {
  bool is = lua_getglobal(L_, name) == LUA_TFUNCTION;
  lua_pop(L_, 1);
  return is;
}

// False means either no such function, which is not logged, or an error in the call, which
// ProtectedCall logs. HasGlobal tells the two apart.
bool Runtime::CallGlobal(const char* name) {
  if (lua_getglobal(L_, name) != LUA_TFUNCTION) {
    lua_pop(L_, 1);
    return false;
  }
  return ProtectedCall(L_, 0, 0);
}

bool Runtime::CallGlobal(const char* name, double arg) {
  if (lua_getglobal(L_, name) != LUA_TFUNCTION) {
    lua_pop(L_, 1);
    return false;
  }
  // Arrives as a float, so 3 prints as 3.0 in the script.
  lua_pushnumber(L_, arg);
  return ProtectedCall(L_, 1, 0);
}

void Runtime::Tick() {
  // Takes the list out first, so a reference queued during the loop waits for the next Tick. The
  // clear puts the moved-from list in a known state.
  auto pending = std::move(link_->pendingRelease);
  link_->pendingRelease.clear();
  for (int ref : pending) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

bool ProtectedCall(lua_State* L, int nargs, int nresults) {
  // With 5 values on the stack and 2 arguments, base is 3: the handler goes in at 3 and the
  // function moves to 4. Success removes the handler, leaving the results from 3; failure cuts the
  // stack back to 2 and leaves no results.
  int base = lua_gettop(L) - nargs;  // the function's index
  lua_pushcfunction(L, MessageHandler);
  lua_insert(L, base);
  int status = lua_pcall(L, nargs, nresults, base);
  if (status != LUA_OK) {
    std::string tb = TakeTraceback(L);
    std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
    lua_settop(L, base - 1);
    if (Runtime* r = Runtime::Of(L)) r->SetLastError(msg);
    Runtime::LogError(msg, tb);
    return false;
  }
  lua_remove(L, base);
  return true;
}

FunctionRef::FunctionRef(lua_State* L, int idx) {
  Runtime* r = Runtime::Of(L);
  if (r) link_ = r->link();
  // luaL_ref pops what it stores, so it gets a copy and the caller's stack stays as it was.
  lua_pushvalue(L, idx);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

FunctionRef::~FunctionRef() {
  // Queues the reference and leaves luaL_unref to Tick, since this destructor may run inside a Lua
  // finalizer. After the runtime is gone, L is null and there is nothing to release.
  if (link_ && link_->L && ref_ != LUA_NOREF) link_->pendingRelease.push_back(ref_);
}

lua_State* FunctionRef::state() const { return link_ ? link_->L : nullptr; }

// On true the function is on top of the runtime's main state, which L now names, even if the
// reference was made from a coroutine. On false L is null and nothing was pushed.
bool FunctionRef::Push(lua_State*& L) const {
  L = state();
  if (!L) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return true;
}

// Expects the error value at index 1, as in a message handler. A value that is neither string nor
// number is described by its __tostring if that yields a string, otherwise by its type name.
void PushMessageAndTraceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) msg = lua_tostring(L, -1);
    else msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  lua_pushstring(L, msg);
  // Level 0 would be the running handler itself, so the trace starts one level up.
  luaL_traceback(L, L, nullptr, 1);
}

}  // namespace engine::lua
