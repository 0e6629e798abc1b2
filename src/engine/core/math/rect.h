#pragma once
// An axis-aligned 2D rectangle: corner (x, y) and size. With +Y up, (x, y) is the bottom-left corner.
#include <string>

#include "engine/core/math/vector2.h"

namespace engine {

struct Rect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  static constexpr Rect FromPositionSize(Vector2 position, Vector2 size) { return {position.x, position.y, size.x, size.y}; }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  constexpr Vector2 center() const { return {x + width / 2.f, y + height / 2.f}; }

  // Half-open: the min edges are inside, the max edges are not, so tiled rects never share a point. A rect
  // with negative width or height contains nothing unless allowInverse, which treats it as its mirror.
  constexpr bool Contains(Vector2 p, bool allowInverse = false) const {
    Rect r = allowInverse ? Normalized() : *this;
    return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
  }
  // True when the interiors overlap: rects that only touch along an edge do not overlap.
  constexpr bool Overlaps(const Rect& other, bool allowInverse = false) const {
    Rect a = allowInverse ? Normalized() : *this, b = allowInverse ? other.Normalized() : other;
    return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
  }
  // The same area with non-negative width and height.
  constexpr Rect Normalized() const {
    Rect r = *this;
    if (r.width < 0.f) { r.x += r.width; r.width = -r.width; }
    if (r.height < 0.f) { r.y += r.height; r.height = -r.height; }
    return r;
  }

  // "(x:0.00, y:0.00, width:1.00, height:1.00)".
  std::string ToString() const;

  // Exact comparison.
  friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

}  // namespace engine
