#include "engine/skeleton/atlas.h"

#include <charconv>

namespace engine::skeleton {
namespace {

// Larger pages or regions than this are refused: no texture of the engine gets that big.
constexpr int kMaxSide = 1 << 14;
// A file that claims more regions than this is refused before it makes them.
constexpr size_t kMaxRegions = 1 << 16;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "a, b, c" as exactly n whole numbers.
bool Ints(std::string_view s, int* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    s = Trim(s);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out[i]);
    if (ec != std::errc()) return false;
    s = Trim(s.substr(static_cast<size_t>(end - s.data())));
    if (i + 1 < n) {
      if (s.empty() || s.front() != ',') return false;
      s.remove_prefix(1);
    }
  }
  return Trim(s).empty();
}

}  // namespace

const AtlasRegion* Atlas::FindRegion(std::string_view n) const {
  for (auto& r : regions)
    if (r.name == n) return &r;
  return nullptr;
}

std::shared_ptr<Atlas> ReadAtlas(std::string_view text, const std::string& file, std::string& error) {
  auto atlas = std::make_shared<Atlas>();
  atlas->name = file;
  AtlasRegion* region = nullptr;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = file + ":" + std::to_string(lineNo) + ": " + why;
    return nullptr;
  };
  auto finishRegion = [&]() -> bool {
    if (!region) return true;
    const AtlasPage& p = atlas->pages[static_cast<size_t>(region->page)];
    if (region->width <= 0 || region->height <= 0) return false;
    if (region->x < 0 || region->y < 0 || region->x + region->packedWidth() > p.width ||
        region->y + region->packedHeight() > p.height)
      return false;
    if (region->originalWidth == 0) region->originalWidth = region->width;
    if (region->originalHeight == 0) region->originalHeight = region->height;
    region->u = static_cast<float>(region->x) / static_cast<float>(p.width);
    region->v = static_cast<float>(region->y) / static_cast<float>(p.height);
    region->u2 = static_cast<float>(region->x + region->packedWidth()) / static_cast<float>(p.width);
    region->v2 = static_cast<float>(region->y + region->packedHeight()) / static_cast<float>(p.height);
    return true;
  };
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    bool indented = !raw.empty() && (raw.front() == ' ' || raw.front() == '\t');
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    size_t colon = line.find(':');
    if (!indented) {
      if (region && !finishRegion()) return fail("region " + region->name + " lies outside its page or has no size");
      region = nullptr;
      size_t space = line.find(' ');
      std::string_view word = line.substr(0, space);
      std::string_view name = space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space + 1));
      if (name.empty()) return fail("\"" + std::string(word) + "\" needs a name");
      if (word == "page") {
        atlas->pages.push_back({std::string(name), 0, 0, nullptr});
      } else if (word == "region") {
        if (atlas->pages.empty()) return fail("region " + std::string(name) + " comes before any page");
        if (atlas->regions.size() >= kMaxRegions) return fail("more than " + std::to_string(kMaxRegions) + " regions");
        if (atlas->FindRegion(name)) return fail("region " + std::string(name) + " is named twice");
        if (atlas->pages.back().width <= 0) return fail("page " + atlas->pages.back().name + " has no size");
        atlas->regions.push_back({});
        region = &atlas->regions.back();
        region->name = std::string(name);
        region->page = static_cast<int>(atlas->pages.size() - 1);
      } else {
        return fail("unknown entry \"" + std::string(word) + "\" (page or region)");
      }
      continue;
    }
    if (colon == std::string_view::npos) return fail("expected key: values");
    std::string_view key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
    int v[4] = {0, 0, 0, 0};
    if (!region) {
      if (atlas->pages.empty()) return fail("\"" + std::string(key) + "\" outside a page");
      AtlasPage& p = atlas->pages.back();
      if (key == "size") {
        if (!Ints(value, v, 2) || v[0] <= 0 || v[1] <= 0 || v[0] > kMaxSide || v[1] > kMaxSide)
          return fail("page " + p.name + ": size must be width, height from 1 to " + std::to_string(kMaxSide));
        p.width = v[0];
        p.height = v[1];
      } else {
        return fail("page " + p.name + ": unknown key \"" + std::string(key) + "\"");
      }
      continue;
    }
    if (key == "bounds") {
      if (!Ints(value, v, 4) || v[2] > kMaxSide || v[3] > kMaxSide)
        return fail("region " + region->name + ": bounds must be x, y, width, height");
      region->x = v[0], region->y = v[1], region->width = v[2], region->height = v[3];
    } else if (key == "offsets") {
      if (!Ints(value, v, 4) || v[2] < 0 || v[3] < 0 || v[2] > kMaxSide || v[3] > kMaxSide || v[0] < -kMaxSide ||
          v[1] < -kMaxSide || v[0] > kMaxSide || v[1] > kMaxSide)
        return fail("region " + region->name + ": offsets must be x, y, original width, original height");
      region->offsetX = v[0], region->offsetY = v[1], region->originalWidth = v[2], region->originalHeight = v[3];
    } else if (key == "rotate") {
      if (!Ints(value, v, 1) || (v[0] != 0 && v[0] != 90)) return fail("region " + region->name + ": rotate is 0 or 90");
      region->degrees = v[0];
    } else {
      return fail("region " + region->name + ": unknown key \"" + std::string(key) + "\"");
    }
  }
  if (region && !finishRegion()) return fail("region " + region->name + " lies outside its page or has no size");
  if (atlas->pages.empty()) return fail("no page");
  return atlas;
}

}  // namespace engine::skeleton
