// Reading a 1 MB skeleton file: SkeletonJson::Read against parsing the same JSON with nlohmann alone.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_support.h"
#include "engine/skeleton/skeleton_json.h"

namespace {

// Compares building a skeleton from JSON text with only parsing that text, so the ratio shows what
// the reader adds. The text is generated: a fixed set of 120 bones and slots, then skins until 60%
// of the target size is reached, then animations up to the target. Whole skins and animations are
// added, so the result can end somewhat above the target. Generation happens once, before the
// timing.
std::string Skeleton(size_t target) {
  nlohmann::json root;
  const int bones = 120;
  for (int i = 0; i < bones; ++i) {
    nlohmann::json b = {{"name", "bone" + std::to_string(i)}, {"x", i % 9}, {"y", i % 7}, {"rotation", i * 3}, {"length", 10}};
    if (i) b["parent"] = "bone" + std::to_string((i - 1) / 2);
    root["bones"].push_back(b);
    root["slots"].push_back({{"name", "slot" + std::to_string(i)}, {"bone", "bone" + std::to_string(i)},
                             {"attachment", "a"}, {"color", "ffeeddff"}});
  }
  int skin = 0;
  while (root.dump().size() < target * 6 / 10) {
    nlohmann::json atts;
    for (int s = 0; s < 20; ++s) {
      nlohmann::json uvs, verts, tris;
      for (int v = 0; v < 16; ++v) {
        uvs.push_back(v / 16.0), uvs.push_back(1 - v / 16.0);
        // Each vertex is a bone count of 2, then bone, x, y and weight for each of the two. The
        // weights 0.6 and 0.4 add up to 1, and s + 1 reaches 20 at most, well within the 120
        // bones.
        verts.push_back(2);
        verts.push_back(s), verts.push_back(v * 1.5), verts.push_back(v * 0.5), verts.push_back(0.6);
        verts.push_back(s + 1), verts.push_back(-v * 1.5), verts.push_back(v), verts.push_back(0.4);
      }
      // A fan around vertex 0; the last triangle is 0, 14, 15, so all 16 vertices are used.
      for (int t = 0; t < 14; ++t) tris.push_back(0), tris.push_back(t + 1), tris.push_back(t + 2);
      atts["slot" + std::to_string(s)]["a"] = {{"type", "mesh"}, {"uvs", uvs}, {"vertices", verts}, {"triangles", tris}};
    }
    root["skins"].push_back({{"name", "front/part/v" + std::to_string(skin++)}, {"attachments", atts}});
  }
  int anim = 0;
  while (root.dump().size() < target) {
    nlohmann::json a;
    // Every third bone gets 8 keys: 40 bones, 320 keys per animation.
    for (int b = 0; b < bones; b += 3) {
      nlohmann::json keys;
      for (int k = 0; k < 8; ++k) keys.push_back({{"time", k * 0.1}, {"angle", k * 5}, {"curve", {0.25, 0, 0.75, 1}}});
      a["bones"]["bone" + std::to_string(b)]["rotate"] = keys;
    }
    root["animations"]["anim" + std::to_string(anim++)] = a;
  }
  return root.dump();
}

}  // namespace

int main() {
  using namespace hearth::bench;
  const std::string text = Skeleton(1 << 20);
  size_t skins = 0;  // also keeps the peer's parse from being dropped
  const PairTimes t = BestOf3Pair([&] { skins += nlohmann::json::parse(text).size(); },
                                  [&] {
                                    // A new reader for each run, so its construction is timed
                                    // along with the read.
                                    engine::skeleton::SkeletonJson reader("bench.skeleton");
                                    skins = reader.Read(std::string_view(text))->skins.size();
                                  });
  std::printf("skeleton_read: %zu bytes, %zu skins; hearth %.2f ms, nlohmann alone %.2f ms, ratio %.2f (target <= 1.5)\n",
              text.size(), skins, t.ours * 1e3, t.peer * 1e3, t.ours / t.peer);
  return 0;
}
