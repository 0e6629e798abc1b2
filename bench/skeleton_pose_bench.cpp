// Posing 100 characters of 60 bones each per frame: Skeleton::UpdateWorldTransform against a hand-written
// loop composing the same affine transforms over flat arrays.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "engine/skeleton/skeleton.h"

namespace {

// Times two ways of computing the world transforms of the same bone tree and then checks that they
// agree. Data builds the bones once; every Skeleton shares that data, while each Flat holds its
// own copy of the values. In each frame both sides turn bone 1 of every character and recompute
// the pose. The comparison at the end sets one common angle first, because the timed runs leave
// the two sides at different ones.
constexpr int kCharacters = 100, kBones = 60, kFrames = 2000;

std::shared_ptr<engine::skeleton::SkeletonData> Data() {
  auto data = std::make_shared<engine::skeleton::SkeletonData>();
  for (int i = 0; i < kBones; ++i) {
    engine::skeleton::BoneData b;
    b.index = i;
    b.name = "b" + std::to_string(i);
    // Bones 1 to 3 hang on 0, bones 4 to 6 on 1, and so on. A parent's index is always lower than
    // its child's, which PoseFlat relies on.
    b.parent = i == 0 ? -1 : (i - 1) / 3;  // a tree three wide
    b.x = static_cast<float>(i % 7), b.y = static_cast<float>(i % 5), b.rotation = static_cast<float>(i * 13 % 360);
    b.scaleX = 1 + static_cast<float>(i % 3) * 0.1f, b.scaleY = 1, b.shearY = static_cast<float>(i % 4);
    data->bones.push_back(b);
  }
  return data;
}

// The peer: the same bones as flat arrays, composed in the same order.
struct Flat {
  // Parallel arrays with one entry per bone; a parent of -1 marks the root. The first seven float
  // arrays are the local input, a to d the world matrix and wx, wy the world position.
  std::vector<int> parent;
  std::vector<float> x, y, rot, sx, sy, shx, shy, a, b, c, d, wx, wy;
};

// One forward pass is enough, as a parent's world values are ready before its children read them.
// A bone stored ahead of its parent would pick up the previous pose.
void PoseFlat(Flat& f) {
  constexpr float kDeg = 3.14159265358979f / 180.f;
  const size_t n = f.parent.size();
  for (size_t i = 0; i < n; ++i) {
    // The y axis has its own angle, 90 degrees on from x, so that shear can tilt either axis
    // alone. With no rotation or shear and a scale of 1, this gives the identity matrix.
    const float rx = (f.rot[i] + f.shx[i]) * kDeg, ry = (f.rot[i] + 90 + f.shy[i]) * kDeg;
    const float la = std::cos(rx) * f.sx[i], lb = std::cos(ry) * f.sy[i], lc = std::sin(rx) * f.sx[i], ld = std::sin(ry) * f.sy[i];
    const int p = f.parent[i];
    if (p < 0) {
      f.a[i] = la, f.b[i] = lb, f.c[i] = lc, f.d[i] = ld, f.wx[i] = f.x[i], f.wy[i] = f.y[i];
      continue;
    }
    const size_t q = static_cast<size_t>(p);
    f.wx[i] = f.a[q] * f.x[i] + f.b[q] * f.y[i] + f.wx[q];
    f.wy[i] = f.c[q] * f.x[i] + f.d[q] * f.y[i] + f.wy[q];
    f.a[i] = f.a[q] * la + f.b[q] * lc, f.b[i] = f.a[q] * lb + f.b[q] * ld;
    f.c[i] = f.c[q] * la + f.d[q] * lc, f.d[i] = f.c[q] * lb + f.d[q] * ld;
  }
}

}  // namespace

int main() {
  using namespace hearth::bench;
  auto data = Data();
  std::vector<std::unique_ptr<engine::skeleton::Skeleton>> skeletons;
  std::vector<Flat> flats(kCharacters);
  for (int i = 0; i < kCharacters; ++i) {
    skeletons.push_back(std::make_unique<engine::skeleton::Skeleton>(data));
    Flat& f = flats[static_cast<size_t>(i)];
    for (auto& b : data->bones) {
      f.parent.push_back(b.parent);
      f.x.push_back(b.x), f.y.push_back(b.y), f.rot.push_back(b.rotation), f.sx.push_back(b.scaleX), f.sy.push_back(b.scaleY);
      f.shx.push_back(b.shearX), f.shy.push_back(b.shearY);
    }
    // PoseFlat writes by index, so the results need their full size beforehand.
    for (auto* v : {&f.a, &f.b, &f.c, &f.d, &f.wx, &f.wy}) v->assign(kBones, 0.f);
  }
  // Shared by both lambdas and never reset, so the angle differs from one frame to the next; all
  // characters of a frame get the same one.
  float frame = 0;
  const PairTimes t = BestOf3Pair(
      [&] {
        for (int k = 0; k < kFrames; ++k, frame += 1)
          for (auto& f : flats) {
            f.rot[1] = frame;  // one bone moves each frame, as an animation would move it
            PoseFlat(f);
          }
      },
      [&] {
        for (int k = 0; k < kFrames; ++k, frame += 1)
          for (auto& s : skeletons) {
            s->bones()[1].rotation = frame;
            s->UpdateWorldTransform();
          }
      });
  // Both computed the same pose.
  auto& s = *skeletons.back();
  s.bones()[1].rotation = flats.back().rot[1] = 33;
  s.UpdateWorldTransform();
  PoseFlat(flats.back());
  // The last bone, 59, descends from the turned bone through 19, 6 and 1, so the check covers the
  // changed angle as well as a whole chain of parents.
  const double drift = std::fabs(s.bones()[kBones - 1].worldX - flats.back().wx[kBones - 1]);
  const double frames = kFrames;
  std::printf("skeleton_pose: %d characters x %d bones, hearth %.1f us/frame, flat loop %.1f us/frame, ratio %.2f "
              "(target <= 1.5); last bone agrees within %.1e\n",
              kCharacters, kBones, t.ours / frames * 1e6, t.peer / frames * 1e6, t.ours / t.peer, drift);
  return 0;
}
