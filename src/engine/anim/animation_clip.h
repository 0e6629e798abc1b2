#pragma once
// A clip: curves over time on properties of an object and its descendants, and key-frame events.
// Shared by every animation that plays it.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/anim/animation_event.h"

namespace engine {

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// What a curve drives. Vector and colour properties take one curve per channel.
enum class AnimatedProperty {
  LocalPosition = 0,   // x y z
  LocalEulerAngles,    // x y z, degrees
  LocalScale,          // x y z
  AnchoredPosition,    // x y, on a UI rectangle
  SizeDelta,           // x y, on a UI rectangle
  Color,               // r g b a, on the object's colour target (a graphic)
  Alpha,               // the alpha target (a canvas group), else the colour's alpha
  Active,              // the object's own active flag; above 0.5 is active
  Sprite,              // a sprite by asset key, on the object's sprite target (an image)
};

struct CurveBinding {
  std::string path;  // child path below the animated object ("a/b"); empty for the object itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  int channel = 0;   // x/r = 0, y/g = 1, z/b = 2, a = 3
  AnimationCurve curve;
};

// A sprite by asset key; the sprite target resolves it.
struct SpriteKey {
  float time = 0;
  std::string sprite;
};
struct SpriteBinding {
  std::string path;
  std::vector<SpriteKey> keys;  // time order
  const std::string& Evaluate(float time) const;
};

class AnimationClip {
 public:
  std::string name;
  WrapMode wrapMode = WrapMode::Once;
  float frameRate = 60;

  // The clip's length: set, or the last key or event time.
  float length() const;
  void SetLength(float seconds) { length_ = seconds; }

  void SetCurve(const std::string& path, AnimatedProperty property, int channel, AnimationCurve curve);
  void SetSpriteCurve(const std::string& path, std::vector<SpriteKey> keys);
  // Events stay in time order; an event added at an existing time goes after the others there.
  void AddEvent(AnimationEvent event);
  void ClearCurves();

  const std::vector<CurveBinding>& curves() const { return curves_; }
  const std::vector<SpriteBinding>& spriteCurves() const { return sprites_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

  // From the JSON form of templates and content (docs/animation-clips.md). Throws on a bad value,
  // naming the place.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j);
  // Name of a property in the JSON form: "localPosition.x", "color.a", "active", "sprite".
  static bool ParseProperty(const std::string& text, AnimatedProperty& property, int& channel);

 private:
  float length_ = -1;
  std::vector<CurveBinding> curves_;
  std::vector<SpriteBinding> sprites_;
  std::vector<AnimationEvent> events_;
};

}  // namespace engine
