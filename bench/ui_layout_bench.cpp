// Layout of a canvas of 10,000 UI elements when one of them moves each frame, against a full layout of all
// 10,000 (the screen changes size, so every rectangle and every graphic is redone). Both sides run the same
// code path: setters, then the canvas's rebuild pass. Frame work that is not layout (behaviour updates,
// input) is left out of both. Goal: a change of one element costs at most what three elements' share of
// the full layout does (ratio <= 0.0003 of it), and rebuilds at most its own graphic. Exits 1 when a goal
// is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 100;  // 100 x 100 = 10,000 elements

template <typename F>
double BestNs(int rounds, F&& f) {
  double best = 1e300;
  for (int r = 0; r < 5; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) f(i);
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / rounds);
  }
  return best;
}

}  // namespace

int main() {
  Screen::SetSize(1080, 1920);
  Engine engine{EngineOptions{1.0 / 60, true}};
  SceneObject* canvasObject = SceneObject::Create("Canvas");
  canvasObject->AddComponent<UiRect>();
  auto* canvas = canvasObject->AddComponent<Canvas>();
  auto* scaler = canvasObject->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  // Rows of 100 cells, each a fraction of its row: every rectangle depends on the screen's size.
  std::vector<UiRect*> cells;
  for (int y = 0; y < kSide; ++y) {
    SceneObject* row = SceneObject::Create("row");
    auto* rr = row->AddComponent<UiRect>();
    rr->SetParent(canvasObject->transform(), false);
    rr->SetAnchorMin(Vector2{0, y / float(kSide)});
    rr->SetAnchorMax(Vector2{1, (y + 1) / float(kSide)});
    rr->SetSizeDelta(Vector2{0, 0});
    rr->SetAnchoredPosition(Vector2{0, 0});
    for (int x = 0; x < kSide - 1; ++x) {
      SceneObject* o = SceneObject::Create("cell");
      auto* r = o->AddComponent<UiRect>();
      r->SetParent(rr, false);
      r->SetAnchorMin(Vector2{x / float(kSide), 0});
      r->SetAnchorMax(Vector2{(x + 1) / float(kSide), 1});
      r->SetSizeDelta(Vector2{-1, -1});
      r->SetAnchoredPosition(Vector2{0, 0});
      o->AddComponent<Image>();
      cells.push_back(r);
    }
    row->AddComponent<Image>();
  }
  const int elements = static_cast<int>(cells.size()) + kSide;
  canvas->UpdateLayout();

  // Full: the screen alternates between two sizes; the canvas refits and everything follows.
  const double full = BestNs(20, [&](int i) {
    Screen::SetSize(i % 2 ? 1080 : 1081, 1920);
    canvas->UpdateLayout();
  });
  const auto fullStats = canvas->lastRebuild();
  Screen::SetSize(1080, 1920);
  canvas->UpdateLayout();

  // One element moves per frame (a different one each time, always to a new place), then the rebuild pass.
  std::vector<char> flipped(cells.size(), 0);
  const double one = BestNs(20000, [&](int i) {
    const size_t k = static_cast<size_t>(i * 7919) % cells.size();
    flipped[k] ^= 1;
    cells[k]->SetAnchoredPosition(Vector2{flipped[k] ? 3.f : 0.f, 0});
    canvas->UpdateLayout();
  });
  const auto oneStats = canvas->lastRebuild();
  // And one that also changes size (its geometry is rebuilt).
  const double resize = BestNs(20000, [&](int i) {
    const size_t k = static_cast<size_t>(i * 7919) % cells.size();
    flipped[k] ^= 1;
    cells[k]->SetSizeDelta(Vector2{flipped[k] ? -2.f : -1.f, -1});
    canvas->UpdateLayout();
  });

  const auto resizeStats = canvas->lastRebuild();
  const double goal = 3.0 / elements;
  const bool moveMet = one / full <= goal && oneStats.graphics <= 1;
  const bool resizeMet = resize / full <= goal && resizeStats.graphics <= 1;
  std::printf("ui layout, %d elements: full layout %.1f us (%d graphics rebuilt)\n", elements, full / 1000,
              fullStats.graphics);
  std::printf("ui layout: one element moves per frame %.3f us (%d graphics rebuilt), ratio %.5f (goal <= %.5f: %s)\n",
              one / 1000, oneStats.graphics, one / full, goal, moveMet ? "met" : "NOT met");
  std::printf("ui layout: one element resizes per frame %.3f us (%d graphics rebuilt), ratio %.5f (goal <= %.5f: %s)\n",
              resize / 1000, resizeStats.graphics, resize / full, goal, resizeMet ? "met" : "NOT met");
  return moveMet && resizeMet ? 0 : 1;
}
