/*
 * Builds a character's look from one skin per part and puts it on the skeleton. RefreshSkin takes
 * the composed skin from a process-wide cache or makes it, RefreshSkinJson composes afresh, and
 * RefreshSkinAnim applies the result and poses the skeleton again. When a part's package is still
 * loading, composing gives null; RefreshSkin's request is then stored with the
 * SkeletonDynamicSkinAtlas component, which repeats it after the merge. Separate helpers choose
 * the separator slots and set the sorting orders of the parts drawn between them.
 */
#include "host/character/skeleton_skin_util.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "host/character/skeleton_dynamic_skin_atlas.h"
#include "host/net/md5.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

using engine::skeleton::Skin;

std::map<std::string, SkeletonSkinUtil::SkinPtr>& SkeletonSkinUtil::cacheSkins() {
  static std::map<std::string, SkinPtr> cache;  // process-wide; the scripts may replace its entries
  return cache;
}

engine::skeleton::SkinRepacker& SkeletonSkinUtil::Repacker() {
  static engine::skeleton::SkinRepacker repacker;
  return repacker;
}

std::string SkeletonSkinUtil::BackAnimationName(const std::string& name) {
  return name.starts_with("B_") ? name : "B_" + name;
}

std::string SkeletonSkinUtil::FrontAnimationName(const std::string& name) {
  return name.starts_with("B_") ? name.substr(2) : name;
}

// Looks up each part under facing, category and variant: category "hair" with variant "03" seen
// from the front is "front/hair/03". Gives null when there is no skeleton data or a package is
// still loading. A missing skin without a package name is just left out.
SkeletonSkinUtil::SkinPtr SkeletonSkinUtil::SkinArray2Skin(Component* component, const PartMap& skinData, bool isBack) {
  if (!component || !component->data()) return nullptr;
  auto composed = std::make_shared<Skin>("newSkin");
  bool deferred = false;
  const engine::skeleton::SkeletonData& data = *component->data();
  for (auto& [category, part] : skinData) {
    if (!part || part->p.empty()) continue;
    const std::string name = std::string(isBack ? "back" : "front") + "/" + category + "/" + part->p;
    Skin* skin = data.FindSkin(name);
    if (!skin && part->n && !part->n->empty()) {
      // May run a whole merge and the refresh stored with it before returning, if the package is
      // cached.
      CreateSkeletonDynamicSkinAtlas(component, *part->n);
      // A package the process has loaded already merges at once: the variant is there now, and the
      // composition goes on rather than waiting for a completion that has passed.
      skin = data.FindSkin(name);
      // The loop goes on after the first miss, so all the missing packages are requested in one
      // pass.
      if (!skin) deferred = true;
    }
    if (skin) {
      // The composed skin will be dropped, so adding more to it would be wasted work.
      if (deferred) continue;
      const ColorBytes tint = part->c.value_or(ColorBytes{255, 255, 255, 255});
      const uint8_t bytes[4] = {tint[0], tint[1], tint[2], tint[3]};
      std::map<std::string, std::array<uint8_t, 4>> att;
      if (part->att)
        for (auto& [key, value] : *part->att) att[key] = value;
      composed->AddSkinTinted(*skin, bytes, part->att ? &att : nullptr);
    }
  }
  // A look with parts still to come is not returned, which also keeps it out of the cache.
  return deferred ? nullptr : composed;
}

// Given a skin, it returns a skin in either case: the repacked one, or the composed one when the
// parts do not fit. CacheNewSkin stores whichever it gets.
SkeletonSkinUtil::SkinPtr SkeletonSkinUtil::Repack(const SkinPtr& composed) {
  engine::skeleton::RepackSettings settings;  // "Repacked skin", 1024 px, padding 2, non-renderables kept
  std::string error;
  auto result = Repacker().Repack(*composed, settings, false, error);
  if (!result.skin) {
    // Too large for one page: the composed skin still shows, from its own pages.
    engine::Log::Error("SkeletonSkinUtil: repacking " + composed->name() + " failed: " + error);
    return composed;
  }
  return result.skin;
}

SkeletonSkinUtil::SkinPtr SkeletonSkinUtil::CacheNewSkin(Component* component, SkinData& skinData, bool isBack, bool repacked) {
  // The facing prefix keeps the front and back looks of one description apart.
  const std::string key = MD5::OfText(std::string(isBack ? "B_" : "F_") + skinData.name + skinData.json_data().value_or(""));
  auto& cache = cacheSkins();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  PartMap* parts = skinData.parts_list();
  if (!parts) return nullptr;
  SkinPtr composed = SkinArray2Skin(component, *parts, isBack);
  // Null is not cached, so the repeated call after the merge composes again.
  if (!composed) return nullptr;
  // A true flag means no repacking is wanted, and the composed skin is used as it is.
  SkinPtr result = repacked ? composed : Repack(composed);
  // A refresh nested in the composing may have filled this key already; emplace then leaves that
  // entry in place.
  cache.emplace(key, result);
  return result;
}

void SkeletonSkinUtil::RefreshSkin(Component* component, const std::shared_ptr<SkinData>& skinData, bool isBack,
                                   bool refrshAnim, bool repacked, engine::SceneObject* completedObj, bool init) {
  if (!skinData) throw std::runtime_error("RefreshSkin: the skin description is nil");
  // A null skin is passed on deliberately, since RefreshSkinAnim then stores the request for
  // later.
  RefreshSkinAnim(component, CacheNewSkin(component, *skinData, isBack, repacked), skinData, nullptr, isBack, refrshAnim,
                  repacked, completedObj, init);
}

void SkeletonSkinUtil::RefreshSkinJson(Component* component, const std::shared_ptr<PartMap>& skinData, bool isBack,
                                       bool refrshAnim) {
  if (!skinData) throw std::runtime_error("RefreshSkinJson: the part map is nil");
  SkinPtr composed = SkinArray2Skin(component, *skinData, isBack);
  if (!composed) return;
  // The flag says true because the skin has just been repacked; with init false, no completion
  // event is sent from here.
  RefreshSkinAnim(component, Repack(composed), nullptr, skinData, isBack, refrshAnim, true, nullptr, false);
}

// Applies a finished skin in a fixed order: skin, slots, animation, then bones and world
// transforms. The steps build on each other, and an exception leaves the earlier ones done.
void SkeletonSkinUtil::RefreshSkinAnim(Component* component, SkinPtr repackedSkin, const std::shared_ptr<SkinData>& skinData,
                                       const std::shared_ptr<PartMap>& skinDataDict, bool isBack, bool refrshAnim,
                                       bool repacked, engine::SceneObject* completedObj, bool init) {
  if (!component) throw std::runtime_error("RefreshSkinAnim: the skeleton component is nil");
  if (!repackedSkin) {
    SetDynamicSkinCallInfo(component, skinData, skinDataDict, isBack, refrshAnim, repacked);
    return;
  }
  engine::skeleton::Skeleton* skeleton = component->skeleton();
  if (!skeleton) throw std::runtime_error("RefreshSkinAnim: the skeleton component has no skeleton data");
  skeleton->SetSkin(std::move(repackedSkin));
  // Makes the slots take their attachments from the new skin instead of keeping those of the old
  // one.
  skeleton->SetSlotsToSetupPose();
  engine::skeleton::AnimationState* state = GetAnimationState(component);
  if (refrshAnim) {
    engine::skeleton::TrackEntry* current = state ? state->GetCurrent(0) : nullptr;
    if (!current) throw std::runtime_error("RefreshSkinAnim: no animation plays on track 0 to turn to the other view");
    const std::string& name = current->animation->name;
    std::string wanted = isBack ? BackAnimationName(name) : FrontAnimationName(name);
    // The animation is changed only when the name differs, so a refresh in the same view does not
    // restart it. Turning to the back makes "walk" into "B_walk", while "B_walk" plays on.
    if (wanted != name && !state->SetAnimation(0, wanted, true))
      throw std::runtime_error("RefreshSkinAnim: the skeleton has no animation " + wanted);
  }
  if (state) {
    // Poses the skeleton at once: the bones start from the setup pose, the current animation is
    // applied over it, and the world transforms follow from both.
    skeleton->SetBonesToSetupPose();
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
  }
  // Repacking keeps the repacker's cache, so it is emptied here, once the skin is in place.
  Repacker().ClearCache();
  // Tells the scripts about a first look that was ready at once; a look that had to wait is
  // announced by SkeletonDynamicSkinAtlas::Completed.
  if (init && completedObj && !LuaManager::IsNull() && LuaManager::Instance()->HasDispatcher())
    LuaManager::Instance()->DispathcLuaEvent(std::string("MERGE_SKIN_COMPLETED"), completedObj);
}

// Adds the loading component on first need. No callback is given, because the stored refresh does
// the finishing.
void SkeletonSkinUtil::CreateSkeletonDynamicSkinAtlas(Component* component, const std::string& dynSkinName) {
  if (!component) return;
  engine::SceneObject* go = component->sceneObject();
  auto* atlas = go->GetComponent<SkeletonDynamicSkinAtlas>();
  if (!atlas) atlas = go->AddComponent<SkeletonDynamicSkinAtlas>();
  atlas->SetDynamicSkin(dynSkinName, nullptr);
}

void SkeletonSkinUtil::SetDynamicSkinCallInfo(Component* component, const std::shared_ptr<SkinData>& skinData,
                                              const std::shared_ptr<PartMap>& skinDataDict, bool isBack, bool refrshAnim,
                                              bool repacked) {
  if (!component) return;
  // Without the loading component no package was requested through it, and there is nothing to
  // wait for.
  if (auto* atlas = component->sceneObject()->GetComponent<SkeletonDynamicSkinAtlas>())
    atlas->SetSkinCallInfo(skinData, skinDataDict, isBack, refrshAnim, repacked);
}

// Null for a plain renderer, which has no animation state, so callers must test the result.
engine::skeleton::AnimationState* SkeletonSkinUtil::GetAnimationState(Component* component) {
  if (auto* world = dynamic_cast<engine::skeleton::SkeletonAnimation*>(component)) return world->state();
  if (auto* ui = dynamic_cast<engine::skeleton::SkeletonGraphic*>(component)) return ui->state();
  return nullptr;
}

// Starts from an empty list, so passing no slots turns the separation off.
void SkeletonSkinUtil::RefreshSeparatorSlot(Component* renderer, const std::optional<std::vector<std::vector<std::string>>>& slots) {
  if (!renderer) return;
  renderer->separatorSlots.clear();
  if (!slots || !renderer->skeleton()) return;
  for (auto& list : *slots)
    for (auto& name : list) {
      if (name.empty()) continue;
      int i = renderer->data()->FindSlot(name);
      // Only slots that show something now are taken, so the result depends on the current skin
      // and pose. The index from the data serves for the skeleton's slots too.
      if (i >= 0 && renderer->skeleton()->slots()[static_cast<size_t>(i)].attachment) renderer->separatorSlots.push_back(i);
    }
}

// Reads the separator slots that RefreshSeparatorSlot has filled in, so that has to run first.
// Orders set before a missing name raises its error stay set.
void SkeletonSkinUtil::RefreshSeparatorSlotOrder(Component* renderer, engine::skeleton::SkeletonRenderSeparator* srs,
                                                 Component* root, const std::map<std::string, int>& dictOrder) {
  auto order = [&](const std::string& name) {
    auto it = dictOrder.find(name);
    if (it == dictOrder.end()) throw std::out_of_range("RefreshSeparatorSlotOrder: dictOrder has no entry \"" + name + "\"");
    return it->second;
  };
  const bool separated = srs && srs->enabled();
  // With separation on, parts renderer 0 draws the rest and gets the order of "other"; otherwise
  // the root renderer gets it.
  if (separated && !srs->partsRenderers.empty() && srs->partsRenderers[0]) srs->partsRenderers[0]->sortingOrder = order("other");
  else if (!separated && root) root->sortingOrder = order("other");
  if (!renderer || !renderer->skeleton() || !srs) return;
  // Two separator slots need three parts renderers: 0 for the rest, 1 and 2 for the slots.
  for (size_t i = 0; i < renderer->separatorSlots.size(); ++i) {
    const std::string& slot = renderer->data()->slots[static_cast<size_t>(renderer->separatorSlots[i])].name;
    // Parts renderer i + 1 draws separator slot i: one is added where there is none (or it was destroyed).
    while (srs->partsRenderers.size() < i + 2) srs->AddPartsRenderer(5);
    engine::skeleton::SkeletonPartsRenderer* part = srs->partsRenderers[i + 1].get();
    if (!part) {
      part = srs->AddPartsRenderer(5);
      // The new renderer was appended at the end, so it is moved into the gap and the extra entry
      // removed; the list keeps its length and the other indices stay right.
      srs->partsRenderers[i + 1] = srs->partsRenderers.back();
      srs->partsRenderers.pop_back();
    }
    part->sortingOrder = order(slot);
    if (!srs->partsRenderers.empty() && srs->partsRenderers[0]) part->renderingLayerMask = srs->partsRenderers[0]->renderingLayerMask;
  }
}

// No text gives null, which RefreshSkin rejects with an exception; an empty text still gives a
// description.
std::shared_ptr<SkinData> SkeletonSkinUtil::DeserializeSkinData(const std::optional<std::string>& src) {
  if (!src) return nullptr;
  auto d = std::make_shared<SkinData>();
  d->set_json_data(*src);
  return d;
}

}  // namespace Common::Utils
