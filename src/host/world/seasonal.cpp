/*
 * Switches a room's decorations to a season. The static Init of each class stores the number in a
 * static of that class, so a room with both kinds needs both calls, and then walks the active
 * objects from the room down. Skeletons change skin and loop the season's animation; a tap plays
 * an event animation until a keyframe event brings the loop back. Sprites fetch their image
 * through a loader whose answer may come after the component is gone, so callbacks hold a Ref and
 * check it.
 */
#include "host/world/seasonal.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/sprite_renderer.h"
#include "host/res/res_manager.h"
#include "host/script/event_trigger_listener.h"

namespace Game {
namespace {

// Goes depth first, parent before children. An inactive object cuts off everything below it, so a
// decoration activated later is not reached until Init runs again.
template <typename T, typename F>
void EachActive(engine::SceneObject* root, F&& fn) {
  if (!root->activeInHierarchy()) return;
  for (T* c : root->GetComponents<T>()) fn(c);
  for (engine::Transform* child : root->transform()->children()) EachActive<T>(child->sceneObject(), fn);
}

void CheckSeason(int sea) {
  if (sea < 1 || sea > 4) throw std::out_of_range("season " + std::to_string(sea) + " is not 1 to 4");
}

}  // namespace

// "tree_1" for season 3 gives "tree_3", and "tree_3" gives an empty name. The last character is
// replaced whatever it is.
std::string SeasonalSkeletonAnimation::SeasonSkinName(const std::string& name, int s) {
  const char digit = static_cast<char>('0' + s);
  if (name.empty() || name.back() == digit) return {};
  return name.substr(0, name.size() - 1) + digit;
}

void SeasonalSkeletonAnimation::Init(int sea, engine::SceneObject* roomGo) {
  if (!roomGo) return;
  // Checked before season is written, so a bad number throws and the former season stays. The
  // range also keeps season - 1 a valid index into the four-slot array.
  CheckSeason(sea);
  season = sea;
  EachActive<SeasonalSkeletonAnimation>(roomGo, [](SeasonalSkeletonAnimation* s) {
    if (!s->analysed) s->AnalysisAnimationType();
    s->SwitchSkin();
  });
}

void SeasonalSkeletonAnimation::AnalysisAnimationType() {
  analysed = true;
  if (!data()) return;
  for (auto& a : data()->animations) {
    int n = 0;
    auto [end, ec] = std::from_chars(a->name.data(), a->name.data() + a->name.size(), n);
    // The whole name must be a number: "2" fills slot 1, "2b" has a rest after the 2 and joins the
    // event animations, and "7" throws. A number too big for int sets ec and counts as an event
    // animation.
    if (ec == std::errc() && end == a->name.data() + a->name.size()) {
      if (n < 1 || n > 4) throw std::out_of_range("animation " + a->name + " names no season (1 to 4)");
      seasonAnimations[static_cast<size_t>(n - 1)] = a->name;
    } else {
      eventAnimation.push_back(a->name);
    }
  }
  if (eventAnimation.empty()) return;
  if (!sceneObject()->GetComponent<engine::BoxCollider2D>()) sceneObject()->AddComponent<engine::BoxCollider2D>();
  engine::Ref<SeasonalSkeletonAnimation> self(this);
  Common::Utils::EventTriggerListener::Get(sceneObject())->onClick = [self](engine::SceneObject*, engine::BaseEventData&) {
    if (auto* s = self.get()) s->Tap();
  };
}

void SeasonalSkeletonAnimation::SwitchSkin() {
  if (!skeleton() || !skeleton()->skin()) return;
  std::string name = SeasonSkinName(skeleton()->skin()->name(), season);
  if (name.empty() || !skeleton()->SetSkin(name)) return;
  skeleton()->SetSlotsToSetupPose();
  SetAnimation(seasonAnimations[static_cast<size_t>(season - 1)], true);
}

void SeasonalSkeletonAnimation::SetAnimation(const std::string& name, bool lp, KeyframeListener listener) {
  // Asking for the animation that is already current resets the pose but does not restart the
  // track, and a listener passed along is not added. A second tap during the event animation
  // therefore keeps the first tap's listener.
  if (name == current_ && state() && state()->GetCurrent(0)) {
    RefreshState();
    return;
  }
  loop = lp && !name.empty();
  current_ = name;
  if (state() && !name.empty()) state()->SetAnimation(0, name, loop);
  RefreshState();
  if (!name.empty() && listener && state()) {
    if (listener_) state()->RemoveListener(listener_);
    listener_ = state()->AddListener([listener](engine::skeleton::StateEvent e, engine::skeleton::TrackEntry& t,
                                                const engine::skeleton::Event* ev) {
      if (e == engine::skeleton::StateEvent::Event && ev) listener(t, *ev);
    });
  }
}

void SeasonalSkeletonAnimation::RefreshState() {
  if (!skeleton()) return;
  skeleton()->SetBonesToSetupPose();
  skeleton()->SetSlotsToSetupPose();
  Refresh();
}

void SeasonalSkeletonAnimation::Tap() {
  if (eventAnimation.empty()) return;
  engine::Ref<SeasonalSkeletonAnimation> self(this);
  SetAnimation(eventAnimation.back(), false, [self](engine::skeleton::TrackEntry& t, const engine::skeleton::Event& e) {
    if (auto* s = self.get()) s->OnKeyframeEvent(t, e);
  });
}

void SeasonalSkeletonAnimation::OnKeyframeEvent(engine::skeleton::TrackEntry&, const engine::skeleton::Event&) {
  // Unhooked before the season loop starts, so later events do not come back here; listener_ 0
  // means none is attached.
  if (listener_ && state()) state()->RemoveListener(listener_);
  listener_ = 0;
  if (season >= 1 && season <= 4) SetAnimation(seasonAnimations[static_cast<size_t>(season - 1)], true);
}

void SeasonalSkeletonAnimation::OnDestroy() {
  if (listener_ && state()) state()->RemoveListener(listener_);
  listener_ = 0;
  if (auto* l = sceneObject()->GetComponent<Common::Utils::EventTriggerListener>()) l->onClick = nullptr;
  SkeletonRenderer::OnDestroy();
}

void SeasonalSpriteRenderer::Init(int sea, engine::SceneObject* roomGo) {
  if (!roomGo) return;
  CheckSeason(sea);
  season = sea;
  EachActive<SeasonalSpriteRenderer>(roomGo, [](SeasonalSpriteRenderer* s) { s->InitSpriteRenderer(); });
}

void SeasonalSpriteRenderer::InitSpriteRenderer() {
  auto* renderer = sceneObject()->GetComponent<engine::SpriteRenderer>();
  if (!renderer) {
    engine::Log::Error("null");
    return;
  }
  const std::string current = renderer->sprite() ? renderer->sprite()->name() : "";
  if (!current.empty() && current.back() == static_cast<char>('0' + season)) return;
  const std::string& key = paths[static_cast<size_t>(season - 1)];
  // With a sprite "bush_1" showing in season 2, the path "room/bush_2" is loaded, while a path
  // that contains "bush_1" loads nothing.
  if (key.empty() || key.find(current) != std::string::npos) return;
  if (!loader)
    loader = [](const std::string& k, SeasonalSpriteRenderer& owner, std::function<void(engine::Object*)> done) {
      Common::Utils::ResManager::Instance()->LuaAPI_Load(k, Common::Utils::Refer(&owner), std::move(done), false, true);
    };
  engine::Ref<SeasonalSpriteRenderer> self(this);
  loader(key, *this, [self](engine::Object* o) {
    SeasonalSpriteRenderer* me = self.get();
    auto* sprite = dynamic_cast<engine::Sprite*>(o);
    if (!me || !sprite) return;
    if (auto* r = me->sceneObject()->GetComponent<engine::SpriteRenderer>()) r->SetSprite(sprite);
  });
}

void SeasonalSpriteRenderer::OnDestroy() {
  // AUnload gets the same owner as the default loader's LuaAPI_Load, and the two must stay in
  // step. IsNull is asked first, so Instance is not called without a manager.
  if (!Common::Utils::ResManager::IsNull()) Common::Utils::ResManager::Instance()->AUnload(Common::Utils::Refer(this));
}

}  // namespace Game
