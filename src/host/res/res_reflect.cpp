// Script registration of the resource manager, its load handles and load kinds, and the catalog
// extensions. Owners from scripts are any table, function, userdata or host/engine object.
#include "engine/lua/bind.h"
#include "engine/lua/runtime.h"
#include "host/res/asset_catalog_ex.h"
#include "host/res/material_util.h"
#include "host/res/res_manager.h"
#include "host/res/sync_resource_location.h"
#include "host/common/lua_call.h"

namespace Common::Utils {

// A script callback whose error ends the dispatch that called it: the error travels on to whoever
// started the dispatch (the requesting script, or the loading task, which logs it with its traceback).
struct RaisingCallback {
  // Empty when the script gave no callback. LuaLoad and LuaLoadInstantiate move it out and hand it
  // to the manager as a plain ObjectCallback, so an exception thrown inside it passes through the
  // manager's dispatch code like any other C++ exception.
  std::function<void(engine::Object*)> fn;
};

}  // namespace Common::Utils

namespace engine::lua {

// Both Get functions below turn a missing or nil argument into an empty value, which is what
// marking these types as optional relies on.
template <>
struct IsOptional<Common::Utils::Refer> : std::true_type {};
template <>
struct IsOptional<Common::Utils::RaisingCallback> : std::true_type {};

// Turns a script value into an owner: an address that identifies it, plus a shared pointer that
// goes with it. The same value must give the same address every time, otherwise AUnload would not
// find the entry that an earlier load made for that owner.
template <>
struct Value<Common::Utils::Refer> {
  // Numbers and booleans are refused because they have no address: lua_topointer gives null for
  // them, so all such owners would fall together into one.
  static bool Is(lua_State* L, int i) {
    const int t = lua_type(L, i);
    return t == LUA_TNONE || t == LUA_TNIL || t == LUA_TTABLE || t == LUA_TFUNCTION || t == LUA_TUSERDATA ||
           t == LUA_TTHREAD || t == LUA_TLIGHTUSERDATA;
  }
  static Common::Utils::Refer Get(lua_State* L, int i, ArgError& e) {
    using Common::Utils::Refer;
    // This test comes before Is because Is accepts none and nil as well; without it they would
    // reach the identity code below, where there is no value to take an address from.
    if (lua_isnoneornil(L, i)) return Refer();
    if (!Is(L, i)) {
      e.Fail("owner (a table, function or object)");
      return Refer();
    }
    // For boxed objects the identity is the address of the native object, not of the script's box,
    // so two boxes around one object name the same owner. A host box whose pointer is null falls
    // through and is identified by the box itself.
    if (Box* b = ToBox(L, i)) {
      if (b->kind == reflect::ClassKind::EngineObject) return Refer(b->handle.get(), b->handle);
      if (b->kind == reflect::ClassKind::HostObject && b->ptr) return Refer(b->ptr, b->owner);
    }
    // Any other value is its own identity; the reference keeps it from being collected and reused.
    return Refer(lua_topointer(L, i), std::make_shared<FunctionRef>(L, i));
  }
};

template <>
struct Value<Common::Utils::RaisingCallback> {
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_type(L, i) == LUA_TFUNCTION; }
  // Wraps a script function so that a failure inside it comes out as a ScriptCallbackError. Nil or
  // nothing gives an empty callback, not an error; any other non-function fails the argument.
  static Common::Utils::RaisingCallback Get(lua_State* L, int i, ArgError& e) {
    if (lua_isnoneornil(L, i)) return {};
    if (lua_type(L, i) != LUA_TFUNCTION) {
      e.Fail("function");
      return {};
    }
    // std::function needs a copyable target, so the reference is held through a shared pointer:
    // copies of the callback share one reference to the script function, and it is dropped with
    // the last copy.
    auto ref = std::make_shared<FunctionRef>(L, i);
    return {[ref](engine::Object* result) {
      lua_State* S = nullptr;
      // Push also sets S, the state to call on. When it reports false there is nothing to call,
      // and the result is dropped without an error.
      if (!ref->Push(S)) return;
      Value<engine::Object*>::Push(S, result);
      // The protected call hands a script error back as a value. Throwing it from here as a C++
      // exception unwinds the native frames up to the dispatch's caller, so callbacks due later in
      // the same dispatch do not run unless something in between catches it.
      if (auto failure = Common::Utils::CallProtected(S, 1)) throw Common::Utils::ScriptCallbackError(std::move(*failure));
    }};
  }
};

// Keys for the catalog system: a sequence of texts and locations.
template <>
struct Value<Common::Utils::CatalogKeys> {
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_type(L, i) == LUA_TTABLE; }
  static Common::Utils::CatalogKeys Get(lua_State* L, int i, ArgError& e) {
    Common::Utils::CatalogKeys keys;
    // No list counts as an empty list, so the caller gets keys for which empty() is true.
    if (lua_isnoneornil(L, i)) return keys;
    if (lua_type(L, i) != LUA_TTABLE) {
      e.Fail("list of keys");
      return keys;
    }
    // The index must be made absolute before the loop: with -1, the lua_rawgeti below would push
    // an element and -1 would then mean that element instead of the list.
    i = lua_absindex(L, i);
    // Length and elements are read raw, so __len and __index metamethods have no effect. A nil
    // hole inside the counted length fails the argument, as it is neither a text nor a location.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    // The loop ends at the first bad element, and the keys read so far are still returned;
    // e.failed is what tells a partial list from a whole one.
    for (lua_Integer k = 1; k <= n && !e.failed; ++k) {
      lua_rawgeti(L, i, k);
      // lua_type is used because lua_isstring would also accept numbers; a number in the list
      // therefore goes on to the location branch and is rejected there.
      if (lua_type(L, -1) == LUA_TSTRING) {
        keys.keys.emplace_back(lua_tostring(L, -1));
      } else if (auto location = Value<std::shared_ptr<engine::Location>>::Get(L, -1, e)) {
        keys.locations.push_back(std::move(location));
      } else {
        e.Fail("list of keys (texts or locations)");
      }
      // Pops the element on every path, the failing one included, so the stack is level again when
      // the function returns.
      lua_pop(L, 1);
    }
    return keys;
  }
  // Writes the texts first and the locations after them. The mixed order of a script's list is
  // lost on a round trip: {"a", location, "b"} is read as two texts and one location and comes
  // back as {"a", "b", location}.
  static void Push(lua_State* L, const Common::Utils::CatalogKeys& keys) {
    lua_createtable(L, static_cast<int>(keys.keys.size() + keys.locations.size()), 0);
    // One counter runs through both loops, so the result is a sequence without holes: two texts
    // take slots 1 and 2, and the first location takes slot 3.
    lua_Integer k = 1;
    for (const auto& key : keys.keys) {
      lua_pushlstring(L, key.data(), key.size());
      lua_rawseti(L, -2, k++);
    }
    for (const auto& location : keys.locations) {
      Value<std::shared_ptr<engine::Location>>::Push(L, location);
      lua_rawseti(L, -2, k++);
    }
  }
};

}  // namespace engine::lua

namespace Common::Utils {
namespace {

using OpPtr = std::shared_ptr<engine::AsyncOp>;
using ScriptOpCallback = std::function<void(OpPtr)>;

// Puts the operation in a new heap box for the script. The pointer is not null even for an empty
// operation, and two calls for one operation give two different boxes, so comparing pointers does
// not tell whether the operations are the same.
OpPtr Share(engine::AsyncOp op) { return std::make_shared<engine::AsyncOp>(std::move(op)); }
// A null box becomes an empty operation, so the manager's by-value parameters can be filled
// whatever the script passes.
engine::AsyncOp Unshare(const OpPtr& op) { return op ? *op : engine::AsyncOp(); }
// An empty callback has to stay empty. Wrapped in the lambda it would look set, and calling it
// would throw std::bad_function_call.
ResManager::OpCallback Adapt(ScriptOpCallback callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](engine::AsyncOp op) { callback(Share(std::move(op))); };
}

std::shared_ptr<ResManager> Instance() { return ResManager::Instance(); }

// Default arguments are lost when a function is bound through its pointer, so they are repeated
// here and must be kept equal to those in the ResManager declaration: not synchronous, but queued.
OpPtr LuaLoad(ResManager& m, const std::string& key, Refer refer, RaisingCallback callback,
              std::optional<bool> synchronous, std::optional<bool> queued) {
  return Share(m.LuaAPI_Load(key, refer, std::move(callback.fn), synchronous.value_or(false), queued.value_or(true)));
}
OpPtr LuaLoadInstantiate(ResManager& m, const std::string& key, Refer refer, RaisingCallback callback,
                         std::optional<bool> synchronous, std::optional<bool> queued) {
  return Share(m.LuaAPI_LoadInstantiateObject(key, refer, std::move(callback.fn), synchronous.value_or(false),
                                              queued.value_or(true)));
}
// The fallbacks 0, true and 100 repeat the defaults of AAS_LoadSceneAsync and have to change
// together with them.
OpPtr LoadScene(ResManager& m, const std::string& key, std::optional<int> mode, std::optional<bool> activate,
                std::optional<int> priority) {
  return Share(m.AAS_LoadSceneAsync(key, mode.value_or(0), activate.value_or(true), priority.value_or(100)));
}
OpPtr UnloadScene(ResManager& m, OpPtr scene, std::optional<bool> autoRelease) {
  return Share(m.UnloadSceneAsync(Unshare(scene), autoRelease.value_or(true)));
}
void AUnload(ResManager& m, Refer refer) { m.AUnload(refer); }
void ReleaseOp(ResManager& m, OpPtr op) { m.Release(Unshare(op)); }
void ReferenceOp(ResManager& m, OpPtr op, Refer refer) { m.CreateReference(Unshare(op), refer); }
void ReferenceInfo(ResManager& m, std::shared_ptr<CatalogAssetInfoI> info, Refer refer) {
  m.CreateReference(info, refer);
}
std::optional<std::vector<std::shared_ptr<CatalogAssetInfoI>>> RemoveReference(ResManager& m, Refer refer) {
  return m.RemoveReference(refer);
}
// Takes the same optional list that RemoveReference returns, so a script can take the handles off
// one owner and put them under another. The new owner must not have an entry yet.
void SetReference(ResManager& m, std::optional<std::vector<std::shared_ptr<CatalogAssetInfoI>>> infos, Refer refer) {
  m.SetReference(infos, refer);
}

OpPtr AutoUpdateInitialize(ResManager& m, Refer refer, ScriptOpCallback cb) {
  return Share(m.AutoUpdateInitializeAsync(refer, Adapt(std::move(cb))));
}
OpPtr LoadRuntimeData(ResManager& m, Refer refer, ScriptOpCallback cb) {
  return Share(m.ALoadRuntimeData(refer, Adapt(std::move(cb))));
}
// The manager argument is unused; it lets a static function be called as a method on the instance.
// Null settings are passed on as a null pointer.
std::optional<std::string> RemoteCatalogUrl(ResManager&, std::shared_ptr<engine::RuntimeSettings> settings) {
  return ResManager::AGetRemoteCatalogUrl(settings.get());
}
std::string CachedCatalogUrl(ResManager&, const std::string& url) { return ResManager::AGetCachedCatalogUrl(url); }
OpPtr CheckCatalog(ResManager& m, const std::string& url, Refer refer, ScriptOpCallback cb) {
  return Share(m.CheckCatalog(url, refer, Adapt(std::move(cb))));
}
OpPtr UpdateCatalogs(ResManager& m, const std::string& path, Refer refer, ScriptOpCallback cb) {
  return Share(m.UpdateCatalogs(path, refer, Adapt(std::move(cb))));
}
// The keys, and the selected locations as the second result.
CatalogKeys CullKeys(ResManager& m, std::shared_ptr<engine::LocationMap> map, std::vector<engine::LocationPtr>& valid) {
  // Cleared before the null check, so a missing map gives two empty results and not an old
  // selection next to empty keys.
  valid.clear();
  if (!map) return CatalogKeys{};
  return m.CullAndConvertValidKeyList(*map, valid);
}
OpPtr DownloadSize(ResManager& m, CatalogKeys keys, Refer refer, ScriptOpCallback cb) {
  return Share(m.GetDownloadSizeAsync(keys, refer, Adapt(std::move(cb))));
}
OpPtr DownloadDependencies(ResManager& m, CatalogKeys keys, Refer refer, ScriptOpCallback cb) {
  return Share(m.DownloadDependenciesAsync(keys, refer, Adapt(std::move(cb))));
}
OpPtr ClearCache(ResManager& m, CatalogKeys keys, Refer refer, ScriptOpCallback cb) {
  return Share(m.ClearDependencyCacheAsync(keys, refer, Adapt(std::move(cb))));
}
// Only the locations of the list are used and texts are ignored: {"a", location} clears for that
// one location. There is no owner or callback in this form.
OpPtr ClearCacheOfLocations(ResManager& m, CatalogKeys keys) {
  return Share(m.ClearDependencyCacheAsync(keys.locations));
}
// Returns a copy, so changes to the result do not reach the manager's map. The text counts only
// for the call that builds the map; reading the AssetBundleMap property first builds it without a
// text.
std::map<std::string, engine::LocationPtr> BundleMap(ResManager& m, std::optional<std::string> text) {
  return m.GetAssetBundleMap(text);
}
std::map<std::string, engine::LocationPtr> BundleMapProperty(ResManager& m) { return m.AssetBundleMap(); }
// Also a copy: to change one entry, a script has to read the map, edit it and assign the whole map
// back.
std::map<std::string, uint32_t> CrcMap(ResManager& m) { return m.m_assetBundleCrcMap; }
// Replaces the whole map, so entries absent from the new one are gone.
void SetCrcMap(ResManager& m, std::map<std::string, uint32_t> map) { m.m_assetBundleCrcMap = std::move(map); }
int WaitCount(ResManager& m) { return static_cast<int>(m.WaitPool.size()); }
// Counts keys, not owners or loads: two owners of one key share a handle and count as 1.
int KeyCount(ResManager& m) { return static_cast<int>(m.m_dictCatalogAssetInfo.size()); }
// A plain lookup: it starts no load and registers no owner, and gives null for a key that has no
// handle.
std::shared_ptr<CatalogAssetInfoI> InfoOf(ResManager& m, const std::string& key) {
  auto it = m.m_dictCatalogAssetInfo.find(key);
  return it == m.m_dictCatalogAssetInfo.end() ? nullptr : it->second;
}
// Uses find and not operator[], so asking about an unknown owner answers 0 without adding an empty
// entry for it.
int OwnerCount(ResManager& m, Refer refer) {
  auto it = m.m_dictReferAssetInfo.find(refer);
  return it == m.m_dictReferAssetInfo.end() ? 0 : static_cast<int>(it->second.size());
}
void RequestAtlas(ResManager& m, const std::string& name, std::function<void(engine::SpriteAtlas*)> back) {
  m.OnAltasRequested(name, std::move(back));
}
void LoadAtlas(ResManager& m, const std::string& name, std::function<void(engine::SpriteAtlas*)> back) {
  m.LoadSpriteAltas(name, std::move(back));
}

// Load handle faces.
bool InfoSync(CatalogAssetInfoI& i) { return i.synchronization(); }
void SetInfoSync(CatalogAssetInfoI& i, bool v) { i.SetSynchronization(v); }
std::string InfoPath(CatalogAssetInfoI& i) { return i.Path(); }
void SetInfoPath(CatalogAssetInfoI& i, std::string v) { i.SetPath(std::move(v)); }
int InfoRefCount(CatalogAssetInfoI& i) { return i.RefCount(); }
bool InfoIsDone(CatalogAssetInfoI& i) { return i.IsDone(); }
// The same cast as in LoadAssetKind and LoadAssetInstantiateKind, so scripts can compare this
// number with those constants.
int InfoLoadType(CatalogAssetInfoI& i) { return static_cast<int>(i.GetLoadType()); }
engine::Object* InfoResult(CatalogAssetInfoI& i) { return i.ResultObject(); }
OpPtr InfoOperation(CatalogAssetInfoI& i) { return Share(i.Operation()); }

// Empty types that only give ClassBuilder something to register under: one stands for an enum, the
// other for a group of free functions.
struct CatalogLoadTypeFacade {};
struct AssetCatalogExFacade {};

engine::SceneObject* SyncInstantiate(const std::string& key, engine::Transform* parent, std::optional<bool> world) {
  return Extend::AssetCatalogEx::Instantiate(key, parent, world.value_or(false));
}
// The blocking load for scripts: the caller owns the handle and releases it when done with the result.
OpPtr SyncLoadAsset(const std::string& key) { return Share(Extend::AssetCatalogEx::LoadAsset(key, engine::ResultType::Any)); }
// A null location gives an empty text, since TransformFunc takes a reference and needs a real
// object.
std::string TransformId(std::shared_ptr<engine::Location> location) {
  return location ? Extend::AssetCatalogEx::TransformFunc(*location) : std::string();
}

int LoadAssetKind() { return static_cast<int>(CatalogAssetLoadType::LoadAsset); }
int LoadAssetInstantiateKind() { return static_cast<int>(CatalogAssetLoadType::LoadAssetInstantiate); }

}  // namespace

// Scripts see the quoted names, so their spelling must stay as it is even where it looks odd. Free
// functions that take the object as first parameter stand in as methods wherever arguments need
// converting or defaults; the rest bind the member directly. Properties given one function, such
// as WaitCount, have no setter. ExecuteCallback needs its cast because it is overloaded and its
// bare address would be ambiguous.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<CatalogLoadTypeFacade>("Common.Utils.CatalogAssetLoadType")
      .staticProperty<&LoadAssetKind>("LoadAsset")
      .staticProperty<&LoadAssetInstantiateKind>("LoadAssetInstantiate");

  ClassBuilder<MaterialUtil>("Common.Utils.MaterialUtil")
      .staticMethod<&MaterialUtil::GetRendererPropertyBlock>("GetRendererPropertyBlock")
      .staticMethod<&MaterialUtil::SetRendererPropertyColor>("SetRendererPropertyColor")
      .staticMethod<&MaterialUtil::SetRendererPropertyTexture>("SetRendererPropertyTexture");

  ClassBuilder<AssetCatalogExFacade>("Common.Extend.AssetCatalogEx")
      .staticMethod<&Extend::AssetCatalogEx::Init>("Init")
      .staticMethod<&Extend::AssetCatalogEx::ResetTransformFunc>("ResetTransformFunc")
      .staticMethod<&TransformId>("TransformFunc")
      .staticMethod<&SyncLoadAsset>("LoadAsset")
      .staticMethod<&SyncInstantiate>("Instantiate");

  ClassBuilder<CatalogAssetInfoI>("Common.Utils.CatalogAssetInfoI")
      .property<&InfoSync, &SetInfoSync>("synchronization")
      .property<&InfoPath, &SetInfoPath>("Path")
      .property<&InfoRefCount>("RefCount")
      .property<&InfoIsDone>("IsDone")
      .property<&InfoLoadType>("LoadType")
      .property<&InfoResult>("Result")
      .property<&InfoOperation>("handler")
      .method<&CatalogAssetInfoI::IncrRefCount>("IncrRefCount")
      .method<&CatalogAssetInfoI::DecrRefCount>("DecrRefCount")
      .method<&CatalogAssetInfoI::Release>("Release")
      .method<&CatalogAssetInfoI::ExecuteLoad>("ExecuteLoad")
      .method<static_cast<void (CatalogAssetInfoI::*)()>(&CatalogAssetInfoI::ExecuteCallback)>("ExecuteCallback");

  ClassBuilder<ResManager>("Common.Utils.ResManager")
      .staticProperty<&Instance>("Instance")
      .field<&ResManager::Sync>("Sync")
      .property<&BundleMapProperty>("AssetBundleMap")
      .property<&CrcMap, &SetCrcMap>("AssetBundleCrcMap")
      .property<&WaitCount>("WaitCount")
      .property<&KeyCount>("KeyCount")
      .method<&InfoOf>("GetAssetInfo")
      .method<&OwnerCount>("GetOwnerCount")
      .method<&LuaLoad>("LuaAPI_Load")
      .method<&LuaLoadInstantiate>("LuaAPI_LoadInstantiateObject")
      .method<&LoadScene>("AAS_LoadSceneAsync")
      .method<&UnloadScene>("UnloadSceneAsync")
      .method<&AUnload>("AUnload")
      .method<&ResManager::AUnloadAll>("AUnloadAll")
      .method<&ResManager::AUnloadUnused>("AUnloadUnused")
      .method<&ReleaseOp>("Release")
      .overloads<&ReferenceInfo, &ReferenceOp>("CreateReference")
      .method<&RemoveReference>("RemoveReference")
      .method<&SetReference>("SetReference")
      .method<&ResManager::OnUpdate>("OnUpdate")
      .method<&ResManager::Reset>("Reset")
      .method<&AutoUpdateInitialize>("AutoUpdateInitializeAsync")
      .method<&LoadRuntimeData>("ALoadRuntimeData")
      .method<&RemoteCatalogUrl>("AGetRemoteCatalogUrl")
      .method<&CachedCatalogUrl>("AGetCachedCatalogUrl")
      .method<&CheckCatalog>("CheckCatalog")
      .method<&UpdateCatalogs>("UpdateCatalogs")
      .method<&CullKeys>("CullAndConvertValidKeyList")
      .method<&DownloadSize>("GetDownloadSizeAsync")
      .method<&DownloadDependencies>("DownloadDependenciesAsync")
      .overloads<&ClearCache, &ClearCacheOfLocations>("ClearDependencyCacheAsync")
      .method<&BundleMap>("GetAssetBundleMap")
      .method<&RequestAtlas>("OnAltasRequested")
      .method<&LoadAtlas>("LoadSpriteAltas")
      .method<&ResManager::OnSpriteAssetRequest>("OnSpriteAssetRequest")
      .method<&ResManager::OnTextMaterialRequest>("OnTextMaterialRequest");
}

}  // namespace Common::Utils
