#pragma once
// How deep JSON text nests, found by one scan before it is parsed. A parsed value is copied and
// printed recursively, one call per level, so a value nested many thousand levels deep overflows the
// stack wherever it goes; text nested past a bound is refused instead.
#include <string>
#include <string_view>

namespace engine {

// Values handed to scripts: the bound of their conversion to Lua tables.
inline constexpr int kScriptJsonDepthLimit = 200;
// Asset and content JSON (templates, scenes, data assets).
inline constexpr int kAssetJsonDepthLimit = 512;

// True when arrays and objects in `text` nest more than `limit` levels deep (brackets inside strings
// do not count). Text that is not JSON is judged by its brackets alone; the parser refuses it later.
bool JsonNestsDeeperThan(std::string_view text, int limit);
// "JSON nested deeper than N levels".
std::string JsonTooDeepMessage(int limit);

}  // namespace engine
