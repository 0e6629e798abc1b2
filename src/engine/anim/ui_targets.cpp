// Clip curves on the UI: a graphic's colour, a canvas group's alpha, an image's sprite.
#include <string>

#include "engine/anim/animated_target.h"
#include "engine/anim/animation.h"
#include "engine/anim/sprite_resolver.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

SpriteResolver g_resolver = nullptr;

bool GraphicColor(SceneObject* o, ColorAccess& out) {
  auto* g = o->GetComponent<Graphic>();
  if (!g) return false;
  out = {g, [](Component* c) { return static_cast<Graphic*>(c)->color(); },
         [](Component* c, const Color& v) { static_cast<Graphic*>(c)->SetColor(v); }};
  return true;
}

bool GroupAlpha(SceneObject* o, AlphaAccess& out) {
  auto* g = o->GetComponent<CanvasGroup>();
  if (!g) return false;
  out = {g, [](Component* c) { return static_cast<CanvasGroup*>(c)->alpha; },
         [](Component* c, float v) { static_cast<CanvasGroup*>(c)->alpha = v; }};
  return true;
}

bool ImageSprite(SceneObject* o, SpriteAccess& out) {
  auto* img = o->GetComponent<Image>();
  if (!img) return false;
  out = {img, [](Component* c, const std::string& key) {
           auto* image = static_cast<Image*>(c);
           if (key.empty()) {
             image->SetSprite(nullptr);
             return;
           }
           Sprite* s = g_resolver ? g_resolver(key) : nullptr;
           if (!s) Log::ErrorFormat("Animation: sprite '{0}' for '{1}' could not be found", key, image->sceneObject()->name());
           image->SetSprite(s);
         }};
  return true;
}

// A control's animation transition plays the clip named by its state's trigger, when the control's
// object has an animation with a clip of that name.
void PlayTransition(Selectable* control, const std::string& trigger) {
  Animation* anim = control->sceneObject()->GetComponent<Animation>();
  if (anim && anim->GetState(trigger)) anim->Play(trigger);
}

struct Install {
  Install() {
    Selectable::animationTrigger = &PlayTransition;
    AddColorFinder(&GraphicColor);
    AddAlphaFinder(&GroupAlpha);
    AddSpriteFinder(&ImageSprite);
  }
} const kInstall;

}  // namespace

void SetSpriteResolver(SpriteResolver resolver) { g_resolver = resolver; }

}  // namespace engine
