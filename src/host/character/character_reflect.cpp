// Characters for scripts: Common.Utils.SkinData, Common.Utils.SkeletonSkinUtil, Common.Utils.SkeletonDynamicSkinAtlas.
#include "engine/lua/bind.h"
#include "host/character/skeleton_dynamic_skin_atlas.h"
#include "host/character/skeleton_skin_util.h"

namespace Common::Utils {
namespace {

using engine::skeleton::SkeletonRenderer;

std::optional<std::string> JsonData(SkinData& d) { return d.json_data(); }
// Assigning nil in a script passes an empty optional on to set_json_data.
void SetJsonData(SkinData& d, std::optional<std::string> t) { d.set_json_data(std::move(t)); }
std::string Name(SkinData& d) { return d.name; }
void SetName(SkinData& d, std::string n) { d.name = std::move(n); }
bool SetIndex(SkinData& d, const std::string& name, std::optional<std::string> value, std::optional<std::string> file) {
  return d.SetIndexVlaue(name, value, file);
}
std::optional<std::string> GetIndex(SkinData& d, const std::string& name) { return d.GetIndexVlaue(name); }
std::string LuaJson(SkinData& d) { return d.GetLauJsonVlaue(); }
// Both arguments may be left out: the name becomes "", and the JSON goes to set_json_data as an
// empty optional. The object is shared, so C++ code handed it later can hold it alongside the
// script.
std::shared_ptr<SkinData> NewSkinData(std::optional<std::string> name, std::optional<std::string> json) {
  auto d = std::make_shared<SkinData>();
  d->name = name.value_or("");
  d->set_json_data(json);
  return d;
}
// The tint of a part as four bytes {r, g, b, a} (nil for none), and setting it.
std::optional<std::vector<int>> PartColor(SkinData& d, const std::string& category) {
  // Looks the part up with false and accepts a null result. The setters below pass true and use
  // the part without a check, so they depend on GetPart supplying one.
  auto p = d.GetPart(category, false);
  if (!p || !p->c) return std::nullopt;
  // The bytes are widened to int, so scripts receive plain numbers.
  return std::vector<int>{(*p->c)[0], (*p->c)[1], (*p->c)[2], (*p->c)[3]};
}
// Tints a whole part, then rebuilds the JSON text from the parts list so that both describe the
// same skin. The colour has to be set first, or the text would hold the old one.
void SetPartColor(SkinData& d, const std::string& category, int r, int g, int b, int a) {
  auto p = d.GetPart(category, true);
  // Clamps before narrowing: 300 becomes 255 and -5 becomes 0. A bare cast would wrap 300 to 44.
  auto byte = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  p->c = ColorBytes{byte(r), byte(g), byte(b), byte(a)};
  d.set_json_data(SkinData::GetCustomSerializeJson(*d.parts_list()));
}
// Like SetPartColor, but tints the attachment stored under key within the part, with the same
// clamping and the same rebuild of the JSON text afterwards.
void SetAttColor(SkinData& d, const std::string& category, const std::string& key, int r, int g, int b, int a) {
  auto p = d.GetPart(category, true);
  auto byte = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  p->SetAttColor(key, engine::Color32(byte(r), byte(g), byte(b), byte(a)));
  d.set_json_data(SkinData::GetCustomSerializeJson(*d.parts_list()));
}

// A script may leave init out, which counts as true; the other flags have no default here.
void RefreshSkin(SkeletonRenderer* c, std::shared_ptr<SkinData> d, bool isBack, bool refrshAnim, bool repacked,
                 engine::SceneObject* completedObj, std::optional<bool> init) {
  SkeletonSkinUtil::RefreshSkin(c, d, isBack, refrshAnim, repacked, completedObj, init.value_or(true));
}
// The part map from a description's JSON text, as scripts hold it.
void RefreshSkinJson(SkeletonRenderer* c, const std::string& json, bool isBack, bool refrshAnim) {
  // The text is parsed into a new map on each call, so the map is not shared with an earlier call.
  SkeletonSkinUtil::RefreshSkinJson(c, std::make_shared<PartMap>(SkinData::Parse(json)), isBack, refrshAnim);
}
void CreateAtlas(SkeletonRenderer* c, const std::string& name) { SkeletonSkinUtil::CreateSkeletonDynamicSkinAtlas(c, name); }
// Without JSON the part map is passed as null, not as an empty map, so the callee can tell the two
// apart.
void SetCallInfo(SkeletonRenderer* c, std::shared_ptr<SkinData> d, std::optional<std::string> json, bool isBack,
                 bool refrshAnim, bool repacked) {
  SkeletonSkinUtil::SetDynamicSkinCallInfo(c, d, json ? std::make_shared<PartMap>(SkinData::Parse(*json)) : nullptr, isBack,
                                           refrshAnim, repacked);
}
std::shared_ptr<SkinData> Deserialize(std::optional<std::string> src) { return SkeletonSkinUtil::DeserializeSkinData(src); }
// The slots arrive as a list of string lists; nil is passed on as an empty optional, distinct from
// an empty list.
void RefreshSeparatorSlot(SkeletonRenderer* r, std::optional<std::vector<std::vector<std::string>>> slots) {
  SkeletonSkinUtil::RefreshSeparatorSlot(r, slots);
}
// The order table becomes a std::map, so iterating it goes by slot name and not by the order in
// the script's table. The wanted position is the number stored with each name.
void RefreshSeparatorSlotOrder(SkeletonRenderer* r, engine::skeleton::SkeletonRenderSeparator* srs, SkeletonRenderer* root,
                               std::map<std::string, int> dictOrder) {
  SkeletonSkinUtil::RefreshSeparatorSlotOrder(r, srs, root, dictOrder);
}
// The skin cache is static, so this count and ClearCache concern every skeleton, not a single one.
int CacheCount() { return static_cast<int>(SkeletonSkinUtil::cacheSkins().size()); }
void ClearCache() { SkeletonSkinUtil::cacheSkins().clear(); }
// The palette colour of an attachment in the skeleton's current skin {r, g, b, a}, nil for none.
std::optional<std::vector<float>> PaletteColor(SkeletonRenderer* r, const std::string& attachment) {
  // Each link is checked in turn because a renderer may have no skeleton yet, or a skeleton no
  // skin. Scripts get nil in those cases too, the same as for an attachment without a palette
  // colour.
  if (!r || !r->skeleton() || !r->skeleton()->skin()) return std::nullopt;
  const engine::Color* c = r->skeleton()->skin()->PaletteColor(attachment);
  if (!c) return std::nullopt;
  // These are the colour's float components as stored, unlike the 0 to 255 integers that
  // GetPartColor returns.
  return std::vector<float>{c->r, c->g, c->b, c->a};
}

// The name may be nil and is passed on as an empty optional; the callback is moved into the atlas
// call.
void SetDynamicSkin(SkeletonDynamicSkinAtlas& a, std::optional<std::string> name, std::function<void()> cb) {
  a.SetDynamicSkin(name, std::move(cb));
}
// Writing goes through the atlas's setter, while reading takes the basePath field directly.
void SetBasePath(SkeletonDynamicSkinAtlas& a, std::string p) { a.SetBasePath(std::move(p)); }
std::string BasePath(SkeletonDynamicSkinAtlas& a) { return a.basePath; }
// Returns a copy, so a script sees the queue as it was at the call and can't alter the atlas's own
// list.
std::vector<std::string> Queue(SkeletonDynamicSkinAtlas& a) { return a.m_loadingQueue; }

}  // namespace

// The strings are the names scripts use, and several differ from the wrapper behind them.
// Spellings such as SetIndexVlaue and GetLauJsonVlaue are part of that interface, so correcting
// one here would break the scripts that call it. SkinData can be constructed from scripts and has
// writable properties; SkeletonSkinUtil offers static functions alone; the atlas is a component
// and is used through an instance.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<SkinData>("Common.Utils.SkinData")
      .constructor<&NewSkinData>()
      .property<&JsonData, &SetJsonData>("json_data")
      .property<&Name, &SetName>("name")
      .method<&SetIndex>("SetIndexVlaue")
      .method<&GetIndex>("GetIndexVlaue")
      .method<&LuaJson>("GetLauJsonVlaue")
      .method<&PartColor>("GetPartColor")
      .method<&SetPartColor>("SetPartColor")
      .method<&SetAttColor>("SetAttColor");
  ClassBuilder<SkeletonSkinUtil>("Common.Utils.SkeletonSkinUtil")
      .staticMethod<&RefreshSkin>("RefreshSkin")
      .staticMethod<&RefreshSkinJson>("RefreshSkinJson")
      .staticMethod<&CreateAtlas>("CreateSkeletonDynamicSkinAtlas")
      .staticMethod<&SetCallInfo>("SetDynamicSkinCallInfo")
      .staticMethod<&Deserialize>("DeserializeSkinData")
      .staticMethod<&RefreshSeparatorSlot>("RefreshSeparatorSlot")
      .staticMethod<&RefreshSeparatorSlotOrder>("RefreshSeparatorSlotOrder")
      .staticMethod<&CacheCount>("GetCacheCount")
      .staticMethod<&ClearCache>("ClearCache")
      .staticMethod<&PaletteColor>("GetPaletteColor");
  ClassBuilder<SkeletonDynamicSkinAtlas>("Common.Utils.SkeletonDynamicSkinAtlas")
      .base<engine::Behaviour>()
      .method<&SetDynamicSkin>("SetDynamicSkin")
      .property<&BasePath, &SetBasePath>("BasePath")
      .method<&Queue>("GetLoadingQueue");
}

}  // namespace Common::Utils
