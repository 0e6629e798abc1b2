#pragma once
// What a slot shows: a textured quad (region) or a textured mesh, its vertices either in the slot bone's
// space or weighted over several bones. A linked mesh shares its parent mesh's geometry and may have its
// own region and colour.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/skeleton/atlas.h"

namespace engine::skeleton {

enum class AttachmentKind { Region, Mesh };

class Attachment {
 public:
  explicit Attachment(std::string name) : name(std::move(name)) {}
  virtual ~Attachment() = default;
  virtual AttachmentKind kind() const = 0;
  // A copy the caller may tint without touching the shared one.
  virtual std::shared_ptr<Attachment> Copy() const = 0;

  std::string name;
  std::string path;  // the region's name in the atlas; the name when not given
  Color color{1, 1, 1, 1};
  // The region it shows, in the atlas that holds it (null when read without an atlas: texture
  // coordinates then span the whole of 0..1).
  const AtlasRegion* region = nullptr;
  std::shared_ptr<const Atlas> atlas;  // keeps `region` alive
  // Keys made for an attachment also move its copies (tinted, repacked): a copy names the attachment it
  // was made from. Only compared, never followed.
  const Attachment* timelineSource = nullptr;
  const Attachment* TimelineIdentity() const { return timelineSource ? timelineSource : this; }

 protected:
  template <typename T>
  std::shared_ptr<Attachment> CopyOf(const T& self) const {
    auto c = std::make_shared<T>(self);
    c->timelineSource = TimelineIdentity();
    return c;
  }
};

class RegionAttachment final : public Attachment {
 public:
  using Attachment::Attachment;
  AttachmentKind kind() const override { return AttachmentKind::Region; }
  std::shared_ptr<Attachment> Copy() const override { return CopyOf(*this); }

  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
  // Corners in the bone's space (bottom left, top left, top right, bottom right) and their texture
  // coordinates, made by UpdateOffsets once the region is known.
  float offsets[8] = {};
  float uvs[8] = {};
  void UpdateOffsets();
};

class MeshAttachment final : public Attachment {
 public:
  using Attachment::Attachment;
  AttachmentKind kind() const override { return AttachmentKind::Mesh; }
  std::shared_ptr<Attachment> Copy() const override { return CopyOf(*this); }

  // Unweighted: `vertices` holds x, y per vertex and `bones` is empty. Weighted: `bones` holds per vertex
  // its bone count n, then n bone indices; `vertices` holds x, y, weight per influence, in that order.
  std::vector<int> bones;
  std::vector<float> vertices;
  int vertexCount = 0;      // number of vertices
  int influenceCount = 0;   // weighted: number of (bone, x, y, weight) entries
  std::vector<float> regionUVs;  // u, v per vertex over the image, 0..1 from its top left
  std::vector<float> uvs;        // the same on the page, made by UpdateUVs
  std::vector<uint16_t> triangles;
  int hullLength = 0;
  float width = 0, height = 0;
  // A linked mesh's parent: geometry comes from it; deform keys of the parent apply when inheritDeform.
  std::shared_ptr<MeshAttachment> parentMesh;
  bool inheritDeform = true;

  bool weighted() const { return !bones.empty(); }
  // Length of a deform array for this mesh: 2 per vertex, or 2 per influence when weighted.
  size_t deformLength() const { return static_cast<size_t>(weighted() ? influenceCount : vertexCount) * 2; }
  // Takes the geometry of `parent` (resolving a linked mesh).
  void SetParentMesh(std::shared_ptr<MeshAttachment> parent);
  // True when deform keys made for `source` move this mesh.
  bool AppliesDeform(const Attachment* source) const {
    return source == TimelineIdentity() || (inheritDeform && parentMesh && parentMesh->TimelineIdentity() == source);
  }
  void UpdateUVs();
};

}  // namespace engine::skeleton
