/*
 * Checks the two axis-aligned boxes, whose edge rules differ. Rect excludes its max edges, so
 * neighbouring tiles never both claim a point and touching rects do not overlap. Bounds includes
 * its whole surface, so touching boxes do intersect. Rect stores a corner and a size, which may be
 * negative, while Bounds stores a center and extents, which are half the size.
 */
#include <gtest/gtest.h>

#include "engine/core/math/bounds.h"
#include "engine/core/math/math_expect.h"
#include "engine/core/math/rect.h"

namespace {

using engine::Bounds;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using hearth::test::Near;

TEST(Rect, ContainsIsHalfOpen) {
  // Covers x in [0, 10) and y in [0, 5): the min edges belong to the rect and the max edges do
  // not.
  const Rect r{0, 0, 10, 5};
  struct Case { Vector2 p; bool in; };
  const Case cases[] = {
      {{0, 0}, true},        {{5, 2.5f}, true},  {{9.999f, 4.999f}, true}, {{10, 2}, false}, {{5, 5}, false},
      {{-0.001f, 2}, false}, {{10, 5}, false},   {{0, 4.9999f}, true},     {{5, -1e-6f}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.p.ToString();
  // Tiles sharing an edge claim each point once.
  const Rect left{0, 0, 1, 1}, right{1, 0, 1, 1};
  // x = 1 is the max edge of left and the min edge of right, so exactly one of them may contain
  // the point.
  for (float y : {0.f, 0.5f, 0.99f}) EXPECT_NE(left.Contains({1, y}), right.Contains({1, y}));

  const Rect inverse{10, 5, -10, -5};  // the same area given from its max corner
  // With a negative width the plain test asks for x >= 10 and x < 0 at once, which nothing meets.
  // Passing true puts the edges in order first; the area is still half-open, so (0, 0) is in and
  // (10, 5) is out.
  EXPECT_FALSE(inverse.Contains({5, 2}));
  EXPECT_TRUE(inverse.Contains({5, 2}, true));
  EXPECT_TRUE(inverse.Contains({0, 0}, true));
  EXPECT_FALSE(inverse.Contains({10, 5}, true));
}

TEST(Rect, OverlapsNeedsSharedInterior) {
  const Rect r{0, 0, 10, 10};
  struct Case { Rect other; bool overlaps; };
  // Rects that only share an edge do not overlap: {10, 0, 5, 5} begins at x = 10, exactly where r
  // ends.
  const Case cases[] = {
      {{5, 5, 10, 10}, true},   {{2, 2, 1, 1}, true},     {{-5, -5, 20, 20}, true}, {{10, 0, 5, 5}, false},
      {{0, 10, 5, 5}, false},   {{-5, 0, 5, 10}, false},  {{9.99f, 9.99f, 1, 1}, true}, {{20, 20, 1, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.ToString();
    // Overlap must not depend on which rect is asked.
    EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.ToString();
  }
  // Spans 5 to 15 on both axes, so it does cover part of r once its negative size is allowed for.
  const Rect inverse{15, 15, -10, -10};
  EXPECT_FALSE(r.Overlaps(inverse));
  EXPECT_TRUE(r.Overlaps(inverse, true));
}

TEST(Rect, CornersCenterAndText) {
  Rect r = Rect::MinMaxRect(-1, 2, 3, 8);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(r, (Rect{-1, 2, 4, 6}));
  EXPECT_TRUE(r.center().Equals({1, 5}));
  EXPECT_TRUE(r.min().Equals({-1, 2}));
  EXPECT_TRUE(r.max().Equals({3, 8}));
  EXPECT_TRUE(r.size().Equals({4, 6}));
  EXPECT_EQ(Rect::FromPositionSize({1, 2}, {3, 4}), (Rect{1, 2, 3, 4}));
  // A width of -3 from x = 1 reaches back to -2, which becomes the new x; the height is already
  // positive and stays.
  EXPECT_EQ((Rect{1, 2, -3, 4}).Normalized(), (Rect{-2, 2, 3, 4}));
  EXPECT_EQ(r.ToString(), "(x:-1.00, y:2.00, width:4.00, height:6.00)");
}

TEST(Bounds, ContainsAndIntersectsAreClosed) {
  const Bounds b = Bounds::FromMinMax({-1, 0, 2}, {1, 4, 3});
  EXPECT_TRUE(b.center.Equals({0, 2, 2.5f}));
  EXPECT_TRUE(b.extents.Equals({1, 2, 0.5f}));
  struct Case { Vector3 p; bool in; };
  const Case cases[] = {
      {{0, 2, 2.5f}, true}, {{-1, 0, 2}, true}, {{1, 4, 3}, true}, {{1, 2, 2.5f}, true},
      {{1.0001f, 2, 2.5f}, false}, {{0, -0.0001f, 2.5f}, false}, {{0, 2, 3.01f}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(b.Contains(c.p), c.in) << c.p.ToString();

  struct Other { Bounds other; bool intersects; };
  // Includes a box that surrounds b, where no corner of the larger one lies inside the smaller,
  // and a box of zero size, which still counts as a point.
  const Other others[] = {
      {Bounds::FromMinMax({1, 0, 2}, {2, 1, 3}), true},       // touching faces
      {Bounds::FromMinMax({1.01f, 0, 2}, {2, 1, 3}), false},
      {Bounds::FromMinMax({-0.5f, 1, 2.6f}, {0.5f, 2, 2.7f}), true},  // inside
      {Bounds::FromMinMax({-5, -5, -5}, {5, 5, 5}), true},   // around
      {Bounds::FromMinMax({-5, 5, -5}, {5, 6, 5}), false},
      {{{1, 4, 3}, {0, 0, 0}}, true},                         // a point on the corner
  };
  for (const auto& o : others) {
    EXPECT_EQ(b.Intersects(o.other), o.intersects) << o.other.ToString();
    EXPECT_EQ(o.other.Intersects(b), o.intersects) << o.other.ToString();
  }
}

TEST(Bounds, ClosestPointAndDistance) {
  // The second triple is the extents, so the box runs from (-1, -2, -3) to (1, 2, 3).
  const Bounds b{{0, 0, 0}, {1, 2, 3}};
  struct Case { Vector3 p, closest; float sqrDistance; };
  // Each coordinate is clamped on its own. (-3, 5, 0) clamps to (-1, 2, 0), which is 2 and 3 away,
  // so the squared distance is 4 + 9 = 13.
  const Case cases[] = {
      {{0.5f, -1, 2}, {0.5f, -1, 2}, 0},  // inside: the point itself
      {{5, 0, 0}, {1, 0, 0}, 16},
      {{-3, 5, 0}, {-1, 2, 0}, 13},
      {{2, 3, -7}, {1, 2, -3}, 18},
      {{1, 2, 3}, {1, 2, 3}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(b.ClosestPoint(c.p).Equals(c.closest)) << c.p.ToString();
    EXPECT_FLOAT_EQ(b.SqrDistance(c.p), c.sqrDistance);
  }
}

TEST(Bounds, EncapsulateExpandAndText) {
  // Starts as a single point, which stays part of the box as it grows: the max y of 1 below comes
  // from this point, not from the added ones.
  Bounds b{{1, 1, 1}, {0, 0, 0}};
  b.Encapsulate(Vector3(3, -1, 1));
  b.Encapsulate(Vector3(2, 0, 5));
  EXPECT_TRUE(Near(b.min(), {1, -1, 1}));
  EXPECT_TRUE(Near(b.max(), {3, 1, 5}));
  b.Encapsulate(Vector3(2, 0, 2));  // already inside: no change
  EXPECT_TRUE(Near(b.max(), {3, 1, 5}));
  b.Encapsulate(Bounds::FromCenterSize({0, 0, 0}, {2, 2, 2}));
  EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
  EXPECT_TRUE(Near(b.max(), {3, 1, 5}));
  EXPECT_TRUE(Near(b.size(), {4, 2, 6}));
  // The amount is added to the total size, so each face moves by half of it: (4, 2, 6) becomes (6,
  // 4, 8).
  b.Expand(2);
  EXPECT_TRUE(Near(b.size(), {6, 4, 8}));
  // Shrinks z by 4 on each side, from [-2, 6] down to the flat [2, 2].
  b.Expand(Vector3(0, 0, -8));
  EXPECT_TRUE(Near(b.size(), {6, 4, 0}));
  EXPECT_TRUE(b == Bounds::FromMinMax({-2, -2, 2}, {4, 2, 2}));
  EXPECT_EQ(Bounds::FromCenterSize({0, 0, 0}, {1, 1, 1}).ToString(),
            "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)");
}

}  // namespace
