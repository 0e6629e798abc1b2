#pragma once
// Layer numbers 0 to 31 and their names. 0 is "Default" and 5 is "UI"; a project names the others.
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  // -1 when no layer has the name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  static bool SetName(int layer, std::string name);
};

}  // namespace engine
