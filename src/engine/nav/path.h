#pragma once
// A computed path: world points from the start to the goal, or an error saying why there is none.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/vector3.h"

namespace engine {

struct Path {
  std::vector<Vector3> vectorPath;
  std::vector<int> nodes;
  bool error = false;
  std::string errorLog;
  Vector3 startPoint, endPoint;  // as asked for
  float GetTotalLength() const;
};

}  // namespace engine
