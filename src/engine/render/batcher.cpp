#include "engine/render/batcher.h"

namespace engine {

void Batcher::Flush() {
  if (!batches_.empty())
    device_.Submit(vertices_.data(), vertices_.size(), indices_.data(), indices_.size(), batches_.data(), batches_.size());
  // Capacity stays: the next frame fills the same buffers without allocating.
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

}  // namespace engine
