/*
 * Flattens a posed skeleton into vertices, indices and batches. AppendGeometry walks the drawing
 * order, passes over slots that show nothing, places each region or mesh through its bones and
 * closes with a batch covering that slot's indices. It adds to what `out` already holds and does
 * not clear it.
 */
#include "engine/skeleton/skeleton_geometry.h"

namespace engine::skeleton {

// `out` needs room for two floats per vertex. A deform counts only when its length fits the mesh
// exactly; otherwise the mesh's own vertices are used. For an unweighted mesh it replaces the
// positions, for a weighted one it is added to them, which is how AddDeform builds its keys.
void MeshWorldVertices(const Skeleton& skeleton, const Slot& slot, const MeshAttachment& mesh, float* out) {
  const std::vector<float>& deform = slot.deform;
  const bool deformed = deform.size() == mesh.deformLength();
  if (!mesh.weighted()) {
    const Bone& bone = skeleton.bones()[static_cast<size_t>(slot.bone)];
    const float* v = deformed ? deform.data() : mesh.vertices.data();
    for (int i = 0; i < mesh.vertexCount; ++i) bone.LocalToWorld(v[i * 2], v[i * 2 + 1], out[i * 2], out[i * 2 + 1]);
    return;
  }
  // Weighted: per vertex, the weighted sum of its position in each influencing bone's space.
  const std::vector<Bone>& bones = skeleton.bones();
  // `bones` holds a count and then that many bone indices per vertex. With counts 2 and 1 the
  // second vertex starts at v = 3 and influence = 2, so its x, y and weight are vertices[6] to
  // vertices[8].
  size_t v = 0, influence = 0;
  for (int i = 0; i < mesh.vertexCount; ++i) {
    int n = mesh.bones[v++];
    float wx = 0, wy = 0;
    for (int k = 0; k < n; ++k, ++influence) {
      const Bone& bone = bones[static_cast<size_t>(mesh.bones[v++])];
      float lx = mesh.vertices[influence * 3], ly = mesh.vertices[influence * 3 + 1], w = mesh.vertices[influence * 3 + 2];
      if (deformed) lx += deform[influence * 2], ly += deform[influence * 2 + 1];
      float bx, by;
      bone.LocalToWorld(lx, ly, bx, by);
      wx += bx * w;
      wy += by * w;
    }
    out[i * 2] = wx;
    out[i * 2 + 1] = wy;
  }
}

void RegionWorldVertices(const Skeleton& skeleton, const Slot& slot, const RegionAttachment& region, float* out) {
  const Bone& bone = skeleton.bones()[static_cast<size_t>(slot.bone)];
  for (int i = 0; i < 4; ++i) bone.LocalToWorld(region.offsets[i * 2], region.offsets[i * 2 + 1], out[i * 2], out[i * 2 + 1]);
}

void AppendGeometry(const Skeleton& skeleton, SkeletonGeometry& out) {
  const Skin* skin = skeleton.skin().get();
  float world[8];
  std::vector<float> meshWorld;
  for (int slotIndex : skeleton.drawOrder()) {
    const Slot& slot = skeleton.slots()[static_cast<size_t>(slotIndex)];
    const Attachment* a = slot.attachment.get();
    if (!a) continue;
    Color color = skeleton.color * slot.color * a->color;
    if (skin)
      if (const Color* tint = skin->PaletteColor(a->name)) color = color * *tint;
    if (color.a <= 0) continue;
    // Indices count from the start of the whole vertex list: with 4 vertices already there, a
    // region adds 4, 5, 6, 6, 7, 4.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    const uint32_t first = static_cast<uint32_t>(out.indices.size());
    if (a->kind() == AttachmentKind::Region) {
      auto& r = static_cast<const RegionAttachment&>(*a);
      RegionWorldVertices(skeleton, slot, r, world);
      for (int i = 0; i < 4; ++i) out.vertices.push_back({world[i * 2], world[i * 2 + 1], r.uvs[i * 2], r.uvs[i * 2 + 1], color});
      for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) out.indices.push_back(base + i);
    } else {
      auto& m = static_cast<const MeshAttachment&>(*a);
      meshWorld.resize(static_cast<size_t>(m.vertexCount) * 2);
      MeshWorldVertices(skeleton, slot, m, meshWorld.data());
      for (int i = 0; i < m.vertexCount; ++i) {
        size_t k = static_cast<size_t>(i) * 2;
        // A vertex without its pair in `uvs` gets 0, 0.
        float u = k + 1 < m.uvs.size() ? m.uvs[k] : 0, v = k + 1 < m.uvs.size() ? m.uvs[k + 1] : 0;
        out.vertices.push_back({meshWorld[k], meshWorld[k + 1], u, v, color});
      }
      for (uint16_t t : m.triangles) out.indices.push_back(base + t);
    }
    out.batches.push_back({slotIndex, slot.data->blendMode, a->atlas.get(), a->region ? a->region->page : 0, first,
                           static_cast<uint32_t>(out.indices.size()) - first});
  }
}

}  // namespace engine::skeleton
