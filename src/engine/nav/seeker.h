#pragma once
// Asks the active path-finding system for paths from an object and runs the object's path modifiers
// (the smoother) over them. Paths are computed at once; the callback runs before StartPath returns.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/nav/path.h"

namespace engine {

// A component that post-processes a path in place (the smoother).
class PathModifier {
 public:
  virtual ~PathModifier() = default;
  virtual void Apply(Path& path) = 0;
};

class Seeker : public Component {
 public:
  using Callback = std::function<void(const std::shared_ptr<Path>&)>;
  // The path from start to end: the ends snap to the nearest walkable nodes; the exact end point is
  // the last point when it lies on the graph. Without a system, or with no path, the path carries the
  // error and a reason ("no path", "no walkable node near the start", ...).
  std::shared_ptr<Path> StartPath(Vector3 start, Vector3 end, const Callback& callback = nullptr);
  const std::shared_ptr<Path>& GetCurrentPath() const { return last_; }
  bool IsDone() const { return true; }

 private:
  std::shared_ptr<Path> last_;
};

}  // namespace engine
