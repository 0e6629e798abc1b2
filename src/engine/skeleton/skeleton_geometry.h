#pragma once
// What a skeleton shows this frame as plain numbers, for whichever drawable draws it: vertices with
// position (skeleton space), texture coordinates and colour, triangles, and a batch per visible slot in
// drawing order naming its page and blend mode.
#include <cstdint>
#include <vector>

#include "engine/skeleton/skeleton.h"

namespace engine::skeleton {

struct SkeletonVertex {
  float x, y, u, v;
  Color color;
};

struct SlotBatch {
  int slot;
  BlendMode blend;
  const Atlas* atlas;  // null for attachments read without an atlas
  int page;
  uint32_t firstIndex, indexCount;
};

struct SkeletonGeometry {
  std::vector<SkeletonVertex> vertices;
  std::vector<uint32_t> indices;  // into vertices, three per triangle
  std::vector<SlotBatch> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

// Appends the skeleton's visible attachments (world transforms as last updated). Colour is skeleton x
// slot x attachment x the current skin's palette entry of the attachment's name.
void AppendGeometry(const Skeleton& skeleton, SkeletonGeometry& out);

// World positions (x, y pairs) of a mesh shown by `slot`, deform included.
void MeshWorldVertices(const Skeleton& skeleton, const Slot& slot, const MeshAttachment& mesh, float* out);
// World positions of a region's four corners (bottom left, top left, top right, bottom right).
void RegionWorldVertices(const Skeleton& skeleton, const Slot& slot, const RegionAttachment& region, float* out);

}  // namespace engine::skeleton
