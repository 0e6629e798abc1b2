#pragma once
// A colour gradient: colour keys and alpha keys over 0..1, blended linearly between keys (or held at
// the key before, in fixed mode) and flat beyond the first and last. Without keys it is white.
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/math/color.h"

namespace engine {

struct GradientColorKey {
  Color color;  // its alpha is not used
  float time = 0;
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  enum class Mode { Blend = 0, Fixed = 1 };
  Mode mode = Mode::Blend;

  // Keys in any order; kept sorted by time.
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
  Color Evaluate(float time) const;

  // {"mode": 0, "colorKeys": [[time, r, g, b], ...], "alphaKeys": [[time, a], ...]}; throws on a bad
  // value, naming it.
  static Gradient FromJson(const nlohmann::json& j);

 private:
  std::vector<GradientColorKey> colors_;
  std::vector<GradientAlphaKey> alphas_;
};

}  // namespace engine
