/*
 * Makes text assets from owned bytes and clones assets by building a new object from the source's
 * content, then copying over its path and name.
 */
#include "engine/assets/asset.h"

namespace engine {
namespace {
template <typename T>
Asset* CopyWithPath(const T& from, T* to) {
  to->SetPath(from.path());
  to->SetName(from.name());
  return to;
}
}  // namespace

TextAsset::TextAsset(std::string bytes) {
  auto held = std::make_shared<const std::string>(std::move(bytes));
  // The view must point into the shared string, not the parameter, which dies on return. Moving
  // the pointer leaves the string in place.
  bytes_ = *held;
  owner_ = std::move(held);
}

Asset* TextAsset::Clone() const { return CopyWithPath(*this, new TextAsset(owner_, bytes_)); }
Asset* DataAsset::Clone() const { return CopyWithPath(*this, new DataAsset(data_)); }
Asset* Font::Clone() const { return CopyWithPath(*this, new Font(bytes_, family_)); }
Asset* TemplateAsset::Clone() const { return CopyWithPath(*this, new TemplateAsset(template_)); }
Asset* SceneAsset::Clone() const { return CopyWithPath(*this, new SceneAsset(sceneName_, roots_)); }

}  // namespace engine
