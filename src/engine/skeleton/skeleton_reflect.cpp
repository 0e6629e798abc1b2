// Skeletons for scripts and templates: Engine.Skeleton.SkeletonRenderer, .SkeletonAnimation (world),
// .SkeletonGraphic (UI), .SkeletonDataAsset.
#include "engine/lua/bind.h"
#include "engine/skeleton/skeleton_component.h"
#include "engine/skeleton/skeleton_separator.h"

namespace engine::skeleton {
namespace {

// Gives an empty string both when there is no skeleton and when the skeleton has no skin set.
std::string SkinName(SkeletonRenderer& r) {
  return r.skeleton() && r.skeleton()->skin() ? r.skeleton()->skin()->name() : std::string();
}
// With no skeleton, or when the skeleton refuses the name, this returns false before slots or
// renderer are touched. On success Refresh comes last, so that it sees both the new skin and the
// reset slots.
bool SetSkin(SkeletonRenderer& r, const std::string& name) {
  if (!r.skeleton() || !r.skeleton()->SetSkin(name)) return false;
  r.skeleton()->SetSlotsToSetupPose();
  r.Refresh();
  return true;
}
// A nil name from the script becomes an empty string. Unlike SetSkin, this doesn't call Refresh.
bool SetAttachment(SkeletonRenderer& r, const std::string& slot, std::optional<std::string> name) {
  return r.skeleton() && r.skeleton()->SetAttachment(slot, name.value_or(""));
}
// Gives the attachment's own name, which a skin stores apart from the name it is looked up by, so
// the two can differ. No skeleton, an unknown slot and a slot with no attachment all give an empty
// string.
std::string SlotAttachment(SkeletonRenderer& r, const std::string& slot) {
  Slot* s = r.skeleton() ? r.skeleton()->FindSlot(slot) : nullptr;
  return s && s->attachment ? s->attachment->name : std::string();
}
// Returns world x, world y and rotation, in that order. A missing skeleton raises the same "no
// bone" error as an unknown name.
std::vector<float> BoneWorld(SkeletonRenderer& r, const std::string& bone) {
  Bone* b = r.skeleton() ? r.skeleton()->FindBone(bone) : nullptr;
  if (!b) throw std::runtime_error("no bone " + bone);
  return {b->worldX, b->worldY, b->WorldRotationX()};
}
// Lists the skins of the data in its order, or nothing while there is no data.
std::vector<std::string> SkinNames(SkeletonRenderer& r) {
  std::vector<std::string> out;
  if (r.data())
    for (auto& s : r.data()->skins) out.push_back(s->name());
  return out;
}
std::vector<std::string> AnimationNames(SkeletonRenderer& r) {
  std::vector<std::string> out;
  if (r.data())
    for (auto& a : r.data()->animations) out.push_back(a->name);
  return out;
}
// Gate for the functions that need an animation state: they raise a script error here instead of
// following a null pointer.
AnimationState& State(SkeletonRenderer& r) {
  if (!r.state()) throw std::runtime_error("the skeleton has no animation state (no skeleton data)");
  return *r.state();
}
// Scripts can meet two kinds of failure: an error when there is no state, and false when the state
// returns no track entry.
bool SetAnimation(SkeletonRenderer& r, int track, const std::string& name, bool loop) {
  return State(r).SetAnimation(track, name, loop) != nullptr;
}
// An omitted delay is passed on as 0.
bool AddAnimation(SkeletonRenderer& r, int track, const std::string& name, bool loop, std::optional<float> delay) {
  return State(r).AddAnimation(track, name, loop, delay.value_or(0)) != nullptr;
}
void SetEmptyAnimation(SkeletonRenderer& r, int track, float mix) { State(r).SetEmptyAnimation(track, mix); }
void ClearTracks(SkeletonRenderer& r) { State(r).ClearTracks(); }
// Tests the state itself instead of going through State, so a renderer without one gives nil, as
// does a track with no current entry. An omitted track means track 0.
std::optional<std::string> CurrentName(SkeletonRenderer& r, std::optional<int> track) {
  TrackEntry* e = r.state() ? r.state()->GetCurrent(track.value_or(0)) : nullptr;
  if (!e) return std::nullopt;
  return e->animation->name;
}
void SetMix(SkeletonRenderer& r, const std::string& from, const std::string& to, float d) { State(r).SetMix(from, to, d); }
// This scale belongs to the animation state, so reading or writing it throws without one;
// TimeScale further down is the renderer's own field and needs no state.
float StateTimeScale(SkeletonRenderer& r) { return State(r).timeScale; }
void SetStateTimeScale(SkeletonRenderer& r, float s) { State(r).timeScale = s; }
// A listener for events of the state: fn(kind, animationName, eventName, int, float, text), kind "start",
// "end", "complete" or "event"; returns its id for RemoveListener.
int AddListener(SkeletonRenderer& r,
                std::function<void(std::string, std::string, std::string, int, float, std::string)> fn) {
  // Indexed by the numeric value of StateEvent, so the order here must follow that enum: value 2
  // reports "complete".
  static const char* kinds[] = {"start", "end", "complete", "event"};
  // The lambda holds its own copy of fn, because it is called after this function has returned.
  // When ev is null the script still gets all six arguments, with empty strings and zeros for the
  // event's part.
  return State(r).AddListener([fn](StateEvent e, TrackEntry& t, const Event* ev) {
    fn(kinds[static_cast<int>(e)], t.animation->name, ev ? ev->data->name : "", ev ? ev->intValue : 0,
       ev ? ev->floatValue : 0.f, ev ? ev->stringValue : "");
  });
}
// Takes the id that AddListener returned, and throws like it when there is no state.
void RemoveListener(SkeletonRenderer& r, int id) { State(r).RemoveListener(id); }
std::string InitialSkin(SkeletonRenderer& r) { return r.initialSkinName; }
// Only stores the name; the skin in use isn't changed here, which is what SetSkin is for.
void SetInitialSkin(SkeletonRenderer& r, std::string s) { r.initialSkinName = std::move(s); }
std::string StartAnimation(SkeletonRenderer& r) { return r.animationName; }
// Only stores the name; nothing starts playing here, unlike with SetAnimation.
void SetStartAnimation(SkeletonRenderer& r, std::string s) { r.animationName = std::move(s); }
float TimeScale(SkeletonRenderer& r) { return r.timeScale; }
void SetTimeScale(SkeletonRenderer& r, float s) { r.timeScale = s; }
void SetDataAsset(SkeletonRenderer& r, SkeletonDataAsset* a) { r.SetSkeletonDataAsset(a); }
SkeletonDataAsset* DataAsset(SkeletonRenderer& r) { return r.skeletonDataAsset(); }
// Vertices of this frame: {count of vertices, count of triangle indices} (drawables read the geometry).
std::vector<int> GeometryCounts(SkeletonRenderer& r) {
  // AppendGeometry adds to what it is given, so a fresh local makes the counts cover this renderer
  // alone. One quad of two triangles would give {4, 6}.
  SkeletonGeometry g;
  r.AppendGeometry(g);
  return {static_cast<int>(g.vertices.size()), static_cast<int>(g.indices.size())};
}
std::string DataName(SkeletonDataAsset& a) { return a.data()->name; }
int SortingOrder(SkeletonRenderer& r) { return r.sortingOrder; }
void SetSortingOrder(SkeletonRenderer& r, int v) { r.sortingOrder = v; }
int PartOrder(SkeletonPartsRenderer& p) { return p.sortingOrder; }
void SetPartOrder(SkeletonPartsRenderer& p, int v) { p.sortingOrder = v; }
// Empty references aren't filtered out, so positions in the result match those in partsRenderers.
std::vector<SkeletonPartsRenderer*> Parts(SkeletonRenderSeparator& s) {
  std::vector<SkeletonPartsRenderer*> out;
  for (auto& p : s.partsRenderers) out.push_back(p.get());
  return out;
}
// The 5 repeats the default argument of AddPartsRenderer; change both together.
SkeletonPartsRenderer* AddPart(SkeletonRenderSeparator& s, std::optional<int> step) { return s.AddPartsRenderer(step.value_or(5)); }
// A skeleton read from JSON text of the skeleton format (the reader is kept for part packages).
void InitializeFromJson(SkeletonRenderer& r, const std::string& text, std::optional<std::string> file) {
  auto reader = std::make_shared<SkeletonJson>(file.value_or("script"));
  // The explicit string_view selects the overload that parses text, since a std::string could also
  // convert to a json value. Bad text throws here, before Initialize, so the renderer keeps what
  // it had.
  auto data = reader->Read(std::string_view(text));
  r.Initialize(std::move(data), std::move(reader));
}

}  // namespace

// Binds the functions above to script names; the strings are what scripts use, so renaming one
// breaks them. Properties listed with one function, such as skinName, have a getter and no setter.
// SkeletonAnimation and SkeletonGraphic add nothing of their own and rely on the SkeletonRenderer
// base for their members.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<SkeletonDataAsset>("Engine.Skeleton.SkeletonDataAsset").property<&DataName>("skeletonName");
  ClassBuilder<SkeletonRenderer>("Engine.Skeleton.SkeletonRenderer")
      .base<Behaviour>()
      .property<&DataAsset, &SetDataAsset>("skeletonDataAsset")
      .property<&InitialSkin, &SetInitialSkin>("initialSkinName")
      .property<&StartAnimation, &SetStartAnimation>("animationName")
      .property<&TimeScale, &SetTimeScale>("timeScale")
      .property<&SkinName>("skinName")
      .property<&SortingOrder, &SetSortingOrder>("sortingOrder")
      .method<&SetSkin>("SetSkin")
      .method<&SetAttachment>("SetAttachment")
      .method<&SlotAttachment>("GetAttachmentName")
      .method<&BoneWorld>("GetBoneWorld")
      .method<&SkinNames>("GetSkinNames")
      .method<&AnimationNames>("GetAnimationNames")
      .method<&SkeletonRenderer::Refresh>("Refresh")
      .method<&InitializeFromJson>("InitializeFromJson")
      .method<&GeometryCounts>("GetGeometryCounts")
      .method<&SetAnimation>("SetAnimation")
      .method<&AddAnimation>("AddAnimation")
      .method<&SetEmptyAnimation>("SetEmptyAnimation")
      .method<&ClearTracks>("ClearTracks")
      .method<&CurrentName>("GetCurrentAnimationName")
      .method<&SetMix>("SetMix")
      .method<&AddListener>("AddListener")
      .method<&RemoveListener>("RemoveListener")
      .property<&StateTimeScale, &SetStateTimeScale>("stateTimeScale");
  ClassBuilder<SkeletonPartsRenderer>("Engine.Skeleton.SkeletonPartsRenderer")
      .base<Component>()
      .property<&PartOrder, &SetPartOrder>("sortingOrder");
  ClassBuilder<SkeletonRenderSeparator>("Engine.Skeleton.SkeletonRenderSeparator")
      .base<Behaviour>()
      .method<&Parts>("GetPartsRenderers")
      .method<&AddPart>("AddPartsRenderer");
  ClassBuilder<SkeletonAnimation>("Engine.Skeleton.SkeletonAnimation").base<SkeletonRenderer>();
  ClassBuilder<SkeletonGraphic>("Engine.Skeleton.SkeletonGraphic").base<SkeletonRenderer>();
}

}  // namespace engine::skeleton
