/*
 * Appends quads and triangles to a mesh, giving each shape its own vertices and shifting its
 * indices by the vertex count before the append, so shapes add up in one pair of lists.
 */
#include "engine/ui/ui_vertex.h"

namespace engine {

void UiMesh::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color) {
  const UiVertex quad[4] = {{Vector3{min.x, min.y, 0}, color, Vector2{uvMin.x, uvMin.y}},
                            {Vector3{min.x, max.y, 0}, color, Vector2{uvMin.x, uvMax.y}},
                            {Vector3{max.x, max.y, 0}, color, Vector2{uvMax.x, uvMax.y}},
                            {Vector3{max.x, min.y, 0}, color, Vector2{uvMax.x, uvMin.y}}};
  AddQuad(quad);
}

void UiMesh::AddQuad(const UiVertex (&quad)[4]) {
  const int start = static_cast<int>(vertices.size());
  for (const UiVertex& v : quad) vertices.push_back(v);
  // Two triangles share the diagonal from vertex 0 to vertex 2; with 4 vertices already present
  // the indices are 4, 5, 6, 6, 7, 4.
  for (int i : {0, 1, 2, 2, 3, 0}) indices.push_back(start + i);
}

void UiMesh::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  const int start = static_cast<int>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  for (int i : {0, 1, 2}) indices.push_back(start + i);
}

}  // namespace engine
