#pragma once
// The geometry a graphic produces: quads of positioned, coloured, textured vertices in the graphic's local
// space. The renderer draws them; tests read them.
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector4.h"

namespace engine {

// Besides position, colour and uv, the channels mesh effects write for their shaders (uv1-uv3, normal,
// tangent); the canvas's additional shader channels decide which of them reach the shader.
struct UiVertex {
  Vector3 position{0, 0, 0};
  Color color{1, 1, 1, 1};
  Vector2 uv{0, 0};
  Vector4 uv1{0, 0, 0, 0}, uv2{0, 0, 0, 0}, uv3{0, 0, 0, 0};
  Vector3 normal{0, 0, 0};
  Vector4 tangent{0, 0, 0, 0};
};

// Triangles by index into the vertex list.
struct UiMesh {
  std::vector<UiVertex> vertices;
  std::vector<int> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // A quad from its lower-left and upper-right corners and UVs.
  void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color);
  // A quad from four arbitrary vertices in order bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const UiVertex (&quad)[4]);
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  int quadCount() const { return static_cast<int>(indices.size() / 6); }
};

}  // namespace engine
