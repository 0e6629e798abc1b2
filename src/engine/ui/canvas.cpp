#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/screen.h"

namespace engine {

float CanvasScaler::ScaleFactor() const {
  if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return 1;
  const float w = static_cast<float>(Screen::width()) / referenceResolution.x;
  const float h = static_cast<float>(Screen::height()) / referenceResolution.y;
  switch (screenMatchMode) {
    case MatchMode::Expand: return std::fmin(w, h);
    case MatchMode::Shrink: return std::fmax(w, h);
    default: {
      // Blend in log space, so halving and doubling weigh the same.
      float lw = std::log2(w), lh = std::log2(h);
      return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
    }
  }
}

}  // namespace engine
