/*
 * Carries out the scene, camera, touch, collider, path-finding and tilemap operations that scripts
 * call in one step. Components are looked up by class name through one shared helper, so getting,
 * adding and removing agree on what counts as a match. Work that spreads over frames is written as
 * coroutines and handed to CoroutineController, so its effects can come after the call returns.
 * Depending on the operation, a null argument is ignored, answered with null or raised as
 * std::invalid_argument, so check which applies before relying on it.
 */
#include "host/facade/engine_helper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/object_clone.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/nav/pathfinding_system.h"
#include "engine/nav/simple_smooth_modifier.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera_space.h"
#include "engine/ui/event_system.h"
#include "host/common/coroutine_controller.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative char values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The object's component whose class (or an ancestor class) has that full or short name.
engine::Component* ComponentNamed(SceneObject* go, const std::string& type) {
  if (!go) return nullptr;
  for (const auto& c : go->components()) {
    // A component marked for destruction is passed over, so a lookup after Destroy finds the next
    // match or none, even while the object still lists the old one.
    if (c->destroyRequested()) continue;
    // Climbs from the component's own class to its bases, so asking for a base class returns the
    // first component derived from it. The comparison is case-sensitive.
    for (const engine::reflect::ClassInfo* k = c->GetClass(); k; k = k->base)
      if (k->name == type || k->fullName == type) return c.get();
  }
  return nullptr;
}

// Unsigned angle between two vectors in degrees, 0 when either is (almost) zero.
float UnsignedAngle(Vector2 a, Vector2 b) {
  // The inputs need not be normalised: both lengths are divided out through this product.
  const float m = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (m < 1e-15f) return 0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN; the clamp
  // prevents that. The factor turns radians into degrees.
  return std::acos(std::clamp(Vector2::Dot(a, b) / m, -1.f, 1.f)) * 57.29578f;
}

// A vector too short to have a usable direction becomes zero instead of being scaled by a huge or
// infinite factor; UnsignedAngle then reports 0 for it.
Vector2 UnitOrZero(Vector2 v) {
  const float len = v.magnitude();
  return len < 1e-5f ? Vector2{0, 0} : v * (1 / len);
}

// Holds references instead of raw pointers because the objects can be destroyed while the task
// waits. An empty source ends the task with no copy and no event.
engine::Task InstantiateLater(engine::Ref<SceneObject> source, std::optional<std::string> cmd, engine::Ref<Transform> parent,
                              bool hadParent) {
  if (!source) co_return;
  SceneObject* copy = engine::CloneSceneObject(source.get(), hadParent ? parent.get() : nullptr);
  engine::Ref<SceneObject> made(copy);
  // The event goes out one frame after the copy is made. The copy may be destroyed in that frame,
  // which is why it is kept in a reference too.
  co_await engine::NextFrame();
  if (cmd && !cmd->empty()) LuaManager::Instance()->DispathcLuaEvent(*cmd, made.get());
}

engine::Task RefreshAll(int width, int depth) {
  co_await engine::EndOfFrame();
  if (engine::PathfindingSystem* s = engine::PathfindingSystem::active()) {
    engine::GridGraph& g = s->grid();
    // The dimensions must be set before the scan so that the scan covers the new grid; the node
    // size stays as it was. Without an active system nothing changes.
    g.SetDimensions(width, depth, g.nodeSize);
    s->Scan();
  }
  co_await engine::NextFrame();
}

// Unlike RefreshAll, this updates before its first wait and leaves the grid's dimensions alone.
engine::Task RefreshRegion(engine::Bounds bounds) {
  if (engine::PathfindingSystem* s = engine::PathfindingSystem::active()) s->UpdateGraphs(bounds);
  co_await engine::NextFrame();
}

}  // namespace

// Tries Find on the object itself before descending, so a match there wins over a deeper one.
// Below that the search is depth first in sibling order: the whole subtree of child 0 is searched
// before child 1.
Transform* EngineHelper::FindTheChild(SceneObject* goParent, const std::string& childName, bool recursively) {
  if (!goParent) return nullptr;
  Transform* found = goParent->transform()->Find(childName);
  if (found || !recursively) return found;
  Transform* t = goParent->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* r = FindTheChild(t->GetChild(i)->sceneObject(), childName, true)) return r;
  return nullptr;
}

Transform* EngineHelper::GetFirstChild(SceneObject* obj) {
  if (!obj) throw std::invalid_argument("GetFirstChild: obj is nil");
  return obj->transform()->childCount() > 0 ? obj->transform()->GetChild(0) : nullptr;
}

// Returns the index read back from the transform, which is the one in force, rather than echoing
// the argument.
int EngineHelper::SetSiblingIndex(Transform* t, int index) {
  if (!t) throw std::invalid_argument("SetSiblingIndex: transform is nil");
  t->SetSiblingIndex(index);
  return t->GetSiblingIndex();
}

void EngineHelper::AddChildToParent(Transform* parentTrs, Transform* childTrs, bool worldPositionStays) {
  if (!childTrs) throw std::invalid_argument("AddChildToParent: childTrs is nil");
  // The reset happens before the parent changes, so the child goes to its new parent with zero
  // offset, no rotation and unit scale. With worldPositionStays true the child's values are not
  // touched here.
  if (!worldPositionStays) {
    childTrs->SetLocalPosition({0, 0, 0});
    childTrs->SetLocalScale({1, 1, 1});
    childTrs->SetLocalEulerAngles({0, 0, 0});
  }
  childTrs->SetParent(parentTrs, worldPositionStays);
}

// Null means either that no descendant has that name or that it lacks the component; the caller
// cannot tell which.
engine::Component* EngineHelper::GetTheChildComponent(SceneObject* goParent, const std::string& childName,
                                                      const std::string& type) {
  Transform* child = FindTheChild(goParent, childName, true);
  return child ? ComponentNamed(child->sceneObject(), type) : nullptr;
}

engine::Component* EngineHelper::GetObjComponent(SceneObject* go, const std::string& type) {
  if (!go) throw std::invalid_argument("GetObjComponent: go is nil");
  return ComponentNamed(go, type);
}

// Leaves the child with a fresh component. Existing matches, derived classes included, are
// destroyed first, because AddComponent would otherwise hand back the old one. The removal must be
// immediate, as the loop runs until the lookup finds nothing.
engine::Component* EngineHelper::AddTheChildComponent(SceneObject* goParent, const std::string& childName,
                                                      const std::string& type) {
  Transform* child = FindTheChild(goParent, childName, true);
  if (!child) return nullptr;
  while (engine::Component* old = ComponentNamed(child->sceneObject(), type)) engine::Object::DestroyImmediate(old);
  return AddComponent(type, child->sceneObject());
}

engine::Component* EngineHelper::AddComponent(const std::string& classType, SceneObject* obj) {
  if (!obj) throw std::invalid_argument("AddComponent: obj is nil");
  // At most one component per class name is added this way: an existing match, even of a derived
  // class, is returned unchanged.
  if (engine::Component* existing = ComponentNamed(obj, classType)) return existing;
  // The registry search ignores case, unlike the lookup above. Classes without an addComponent
  // function are skipped, and the first match in registry order is used.
  const std::string want = Lower(classType);
  for (const auto& c : engine::reflect::Registry::Instance().classes())
    if (c->addComponent && (Lower(c->name) == want || Lower(c->fullName) == want)) return c->addComponent(obj);
  throw std::invalid_argument("AddComponent: no component class is named \"" + classType + "\"");
}

// Removes at most one component per call, the first match; having none is not an error.
void EngineHelper::RemoveComponent(const std::string& classType, SceneObject* obj) {
  if (!obj) throw std::invalid_argument("RemoveComponent: obj is nil");
  if (engine::Component* c = ComponentNamed(obj, classType)) engine::Object::Destroy(c);
}

void EngineHelper::DestroySceneObject(SceneObject* go) {
  if (go) engine::Object::Destroy(go);
}

SceneObject* EngineHelper::CreateInstantiateObjSync(SceneObject* obj, Transform* parent) {
  if (!obj) throw std::invalid_argument("CreateInstantiateObjSync: obj is nil");
  return engine::CloneSceneObject(obj, parent);
}

// The copy is not returned. A script learns of it through the event named by cmd, and with no cmd
// or an empty one no event is sent.
void EngineHelper::CreateInstantiateObj(SceneObject* obj, const std::optional<std::string>& cmd, Transform* parent) {
  if (!obj) throw std::invalid_argument("CreateInstantiateObj: obj is nil");
  CoroutineController::Start(InstantiateLater(obj, cmd, parent, parent != nullptr));
}

// Picks the object nearest to the one named "Capsule". That object must exist even when the list
// is empty, or the call throws.
SceneObject* EngineHelper::FindScreenTransformLately(const std::vector<SceneObject*>& gos) {
  SceneObject* reference = SceneObject::Find("Capsule");
  if (!reference) throw std::runtime_error("FindScreenTransformLately: there is no object named \"Capsule\"");
  const Vector3 at = reference->transform()->position();
  SceneObject* best = nullptr;
  // Also the search limit: objects at this distance or farther are never chosen, so the result can
  // be null for a non-empty list. On a tie the earlier object stays.
  float bestDistance = 100000;
  for (SceneObject* o : gos) {
    if (!o) continue;
    const float d = Vector3::Distance(o->transform()->position(), at);
    if (d < bestDistance) best = o, bestDistance = d;
  }
  return best;
}

Transform* EngineHelper::FindScreenTransformLatelyWithTag(const std::optional<std::string>& tag) {
  if (!tag || tag->empty()) return nullptr;
  std::vector<SceneObject*> tagged = SceneObject::FindAllWithTag(*tag);
  // Returning here when nothing has the tag avoids the exception for a missing reference object.
  if (tagged.empty()) return nullptr;
  SceneObject* o = FindScreenTransformLately(tagged);
  return o ? o->transform() : nullptr;
}

// Sets the layer on all descendants, inactive ones included, but leaves obj's own layer as it is.
void EngineHelper::SetObjectLayerRecursively(SceneObject* obj, int layer) {
  if (!obj) throw std::invalid_argument("SetObjectLayerRecursively: obj is nil");
  Transform* t = obj->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    SceneObject* c = t->GetChild(i)->sceneObject();
    c->SetLayer(layer);
    SetObjectLayerRecursively(c, layer);
  }
}

// Unlike SetObjectLayerRecursively, this changes the object itself too. An unknown layer name
// leaves everything unchanged.
void EngineHelper::ChangeLayer(SceneObject* go, const std::string& targetLayer) {
  const int layer = engine::Layers::NameToLayer(targetLayer);
  if (layer < 0 || !go) return;
  const int block = engine::Layers::NameToLayer("block");
  auto visit = [&](auto&& self, SceneObject* o) -> void {
    // An inactive object ends the descent, so its whole subtree keeps its layers.
    if (!o->activeInHierarchy()) return;
    // Objects on the "block" layer keep it, yet their children are still visited. If no such layer
    // is defined, there is no exemption.
    if (block < 0 || o->layer() != block) o->SetLayer(layer);
    Transform* t = o->transform();
    for (int i = 0; i < t->childCount(); ++i) self(self, t->GetChild(i)->sceneObject());
  };
  visit(visit, go);
}

Vector3 EngineHelper::MoveTowards(Vector3 cur, Vector3 dest, float distance) {
  const Vector3 d = dest - cur;
  const float sq = d.sqrMagnitude();
  // Equal points must return here, since the step below divides by the length. Comparing squares
  // saves a root, but needs the sign test: a negative distance moves away from dest and must not
  // count as arrival.
  if (sq == 0 || (distance >= 0 && sq <= distance * distance)) return dest;
  // From (0,0,0) towards (3,4,0) with distance 2, the length is 5 and the result is (1.2,1.6,0).
  return cur + d / std::sqrt(sq) * distance;
}

float EngineHelper::CalculateDistanceY(SceneObject* go1, SceneObject* go2) {
  if (!go1 || !go2) throw std::invalid_argument(std::string("CalculateDistanceY: ") + (go1 ? "go2" : "go1") + " is nil");
  return std::fabs(go1->transform()->position().y - go2->transform()->position().y);
}

// Signed angle in degrees, positive counter-clockwise: (1,0) to (0,1) gives 90 and the reverse
// gives -90. Opposite vectors have a zero cross product and so give +180.
float EngineHelper::GetAngle(Vector2 from, Vector2 to) {
  const float a = UnsignedAngle(from, to);
  return from.x * to.y - from.y * to.x >= 0 ? a : -a;
}

// Turns about the Z axis through pivot: the offset is rotated on its own and then added back. With
// pivot (1,0,0), point (2,0,0) and 90 degrees the result is (1,1,0).
Vector3 EngineHelper::PointRotate(Vector3 point, Vector3 pivot, float angle) {
  return pivot + engine::Quaternion::Euler(0, 0, angle) * (point - pivot);
}

// Not the vector product: it returns a - b turned a quarter turn clockwise in the XY plane, with z
// dropped. For a = (3,1,0) and b = (1,1,0) the difference (2,0) becomes (0,-2,0).
Vector3 EngineHelper::Cross(Vector3 a, Vector3 b) {
  const Vector3 d = a - b;
  return {d.y, -d.x, 0};
}

Vector3 EngineHelper::CrossInt(engine::Vector3Int a, engine::Vector3Int b) { return Cross(Vector3(a), Vector3(b)); }

void EngineHelper::SetLocalRotation(Transform* t, float x, float y, float z) {
  if (!t) throw std::invalid_argument("SetLocalRotation: transform is nil");
  t->SetLocalEulerAngles({x, y, z});
}

// dest is a point in world space, not a direction.
void EngineHelper::RotateTowards(Transform* t, Vector3 dest) {
  if (!t) throw std::invalid_argument("RotateTowards: transform is nil");
  t->SetRotation(engine::Quaternion::LookRotation(dest - t->position(), Vector3::up));
}

void EngineHelper::RotateTowardsLocal(Transform* t, Vector3 dest) {
  if (!t) throw std::invalid_argument("RotateTowardsLocal: transform is nil");
  t->SetRotation(engine::Quaternion::LookRotation(dest - t->localPosition(), Vector3::up));
}

engine::Matrix4x4 EngineHelper::Matrix4x4TRS(Vector3 t, engine::Quaternion r, Vector3 s) {
  return engine::Matrix4x4::TRS(t, r, s);
}
engine::Matrix4x4 EngineHelper::Matrix4x4Rotate(engine::Quaternion r) { return engine::Matrix4x4::Rotate(r); }
float EngineHelper::MathfPow(float f, float p) { return std::pow(f, p); }

engine::Vector3Int EngineHelper::Vector3IntRoundToInt(Vector3 v) {
  return {engine::Mathf::RoundToInt(v.x), engine::Mathf::RoundToInt(v.y), engine::Mathf::RoundToInt(v.z)};
}

float EngineHelper::Vector3IntDistance(engine::Vector3Int a, engine::Vector3Int b) {
  return Vector3::Distance(Vector3(a), Vector3(b));
}

engine::Color EngineHelper::ColorLerp(engine::Color a, engine::Color b, float t) {
  // Clamping keeps the result between the two colours, so a t of 1.5 gives b exactly as 1 does.
  t = engine::Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

engine::Color EngineHelper::GetColor(const std::string& text) {
  // Names are stored in lower case to match the lowered input. Several are aliases, such as grey
  // and gray or aqua and cyan; "green" is the half-bright one and "lime" the full one.
  static const std::pair<const char*, engine::Color> kNames[] = {
      {"red", {1, 0, 0, 1}},          {"cyan", {0, 1, 1, 1}},        {"blue", {0, 0, 1, 1}},
      {"darkblue", {0, 0, 0.627f, 1}}, {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
      {"purple", {0.502f, 0, 0.502f, 1}}, {"yellow", {1, 1, 0, 1}},  {"lime", {0, 1, 0, 1}},
      {"fuchsia", {1, 0, 1, 1}},      {"magenta", {1, 0, 1, 1}},     {"white", {1, 1, 1, 1}},
      {"silver", {0.753f, 0.753f, 0.753f, 1}}, {"grey", {0.502f, 0.502f, 0.502f, 1}},
      {"gray", {0.502f, 0.502f, 0.502f, 1}}, {"black", {0, 0, 0, 1}}, {"orange", {1, 0.647f, 0, 1}},
      {"brown", {0.647f, 0.165f, 0.165f, 1}}, {"maroon", {0.502f, 0, 0, 1}}, {"green", {0, 0.502f, 0, 1}},
      {"olive", {0.502f, 0.502f, 0, 1}}, {"navy", {0, 0, 0.502f, 1}}, {"teal", {0, 0.502f, 0.502f, 1}},
      {"aqua", {0, 1, 1, 1}}};
  const engine::Color fallback{1, 1, 1, 1};
  if (!text.empty() && text[0] == '#') {
    const std::string hex = text.substr(1);
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return fallback;
    // All digits are checked before parsing because std::stoi throws on a non-digit and would
    // quietly accept a partly valid pair.
    for (char c : hex)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return fallback;
    auto nib = [&](size_t i) { return std::stoi(hex.substr(i, 1), nullptr, 16); };
    auto byte = [&](size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.f; };
    // Multiplying by 17 doubles the digit, so F becomes 255 and 8 becomes 136: "#F80" gives (1,
    // 0.533, 0, 1).
    if (hex.size() == 3) return {nib(0) * 17 / 255.f, nib(1) * 17 / 255.f, nib(2) * 17 / 255.f, 1};
    return {byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.f};
  }
  const std::string name = Lower(text);
  for (const auto& [n, c] : kNames)
    if (name == n) return c;
  return fallback;
}

engine::Camera* EngineHelper::MainCamera() {
  SceneObject* o = SceneObject::FindWithTag("MainCamera");
  return o ? o->GetComponent<engine::Camera>() : nullptr;
}

bool EngineHelper::GetPositionbyViewportPosition(engine::Camera* cam, Vector3 viewportPosition, float maxDistance,
                                                 Vector3& mapPosition) {
  if (!cam) throw std::invalid_argument("GetPositionbyViewportPosition: cam is nil");
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(engine::CameraSpace::ViewportPointToRay(*cam, viewportPosition), hit, maxDistance, 1024)) {
    engine::Log::Info("Hit: " + hit.collider->sceneObject()->name());
    mapPosition = hit.point;
    return true;
  }
  // A miss overwrites the output with zero, so only the return value tells it from a hit at the
  // origin.
  mapPosition = {0, 0, 0};
  return false;
}

bool EngineHelper::GetPositionbyScreenPointPosition(engine::Camera* cam, Vector2 screenPoint, float maxDistance,
                                                    Vector3& mapPosition) {
  if (!cam) throw std::invalid_argument("GetPositionbyScreenPointPosition: cam is nil");
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(engine::CameraSpace::ScreenPointToRay(*cam, screenPoint), hit, maxDistance)) {
    engine::Log::Info("Hit: " + hit.collider->sceneObject()->name());
    mapPosition = hit.point;
    return true;
  }
  mapPosition = {0, 0, 0};
  return false;
}

EngineHelper::Corners EngineHelper::GetCameraCornersWorldPos() {
  engine::Camera* cam = MainCamera();
  if (!cam) throw std::runtime_error("GetCameraCornersWorldPos: there is no main camera");
  // Depth from the camera to the plane z = 0, for a camera looking along +Z; a camera at z = -10
  // gives 10.
  const float d = -cam->transform()->position().z;
  const Vector3 bl = engine::CameraSpace::ScreenToWorldPoint(*cam, {0, 0, d});
  const Vector3 tr = engine::CameraSpace::ScreenToWorldPoint(
      *cam, {float(engine::Screen::width()), float(engine::Screen::height()), d});
  // The visible rectangle is drawn in by 1 on the left and right and by 2 at the top and bottom.
  // Corners of (-10,-6) and (10,6) give maxX 9, maxY 4, minX -9, minY -4.
  return {tr.x - 1, tr.y - 2, bl.x + 1, bl.y + 2};
}

std::optional<Vector2> EngineHelper::GetMouseScreenPosition() {
  if (engine::Input::touchCount() == 0) return std::nullopt;
  return engine::Input::GetTouch(0)->position;
}

bool EngineHelper::GetFingerMoveScreen() {
  return engine::Input::touchCount() > 0 && engine::Input::GetTouch(0)->phase == engine::TouchPhase::Moved;
}

bool EngineHelper::IsPointerOverUIObject() {
  if (engine::Input::touchCount() == 0) throw std::runtime_error("IsPointerOverUIObject: no touch is down");
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) throw std::runtime_error("IsPointerOverUIObject: there is no event system");
  engine::PointerEventData data(es);
  data.pointerId = engine::Input::GetTouch(0)->fingerId;
  data.position = engine::Input::GetTouch(0)->position;
  std::vector<engine::RaycastResult> hits;
  // Every hit is examined, not just the first, so a UI object lying under something on another
  // layer still counts.
  es->RaycastAll(data, hits);
  const int ui = engine::Layers::NameToLayer("UI");
  for (const auto& h : hits)
    if (h.sceneObject && h.sceneObject->layer() == ui) return true;
  return false;
}

bool EngineHelper::GetFingerEnterScreen() {
  if (engine::Input::touchCount() == 0) return false;
  const engine::Touch* t = engine::Input::GetTouch(0);
  // When the event system reports an object under the touch, the answer depends on whether a hit
  // is on the UI layer, whatever the touch phase. Otherwise only a moving touch counts. The checks
  // before the call also rule out both of IsPointerOverUIObject's exceptions.
  if (engine::EventSystem* es = engine::EventSystem::current(); es && es->IsPointerOverObject(t->fingerId))
    return !IsPointerOverUIObject();
  return t->phase == engine::TouchPhase::Moved;
}

// Simplifies each path in place by dropping points where the outline hardly bends. Paths with
// fewer than 4 points stay untouched, and the return value holds only the last path processed, or
// nothing if there was none.
std::vector<Vector2> EngineHelper::OptimizePolygon2DCollider(engine::PolygonCollider2D& pc) {
  std::vector<Vector2> last;
  for (int p = 0; p < pc.pathCount(); ++p) {
    const std::vector<Vector2> pts = pc.GetPath(p);
    const size_t n = pts.size();
    if (n < 4) continue;
    Vector2 dir = UnitOrZero(pts[0] - pts[1]);
    std::vector<Vector2> kept;
    for (size_t i = 0; i < n; ++i) {
      const Vector2 prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
      // Both edges at the point are measured against the direction left by the last kept point,
      // not against each other, so a gentle curve adds up until it passes 18 degrees and a point
      // is kept.
      const float a1 = UnsignedAngle(dir, prev - pts[i]);
      const float a2 = UnsignedAngle(dir, pts[i] - next);
      // For (0,0), (2,0), (4,0), (4,4), (0,4) the point (2,0) has both angles at 0 and is dropped;
      // the four corners have a 90 degree angle and stay.
      if (a1 > 18 || a2 > 18) {
        kept.push_back(pts[i]);
        dir = UnitOrZero(pts[i] - next);
      }
    }
    // The collider must receive the points before they are moved into the result.
    pc.SetPath(p, kept);
    last = std::move(kept);
  }
  return last;
}

// Reduces the collider to one path, ranked by the area of its bounding box, not of the polygon.
// With fewer than two paths it changes nothing and returns an empty list.
std::vector<Vector2> EngineHelper::KeepLargestPath(engine::PolygonCollider2D& pc) {
  if (pc.pathCount() < 2) return {};
  int best = 0;
  // Starting below zero lets a path with a flat, zero-area box be chosen; equal areas keep the
  // earlier path.
  float bestArea = -1;
  for (int p = 0; p < pc.pathCount(); ++p) {
    const auto& pts = pc.GetPath(p);
    if (pts.empty()) continue;
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (Vector2 v : pts) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    const float area = (x1 - x0) * (y1 - y0);
    if (area > bestArea) best = p, bestArea = area;
  }
  // Copied first, because the two calls below overwrite path 0 and cut off the others.
  std::vector<Vector2> keep = pc.GetPath(best);
  pc.SetPath(0, keep);
  pc.SetPathCount(1);
  return keep;
}

void EngineHelper::AddTrigger(SceneObject* go) {
  if (!go) return;
  auto* pc = go->GetComponent<engine::PolygonCollider2D>();
  if (!pc) throw std::invalid_argument("AddTrigger: the object has no polygon collider");
  pc->SetEnabled(true);
  pc->isTrigger = true;
  // An existing body is reused and made kinematic; one is added only if the object has none.
  auto* body = go->GetComponent<engine::Rigidbody2D>();
  if (!body) body = go->AddComponent<engine::Rigidbody2D>();
  body->SetKinematic(true);
}

// Turns the trigger off and removes the body, including one that was there before AddTrigger. The
// collider stays enabled, and missing components are tolerated.
void EngineHelper::CloseTrigger(SceneObject* go) {
  if (!go) return;
  if (auto* pc = go->GetComponent<engine::PolygonCollider2D>()) pc->isTrigger = false;
  if (auto* body = go->GetComponent<engine::Rigidbody2D>()) engine::Object::DestroyImmediate(body);
}

// The grid still has its old size when this returns, since RefreshAll first waits for the end of
// the frame.
void EngineHelper::RefreshAStarMapAll(int width, int depth) { CoroutineController::Start(RefreshAll(width, depth)); }
void EngineHelper::RefreshAStarMap(const engine::Bounds& bounds) { CoroutineController::Start(RefreshRegion(bounds)); }

bool EngineHelper::GetIsScaning() {
  engine::PathfindingSystem* s = engine::PathfindingSystem::active();
  return s && s->isScanning();
}

// Adds all three components without looking for existing ones, so call it once per object. The
// agent starts with its own searching switched off.
engine::Seeker* EngineHelper::AddAStartComp(SceneObject* go, engine::AIPath*& agent) {
  if (!go) throw std::invalid_argument("AddAStartComp: go is nil");
  auto* seeker = go->AddComponent<engine::Seeker>();
  auto* smooth = go->AddComponent<engine::SimpleSmoothModifier>();
  smooth->uniformLength = true;
  smooth->maxSegmentLength = 2;
  smooth->iterations = 1;
  smooth->strength = 0.6f;
  auto* ai = go->AddComponent<engine::AIPath>();
  ai->whenCloseToDestination = engine::AIPath::CloseToDestinationMode::ContinueToExactDestination;
  ai->repathRate = 0.1f;
  ai->endReachedDistance = 0.05f;
  ai->rotationSpeed = 810;
  ai->slowdownDistance = 1;
  ai->radius = 1.6f;
  ai->height = 5.2f;
  ai->canSearch = false;
  agent = ai;
  return seeker;
}

// Lists only occupied cells, column by column. The index stays unique because x spans exactly one
// width: at width 10, cell (3,2) gets 23 and cell (-2,1) gets 8.
std::vector<Game::World::TileCell> EngineHelper::GetGetTilesBlock(const engine::Tilemap& tilemap, engine::BoundsInt& b) {
  b = tilemap.cellBounds();
  std::vector<Game::World::TileCell> out;
  // The tilemap's own cells wherever it stands (its lowest layer of cells), not the layer at its height.
  const int z = b.size.z > 0 ? b.zMin() : 0;
  out.reserve(static_cast<size_t>(tilemap.tileCount()));
  for (int x = b.xMin(); x < b.xMax(); ++x)
    for (int y = b.yMin(); y < b.yMax(); ++y)
      if (const auto& tile = tilemap.GetTileShared({x, y, z})) out.push_back({x, y, x + y * b.size.x, tile});
  return out;
}

}  // namespace Common::Utils
