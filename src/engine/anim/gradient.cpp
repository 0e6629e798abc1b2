/*
 * Turns a time into a colour by finding the keys around it and mixing them. Colour and alpha are
 * looked up separately, because their keys may sit at different times. SetKeys sorts both lists,
 * and the search in Locate relies on that order. FromJson passes its keys through SetKeys too, so
 * its result is ready for Evaluate.
 */
#include "engine/core/json_number.h"
#include "engine/anim/gradient.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Index of the last key at or before t and the blend toward the next one.
template <typename K>
void Locate(const std::vector<K>& keys, float t, bool fixed, size_t& i, float& u) {
  // The keys must be non-empty and sorted by time. A lone key returns at one of the two end tests,
  // so the search below has a next key to read. With keys at 0, 0.5 and 1, a t of 0.6 gives i = 1
  // and u = 0.2.
  i = 0;
  u = 0;
  if (t <= keys.front().time) return;
  if (t >= keys.back().time) {
    i = keys.size() - 1;
    return;
  }
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  const float span = keys[i + 1].time - keys[i].time;
  u = fixed || span <= 0 ? 0 : (t - keys[i].time) / span;
}

float Number(const nlohmann::json& a, size_t i, const char* where) {
  if (!a.is_array() || i >= a.size() || !a[i].is_number()) throw std::runtime_error(std::string(where) + ": expected numbers");
  return engine::JsonNumberOrThrow<float>(a[i]);
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  colors_ = std::move(colors);
  alphas_ = std::move(alphas);
  // Stable, so keys at the same time keep the order given, and just after that time the blend
  // starts from the last of them.
  std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
  Color out{1, 1, 1, 1};
  const bool fixed = mode == Mode::Fixed;
  size_t i;
  float u;
  if (!colors_.empty()) {
    Locate(colors_, t, fixed, i, u);
    const Color a = colors_[i].color;
    // u is above 0 only where a next key exists, so i + 1 is not read at the last key.
    const Color b = u > 0 ? colors_[i + 1].color : a;
    out.r = a.r + (b.r - a.r) * u;
    out.g = a.g + (b.g - a.g) * u;
    out.b = a.b + (b.b - a.b) * u;
  }
  if (!alphas_.empty()) {
    Locate(alphas_, t, fixed, i, u);
    const float a = alphas_[i].alpha;
    const float b = u > 0 ? alphas_[i + 1].alpha : a;
    out.a = a + (b - a) * u;
  }
  return out;
}

Gradient Gradient::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("gradient: expected an object");
  Gradient g;
  if (j.contains("mode")) g.mode = engine::JsonNumberOrThrow<int>(j["mode"]) == 1 ? Mode::Fixed : Mode::Blend;
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  if (j.contains("colorKeys")) {
    if (!j["colorKeys"].is_array()) throw std::runtime_error("colorKeys: expected a list");
    // A row starts with the time while the key struct ends with it, hence index 0 is read last.
    for (auto& k : j["colorKeys"])
      colors.push_back({Color{Number(k, 1, "colorKeys"), Number(k, 2, "colorKeys"), Number(k, 3, "colorKeys"), 1},
                        Number(k, 0, "colorKeys")});
  }
  if (j.contains("alphaKeys")) {
    if (!j["alphaKeys"].is_array()) throw std::runtime_error("alphaKeys: expected a list");
    for (auto& k : j["alphaKeys"]) alphas.push_back({Number(k, 1, "alphaKeys"), Number(k, 0, "alphaKeys")});
  }
  g.SetKeys(std::move(colors), std::move(alphas));
  return g;
}

}  // namespace engine
