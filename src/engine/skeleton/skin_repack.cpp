/*
 * Packs the regions a skin's attachments show into one square page and builds a skin copy that
 * points at it. Data flows in stages: collect the distinct regions, find a page size with
 * stb_rect_pack, copy the pixels, then copy each attachment and redirect it to the new region. The
 * regions and rects lists share indexes throughout, and indexOf leads from a source region to its
 * place in both. A finished result enters the cache, which is searched before the work starts.
 */
#include "engine/skeleton/skin_repack.h"

#include <algorithm>
#include <cstring>
#include <map>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>

namespace engine::skeleton {

RepackedSkin SkinRepacker::Repack(const Skin& source, const RepackSettings& settings, bool clearCache, std::string& error) {
  if (clearCache) ClearCache();
  std::vector<std::shared_ptr<Attachment>> used;
  for (auto& e : source.entries()) used.push_back(e.attachment);
  // A hit needs the same skin address and the same attachment pointers in the same order, nulls
  // included. The settings take no part in the match, so changed settings need a cleared cache to
  // have an effect.
  for (auto& c : cache_)
    if (c.source == &source && c.attachments == used) return c.result;
  // Each distinct source region once, in the skin's order.
  std::vector<const AtlasRegion*> regions;
  std::map<const AtlasRegion*, size_t> indexOf;
  std::map<const AtlasRegion*, const Atlas*> atlasOf;
  // Attachments that share a region get a single rect, so its pixels are stored once.
  for (auto& e : source.entries())
    if (e.attachment && e.attachment->region && !indexOf.count(e.attachment->region)) {
      indexOf[e.attachment->region] = regions.size();
      regions.push_back(e.attachment->region);
      atlasOf[e.attachment->region] = e.attachment->atlas.get();
    }
  const int pad = settings.padding;
  std::vector<stbrp_rect> rects(regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    rects[i].id = static_cast<int>(i);
    // Padding goes on both sides, so with a padding of 2 neighbouring images end up at least 4
    // pixels apart.
    rects[i].w = regions[i]->packedWidth() + pad * 2;
    rects[i].h = regions[i]->packedHeight() + pad * 2;
  }
  // The smallest power-of-two square up to the largest size that holds them all.
  int side = 16;
  bool packed = regions.empty();
  for (; !packed && side <= settings.maxAtlasSize; side *= 2) {
    // One node per pixel of width lets stb_rect_pack place rects without rounding their widths up.
    std::vector<stbrp_node> nodes(static_cast<size_t>(side));
    stbrp_context ctx;
    stbrp_init_target(&ctx, side, side, nodes.data(), side);
    for (auto& r : rects) r.was_packed = 0;
    packed = stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
    // Leaving here skips the doubling, so side stays the size that worked.
    if (packed) break;
  }
  if (!packed) {
    error = "the skin's " + std::to_string(regions.size()) + " regions do not fit one " +
            std::to_string(settings.maxAtlasSize) + " pixel page";
    return {};
  }
  if (regions.empty()) side = 1;
  auto atlas = std::make_shared<Atlas>();
  atlas->name = settings.name;
  auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 0);
  atlas->pages.push_back({settings.name, side, side, nullptr});
  atlas->regions.reserve(regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    const AtlasRegion& src = *regions[i];
    AtlasRegion r = src;
    r.page = 0;
    // The image starts inside its padding: a 30 pixel wide region whose rect lies at 0 on a 64
    // pixel page gets x 2, u 2/64 and u2 32/64.
    r.x = rects[i].x + pad;
    r.y = rects[i].y + pad;
    r.u = static_cast<float>(r.x) / static_cast<float>(side);
    r.v = static_cast<float>(r.y) / static_cast<float>(side);
    r.u2 = static_cast<float>(r.x + r.packedWidth()) / static_cast<float>(side);
    r.v2 = static_cast<float>(r.y + r.packedHeight()) / static_cast<float>(side);
    const Atlas* from = atlasOf[regions[i]];
    const AtlasPage* page = from && src.page < static_cast<int>(from->pages.size()) ? &from->pages[static_cast<size_t>(src.page)] : nullptr;
    if (page && page->rgba) {
      const size_t rowBytes = static_cast<size_t>(src.packedWidth()) * 4;
      for (int row = 0; row < src.packedHeight(); ++row) {
        // Rows are copied as they lie in the source page, using the packed size, so the region's
        // orientation does not change.
        const uint8_t* in = page->rgba->data() + (static_cast<size_t>(src.y + row) * static_cast<size_t>(page->width) + static_cast<size_t>(src.x)) * 4;
        uint8_t* out = pixels->data() + (static_cast<size_t>(r.y + row) * static_cast<size_t>(side) + static_cast<size_t>(r.x)) * 4;
        std::memcpy(out, in, rowBytes);
      }
    }
    atlas->regions.push_back(std::move(r));
  }
  atlas->pages[0].rgba = pixels;

  auto skin = std::make_shared<Skin>(settings.name);
  skin->SharePalette(source.palette());
  skin->bones() = source.bones();
  skin->constraints() = source.constraints();
  for (auto& e : source.entries()) {
    if (!e.attachment) continue;
    if (!e.attachment->region) {
      if (settings.keepNonRenderable) skin->SetAttachment(e.slot, e.name, e.attachment);
      continue;
    }
    std::shared_ptr<Attachment> copy = e.attachment->Copy();
    copy->atlas = atlas;
    // Taken only once the regions vector is complete, because growing it could move the regions
    // these pointers refer to.
    copy->region = &atlas->regions[indexOf[e.attachment->region]];
    // Must follow the region switch. Every kind other than Region is cast to a mesh unchecked, so
    // a new kind with a region needs its own branch.
    if (copy->kind() == AttachmentKind::Region) static_cast<RegionAttachment&>(*copy).UpdateOffsets();
    else static_cast<MeshAttachment&>(*copy).UpdateUVs();
    skin->SetAttachment(e.slot, e.name, std::move(copy));
  }
  RepackedSkin result{skin, atlas};
  cache_.push_back({&source, std::move(used), result});
  return result;
}

}  // namespace engine::skeleton
