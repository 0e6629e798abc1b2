#pragma once
// Collects the triangles of a frame in drawing order and merges neighbours that share a draw state
// (program, texture, blending, scissor, stencil, uniforms) into one draw. Nothing is reordered: merging
// only joins consecutive draws, so the engine's sorting stays the drawing order.
#include <vector>

#include "engine/render/render_device.h"

namespace engine {

class Batcher {
 public:
  explicit Batcher(RenderDevice& device) : device_(device) {}

  // The state the following triangles draw with.
  void SetState(const DrawState& state) { state_ = state; }
  const DrawState& state() const { return state_; }

  // Room for `count` vertices; their index base for AddIndex.
  DrawVertex* AddVertices(size_t count, uint32_t& base) {
    base = static_cast<uint32_t>(vertices_.size());
    vertices_.resize(vertices_.size() + count);
    return vertices_.data() + base;
  }
  // One triangle of vertices already added (absolute indices).
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    Extend(3);
    indices_.push_back(a), indices_.push_back(b), indices_.push_back(c);
  }
  // A quad a b c d (corners in order round it) as two triangles.
  void AddQuad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const DrawVertex& d) {
    uint32_t base = 0;
    DrawVertex* v = AddVertices(4, base);
    v[0] = a, v[1] = b, v[2] = c, v[3] = d;
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
  }

  // Draws everything collected so far, then starts empty.
  void Flush();
  size_t pendingBatches() const { return batches_.size(); }

 private:
  void Extend(uint32_t indices) {
    if (batches_.empty() || !(batches_.back().state == state_)) {
      batches_.push_back(DrawBatch{state_, static_cast<uint32_t>(indices_.size()), 0});
    }
    batches_.back().indexCount += indices;
  }

  RenderDevice& device_;
  DrawState state_;
  std::vector<DrawVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<DrawBatch> batches_;
};

}  // namespace engine
