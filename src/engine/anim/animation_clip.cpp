/*
 * Builds clips from JSON or from direct calls and answers questions about their timing. FromJson
 * checks each value and hands the results to the same setters that code can call, so replacement
 * and ordering work alike for both sources. The setters keep one curve per path, property and
 * channel, one sprite list per path, and sprite keys and events in time order.
 * SpriteBinding::Evaluate and length() depend on that order. A bad value throws with the JSON
 * place in its text, and the half-built clip is dropped.
 */
#include "engine/core/json_number.h"
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {
namespace {

// A channel count of 0 marks a property written without a suffix ("alpha"); otherwise a suffix is
// required and the count limits which letters are accepted.
struct PropertyName {
  const char* name;
  AnimatedProperty property;
  int channels;
};
constexpr PropertyName kProperties[] = {
    {"localPosition", AnimatedProperty::LocalPosition, 3},
    {"localEulerAngles", AnimatedProperty::LocalEulerAngles, 3},
    {"localScale", AnimatedProperty::LocalScale, 3},
    {"anchoredPosition", AnimatedProperty::AnchoredPosition, 2},
    {"sizeDelta", AnimatedProperty::SizeDelta, 2},
    {"color", AnimatedProperty::Color, 4},
    {"alpha", AnimatedProperty::Alpha, 0},
    {"active", AnimatedProperty::Active, 0},
    {"sprite", AnimatedProperty::Sprite, 0},
};

// Being noreturn, it lets callers such as ReadWrap end on a call to it without returning a value.
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

float Number(const nlohmann::json& j, const std::string& where) {
  if (!j.is_number()) Bad(where, "expected a number");
  return engine::JsonNumberOrThrow<float>(j);
}

// Integers must match an enum value exactly: 4 gives PingPong, while 3 matches nothing and falls
// through to the error, as does a fraction such as 2.0.
WrapMode ReadWrap(const nlohmann::json& j) {
  if (j.is_number_integer()) {
    int v = engine::JsonNumberOrThrow<int>(j);
    if (v == 0 || v == 1 || v == 2 || v == 4 || v == 8) return static_cast<WrapMode>(v);
  } else if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "Default") return WrapMode::Default;
    if (s == "Once") return WrapMode::Once;
    if (s == "Loop") return WrapMode::Loop;
    if (s == "PingPong") return WrapMode::PingPong;
    if (s == "ClampForever") return WrapMode::ClampForever;
  }
  Bad("wrapMode", "expected Once, Loop, PingPong, ClampForever or Default, got " + j.dump());
}

AnimationCurve ReadCurve(const nlohmann::json& c, const std::string& where) {
  auto interp = AnimationCurve::Interpolation::Linear;
  if (auto it = c.find("interpolation"); it != c.end()) {
    // A value that is not text becomes an empty string, which matches no name and so reaches the
    // same error as a misspelt one.
    const std::string s = it->is_string() ? it->get<std::string>() : "";
    if (s == "linear") interp = AnimationCurve::Interpolation::Linear;
    else if (s == "smooth") interp = AnimationCurve::Interpolation::Smooth;
    else if (s == "constant") interp = AnimationCurve::Interpolation::Constant;
    else Bad(where + ".interpolation", "expected linear, smooth or constant");
  }
  auto keysIt = c.find("keys");
  if (keysIt == c.end() || !keysIt->is_array() || keysIt->empty()) Bad(where + ".keys", "expected a list of keys");
  std::vector<Keyframe> keys;
  // One key with a tangent switches the whole curve to authored tangents. The interpolation read
  // above is then not used, and keys that give no tangent keep 0, which is flat.
  bool explicitTangents = false;
  for (size_t i = 0; i < keysIt->size(); ++i) {
    const auto& k = (*keysIt)[i];
    const std::string at = where + ".keys[" + std::to_string(i) + "]";
    Keyframe key;
    if (k.is_array() && k.size() == 2) {
      key.time = Number(k[0], at);
      // The pair form also takes true and false as 1 and 0, which suits "active", where above 0.5
      // means active. The object form below takes numbers only.
      key.value = k[1].is_boolean() ? (k[1].get<bool>() ? 1.f : 0.f) : Number(k[1], at);
    } else if (k.is_object() && k.contains("time") && k.contains("value")) {
      key.time = Number(k["time"], at + ".time");
      key.value = Number(k["value"], at + ".value");
      if (k.contains("inTangent") || k.contains("outTangent")) explicitTangents = true;
      key.inTangent = k.contains("inTangent") ? Number(k["inTangent"], at) : 0;
      key.outTangent = k.contains("outTangent") ? Number(k["outTangent"], at) : 0;
    } else {
      Bad(at, "expected [time, value] or {\"time\": t, \"value\": v}");
    }
    if (key.time < 0) Bad(at, "a key's time cannot be negative");
    keys.push_back(key);
  }
  if (!explicitTangents) return AnimationCurve(std::move(keys), interp);
  return AnimationCurve::WithTangents(std::move(keys));
}

}  // namespace

// Finds the first key later than the time and steps back one, so a key takes effect exactly at its
// own time. With keys at 0 and 1, time 0.5 gives the first and time 1 the second. Before the first
// key the first sprite is used. The result refers into the keys, or to a static empty string when
// there are none, so it must not be kept across a change of the keys.
const std::string& SpriteBinding::Evaluate(float time) const {
  static const std::string none;
  if (keys.empty()) return none;
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const SpriteKey& k) { return t < k.time; });
  return it == keys.begin() ? keys.front().sprite : std::prev(it)->sprite;
}

// A set length wins even when keys or events lie beyond it; a negative one means not set. The
// derived length is worked out on each call, so it follows later edits: curves ending at 1.5 and
// an event at 2 give 2, and an empty clip gives 0.
float AnimationClip::length() const {
  if (length_ >= 0) return length_;
  float l = 0;
  for (auto& c : curves_) l = std::max(l, c.curve.lastTime());
  for (auto& s : sprites_)
    if (!s.keys.empty()) l = std::max(l, s.keys.back().time);
  for (auto& e : events_) l = std::max(l, e.time);
  return l;
}

// Replacing keeps the binding's place in the list. Adding may move all bindings in memory, so
// pointers to curves taken from curves() do not survive it.
void AnimationClip::SetCurve(const std::string& path, AnimatedProperty property, int channel, AnimationCurve curve) {
  for (auto& c : curves_)
    if (c.path == path && c.property == property && c.channel == channel) {
      c.curve = std::move(curve);
      return;
    }
  curves_.push_back({path, property, channel, std::move(curve)});
}

void AnimationClip::SetSpriteCurve(const std::string& path, std::vector<SpriteKey> keys) {
  // The sort is stable, so of several keys at one time the last one given stays last, and that is
  // the one Evaluate returns from that time on.
  std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  for (auto& s : sprites_)
    if (s.path == path) {
      s.keys = std::move(keys);
      return;
    }
  sprites_.push_back({path, std::move(keys)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
  auto it = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(it, std::move(event));
}

// Events and a set length stay; a derived length then falls back to the last event's time.
void AnimationClip::ClearCurves() {
  curves_.clear();
  sprites_.clear();
}

// Splits at the first dot and wants exactly one letter after it. For "localPosition.x" the dot is
// at 13 and the size is 15, so the check passes and the channel is 0. "anchoredPosition.z" fails
// because only two letters are tried, and "active.x" fails because it takes no suffix. The
// property may already be written when the result is false, so use the outputs only on true.
bool AnimationClip::ParseProperty(const std::string& text, AnimatedProperty& property, int& channel) {
  const auto dot = text.find('.');
  const std::string base = text.substr(0, dot);
  for (const auto& p : kProperties) {
    if (base != p.name) continue;
    property = p.property;
    if (p.channels == 0) {
      channel = 0;
      return dot == std::string::npos;
    }
    if (dot == std::string::npos || dot + 2 != text.size()) return false;
    const char c = text[dot + 1];
    const char* names = p.property == AnimatedProperty::Color ? "rgba" : "xyz";
    for (int i = 0; i < p.channels; ++i)
      if (names[i] == c) {
        channel = i;
        return true;
      }
    return false;
  }
  return false;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) Bad("clip", "expected an object");
  auto clip = std::make_shared<AnimationClip>();
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) Bad("name", "expected a text");
    clip->name = it->get<std::string>();
  }
  if (auto it = j.find("wrapMode"); it != j.end()) clip->wrapMode = ReadWrap(*it);
  if (auto it = j.find("frameRate"); it != j.end()) clip->frameRate = Number(*it, "frameRate");
  if (auto it = j.find("length"); it != j.end()) {
    float l = Number(*it, "length");
    if (l < 0) Bad("length", "cannot be negative");
    clip->SetLength(l);
  }
  if (auto it = j.find("curves"); it != j.end()) {
    if (!it->is_array()) Bad("curves", "expected a list");
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& c = (*it)[i];
      const std::string where = "curves[" + std::to_string(i) + "]";
      if (!c.is_object()) Bad(where, "expected an object");
      // Without a text path the curve drives the animated object itself.
      const std::string path = c.contains("path") && c["path"].is_string() ? c["path"].get<std::string>() : "";
      if (!c.contains("property") || !c["property"].is_string()) Bad(where + ".property", "expected a text");
      const std::string prop = c["property"].get<std::string>();
      AnimatedProperty property;
      int channel = 0;
      if (!ParseProperty(prop, property, channel)) Bad(where + ".property", "unknown property \"" + prop + "\"");
      // Sprite keys hold text rather than numbers, so they are read here and never reach
      // ReadCurve.
      if (property == AnimatedProperty::Sprite) {
        std::vector<SpriteKey> keys;
        // The conditional yields a temporary copy, kept alive by the reference until the block
        // ends. Missing keys become a JSON null, which fails the list check just below.
        const auto& ks = c.contains("keys") ? c["keys"] : nlohmann::json();
        if (!ks.is_array() || ks.empty()) Bad(where + ".keys", "expected a list of [time, sprite key]");
        for (size_t k = 0; k < ks.size(); ++k) {
          const std::string at = where + ".keys[" + std::to_string(k) + "]";
          if (!ks[k].is_array() || ks[k].size() != 2 || !ks[k][1].is_string()) Bad(at, "expected [time, sprite key]");
          keys.push_back({Number(ks[k][0], at), ks[k][1].get<std::string>()});
        }
        clip->SetSpriteCurve(path, std::move(keys));
        continue;
      }
      // A later entry for the same path, property and channel replaces the earlier one.
      clip->SetCurve(path, property, channel, ReadCurve(c, where));
    }
  }
  if (auto it = j.find("events"); it != j.end()) {
    if (!it->is_array()) Bad("events", "expected a list");
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& e = (*it)[i];
      const std::string where = "events[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("functionName") || !e["functionName"].is_string())
        Bad(where, "expected an object with a functionName");
      AnimationEvent ev;
      ev.time = e.contains("time") ? Number(e["time"], where + ".time") : 0;
      ev.functionName = e["functionName"].get<std::string>();
      if (e.contains("stringParameter")) {
        if (!e["stringParameter"].is_string()) Bad(where + ".stringParameter", "expected a text");
        ev.stringParameter = e["stringParameter"].get<std::string>();
      }
      if (e.contains("floatParameter")) ev.floatParameter = Number(e["floatParameter"], where + ".floatParameter");
      if (e.contains("intParameter")) ev.intParameter = static_cast<int>(Number(e["intParameter"], where + ".intParameter"));
      // AddEvent puts each event in its place by time, so the JSON list may be in any order.
      clip->AddEvent(std::move(ev));
    }
  }
  return clip;
}

}  // namespace engine
