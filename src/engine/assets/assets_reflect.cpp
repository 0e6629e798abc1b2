// Script registration of assets, bundles, locations, operation handles and the catalog system.
#include <stdexcept>

#include "engine/assets/audio_clip.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/catalog.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/assets/template.h"
#include "engine/core/transform.h"
#include "engine/lua/bind.h"

namespace engine {

// An operation's result as scripts see it: engine objects, texts, numbers, lists, records.
struct OpResultValue {
  // Borrowed, not owned: it points at the std::any that AsyncOp::Result returns by reference, so
  // it has to be pushed before that result goes away. Push dereferences it, so it must not be null
  // there.
  const std::any* value = nullptr;
};

namespace lua {
template <>
struct Value<OpResultValue> {
  // any_cast on a pointer gives null unless the stored type matches exactly, so the types are
  // tried one after another and the first hit pushes one Lua value. A result type without a test
  // here reaches scripts as nil even if it would convert to a listed one: a plain int, for
  // example, is not found by the int64_t test.
  static void Push(lua_State* L, const OpResultValue& r) {
    const std::any& a = *r.value;
    if (auto* o = std::any_cast<Ref<Object>>(&a)) return Value<Object*>::Push(L, o->get());
    if (auto* s = std::any_cast<std::string>(&a)) return Value<std::string>::Push(L, *s);
    if (auto* i = std::any_cast<int64_t>(&a)) return Value<int64_t>::Push(L, *i);
    if (auto* b = std::any_cast<bool>(&a)) return Value<bool>::Push(L, *b);
    if (auto* j = std::any_cast<nlohmann::json>(&a)) return Value<nlohmann::json>::Push(L, *j);
    if (auto* v = std::any_cast<std::vector<Ref<Asset>>>(&a)) {
      lua_createtable(L, static_cast<int>(v->size()), 0);
      for (size_t k = 0; k < v->size(); ++k) {
        Value<Object*>::Push(L, (*v)[k].get());
        // Lua lists start at 1, so element k = 0 goes to index 1. lua_rawseti pops the value just
        // pushed, which leaves the table on top for the next round and, after the last one, as the
        // pushed result.
        lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
      }
      return;
    }
    if (auto* s = std::any_cast<std::shared_ptr<RuntimeSettings>>(&a)) return Value<std::shared_ptr<RuntimeSettings>>::Push(L, *s);
    if (auto* m = std::any_cast<std::shared_ptr<LocationMap>>(&a)) return Value<std::shared_ptr<LocationMap>>::Push(L, *m);
    if (auto* si = std::any_cast<std::shared_ptr<SceneInstance>>(&a)) return Value<std::shared_ptr<SceneInstance>>::Push(L, *si);
    // Scripts get the bundle object itself, not the resource that holds it. The shared_ptr is
    // tested first, so an empty one pushes a null object instead of being dereferenced.
    if (auto* br = std::any_cast<std::shared_ptr<BundleResource>>(&a))
      return Value<Object*>::Push(L, *br ? (*br)->GetAssetBundle() : nullptr);
    // Reached for an empty std::any, which is what an operation gives until it is done or when it
    // failed, and for stored types not tried above.
    lua_pushnil(L);
  }
  // Results travel only towards scripts: Is accepts no Lua value, and Get reports a failed
  // argument and returns a value whose pointer is null.
  static bool Is(lua_State*, int) { return false; }
  static OpResultValue Get(lua_State*, int, ArgError& e) {
    e.Fail("operation result");
    return {};
  }
};
}  // namespace lua

namespace {

using Op = std::shared_ptr<AsyncOp>;
// Puts the handle on the heap so that scripts can share it. AsyncOp declares no destructor, so
// dropping the wrapper does not call Release; a script that is finished with an operation has to
// call Release itself.
Op Wrap(AsyncOp op) { return std::make_shared<AsyncOp>(std::move(op)); }

// Turns a script's optional type name into a ResultType. A missing or empty name means Any, but an
// unknown one throws, so that a misspelt type is reported and not quietly treated as Any.
ResultType TypeNamed(const std::optional<std::string>& name) {
  if (!name || name->empty()) return ResultType::Any;
  auto t = ResultTypeFromName(*name);
  if (!t) throw std::invalid_argument("unknown asset type \"" + *name + "\"");
  return *t;
}

// AsyncOp
bool OpValid(AsyncOp& op) { return op.IsValid(); }
bool OpDone(AsyncOp& op) { return op.IsDone(); }
// The number is the enum's own value, which has to agree with the Status enumeration registered
// below: 0 None, 1 Succeeded, 2 Failed.
int OpStatus(AsyncOp& op) { return static_cast<int>(op.Status()); }
std::string OpError(AsyncOp& op) { return op.Error(); }
float OpPercent(AsyncOp& op) { return op.PercentComplete(); }
uint64_t OpDownloaded(AsyncOp& op) { return op.GetDownloadStatus().downloadedBytes; }
uint64_t OpTotal(AsyncOp& op) { return op.GetDownloadStatus().totalBytes; }
int OpRefs(AsyncOp& op) { return op.ReferenceCount(); }
std::string OpName(AsyncOp& op) { return op.DebugName(); }
// Takes the address of the operation's own result, so nothing is copied until Push converts it.
OpResultValue OpResult(AsyncOp& op) { return {&op.Result()}; }
// Without a function nothing is subscribed and 0 is returned. Otherwise the returned id is what
// RemoveCompleted takes.
int OpCompleted(AsyncOp& op, std::function<void(Op)> fn) {
  if (!fn) return 0;
  // The lambda keeps its own copy of fn, because the callback may run long after this call has
  // returned. On an operation that is already done it runs at once, so the script's function is
  // called before the script has the id.
  return op.Completed([fn](AsyncOp done) { fn(Wrap(done)); });
}
void OpRemoveCompleted(AsyncOp& op, int id) { op.RemoveCompleted(id); }
// A missing timeout becomes 0, which means no limit: the call then blocks until the operation
// completes.
bool OpWait(AsyncOp& op, std::optional<double> timeout) { return op.WaitForCompletion(timeout.value_or(0)); }
void OpRelease(AsyncOp& op) { op.Release(); }
void OpAcquire(AsyncOp& op) { op.Acquire(); }

// Catalog
Op Initialize() { return Wrap(Catalog::Initialize()); }
bool Initialized() { return Catalog::initialized(); }
// TypeNamed runs before the catalog is called, so an unknown type name throws without starting a
// load.
Op LoadAsset(std::string key, std::optional<std::string> type) { return Wrap(Catalog::LoadAsset(key, TypeNamed(type))); }
Op LoadAssetAt(Location& l, std::optional<std::string> type) {
  // The catalog wants a shared_ptr but the binding hands over a plain reference, so the location
  // is copied into a new one. The load then does not depend on the script's object staying alive,
  // and later changes to that object do not reach it.
  return Wrap(Catalog::LoadAsset(std::make_shared<Location>(l), TypeNamed(type)));
}
Op InstantiateKey(std::string key, Transform* parent, std::optional<bool> worldSpace) {
  // worldSpace defaults to false. The last argument is fixed at true, so scripts have no say in
  // it.
  return Wrap(Catalog::Instantiate(key, parent, worldSpace.value_or(false), true));
}
bool ReleaseInstance(SceneObject* o) { return Catalog::ReleaseInstance(o); }
Op LoadScene(std::string key, std::optional<int> mode, std::optional<bool> activate) {
  // A missing mode is 0, which scripts know as LoadSceneMode.Single, and activate defaults to
  // true. The number is cast without a check, so callers must keep to the registered values 0 and
  // 1.
  return Wrap(Catalog::LoadScene(key, static_cast<LoadSceneMode>(mode.value_or(0)), activate.value_or(true)));
}
Op UnloadScene(AsyncOp& scene, std::optional<bool> release) { return Wrap(Catalog::UnloadScene(scene, release.value_or(true))); }
Op LoadCatalog(std::string path, std::optional<bool> reg) { return Wrap(Catalog::LoadCatalog(path, reg.value_or(true))); }
bool RemoveCatalog(std::string id) { return Catalog::RemoveCatalog(id); }
Op DownloadSize(std::vector<std::string> keys) { return Wrap(Catalog::GetDownloadSize(keys)); }
Op Download(std::vector<std::string> keys) { return Wrap(Catalog::DownloadDependencies(keys)); }
Op ClearCache(std::vector<std::string> keys) { return Wrap(Catalog::ClearDependencyCache(keys)); }
void SetProperty(std::string name, std::string value) { Catalog::SetRuntimeProperty(name, std::move(value)); }
std::string GetProperty(std::string name) { return Catalog::GetRuntimeProperty(name); }
std::string ResolveId(std::string id) { return Catalog::ResolveId(id); }
std::string RuntimePath() { return Catalog::RuntimePath(); }
std::string CachePath() { return Catalog::CachePath(); }
std::shared_ptr<Location> Locate(std::string key, std::optional<std::string> type) {
  return Catalog::Locate(key, TypeNamed(type));
}
size_t LiveOperations() { return Catalog::liveOperations(); }
void UpdateCatalog() { Catalog::Update(); }

// Location
std::string LocId(Location& l) { return l.internalId(); }
std::string LocProvider(Location& l) { return l.providerId(); }
std::string LocKey(Location& l) { return l.primaryKey(); }
std::string LocType(Location& l) { return std::string(ResultTypeName(l.resultType())); }
// The list is a fresh vector, but its elements are shared pointers, so the locations themselves
// are not duplicated.
std::vector<std::shared_ptr<Location>> LocDeps(Location& l) { return l.dependencies(); }
bool LocHasDeps(Location& l) { return l.hasDependencies(); }
std::shared_ptr<BundleRequestOptions> LocData(Location& l) { return l.data(); }
// Asks the catalog to transform the id, whereas the internalId property gives what the location
// itself reports.
std::string LocTransformed(Location& l) { return Catalog::TransformId(l); }

// The four option getters return values and are registered without setters, so scripts can read a
// request's options but not assign them.
std::string OptHash(BundleRequestOptions& o) { return o.hash; }
uint32_t OptCrc(BundleRequestOptions& o) { return o.crc; }
std::string OptName(BundleRequestOptions& o) { return o.bundleName; }
uint64_t OptSize(BundleRequestOptions& o) { return o.bundleSize; }

std::vector<std::shared_ptr<Location>> SettingsCatalogs(RuntimeSettings& s) { return s.catalogLocations; }
std::map<std::string, std::string> SettingsProps(RuntimeSettings& s) { return s.properties; }
std::string MapId(LocationMap& m) { return m.locatorId(); }
// Collects only the keys, in the map's own iteration order; MapFind gives the locations behind one
// of them.
std::vector<std::string> MapKeys(LocationMap& m) {
  std::vector<std::string> out;
  for (auto& [k, v] : m.locations()) out.push_back(k);
  return out;
}
std::vector<std::shared_ptr<Location>> MapFind(LocationMap& m, std::string key) {
  auto* v = m.Find(key);
  // Find returns a pointer that is null for an unknown key. Scripts then get an empty list, so
  // they can loop over the answer without testing for nil.
  return v ? *v : std::vector<std::shared_ptr<Location>>{};
}
std::string SceneName(SceneInstance& s) { return s.name; }
std::vector<SceneObject*> SceneRoots(SceneInstance& s) {
  std::vector<SceneObject*> out;
  // Empty references are left out, so the list can be shorter than s.roots and a position in it
  // need not match the position there.
  for (auto& r : s.roots)
    if (r) out.push_back(r.get());
  return out;
}

// Assets
std::string AssetPath(Asset& a) { return a.path(); }
std::string AssetTypeOf(Asset& a) { return std::string(AssetTypeName(a.type())); }
Object* AssetClone(Asset& a) { return a.Clone(); }
// Serves both the text and the bytes property, which works because a Lua string can hold arbitrary
// bytes.
std::string Text(TextAsset& t) { return std::string(t.text()); }
// Textures scripts make: owned by nobody until Object.Destroy, as clones are.
Texture* NewTexture(int w, int h) {
  // Has to come before the buffer is sized: a negative w or h cast to size_t would turn into an
  // enormous count.
  Texture::CheckScriptSize(w, h, "Texture");
  // Four bytes per pixel, all zero, so a new texture starts as transparent black; 64 by 32 takes
  // 8192 bytes. The sizes are widened before multiplying so that the product is not computed in
  // int.
  return new Texture(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0));
}
// Reads `source` of the active render texture (or the frame) into the texture at (x, y); false when
// nothing has been drawn to read.
bool TexReadPixels(Texture& t, Rect source, int x, int y) { return t.ReadPixels(source, x, y); }
// Gives the byte offset of a pixel's red component, with green, blue and alpha in the next three
// bytes. Positions outside the texture throw std::out_of_range, and the pixel getters and setter
// rely on that check because they index the buffer directly.
size_t TexelAt(const Texture& t, int x, int y) {
  if (x < 0 || y < 0 || x >= t.width() || y >= t.height())
    throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) + " is outside the " +
                            std::to_string(t.width()) + "x" + std::to_string(t.height()) + " texture");
  // Rows are stored top first while y counts from the bottom, so the row is flipped. In a texture
  // 4 wide and 3 high, (1, 0) is in stored row 2 and gives (2 * 4 + 1) * 4 = 36, and the top-left
  // pixel (0, 2) gives 0.
  return (static_cast<size_t>(t.height() - 1 - y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4;
}
// Pixels are addressed from the bottom-left, as sprite rectangles are.
Color TexGetPixel(Texture& t, int x, int y) {
  const uint8_t* p = &t.pixels()[TexelAt(t, x, y)];
  // Maps 0 to 255 onto 0 to 1, so a stored 51 reads as 0.2.
  return Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}
void TexSetPixel(Texture& t, int x, int y, Color c) {
  uint8_t* p = &t.mutablePixels()[TexelAt(t, x, y)];
  // Clamping comes first because the cast to a byte would wrap: 1.2 * 255 is 306, which would be
  // stored as 50 and not 255. Rounding goes to the nearest value, so 0.5 becomes 127.5 and is
  // stored as 128; reading it back gives about 0.502, not exactly 0.5.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
}
// Lists the bottom row first, each row from left to right, so pixel (x, y) is element y * width +
// x counted from 0. With a width of 4, (1, 2) is element 9.
std::vector<Color> TexGetPixels(Texture& t) {
  std::vector<Color> out;
  out.reserve(static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()));
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) out.push_back(TexGetPixel(t, x, y));
  return out;
}
// TexSetPixel does not call Apply itself, so a script can change many pixels and then apply them
// once.
void TexApply(Texture& t) { t.Apply(); }
int TexWidth(Texture& t) { return t.width(); }
int TexHeight(Texture& t) { return t.height(); }
int TexFilter(Texture& t) { return static_cast<int>(t.filterMode()); }
void SetTexFilter(Texture& t, int mode) {
  // The cast below would accept any int, so other numbers are refused here. The two allowed values
  // must stay in step with the FilterMode enumeration registered below; SetTexWrap does the same
  // for WrapMode.
  if (mode != 0 && mode != 1) throw std::invalid_argument("filterMode is Engine.Texture.FilterMode.Point (0) or .Bilinear (1)");
  t.SetFilterMode(static_cast<Texture::FilterMode>(mode));
}
int TexWrap(Texture& t) { return static_cast<int>(t.wrapMode()); }
void SetTexWrap(Texture& t, int mode) {
  if (mode != 0 && mode != 1) throw std::invalid_argument("wrapMode is Engine.Texture.WrapMode.Repeat (0) or .Clamp (1)");
  t.SetWrapMode(static_cast<Texture::WrapMode>(mode));
}
// Copies the raw bytes in stored order, four per pixel with the top row first. TexGetPixels starts
// at the bottom row instead, so the two orders must not be mixed.
std::string TexPixels(Texture& t) { return std::string(t.pixels().begin(), t.pixels().end()); }
std::string TexPng(Texture& t) { return t.EncodePng(); }
Texture* TexDecode(std::string png) {
  std::string error;
  Texture* t = Texture::DecodePng(png, error);
  // A null result means failure with the reason in error. It becomes an exception so that scripts
  // see the message instead of a nil; template instantiation and the two bundle loaders below
  // follow the same pattern.
  if (!t) throw std::invalid_argument(error);
  return t;
}
Texture* SpriteTexture(Sprite& s) { return s.texture(); }
Rect SpriteRect(Sprite& s) { return s.rect(); }
Vector2 SpritePivot(Sprite& s) { return s.pivot(); }
Vector4 SpriteBorder(Sprite& s) { return s.border(); }
float SpritePpu(Sprite& s) { return s.pixelsPerUnit(); }
Sprite* AtlasGet(SpriteAtlas& a, std::string name) { return a.GetSprite(name); }
std::vector<Sprite*> AtlasSprites(SpriteAtlas& a) { return a.sprites(); }
int AtlasCount(SpriteAtlas& a) { return a.spriteCount(); }
Texture* AtlasTexture(SpriteAtlas& a) { return a.texture(); }
std::string MatShader(Material& m) { return m.shader(); }
// The material accessors from here on pass names and values straight through. What happens for a
// property the material does not have is decided in Material, not here.
float MatFloat(Material& m, std::string n) { return m.GetFloat(n); }
void MatSetFloat(Material& m, std::string n, float v) { m.SetFloat(n, v); }
int MatInt(Material& m, std::string n) { return m.GetInt(n); }
void MatSetInt(Material& m, std::string n, int v) { m.SetInt(n, v); }
Color MatColor(Material& m, std::string n) { return m.GetColor(n); }
void MatSetColor(Material& m, std::string n, Color c) { m.SetColor(n, c); }
Vector4 MatVector(Material& m, std::string n) { return m.GetVector(n); }
void MatSetVector(Material& m, std::string n, Vector4 v) { m.SetVector(n, v); }
Texture* MatTexture(Material& m, std::string n) { return m.GetTexture(n); }
void MatSetTexture(Material& m, std::string n, Texture* t) { m.SetTexture(n, t); }
bool MatHas(Material& m, std::string n) { return m.HasProperty(n); }
bool MatKeyword(Material& m, std::string k) { return m.IsKeywordEnabled(k); }
void MatEnable(Material& m, std::string k) { m.EnableKeyword(k); }
void MatDisable(Material& m, std::string k) { m.DisableKeyword(k); }
// Builds the vector from an iterator pair. begin and end come from two separate calls, so
// keywords() must return a reference to one container and not a temporary.
std::vector<std::string> MatKeywords(Material& m) { return {m.keywords().begin(), m.keywords().end()}; }
float ClipLength(AudioClip& c) { return c.length(); }
int ClipChannels(AudioClip& c) { return c.channels(); }
int ClipFrequency(AudioClip& c) { return c.frequency(); }
long long ClipSamples(AudioClip& c) { return c.samples(); }
// Returns the JSON by value, so a script that changes what it received does not change the asset.
nlohmann::json Data(DataAsset& d) { return d.data(); }
std::string FontBytes(Font& f) { return f.bytes(); }
std::string FontFamily(Font& f) { return f.family(); }
SceneObject* TemplateInstantiate(TemplateAsset& t, Transform* parent) {
  std::string error;
  // Builds a new object from the template's JSON on each call, under parent. The asset is only
  // read, so it can be instantiated repeatedly.
  SceneObject* o = Template::Instantiate(t.json(), parent, error);
  if (!o) throw std::invalid_argument(error);
  return o;
}
std::string SceneAssetName(SceneAsset& s) { return s.sceneName(); }
int SceneAssetRootCount(SceneAsset& s) { return static_cast<int>(s.roots().size()); }

// Bundles
Bundle* BundleLoad(std::string path, std::optional<uint32_t> crc) {
  std::string error;
  // A missing crc is passed on as 0, as it is in CacheIsCached.
  Bundle* b = Bundle::LoadFromFile(path, crc.value_or(0), error);
  if (!b) throw std::invalid_argument(error);
  return b;
}
Object* BundleLoadAsset(Bundle& b, std::string path, std::optional<std::string> type) {
  std::string error;
  // An unknown type name throws from TypeNamed before the bundle is asked. A null asset then
  // throws with the bundle's own reason, so a script never gets a nil from this call.
  Asset* a = b.LoadAsset(path, TypeNamed(type), error);
  if (!a) throw std::invalid_argument(error);
  return a;
}
bool BundleContains(Bundle& b, std::string path) { return b.Contains(path); }
std::vector<std::string> BundleNames(Bundle& b) { return b.GetAllAssetNames(); }
// all has no default, unlike most optional flags in this binding, so a script has to say which
// kind of unload it wants.
void BundleUnload(Bundle& b, bool all) { b.Unload(all); }
bool CacheIsCached(std::string name, std::string hash, std::optional<uint32_t> crc) {
  return BundleCache::IsCached(name, hash, crc.value_or(0));
}
bool CacheClear(std::string name, std::optional<std::string> hash) { return BundleCache::Clear(name, hash.value_or("")); }
std::string CacheFolder() { return BundleCache::Folder(); }
std::vector<std::string> CacheVersions(std::string name) { return BundleCache::CachedVersions(name); }

}  // namespace

// Ties the functions above to the names scripts use. The strings are the script interface:
// changing one breaks scripts, while a C++ function can be renamed freely as long as its entry
// here follows. A property given one function is read-only; filterMode and wrapMode pass a second
// one as their setter. The enumerations repeat numbers that the functions above cast to and from
// C++ enums, so both sides have to change together. Asset names Object as its base and the asset
// classes name Asset, which is how path, assetType and Clone are shared.
HEARTH_REGISTER {
  lua::ClassBuilder<AsyncOp>("Engine.AsyncOp")
      .property<&OpValid>("isValid")
      .property<&OpDone>("isDone")
      .property<&OpStatus>("status")
      .property<&OpError>("error")
      .property<&OpResult>("result")
      .property<&OpPercent>("percent")
      .property<&OpDownloaded>("downloadedBytes")
      .property<&OpTotal>("totalBytes")
      .property<&OpRefs>("referenceCount")
      .property<&OpName>("name")
      .method<&OpCompleted>("Completed")
      .method<&OpRemoveCompleted>("RemoveCompleted")
      .method<&OpWait>("WaitForCompletion")
      .method<&OpRelease>("Release")
      .method<&OpAcquire>("Acquire")
      .enumeration("Status", {{"None", 0}, {"Succeeded", 1}, {"Failed", 2}});

  lua::ClassBuilder<Catalog>("Engine.Catalog")
      .staticMethod<&Initialize>("Initialize")
      .staticProperty<&Initialized>("initialized")
      .staticMethod<&LoadAsset>("LoadAsset")
      .staticMethod<&LoadAssetAt>("LoadAssetAt")
      .staticMethod<&InstantiateKey>("Instantiate")
      .staticMethod<&ReleaseInstance>("ReleaseInstance")
      .staticMethod<&LoadScene>("LoadScene")
      .staticMethod<&UnloadScene>("UnloadScene")
      .staticMethod<&LoadCatalog>("LoadCatalog")
      .staticMethod<&RemoveCatalog>("RemoveCatalog")
      .staticMethod<&DownloadSize>("GetDownloadSize")
      .staticMethod<&Download>("DownloadDependencies")
      .staticMethod<&ClearCache>("ClearDependencyCache")
      .staticMethod<&SetProperty>("SetRuntimeProperty")
      .staticMethod<&GetProperty>("GetRuntimeProperty")
      .staticMethod<&ResolveId>("ResolveId")
      .staticMethod<&Locate>("Locate")
      .staticMethod<&UpdateCatalog>("Update")
      .staticProperty<&RuntimePath>("runtimePath")
      .staticProperty<&CachePath>("cachePath")
      .staticProperty<&LiveOperations>("liveOperations")
      .enumeration("LoadSceneMode", {{"Single", 0}, {"Additive", 1}});

  lua::ClassBuilder<Location>("Engine.Location")
      .property<&LocId>("internalId")
      .property<&LocProvider>("providerId")
      .property<&LocKey>("primaryKey")
      .property<&LocType>("resultType")
      .property<&LocDeps>("dependencies")
      .property<&LocHasDeps>("hasDependencies")
      .property<&LocData>("data")
      .method<&LocTransformed>("TransformedId");
  lua::ClassBuilder<BundleRequestOptions>("Engine.BundleRequestOptions")
      .property<&OptHash>("hash")
      .property<&OptCrc>("crc")
      .property<&OptName>("bundleName")
      .property<&OptSize>("bundleSize");
  lua::ClassBuilder<RuntimeSettings>("Engine.RuntimeSettings")
      .property<&SettingsCatalogs>("catalogLocations")
      .property<&SettingsProps>("properties");
  lua::ClassBuilder<LocationMap>("Engine.LocationMap")
      .property<&MapId>("locatorId")
      .property<&MapKeys>("keys")
      .method<&MapFind>("Find");
  lua::ClassBuilder<SceneInstance>("Engine.SceneInstance").property<&SceneName>("name").property<&SceneRoots>("roots");

  lua::ClassBuilder<Asset>("Engine.Asset")
      .base<Object>()
      .property<&AssetPath>("path")
      .property<&AssetTypeOf>("assetType")
      .method<&AssetClone>("Clone");
  lua::ClassBuilder<TextAsset>("Engine.TextAsset").base<Asset>().property<&Text>("text").property<&Text>("bytes");
  lua::ClassBuilder<Texture>("Engine.Texture")
      .base<Asset>()
      .constructor<&NewTexture>()
      .method<&TexReadPixels>("ReadPixels")
      .method<&TexGetPixel>("GetPixel")
      .method<&TexSetPixel>("SetPixel")
      .method<&TexGetPixels>("GetPixels")
      .method<&TexApply>("Apply")
      .property<&TexWidth>("width")
      .property<&TexHeight>("height")
      .property<&TexFilter, &SetTexFilter>("filterMode")
      .property<&TexWrap, &SetTexWrap>("wrapMode")
      .enumeration("FilterMode", {{"Point", 0}, {"Bilinear", 1}})
      .enumeration("WrapMode", {{"Repeat", 0}, {"Clamp", 1}})
      .property<&TexPixels>("pixels")
      .method<&TexPng>("EncodePng")
      .staticMethod<&TexDecode>("DecodePng");
  lua::ClassBuilder<Sprite>("Engine.Sprite")
      .base<Asset>()
      .property<&SpriteTexture>("texture")
      .property<&SpriteRect>("rect")
      .property<&SpritePivot>("pivot")
      .property<&SpriteBorder>("border")
      .property<&SpritePpu>("pixelsPerUnit");
  lua::ClassBuilder<SpriteAtlas>("Engine.SpriteAtlas")
      .base<Asset>()
      .method<&AtlasGet>("GetSprite")
      .property<&AtlasSprites>("sprites")
      .property<&AtlasCount>("spriteCount")
      .property<&AtlasTexture>("texture");
  lua::ClassBuilder<Material>("Engine.Material")
      .base<Asset>()
      .property<&MatShader>("shader")
      .method<&MatFloat>("GetFloat")
      .method<&MatSetFloat>("SetFloat")
      .method<&MatInt>("GetInt")
      .method<&MatSetInt>("SetInt")
      .method<&MatColor>("GetColor")
      .method<&MatSetColor>("SetColor")
      .method<&MatVector>("GetVector")
      .method<&MatSetVector>("SetVector")
      .method<&MatTexture>("GetTexture")
      .method<&MatSetTexture>("SetTexture")
      .method<&MatHas>("HasProperty")
      .method<&MatKeyword>("IsKeywordEnabled")
      .method<&MatEnable>("EnableKeyword")
      .method<&MatDisable>("DisableKeyword")
      .property<&MatKeywords>("keywords");
  lua::ClassBuilder<AudioClip>("Engine.AudioClip")
      .base<Asset>()
      .property<&ClipLength>("length")
      .property<&ClipChannels>("channels")
      .property<&ClipFrequency>("frequency")
      .property<&ClipSamples>("samples");
  lua::ClassBuilder<DataAsset>("Engine.DataAsset").base<Asset>().property<&Data>("data");
  lua::ClassBuilder<Font>("Engine.Font").base<Asset>().property<&FontBytes>("bytes").property<&FontFamily>("family");
  lua::ClassBuilder<TemplateAsset>("Engine.TemplateAsset").base<Asset>().method<&TemplateInstantiate>("Instantiate");
  lua::ClassBuilder<SceneAsset>("Engine.SceneAsset")
      .base<Asset>()
      .property<&SceneAssetName>("sceneName")
      .property<&SceneAssetRootCount>("rootCount");

  lua::ClassBuilder<Bundle>("Engine.Bundle")
      .base<Object>()
      .staticMethod<&BundleLoad>("LoadFromFile")
      .method<&BundleLoadAsset>("LoadAsset")
      .method<&BundleContains>("Contains")
      .method<&BundleNames>("GetAllAssetNames")
      .method<&BundleUnload>("Unload");
  lua::ClassBuilder<BundleCache>("Engine.BundleCache")
      .staticMethod<&CacheIsCached>("IsCached")
      .staticMethod<&CacheClear>("Clear")
      .staticMethod<&CacheVersions>("CachedVersions")
      .staticProperty<&CacheFolder>("folder");
}

}  // namespace engine
