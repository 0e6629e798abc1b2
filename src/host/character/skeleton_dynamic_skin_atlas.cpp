/*
 * Brings missing part packages into a character's skeleton data. A requested name is queued,
 * loaded on its own, kept in a process-wide cache and merged; when the queue is empty, the skin
 * refresh stored by SetSkinCallInfo is repeated, the scripts get an event and the waiting callback
 * runs. Merged names are also recorded in the skeleton data, so characters sharing that data do
 * not merge a package twice. Refreshes, events and callbacks may destroy the component, which is
 * why it is checked through a Ref after such calls.
 */
#include "host/character/skeleton_dynamic_skin_atlas.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_json.h"
#include "host/character/skeleton_skin_util.h"
#include "host/res/res_manager.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

std::map<std::string, SkeletonDynamicSkinAtlas::Package>& SkeletonDynamicSkinAtlas::s_dynamicSkinsBuff() {
  static std::map<std::string, Package> cache;
  return cache;
}

// Prefers the two animated kinds, from which an animation state can be got, and falls back to a
// plain renderer.
engine::skeleton::SkeletonRenderer* SkeletonDynamicSkinAtlas::Skeleton() const {
  if (auto* w = sceneObject()->GetComponent<engine::skeleton::SkeletonAnimation>()) return w;
  if (auto* u = sceneObject()->GetComponent<engine::skeleton::SkeletonGraphic>()) return u;
  return sceneObject()->GetComponent<engine::skeleton::SkeletonRenderer>();
}

void SkeletonDynamicSkinAtlas::Initialise() {
  // Keeps a loader that was set from outside, and lets both Start and SetDynamicSkin call this in
  // either order.
  if (loader) return;
  loader = [](const std::string& key, SkeletonDynamicSkinAtlas& owner, std::function<void(SkeletonJsonDataSplit*)> done) {
    ResManager::Instance()->LuaAPI_Load(
        key, Refer(&owner), [done = std::move(done)](engine::Object* o) { done(dynamic_cast<SkeletonJsonDataSplit*>(o)); },
        false, false);
  };
}

void SkeletonDynamicSkinAtlas::OnDestroy() {
  m_loadingQueue.clear();
  action = nullptr;
}

// Replaces the whole stored request, so only the latest one is repeated; Completed skips the kind
// of refresh whose pointer is null.
void SkeletonDynamicSkinAtlas::SetSkinCallInfo(std::shared_ptr<SkinData> data, std::shared_ptr<PartMap> dict, bool back,
                                               bool refresh, bool packed) {
  skinData = std::move(data);
  skinDataDict = std::move(dict);
  isBack = back, refrshAnim = refresh, repacked = packed;
}

void SkeletonDynamicSkinAtlas::SetDynamicSkin(const std::optional<std::string>& name, std::function<void()> cb) {
  Initialise();
  // An empty name takes nothing off the queue, so this finishes the request only if no other load
  // is waiting.
  if (!name || name->empty()) return Completed("");
  engine::skeleton::SkeletonRenderer* sk = Skeleton();
  // Merged into this character's data already, by this character or another one sharing the data.
  if (m_dynamicSkins.count(*name) || (sk && sk->data() && sk->data()->HasMerged(*name))) return Completed("");
  auto& buff = s_dynamicSkinsBuff();
  // A cached package is merged before this call returns, and SkinArray2Skin counts on that when it
  // looks for the skin again.
  if (auto it = buff.find(*name); it != buff.end()) return MergeSkinAtlas(*name, it->second);
  if (std::find(m_loadingQueue.begin(), m_loadingQueue.end(), *name) != m_loadingQueue.end()) return;
  m_loadingQueue.push_back(*name);
  if (cb) action = std::move(cb);
  StartNextLoad();
}

void SkeletonDynamicSkinAtlas::StartNextLoad() {
  if (m_loadingQueue.empty() || m_inLoading) return;
  m_inLoading = true;
  // The name stays in the queue while it loads, so a repeated request is recognised; Completed
  // takes it off.
  const std::string name = m_loadingQueue.front();
  engine::Ref<SkeletonDynamicSkinAtlas> self(this);  // weak: a destroyed component ignores the answer
  loader(KeyOf(name), *this, [self, name](SkeletonJsonDataSplit* loaded) {
    SkeletonDynamicSkinAtlas* me = self.get();
    if (!me || me->destroyRequested()) return;
    me->m_inLoading = false;
    Package package;
    if (loaded) {
      // The cache keeps a clone of its own, independent of the loaded object's lifetime. If
      // another character has cached the name meanwhile, that entry is used.
      auto& buff = s_dynamicSkinsBuff();
      auto it = buff.find(name);
      if (it == buff.end())
        it = buff.emplace(name, Package(static_cast<SkeletonJsonDataSplit*>(loaded->Clone()))).first;
      package = it->second;
    }
    // Called with a null package too after a failed load, since the name must still leave the
    // queue.
    me->MergeSkinAtlas(name, package);
    if (self.get()) self->StartNextLoad();
  });
}

void SkeletonDynamicSkinAtlas::MergeSkinAtlas(const std::string& name, const Package& package) {
  engine::skeleton::SkeletonRenderer* sk = Skeleton();
  if (package && sk && sk->data() && sk->reader() && !sk->data()->HasMerged(name)) {
    auto& data = *sk->data();
    auto& reader = *sk->reader();
    // A bad package is logged and left out as a whole, so the character still completes.
    try {
      const nlohmann::json* skins = package->GetSkin();
      if (skins) {
        if (package->atlasAsset) reader.AddAtlas(package->atlasAsset);
        std::vector<std::shared_ptr<engine::skeleton::Skin>> built;
        // All skins are read before the first is added, so an error in reading leaves the skin
        // list as it was.
        for (auto& s : *skins) built.push_back(reader.ReadSkin(s, data));
        const size_t before = data.skins.size();
        for (auto& s : built)
          if (s && s->name() != "default" && !data.FindSkin(s->name())) data.skins.push_back(s);
        try {
          // Takes the skeleton data, so the new skins have to be in it by now.
          reader.ResolveLinkedMeshes(data);
          if (const nlohmann::json* deform = package->GetAnimationsDeform()) {
            for (auto& [anim, value] : deform->items())
              if (value.is_object() && value.contains("deform")) reader.ReadDeform(value["deform"], data, anim);
          }
        } catch (...) {
          // Cuts the list back: with 12 skins before and 3 added, the last 3 go. The outer handler
          // then logs the error.
          data.skins.resize(before);
          throw;
        }
        for (auto& w : reader.warnings()) engine::Log::Warning(w);
        reader.warnings().clear();
        data.TrimSkins();
        // Reached only after a successful merge, so a failed package is not recorded as merged.
        data.mergedPackages.push_back(name);
        m_dynamicSkins[name] = package;
        if (auto* state = SkeletonSkinUtil::GetAnimationState(sk)) state->AnimationsChanged();
      }
    } catch (const std::exception& e) {
      // Links left over from the failed package must not be resolved together with the next one.
      reader.DiscardLinkedMeshes();
      engine::Log::Error("SkeletonDynamicSkinAtlas: part package " + name + " (" + KeyOf(name) + ") not merged: " + e.what());
    }
  } else if (package && sk && sk->data() && sk->data()->HasMerged(name)) {
    // Another character sharing the data merged the package while this one was loading it.
    m_dynamicSkins[name] = package;
  }
  Completed(name);
}

void SkeletonDynamicSkinAtlas::Completed(const std::string& name) {
  if (!name.empty()) std::erase(m_loadingQueue, name);
  if (!m_loadingQueue.empty() || destroyRequested()) return;
  engine::skeleton::SkeletonRenderer* sk = Skeleton();
  engine::Ref<SkeletonDynamicSkinAtlas> self(this);
  // No object and no init flag are passed, because the completion event is sent below.
  if (skinData && sk) SkeletonSkinUtil::RefreshSkin(sk, skinData, isBack, refrshAnim, repacked, nullptr, false);
  if (!self.get()) return;
  if (skinDataDict && sk) SkeletonSkinUtil::RefreshSkinJson(sk, skinDataDict, isBack, refrshAnim);
  if (!self.get()) return;
  if (!LuaManager::IsNull() && LuaManager::Instance()->HasDispatcher())
    LuaManager::Instance()->DispathcLuaEvent(std::string("MERGE_SKIN_COMPLETED"), sceneObject());
  if (!self.get()) return;
  if (action) {
    // Taken out before the call, so it runs once and may itself register a new callback.
    auto cb = std::move(action);
    action = nullptr;
    cb();
  }
}

}  // namespace Common::Utils
