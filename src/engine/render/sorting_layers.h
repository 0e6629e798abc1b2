#pragma once
// The project's sorting layers by name, drawn in list order: "Default" is always first (id 0) and a layer's
// id is its place in the list, so sorting by id is sorting by the list. Renderers and canvases keep the id;
// content and scripts may name the layer instead.
#include <string>
#include <vector>

namespace engine {

class SortingLayers {
 public:
  // Replaces the list; "Default" is put first when missing, duplicates are dropped.
  static void Set(const std::vector<std::string>& names);
  static const std::vector<std::string>& names();
  // The id of a named layer; -1 for a name the project does not have.
  static int IdOf(const std::string& name);
  // The name of an id; "" for an id past the list.
  static std::string NameOf(int id);
};

}  // namespace engine
