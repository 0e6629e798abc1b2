#pragma once
// Repacking a skin: every region its attachments show copied into one new RGBA8 page (packed with
// stb_rect_pack), and a copy of the skin whose attachments show the new page. The copy shares the
// source's palette. A cache returns the same result for a skin repacked again with the same attachments,
// until cleared.
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/skin.h"

namespace engine::skeleton {

struct RepackSettings {
  std::string name = "Repacked skin";
  int maxAtlasSize = 1024;
  int padding = 2;
  bool keepNonRenderable = true;  // attachments that show no region stay in the copy
};

struct RepackedSkin {
  std::shared_ptr<Skin> skin;
  std::shared_ptr<Atlas> atlas;  // one page, its pixels in pages[0].rgba (transparent where a source had none)
};

class SkinRepacker {
 public:
  // Null and the reason in `error` when the regions do not fit one page of the largest size.
  RepackedSkin Repack(const Skin& source, const RepackSettings& settings, bool clearCache, std::string& error);
  void ClearCache() { cache_.clear(); }
  size_t cacheSize() const { return cache_.size(); }

 private:
  struct Cached {
    const Skin* source;
    std::vector<std::shared_ptr<Attachment>> attachments;  // held, so no address is reused while cached
    RepackedSkin result;
  };
  std::vector<Cached> cache_;
};

}  // namespace engine::skeleton
