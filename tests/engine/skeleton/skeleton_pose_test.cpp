// Worked poses of the skeletal runtime: numbers worked out by hand, not read back from the code.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_geometry.h"
#include "engine/skeleton/skeleton_json.h"

namespace engine::skeleton {
namespace {

// The skeleton files give angles in degrees and std::cos and std::sin take radians, so expected
// values multiply by this.
constexpr float kRad = 3.14159265358979f / 180.f;

// No atlas is added, so region attachments such as the hand in kArm read without an image behind
// them. Read throws on bad text, which fails the test that asked for it.
std::shared_ptr<SkeletonData> Read(const std::string& text) {
  SkeletonJson reader("test.json");
  return reader.Read(std::string_view(text));
}

// Bones are numbered in listing order (root 0, upper 1, fore 2, side 3), and the mesh's vertices
// refer to them by that number. The mesh has uvs for two vertices but 14 vertex numbers, which
// marks it as weighted: each vertex is a bone count, then bone, x, y and weight for each.
// Animation angles add to the setup rotation, so on upper, set at 30, "forty" with 10 gives 40 and
// "hundred" with 70 gives 100.
const char* kArm = R"({
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "length": 10, "rotation": 30},
    {"name": "fore", "parent": "upper", "length": 8, "x": 10, "rotation": 45},
    {"name": "side", "parent": "root", "x": 10, "rotation": 90}
  ],
  "slots": [{"name": "arm", "bone": "upper", "attachment": "skin"},
            {"name": "hand", "bone": "fore", "color": "ff000080", "attachment": "hand"}],
  "skins": [{"name": "default", "attachments": {
    "arm": {"skin": {"type": "mesh", "uvs": [0, 0, 1, 1], "triangles": [],
                      "vertices": [1, 0, 5, 0, 1, 2, 0, 5, 0, 0.5, 3, 5, 0, 0.5]}},
    "hand": {"hand": {"x": 4, "width": 8, "height": 2, "color": "ffffff80"}}
  }}],
  "events": {"step": {"int": 3}},
  "animations": {
    "forty": {"bones": {"upper": {"rotate": [{"time": 0, "angle": 10}, {"time": 1, "angle": 10}]}}},
    "hundred": {"bones": {"upper": {"rotate": [{"time": 0, "angle": 70}]}}},
    "eased": {"bones": {"upper": {"rotate": [{"time": 0, "angle": 0, "curve": [0.5, 0, 0.5, 0]}, {"time": 1, "angle": 100}]}}},
    "stepped": {"bones": {"upper": {"translate": [{"time": 0, "x": 0, "curve": "stepped"}, {"time": 1, "x": 8}]}}},
    "walk": {"events": [{"time": 0.5, "name": "step"}], "bones": {"fore": {"rotate": [{"time": 1, "angle": 0}]}}}
  }
})";

TEST(SkeletonPose, TwoBoneArmAtKnownAngles) {
  Skeleton s(Read(kArm));
  // World values come from the last call of this, so it has to run before they are read and again
  // after the skeleton is moved or scaled.
  s.UpdateWorldTransform();
  const Bone& fore = *s.FindBone("fore");
  // The forearm starts at the upper arm's tip, 10 along 30 degrees, and points along 30 + 45 degrees.
  EXPECT_NEAR(fore.worldX, 10 * std::cos(30 * kRad), 1e-4);
  EXPECT_NEAR(fore.worldY, 10 * std::sin(30 * kRad), 1e-4);
  EXPECT_NEAR(fore.WorldRotationX(), 75, 1e-3);
  float tx, ty;
  // The forearm is 8 long, so (8, 0) in its own space is its tip, about (10.73, 12.73) in the
  // world.
  fore.LocalToWorld(8, 0, tx, ty);
  EXPECT_NEAR(tx, 8.6603f + 8 * std::cos(75 * kRad), 1e-3);
  EXPECT_NEAR(ty, 5.0f + 8 * std::sin(75 * kRad), 1e-3);
  // The skeleton's own position and scale carry every bone.
  s.x = 100;
  s.scaleX = 2;
  s.UpdateWorldTransform();
  // The x scale applies to the bone's offset before the skeleton's position is added: 100 + 2 *
  // 8.6603 is about 117.32. The y scale is untouched, so y stays 5.
  EXPECT_NEAR(s.FindBone("fore")->worldX, 100 + 2 * 8.6603f, 1e-3);
  EXPECT_NEAR(s.FindBone("fore")->worldY, 5, 1e-3);
}

TEST(SkeletonPose, WeightedMeshVertexIsTheWeightedSumOfItsBones) {
  Skeleton s(Read(kArm));
  s.UpdateWorldTransform();
  const Slot& slot = *s.FindSlot("arm");
  // The cast is unchecked and holds because the fixture gives this attachment the type "mesh".
  auto& mesh = static_cast<const MeshAttachment&>(*slot.attachment);
  ASSERT_TRUE(mesh.weighted());
  // Two vertices, an x and a y for each.
  float out[4];
  MeshWorldVertices(s, slot, mesh, out);
  // Vertex 0: (5, 0) in root. Vertex 1: half (5, 0) in root, half (5, 0) in "side" (at (10, 0), turned
  // 90 degrees, so its (5, 0) is (10, 5)).
  EXPECT_NEAR(out[0], 5, 1e-4);
  EXPECT_NEAR(out[1], 0, 1e-4);
  // 0.5 * (5, 0) + 0.5 * (10, 5) = (7.5, 2.5).
  EXPECT_NEAR(out[2], 7.5, 1e-4);
  EXPECT_NEAR(out[3], 2.5, 1e-4);
}

TEST(SkeletonPose, BezierCurveMidpointAndSteppedKeys) {
  auto data = Read(kArm);
  Skeleton s(data);
  AnimationState state(data);
  state.SetAnimation(0, "eased", false);
  state.Update(0.5f);
  // Update only advances time; Apply writes the pose into the bones. The checks read local
  // rotation and x, so no world transform is needed here.
  state.Apply(s);
  // Control points (0.5, 0) and (0.5, 0): x(1/2) = 1/2 and y(1/2) = 1/8, so 1/8 of the 100 degrees.
  EXPECT_NEAR(s.FindBone("upper")->rotation, 30 + 12.5f, 1e-3);
  // The new entry starts again from time 0, whatever the last one had reached.
  state.SetAnimation(0, "stepped", false);
  // 0.99 is just short of the key at 1, where a linear curve would already give about 7.9; a
  // stepped one still holds 0. The next 0.02 passes the key and x jumps to 8.
  state.Update(0.99f);
  state.Apply(s);
  EXPECT_NEAR(s.FindBone("upper")->x, 0, 1e-6);
  state.Update(0.02f);
  state.Apply(s);
  EXPECT_NEAR(s.FindBone("upper")->x, 8, 1e-6);
}

TEST(SkeletonPose, MixingHalfwayAndMixingOutToTheSetupPose) {
  auto data = Read(kArm);
  Skeleton s(data);
  AnimationState state(data);
  // The mix time belongs to this ordered pair of animations and has to be set before "hundred" is
  // started over "forty".
  state.SetMix("forty", "hundred", 0.4f);
  state.SetAnimation(0, "forty", true);
  state.Update(0.1f);
  state.Apply(s);
  EXPECT_NEAR(s.FindBone("upper")->rotation, 40, 1e-4);
  state.SetAnimation(0, "hundred", true);
  // 0.2 of the 0.4 s mix gives a weight of one half: 40 + (100 - 40) / 2 = 70. The later 0.3
  // passes the end of the mix, so only "hundred" counts.
  state.Update(0.2f);
  state.Apply(s);
  EXPECT_NEAR(s.FindBone("upper")->rotation, 70, 1e-3);  // halfway between 40 and 100
  state.Update(0.3f);
  state.Apply(s);
  EXPECT_NEAR(s.FindBone("upper")->rotation, 100, 1e-3);
  // Mixing out works as a mix into an empty animation that keys nothing, so the bone goes back to
  // its setup value: 100 + (30 - 100) / 2 = 65 after 0.2 s.
  state.SetEmptyAnimation(0, 0.4f);
  state.Update(0.2f);
  state.Apply(s);
  EXPECT_NEAR(s.FindBone("upper")->rotation, 65, 1e-3);  // halfway back to the setup 30
  state.Update(0.3f);
  state.Apply(s);
  // Once mixed out, the empty entry stays current on the track; the track does not become null.
  ASSERT_NE(state.GetCurrent(0), nullptr);
  EXPECT_EQ(state.GetCurrent(0)->animation, AnimationState::EmptyAnimation());
  EXPECT_NEAR(s.FindBone("upper")->rotation, 30, 1e-3);
}

TEST(SkeletonPose, NotificationsOverLoopsAndQueuedAnimations) {
  auto data = Read(kArm);
  Skeleton s(data);
  AnimationState state(data);
  std::vector<std::string> heard;
  state.AddListener([&](StateEvent e, TrackEntry& t, const Event* ev) {
    // Indexed by the value of StateEvent, so the names must stay in the order of its enumerators.
    // ev is null except for keyed events, hence the test before it is read.
    const char* names[] = {"start", "end", "complete", "event"};
    heard.push_back(std::string(names[static_cast<int>(e)]) + " " + t.animation->name +
                    (ev ? " " + ev->data->name + std::to_string(ev->intValue) : ""));
  });
  state.SetAnimation(0, "walk", true);
  // 22 steps reach 2.2 s. "walk" lasts 1 s because its last key is at 1, so its event falls at 0.5
  // and 1.5 and its rounds complete at 1 and 2. Ending between keys keeps rounding in the summed
  // steps from changing the list.
  for (int i = 0; i < 22; ++i) {
    state.Update(0.1f);
    state.Apply(s);
  }
  std::vector<std::string> expected = {"start walk", "event walk step3", "complete walk", "event walk step3", "complete walk"};
  EXPECT_EQ(heard, expected);
  heard.clear();
  state.AddAnimation(0, "forty", false, 0);
  // Each step of 0.1 now counts 0.2, so five steps go from 2.2 to 3.2 and cross the end of the
  // round at 3.0.
  state.timeScale = 2;
  for (int i = 0; i < 5; ++i) {
    state.Update(0.1f);
    state.Apply(s);
  }
  // At 2.2 s the queued entry waits for the end of the round in progress (3.0 s of track time).
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "start forty");
  // As "start forty" is the last entry, finding "end walk" at all means it came earlier.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "end walk"), heard.end());
}

TEST(SkeletonPose, GeometryCarriesColoursAndPaletteTints) {
  auto data = Read(kArm);
  Skeleton s(data);
  // The palette colours set further down go into this same skin object, and the next
  // AppendGeometry picks them up without another SetSkin.
  s.SetSkin(data->defaultSkin);
  s.SetSlotsToSetupPose();
  s.UpdateWorldTransform();
  SkeletonGeometry g;
  AppendGeometry(s, g);
  // The arm's mesh has no triangles but still gets a batch, so the hand's is batch 1.
  ASSERT_EQ(g.batches.size(), 2u);
  EXPECT_EQ(g.batches[1].slot, 1);
  EXPECT_EQ(g.batches[1].indexCount, 6u);
  // Indices count from the start of g.vertices, not of the batch. The reference is used only
  // before g.Clear().
  const SkeletonVertex& v = g.vertices[g.indices[g.batches[1].firstIndex]];
  // Slot red at half alpha x attachment white at half alpha.
  EXPECT_NEAR(v.color.r, 1, 1e-5);
  EXPECT_NEAR(v.color.g, 0, 1e-5);
  EXPECT_NEAR(v.color.a, (128 / 255.f) * (128 / 255.f), 1e-4);
  // The hand: 8 x 2 centred 4 along the forearm (at 75 degrees): its bottom-left corner.
  float wx, wy;
  // Centred at x 4 and 8 wide, the hand spans x 0 to 8, and 2 high it spans y -1 to 1, so its
  // corner is (0, -1).
  s.FindBone("fore")->LocalToWorld(0, -1, wx, wy);
  EXPECT_NEAR(v.x, wx, 1e-3);
  EXPECT_NEAR(v.y, wy, 1e-3);
  // A palette entry multiplies; an all-zero entry leaves the colour alone.
  data->defaultSkin->SetPaletteColor("hand", Color(0.5f, 1, 1, 1));
  // AppendGeometry adds to what is there; without the Clear, batches[1] would still be the hand
  // from the earlier build.
  g.Clear();
  AppendGeometry(s, g);
  EXPECT_NEAR(g.vertices[g.indices[g.batches[1].firstIndex]].color.r, 0.5f, 1e-5);
  data->defaultSkin->SetPaletteColor("hand", Color(0, 0, 0, 0));
  g.Clear();
  AppendGeometry(s, g);
  // A plain multiply by the zero entry would give 0 here.
  EXPECT_NEAR(g.vertices[g.indices[g.batches[1].firstIndex]].color.r, 1, 1e-5);
}

}  // namespace
}  // namespace engine::skeleton

namespace engine::skeleton {
namespace {

TEST(SkeletonPose, InheritanceSlotTimelinesAndDrawOrder) {
  auto data = Read(R"({
    "bones": [{"name": "root", "scaleX": 2, "rotation": 90},
              {"name": "free", "parent": "root", "x": 1, "transform": "onlyTranslation"},
              {"name": "unscaled", "parent": "root", "transform": "noScale"}],
    "slots": [{"name": "a", "bone": "root", "attachment": "x"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"}],
    "skins": [{"name": "default", "attachments": {"a": {"x": {}, "y": {}}}}],
    "animations": {"t": {
      "slots": {"a": {"color": [{"time": 0, "color": "ff000000"}, {"time": 1, "color": "0000ffff"}],
                      "attachment": [{"time": 0.5, "name": "y"}]}},
      "drawOrder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]}]}}
  })");
  Skeleton s(data);
  s.UpdateWorldTransform();
  // The root turned 90 degrees and stretched 2 along its x: (1, 0) in it lies at (0, 2).
  const Bone& free = *s.FindBone("free");
  EXPECT_NEAR(free.worldX, 0, 1e-5);
  EXPECT_NEAR(free.worldY, 2, 1e-5);
  // The x and y axes stay unturned and unstretched although the root is both.
  EXPECT_NEAR(free.a, 1, 1e-5) << "only the translation is inherited";
  EXPECT_NEAR(free.d, 1, 1e-5);
  const Bone& unscaled = *s.FindBone("unscaled");
  EXPECT_NEAR(unscaled.WorldRotationX(), 90, 1e-3) << "rotation inherited";
  // (a, c) is the bone's x axis in the world, so its length is the x scale; the root's is 2.
  EXPECT_NEAR(std::hypot(unscaled.a, unscaled.c), 1, 1e-5) << "scale not";

  AnimationState state(data);
  state.SetAnimation(0, "t", false);
  state.Update(0.25f);
  state.Apply(s);
  const Slot& a = *s.FindSlot("a");
  // A quarter of the way from ff000000 to 0000ffff: red falls from 1 to 0.75 and alpha rises from
  // 0 to 0.25. The attachment and draw order keys at 0.5 are still ahead, so both keep their setup
  // values.
  EXPECT_NEAR(a.color.r, 0.75f, 1e-5);
  EXPECT_NEAR(a.color.a, 0.25f, 1e-5);
  EXPECT_EQ(a.attachment->name, "x");
  EXPECT_EQ(s.drawOrder(), (std::vector<int>{0, 1, 2}));
  // Time is now 0.75, past the keys at 0.5. The reference a sees the change because Apply writes
  // into the same slot.
  state.Update(0.5f);
  state.Apply(s);
  EXPECT_EQ(a.attachment->name, "y");
  EXPECT_EQ(s.drawOrder(), (std::vector<int>{1, 2, 0})) << "slot a moved two places back";
}

}  // namespace
}  // namespace engine::skeleton
