// The skeleton and atlas readers: what they build, and clear errors for bad files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"

namespace engine::skeleton {
namespace {

// Bounds are x, y, width and height; offsets are x, y, original width and original height. The
// skeleton tests below take their "head" and "arm" images from this page too.
const char* kAtlas =
    "# the sample page\n"
    "page body.png\n"
    "  size: 64, 32\n"
    "region head\n"
    "  bounds: 0, 0, 16, 8\n"
    "region arm\n"
    "  bounds: 16, 0, 8, 4\n"
    "  offsets: 1, 2, 10, 8\n"
    "  rotate: 90\n";

TEST(SkeletonAtlas, ReadsPagesRegionsOffsetsAndRotation) {
  std::string error;
  // Failure comes back as a null atlas with the reason in error, whereas SkeletonJson throws.
  auto atlas = ReadAtlas(kAtlas, "body.atlas", error);
  ASSERT_TRUE(atlas) << error;
  ASSERT_EQ(atlas->pages.size(), 1u);
  EXPECT_EQ(atlas->pages[0].width, 64);
  const AtlasRegion* arm = atlas->FindRegion("arm");
  ASSERT_TRUE(arm);
  EXPECT_EQ(arm->degrees, 90);
  EXPECT_EQ(arm->offsetY, 2);
  EXPECT_EQ(arm->originalWidth, 10);
  // Turned, the 8 x 4 image takes 4 x 8 pixels of the page.
  EXPECT_FLOAT_EQ(arm->u2, 20 / 64.f);
  EXPECT_FLOAT_EQ(arm->v2, 8 / 32.f);
  // With no offsets line the original size is the packed one.
  EXPECT_EQ(atlas->FindRegion("head")->originalWidth, 16);
}

// Each text breaks one rule. The region at 2, 2 sized 4 x 4, for example, would reach 6 on a page
// of 4.
TEST(SkeletonAtlas, BadFilesNameTheFileLineAndItem) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"region a\n  bounds: 0,0,1,1\n", "body.atlas:1: region a comes before any page"},
      {"page p\n  size: 4, 4\nregion a\n  bounds: 2, 2, 4, 4\n", "region a lies outside its page"},
      {"page p\n  size: 4, 4\nregion a\n  bounds: 0, 0, 1\n", "body.atlas:4: region a: bounds must be"},
      {"page p\n  size: 99999999, 4\n", "page p: size must be"},
      {"page p\n  size: 4, 4\nregion a\n  bounds: 0,0,1,1\nregion a\n", "region a is named twice"},
      {"page p\n  size: 4, 4\nregion a\n  rotate: 45\n", "rotate is 0 or 90"},
      {"", "no page"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadAtlas(c.text, "body.atlas", error)) << c.text;
    // A substring match, so a case may give just the part of the message it cares about.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// The head mesh has as many vertex numbers as uvs, so it is unweighted, plain x and y pairs. The
// tail finds its image by path, "arm", not by its own name. The hat has no vertices of its own and
// links to the head mesh in the default skin, though it sits in another skin. "idle" lasts 0.5 s
// until deform keys are added.
const char* kSkeleton = R"({
  "skeleton": {"name": "pet"},
  "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 10}],
  "slots": [{"name": "head", "bone": "head", "attachment": "head"},
            {"name": "tail", "bone": "root", "attachment": "tail"}],
  "skins": [
    {"name": "default", "attachments": {
      "head": {"head": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 4, 0, 0, 4], "triangles": [0, 1, 2]}},
      "tail": {"tail": {"path": "arm", "width": 8, "height": 4}}}},
    {"name": "front/hat/red", "attachments": {
      "head": {"hat": {"type": "linkedmesh", "parent": "head", "path": "head"}}}}
  ],
  "animations": {"idle": {"bones": {"head": {"rotate": [{"time": 0.5, "angle": 5}]}}}}
})";

TEST(SkeletonRead, LinkedMeshesRegionsAndAppendedDeformKeys) {
  std::string error;
  SkeletonJson reader("pet.json");
  // The atlas has to be added before Read, which looks up the attachments' regions.
  reader.AddAtlas(ReadAtlas(kAtlas, "body.atlas", error));
  auto data = reader.Read(std::string_view(kSkeleton));
  EXPECT_EQ(data->name, "pet");
  // Attachments are found by slot number and name: 0 is the head slot, 1 the tail.
  auto* hat = static_cast<MeshAttachment*>(data->FindSkin("front/hat/red")->GetAttachment(0, "hat"));
  ASSERT_TRUE(hat && hat->parentMesh);
  // The vertex count and triangles come from the parent mesh, since the hat's entry lists neither.
  EXPECT_EQ(hat->vertexCount, 3);
  EXPECT_EQ(hat->triangles.size(), 3u);
  // The head region spans u 0..16/64: the linked mesh's second vertex (u = 1) lies at its right edge.
  EXPECT_FLOAT_EQ(hat->uvs[2], 16 / 64.f);
  auto* tail = data->defaultSkin->GetAttachment(1, "tail");
  ASSERT_TRUE(tail && tail->region);
  EXPECT_EQ(tail->region->name, "arm");

  // A part package's skin built into the data, then its deform keys appended to "idle".
  nlohmann::json skin = nlohmann::json::parse(R"({"name": "front/hat/blue", "attachments": {
      "head": {"hat": {"type": "linkedmesh", "parent": "head", "path": "head"}}}})");
  data->skins.push_back(reader.ReadSkin(skin, *data));
  // The new hat names its parent only by name, and that mesh is in another skin, so the link is
  // made in a separate step once the skin is part of the data.
  reader.ResolveLinkedMeshes(*data);
  nlohmann::json deform = nlohmann::json::parse(R"({"default": {"head": {"head": [
      {"time": 0}, {"time": 2, "offset": 2, "vertices": [1, 1]}]}}, "nobody": {}})");
  // The key at 0 has no vertices and means the undeformed mesh. In the key at 2, offset 2 skips
  // two numbers, the first vertex's x and y, so (1, 1) moves the second vertex.
  reader.ReadDeform(deform, *data, "idle");
  // The appended key at 2 s stretches the animation from its former 0.5 s.
  EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 2);
  ASSERT_EQ(reader.warnings().size(), 1u);
  // An unknown skin is skipped with a warning, while an unknown slot or attachment in a known skin
  // throws, as checked below.
  EXPECT_EQ(reader.warnings()[0], "[deform] Skin not found: nobody");
  // At 1 s the second vertex has moved half of (1, 1); the hat, linked to the head, moves with it.
  Skeleton s(data);
  s.SetSkin("front/hat/blue");
  // "hat" exists only in the hat skins, so the skin has to be set before the name can be found.
  s.SetAttachment("head", "hat");
  data->FindAnimation("idle")->Apply(s, -1, 1, false, nullptr, 1, MixMode::Replace);
  // The slot's deform holds whole positions, not offsets: three vertices make six numbers, and the
  // second vertex, at (4, 0) in the mesh, reads (4.5, 0.5).
  ASSERT_EQ(s.FindSlot("head")->deform.size(), 6u);
  EXPECT_FLOAT_EQ(s.FindSlot("head")->deform[2], 4.5f);
  EXPECT_FLOAT_EQ(s.FindSlot("head")->deform[3], 0.5f);

  nlohmann::json badSlot = nlohmann::json::parse(R"({"default": {"paw": {}}})");
  EXPECT_THROW(reader.ReadDeform(badSlot, *data, "idle"), SkeletonReadError);
  try {
    reader.ReadDeform(nlohmann::json::parse(R"({"default": {"head": {"ear": []}}})"), *data, "idle");
    // Reached only when ReadDeform does not throw.
    FAIL();
  } catch (const SkeletonReadError& e) {
    EXPECT_NE(std::string(e.what()).find("Deform attachment not found: ear"), std::string::npos) << e.what();
  }
}

TEST(SkeletonRead, BadFilesGiveAnErrorNamingTheFileAndItem) {
  // The text is a std::string because one case is cut out of kSkeleton; its first 200 characters
  // leave the JSON unclosed. Requiring parents to be listed first also rules out loops, as with a
  // and b in the first case. The mesh with five vertex numbers for one uv pair counts as weighted,
  // so its 1e9 is taken as a bone count and refused.
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {R"({"bones": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
       "pet.json: bone a: parent b is not a bone listed before it"},
      {std::string(kSkeleton).substr(0, 200), "pet.json: not JSON"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "nope"}]})", "slot s: bone nope not found"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
           "skins": [{"name": "default", "attachments": {"s": {"a": {"path": "missing"}}}}]})",
       "skin default, slot s, attachment a: region missing is in no atlas"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
           "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "mesh", "uvs": [0, 0],
           "vertices": [1e9, 0, 0, 0, 1]}}}}]})",
       "vertex 0 has a bad bone count"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
           "skins": [{"name": "default", "attachments": {"s": {"a": {"type": "mesh", "uvs": [0, 0],
           "vertices": [0, 0], "triangles": [0, 0, 7]}}}}]})",
       "a triangle names a vertex that does not exist"},
      {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"time": 1}, {"time": 0}]}}}}})",
       "animation a, bone root, rotate: keys are not in time order"},
      {R"({"bones": [{"name": "root"}], "animations": {"a": {"slots": {"x": {}}}}})", "animation a, slot x: slot not found"},
      {R"({"bones": []})", "a skeleton needs at least one bone"},
      {R"({"bones": [{"name": "root"}], "skins": [{"name": "default", "attachments": {"s": {}}}]})", "skin default: slot s not found"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default",
           "attachments": {"s": {"l": {"type": "linkedmesh", "parent": "p"}}}}]})",
       "linked mesh l: parent mesh p not found"},
  };
  std::string error;
  for (auto& c : cases) {
    // A new reader for each case, so that no atlas or warning carries over.
    SkeletonJson reader("pet.json");
    // A region can only be reported as in no atlas when there is an atlas to search; without one
    // the reader does not complain.
    if (c.text.find("missing") != std::string::npos) reader.AddAtlas(ReadAtlas(kAtlas, "body.atlas", error));
    try {
      reader.Read(std::string_view(c.text));
      // ADD_FAILURE records the failure and lets the loop go on to the remaining cases, where FAIL
      // would leave the test.
      ADD_FAILURE() << "read without error: " << c.text;
    } catch (const SkeletonReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine::skeleton

namespace engine::skeleton {
namespace {

// The fuzz seed that exercises every part of the format stays a valid file.
TEST(SkeletonRead, TheFullFuzzSeedReads) {
  // The path starts from the source directory given by the build, so the test does not depend on
  // where it is run.
  std::ifstream in(std::string(HEARTH_SOURCE_DIR) + "/tests/fuzz/corpus/skeleton_json/full.skeleton");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty string, so this stops the test before the reader
  // reports a misleading JSON error.
  ASSERT_FALSE(text.empty());
  SkeletonJson reader("full.skeleton");
  auto data = reader.Read(std::string_view(text));
  ASSERT_TRUE(data->FindAnimation("walk"));
  EXPECT_EQ(data->FindAnimation("walk")->timelines.size(), 9u);  // 4 bone, 2 slot, deform, events, draw order
  // A cast of null stays null, so the check may follow it.
  auto* linked = static_cast<MeshAttachment*>(data->FindSkin("front/hat/x")->GetAttachment(1, "l2"));
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->influenceCount, 4);  // 1 + 2 + 1 bones over its three vertices
}

}  // namespace
}  // namespace engine::skeleton
