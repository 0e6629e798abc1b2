#include "engine/skeleton/attachment.h"

#include <cmath>

namespace engine::skeleton {

void RegionAttachment::UpdateOffsets() {
  // The kept pixels inside the original image, scaled to the attachment's size.
  float regionScaleX = width / static_cast<float>(region ? region->originalWidth : 1) * scaleX;
  float regionScaleY = height / static_cast<float>(region ? region->originalHeight : 1) * scaleY;
  float localX = -width / 2 * scaleX, localY = -height / 2 * scaleY;
  float localX2 = width / 2 * scaleX, localY2 = height / 2 * scaleY;
  if (region) {
    localX = -width / 2 * scaleX + static_cast<float>(region->offsetX) * regionScaleX;
    localY = -height / 2 * scaleY + static_cast<float>(region->offsetY) * regionScaleY;
    localX2 = localX + static_cast<float>(region->width) * regionScaleX;
    localY2 = localY + static_cast<float>(region->height) * regionScaleY;
  }
  float rad = rotation * 3.14159265358979f / 180.f, c = std::cos(rad), s = std::sin(rad);
  float xs[4] = {localX, localX, localX2, localX2}, ys[4] = {localY, localY2, localY2, localY};
  for (int i = 0; i < 4; ++i) {
    offsets[i * 2] = xs[i] * c - ys[i] * s + x;
    offsets[i * 2 + 1] = xs[i] * s + ys[i] * c + y;
  }
  float u = region ? region->u : 0, v = region ? region->v : 0, u2 = region ? region->u2 : 1, v2 = region ? region->v2 : 1;
  if (region && region->degrees == 90) {
    // Packed turned clockwise: the image's bottom left is the packed rectangle's top left.
    const float r[8] = {u, v, u2, v, u2, v2, u, v2};
    for (int i = 0; i < 8; ++i) uvs[i] = r[i];
  } else {
    // v grows downwards on the page: the bottom corners take v2.
    const float r[8] = {u, v2, u, v, u2, v, u2, v2};
    for (int i = 0; i < 8; ++i) uvs[i] = r[i];
  }
}

void MeshAttachment::SetParentMesh(std::shared_ptr<MeshAttachment> parent) {
  parentMesh = std::move(parent);
  if (!parentMesh) return;
  bones = parentMesh->bones;
  vertices = parentMesh->vertices;
  vertexCount = parentMesh->vertexCount;
  influenceCount = parentMesh->influenceCount;
  regionUVs = parentMesh->regionUVs;
  triangles = parentMesh->triangles;
  hullLength = parentMesh->hullLength;
  if (width == 0) width = parentMesh->width;
  if (height == 0) height = parentMesh->height;
  UpdateUVs();
}

void MeshAttachment::UpdateUVs() {
  uvs.resize(regionUVs.size());
  float u = region ? region->u : 0, v = region ? region->v : 0;
  float w = (region ? region->u2 : 1) - u, h = (region ? region->v2 : 1) - v;
  bool turned = region && region->degrees == 90;
  for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
    if (turned) {
      // Packed turned clockwise: the image's top edge is the packed rectangle's right edge.
      uvs[i] = u + (1 - regionUVs[i + 1]) * w;
      uvs[i + 1] = v + regionUVs[i] * h;
    } else {
      uvs[i] = u + regionUVs[i] * w;
      uvs[i + 1] = v + regionUVs[i + 1] * h;
    }
  }
}

}  // namespace engine::skeleton
