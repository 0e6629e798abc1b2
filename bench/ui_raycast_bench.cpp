// Raycasting one touch through 10,000 UI elements (a 100 x 100 grid of images on an overlay canvas)
// through the event system, against a plain loop that tests the same screen rectangles. Also prints
// the first raycast after the layout moved (the raycaster refreshes its rectangles), for information.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math/rect.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 100;
constexpr int kRounds = 4000;

UiRect* AddRect(SceneObject* o) { return o->AddComponent<UiRect>(); }

// Touch points spread over the screen, the same for both sides.
std::vector<Vector2> Points() {
  std::vector<Vector2> p;
  for (int i = 0; i < 64; ++i) p.push_back(Vector2{static_cast<float>((i * 397) % 1080) + 0.5f, static_cast<float>((i * 911) % 1920) + 0.5f});
  return p;
}

template <typename F>
double NsPerCall(F&& f) {
  double best = 1e300;
  for (int r = 0; r < 5; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) f(i);
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kRounds);
  }
  return best;
}

}  // namespace

int main() {
  Screen::SetSize(1080, 1920);
  Engine engine{EngineOptions{1.0 / 60, true}};
  auto* es = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
  SceneObject* canvasObject = SceneObject::Create("Canvas");
  AddRect(canvasObject);
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<CanvasScaler>();
  canvasObject->AddComponent<GraphicRaycaster>();
  const float w = 1080.f / kSide, h = 1920.f / kSide;
  std::vector<UiRect*> cells;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      SceneObject* o = SceneObject::Create("cell");
      UiRect* r = AddRect(o);
      r->SetParent(canvasObject->transform(), false);
      r->SetAnchorMin(Vector2{0, 0});
      r->SetAnchorMax(Vector2{0, 0});
      r->SetPivot(Vector2{0, 0});
      r->SetSizeDelta(Vector2{w - 1, h - 1});
      r->SetAnchoredPosition(Vector2{x * w, y * h});
      o->AddComponent<Image>();
      cells.push_back(r);
    }
  engine.Step();
  engine.Step();

  // The peer: the same rectangles, read from the graphics, in a flat array.
  std::vector<Rect> rects;
  for (UiRect* r : cells) rects.push_back(r->sceneObject()->GetComponent<Graphic>()->screenRect());
  const std::vector<Vector2> points = Points();

  PointerEventData data(es);
  std::vector<RaycastResult> hits;
  std::vector<int> peerHits;
  peerHits.reserve(16);
  size_t oursFound = 0, peerFound = 0;
  auto ours = [&](int i) {
    data.position = points[static_cast<size_t>(i) & 63];
    es->RaycastAll(data, hits);
    oursFound += hits.size();
  };
  auto peer = [&](int i) {
    const Vector2 p = points[static_cast<size_t>(i) & 63];
    peerHits.clear();
    for (size_t k = rects.size(); k-- > 0;) {
      const Rect& r = rects[k];
      if (!(p.x < r.x || p.y < r.y || p.x > r.x + r.width || p.y > r.y + r.height)) peerHits.push_back(static_cast<int>(k));
    }
    peerFound += peerHits.size();
  };
  ours(0);  // the raycaster takes its rectangles once
  oursFound = 0;
  double peerNs = 1e300, oursNs = 1e300;
  for (int turn = 0; turn < 3; ++turn) {
    peerNs = std::min(peerNs, NsPerCall(peer));
    oursNs = std::min(oursNs, NsPerCall(ours));
  }
  if (oursFound != peerFound) {
    std::printf("ui raycast: hits differ (hearth %zu, plain loop %zu)\n", oursFound, peerFound);
    return 1;
  }

  // After one element moves, the next raycast refreshes the rectangles.
  double refreshNs = 1e300;
  for (int r = 0; r < 20; ++r) {
    // A real move every time (the same position again would change nothing).
    cells[static_cast<size_t>(r)]->SetAnchoredPosition(Vector2{static_cast<float>(r % kSide) * w, 0.01f * static_cast<float>(r + 1)});
    auto t0 = Clock::now();
    ours(r);
    refreshNs = std::min(refreshNs, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
  }

  std::printf("ui raycast: one touch through %d elements: hearth %.0f ns, plain loop %.0f ns, ratio %.2f (target <= 1.5)\n",
              kSide * kSide, oursNs, peerNs, oursNs / peerNs);
  std::printf("ui raycast: first raycast after a move (rectangles refreshed): %.0f ns\n", refreshNs);
  return 0;
}
