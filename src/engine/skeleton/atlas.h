#pragma once
// Texture atlases of skeletons: pages (one image each) and named regions on them, read from our atlas
// text format (docs/skeleton-atlas-format.md).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::skeleton {

struct AtlasPage {
  std::string name;  // the image file, relative to the atlas
  int width = 0, height = 0;
  // RGBA8 rows from the top, width x height, when the image was loaded with the atlas; null otherwise.
  std::shared_ptr<const std::vector<uint8_t>> rgba;
};

struct AtlasRegion {
  std::string name;
  int page = 0;
  // Where the packed pixels lie on the page, from its top left. A region rotated by 90 degrees occupies
  // height x width pixels there.
  int x = 0, y = 0, width = 0, height = 0;
  // Whitespace trimmed at packing: the offset of the kept pixels inside the original image, from its
  // bottom left, and the original size.
  int offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
  int degrees = 0;  // 0 or 90
  // Texture coordinates of the packed rectangle (u, v from the top left).
  float u = 0, v = 0, u2 = 1, v2 = 1;

  int packedWidth() const { return degrees == 90 ? height : width; }
  int packedHeight() const { return degrees == 90 ? width : height; }
};

class Atlas {
 public:
  std::string name;  // the file it was read from, for messages
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;

  const AtlasRegion* FindRegion(std::string_view name) const;
};

// The atlas in `text`; null and a message naming `file` and the item at fault in `error`.
std::shared_ptr<Atlas> ReadAtlas(std::string_view text, const std::string& file, std::string& error);

}  // namespace engine::skeleton
