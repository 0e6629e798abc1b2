/*
 * Reads a skeleton's JSON into SkeletonData and throws SkeletonReadError, naming the file and the
 * item, when something does not fit. Read takes bones, slots, skins, linked meshes, events and
 * animations in that order, since later parts refer to earlier ones by name. Atlases have to be
 * added beforehand, because attachments look up their regions while they are read. Linked meshes
 * wait in linked_ until the skins are complete. ReadDeform can later add deform keys to an
 * animation already read, and notes skins it cannot find in warnings_.
 */
#include "engine/skeleton/skeleton_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::skeleton {
namespace {

using nlohmann::json;

// A mesh is drawn with 16-bit indices.
constexpr size_t kMaxMeshVertices = 65535;

// A missing key, an explicit null and a `j` that is no object all give null, so the readers below
// use their fallback for each of them. The pointer goes into `j` and is good only as long as `j`
// is.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

// Does not return. Callers rely on that: right after a check they use the index or pointer without
// another test. An empty `item` is left out of the message, giving "file: why".
void SkeletonJson::Fail(const std::string& item, const std::string& why) const {
  throw SkeletonReadError(file_ + ": " + (item.empty() ? "" : item + ": ") + why);
}

namespace {

// Typed access to the members of a JSON object. A missing member gives the fallback and one of the
// wrong type goes to `fail`, which has to throw, because the methods carry on with the value
// afterwards. `item` only serves the message.
struct Reader {
  const SkeletonJson& owner;
  std::function<void(const std::string&, const std::string&)> fail;

  float Num(const json& j, const char* key, float fallback, const std::string& item) const {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!v->is_number()) fail(item, std::string("\"") + key + "\" must be a number");
    double d = v->get<double>();
    // Tested as a double, before the cast: 1e39 is a finite double but lies beyond the largest
    // float, about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) fail(item, std::string("\"") + key + "\" is out of range");
    return static_cast<float>(d);
  }
  int Int(const json& j, const char* key, int fallback, const std::string& item) const {
    const json* v = Member(j, key);
    if (!v) return fallback;
    // A number written as 1.0 is floating point to the parser and is refused here.
    if (!v->is_number_integer()) fail(item, std::string("\"") + key + "\" must be a whole number");
    // Taken as 64 bits first, so that 3000000000 meets the range test instead of being cut down to
    // an int.
    auto n = v->get<int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
      fail(item, std::string("\"") + key + "\" is out of range");
    return static_cast<int>(n);
  }
  std::string Str(const json& j, const char* key, const std::string& fallback, const std::string& item) const {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!v->is_string()) fail(item, std::string("\"") + key + "\" must be a text");
    return v->get<std::string>();
  }
  std::string Name(const json& j, const std::string& item) const {
    std::string n = Str(j, "name", "", item);
    // Str gives an empty text for a missing name, so a missing and an empty name fail alike.
    if (n.empty()) fail(item, "needs a \"name\"");
    return n;
  }
  bool Bool(const json& j, const char* key, bool fallback, const std::string& item) const {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(item, std::string("\"") + key + "\" must be true or false");
    return v->get<bool>();
  }
  // "rrggbbaa" (or "rrggbb", opaque).
  Color ColorOf(const json& j, const char* key, Color fallback, const std::string& item) const {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!v->is_string()) fail(item, std::string("\"") + key + "\" must be a colour text rrggbbaa");
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() != 8 && s.size() != 6) fail(item, std::string("\"") + key + "\" must be a colour text rrggbbaa");
    // Alpha starts at 1 and is only overwritten by a fourth pair: "ff8000" gives 1, 128/255, 0 and
    // stays opaque.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
      int hi = HexDigit(s[i * 2]), lo = HexDigit(s[i * 2 + 1]);
      if (hi < 0 || lo < 0) fail(item, std::string("\"") + key + "\" must be a colour text rrggbbaa");
      c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return {c[0], c[1], c[2], c[3]};
  }
  static int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  }
  std::vector<float> Floats(const json& j, const char* key, const std::string& item) const {
    const json* v = Member(j, key);
    std::vector<float> out;
    if (!v) return out;
    if (!v->is_array()) fail(item, std::string("\"") + key + "\" must be a list of numbers");
    out.reserve(v->size());
    for (auto& n : *v) {
      if (!n.is_number()) fail(item, std::string("\"") + key + "\" must be a list of numbers");
      double d = n.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 1e30) fail(item, std::string("\"") + key + "\" holds a number out of range");
      out.push_back(static_cast<float>(d));
    }
    return out;
  }
  const json& List(const json& j, const char* key, const std::string& item) const {
    // The result is a reference, so the empty list for a missing member has to outlive the call;
    // Object does the same.
    static const json empty = json::array();
    const json* v = Member(j, key);
    if (!v) return empty;
    if (!v->is_array()) fail(item, std::string("\"") + key + "\" must be a list");
    return *v;
  }
  const json& Object(const json& j, const char* key, const std::string& item) const {
    static const json empty = json::object();
    const json* v = Member(j, key);
    if (!v) return empty;
    if (!v->is_object()) fail(item, std::string("\"") + key + "\" must be an object");
    return *v;
  }
  // A missing curve and "linear" both return the default Curve. A value that is neither text, list
  // nor number leaves `p` empty and fails at the size test.
  Curve CurveOf(const json& key, const std::string& item) const {
    Curve c;
    const json* v = Member(key, "curve");
    if (!v) return c;
    if (v->is_string()) {
      if (*v == "stepped") c.type = CurveType::Stepped;
      else if (*v != "linear") fail(item, "\"curve\" is \"stepped\", \"linear\" or [cx1, cy1, cx2, cy2]");
      return c;
    }
    std::vector<float> p;
    if (v->is_array()) {
      p = Floats(key, "curve", item);
    } else if (v->is_number()) {
      // The flat spelling: "curve" itself is the first number and "c2", "c3", "c4" hold the
      // others, 0, 1, 1 when missing. A "curve" of 0.25 with a "c3" of 0.75 gives 0.25, 0, 0.75,
      // 1.
      p = {Num(key, "curve", 0, item), Num(key, "c2", 0, item), Num(key, "c3", 1, item), Num(key, "c4", 1, item)};
    }
    if (p.size() != 4) fail(item, "\"curve\" is \"stepped\", \"linear\" or [cx1, cy1, cx2, cy2]");
    // Only the time coordinates are bounded; the value coordinates may overshoot. With both times
    // in 0..1 the curve never runs backwards in time, so a moment has one value.
    if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) fail(item, "the curve's control points lie outside 0..1 in time");
    c.type = CurveType::Bezier;
    c.cx1 = p[0], c.cy1 = p[1], c.cx2 = p[2], c.cy2 = p[3];
    return c;
  }
  // Callers pass the time of the key before, starting from 0. Equal times are allowed: 0, 0.5, 0.5
  // passes and 0.5, 0.4 fails. A key without a time counts as 0, so it can only stand where the
  // time before it is 0 too.
  float Time(const json& key, float previous, const std::string& item) const {
    float t = Num(key, "time", 0, item);
    if (t < 0) fail(item, "a key's time is negative");
    if (t < previous) fail(item, "keys are not in time order");
    return t;
  }
};

}  // namespace

// Takes the first atlas, in the order they are held, that has a region called a.path. With no
// atlases at all the attachment simply keeps no region, so a skeleton can be read without images;
// once there is one, a region that is not found is an error. The region is a plain pointer from
// its atlas, so the atlas is stored beside it.
void SkeletonJson::FindRegion(Attachment& a, const std::string& item) {
  if (atlases_.empty()) return;
  for (auto& atlas : atlases_)
    if (const AtlasRegion* r = atlas->FindRegion(a.path)) {
      a.region = r;
      a.atlas = atlas;
      return;
    }
  Fail(item, "region " + a.path + " is in no atlas");
}

// Reads one attachment, a region unless "type" says otherwise. Regions and meshes come back
// complete; a linked mesh comes back with its own fields only and gets its geometry in
// ResolveLinkedMeshes. Needs the slots and bones of `data`, while `skin` is used for messages.
std::shared_ptr<Attachment> SkeletonJson::ReadAttachment(const json& j, const SkeletonData& data, const std::string& skin,
                                                         int slot, const std::string& name) {
  const std::string item = "skin " + skin + ", slot " + data.slots[static_cast<size_t>(slot)].name + ", attachment " + name;
  Reader r{*this, [this](const std::string& i, const std::string& w) { Fail(i, w); }};
  if (!j.is_object()) Fail(item, "an attachment is an object");
  std::string type = r.Str(j, "type", "region", item);
  // The region is looked up by "path", else by "name", else by the attachment's key in the skin.
  // Key "head" with name "head2" and no path looks up "head2".
  std::string path = r.Str(j, "path", r.Str(j, "name", name, item), item);
  if (type == "region") {
    auto a = std::make_shared<RegionAttachment>(r.Str(j, "name", name, item));
    a->path = path;
    a->color = r.ColorOf(j, "color", a->color, item);
    a->x = r.Num(j, "x", 0, item), a->y = r.Num(j, "y", 0, item), a->rotation = r.Num(j, "rotation", 0, item);
    a->scaleX = r.Num(j, "scaleX", 1, item), a->scaleY = r.Num(j, "scaleY", 1, item);
    a->width = r.Num(j, "width", 32, item), a->height = r.Num(j, "height", 32, item);
    FindRegion(*a, item);
    a->UpdateOffsets();
    return a;
  }
  if (type != "mesh" && type != "linkedmesh") Fail(item, "unknown attachment type \"" + type + "\" (region, mesh, linkedmesh)");
  auto m = std::make_shared<MeshAttachment>(r.Str(j, "name", name, item));
  m->path = path;
  m->color = r.ColorOf(j, "color", m->color, item);
  m->width = r.Num(j, "width", 0, item), m->height = r.Num(j, "height", 0, item);
  FindRegion(*m, item);
  if (type == "linkedmesh") {
    std::string parent = r.Str(j, "parent", "", item);
    if (parent.empty()) Fail(item, "a linked mesh needs its \"parent\"");
    m->inheritDeform = r.Bool(j, "deform", true, item);
    // The parent may stand in a skin that has not been read yet, so just the names are noted. The
    // slot is kept because the parent is looked up under the same one.
    linked_.push_back({m, r.Str(j, "skin", "", item), slot, parent});
    return m;
  }
  m->regionUVs = r.Floats(j, "uvs", item);
  if (m->regionUVs.size() % 2 != 0 || m->regionUVs.empty()) Fail(item, "\"uvs\" must hold u, v per vertex");
  // With at most 65535 vertices the highest index is 65534, so the casts of triangle indices to
  // uint16_t below lose nothing.
  if (m->regionUVs.size() / 2 > kMaxMeshVertices) Fail(item, "more than 65535 vertices");
  m->vertexCount = static_cast<int>(m->regionUVs.size() / 2);
  std::vector<float> v = r.Floats(j, "vertices", item);
  // As many numbers as "uvs" means plain x, y pairs. A weighted list cannot have that length by
  // chance: it takes at least five numbers per vertex, against two.
  if (v.size() == m->regionUVs.size()) {
    m->vertices = std::move(v);
  } else {
    // Weighted: per vertex its bone count, then bone index, x, y, weight for each.
    size_t at = 0;
    for (int i = 0; i < m->vertexCount; ++i) {
      if (at >= v.size()) Fail(item, "\"vertices\" ends before vertex " + std::to_string(i));
      // The counts arrive as floats, hence the test for a whole number. The list 1, 3, 10, 20, 1
      // is one vertex held by bone 3 at 10, 20 with weight 1; it puts 1, 3 in `bones` and 10, 20,
      // 1 in `vertices`.
      float nf = v[at++];
      if (nf < 1 || nf > 64 || nf != std::floor(nf)) Fail(item, "vertex " + std::to_string(i) + " has a bad bone count");
      int n = static_cast<int>(nf);
      // Tests the whole vertex at once, four numbers per bone, so the loop below can read without
      // looking at the end.
      if (at + static_cast<size_t>(n) * 4 > v.size()) Fail(item, "\"vertices\" ends inside vertex " + std::to_string(i));
      m->bones.push_back(n);
      for (int k = 0; k < n; ++k) {
        float b = v[at++];
        if (b < 0 || b >= static_cast<float>(data.bones.size()) || b != std::floor(b))
          Fail(item, "vertex " + std::to_string(i) + " names a bone that does not exist");
        m->bones.push_back(static_cast<int>(b));
        m->vertices.push_back(v[at++]);
        m->vertices.push_back(v[at++]);
        m->vertices.push_back(v[at++]);
        ++m->influenceCount;
      }
    }
    // Numbers left over mean that the counts and the list disagree, so the vertices already taken
    // may be misread as well.
    if (at != v.size()) Fail(item, "\"vertices\" holds more than its vertices");
  }
  const json& tris = r.List(j, "triangles", item);
  if (tris.size() % 3 != 0) Fail(item, "\"triangles\" must hold three indices per triangle");
  m->triangles.reserve(tris.size());
  for (auto& t : tris) {
    if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() >= m->vertexCount)
      Fail(item, "a triangle names a vertex that does not exist");
    m->triangles.push_back(static_cast<uint16_t>(t.get<int64_t>()));
  }
  m->hullLength = r.Int(j, "hull", 0, item);
  m->UpdateUVs();
  return m;
}

// Turns bone and slot names into indices, so both lists of `data` must be complete. The skin is
// returned without being added to `data`; Read does that after checking its name.
std::shared_ptr<Skin> SkeletonJson::ReadSkin(const json& j, SkeletonData& data) {
  Reader r{*this, [this](const std::string& i, const std::string& w) { Fail(i, w); }};
  if (!j.is_object()) Fail("skins", "a skin is an object");
  std::string name = r.Name(j, "skin");
  const std::string item = "skin " + name;
  auto skin = std::make_shared<Skin>(name);
  for (auto& b : r.List(j, "bones", item)) {
    // An entry that is not text becomes -1 too, and the message then shows it as raw JSON.
    int i = b.is_string() ? data.FindBone(b.get<std::string>()) : -1;
    if (i < 0) Fail(item, "bone " + (b.is_string() ? b.get<std::string>() : b.dump()) + " not found");
    skin->bones().push_back(i);
  }
  for (auto& [slotName, atts] : r.Object(j, "attachments", item).items()) {
    int slot = data.FindSlot(slotName);
    if (slot < 0) Fail(item, "slot " + slotName + " not found");
    if (!atts.is_object()) Fail(item + ", slot " + slotName, "the attachments of a slot are an object");
    for (auto& [attName, att] : atts.items()) skin->SetAttachment(slot, attName, ReadAttachment(att, data, name, slot, attName));
  }
  return skin;
}

void SkeletonJson::ResolveLinkedMeshes(SkeletonData& data) {
  // Taken out before the loop, so linked_ is empty even when a Fail below throws, and a later call
  // does not meet these entries again.
  auto pending = std::move(linked_);
  linked_.clear();
  for (auto& l : pending) {
    // A linked mesh that names no skin looks in the default skin, which is null when the file has
    // none and then fails below.
    Skin* skin = l.skin.empty() ? data.defaultSkin.get() : data.FindSkin(l.skin);
    const std::string item = "linked mesh " + l.mesh->name;
    if (!skin) Fail(item, "skin " + (l.skin.empty() ? std::string("default") : l.skin) + " not found");
    auto parent = skin->GetShared(l.slot, l.parent);
    if (!parent) Fail(item, "parent mesh " + l.parent + " not found");
    if (parent->kind() != AttachmentKind::Mesh) Fail(item, "parent " + l.parent + " is not a mesh");
    auto mesh = std::static_pointer_cast<MeshAttachment>(parent);
    if (mesh->parentMesh) mesh = mesh->parentMesh;  // a linked mesh of a linked mesh shares the first's geometry
    l.mesh->SetParentMesh(mesh);
  }
}

std::shared_ptr<SkeletonData> SkeletonJson::Read(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const std::exception& e) {
    // Turns the parser's exception into a SkeletonReadError, so callers meet bad JSON in the same
    // form as any other fault in the file.
    Fail("", std::string("not JSON: ") + e.what());
  }
  return Read(root);
}

// Builds into fresh data that is returned only when complete; a throw part way drops it.
std::shared_ptr<SkeletonData> SkeletonJson::Read(const json& root) {
  Reader r{*this, [this](const std::string& i, const std::string& w) { Fail(i, w); }};
  if (!root.is_object()) Fail("", "a skeleton file holds one object");
  auto data = std::make_shared<SkeletonData>();
  data->name = r.Str(r.Object(root, "skeleton", "skeleton"), "name", "", "skeleton");
  for (auto& b : r.List(root, "bones", "bones")) {
    BoneData bd;
    bd.name = r.Name(b, "bones[" + std::to_string(data->bones.size()) + "]");
    const std::string item = "bone " + bd.name;
    // Names have to be unique because FindBone stops at the first match, and a second bone of that
    // name could not be reached.
    if (data->FindBone(bd.name) >= 0) Fail(item, "is named twice");
    // The index is the bone's position in the list. Slots, weights and timelines keep this number,
    // so bones must not be reordered later.
    bd.index = static_cast<int>(data->bones.size());
    std::string parent = r.Str(b, "parent", "", item);
    if (!parent.empty()) {
      bd.parent = data->FindBone(parent);
      // Parents come first, which also rules out cycles.
      if (bd.parent < 0) Fail(item, "parent " + parent + " is not a bone listed before it");
    } else if (!data->bones.empty()) {
      // Together with the test above this leaves one root, at index 0: a first bone that names a
      // parent fails, as no bone is listed before it.
      Fail(item, "only the first bone may be without a parent");
    }
    bd.length = r.Num(b, "length", 0, item);
    bd.x = r.Num(b, "x", 0, item), bd.y = r.Num(b, "y", 0, item), bd.rotation = r.Num(b, "rotation", 0, item);
    bd.scaleX = r.Num(b, "scaleX", 1, item), bd.scaleY = r.Num(b, "scaleY", 1, item);
    bd.shearX = r.Num(b, "shearX", 0, item), bd.shearY = r.Num(b, "shearY", 0, item);
    std::string inherit = r.Str(b, "transform", "normal", item);
    static const std::pair<const char*, Inherit> kInherit[] = {
        {"normal", Inherit::Normal}, {"onlyTranslation", Inherit::OnlyTranslation},
        {"noRotationOrReflection", Inherit::NoRotationOrReflection}, {"noScale", Inherit::NoScale},
        {"noScaleOrReflection", Inherit::NoScaleOrReflection}};
    bool known = false;
    // `bd.inherit` is written only on a match; `known` tells an unknown text from one that
    // matched.
    for (auto& [n, v] : kInherit)
      if (inherit == n) bd.inherit = v, known = true;
    if (!known) Fail(item, "unknown transform \"" + inherit + "\"");
    data->bones.push_back(std::move(bd));
  }
  if (data->bones.empty()) Fail("bones", "a skeleton needs at least one bone");
  for (auto& s : r.List(root, "slots", "slots")) {
    SlotData sd;
    sd.name = r.Name(s, "slots[" + std::to_string(data->slots.size()) + "]");
    const std::string item = "slot " + sd.name;
    if (data->FindSlot(sd.name) >= 0) Fail(item, "is named twice");
    sd.index = static_cast<int>(data->slots.size());
    std::string bone = r.Str(s, "bone", "", item);
    // A slot without a "bone" looks up the empty name, which no bone can have, and so fails as
    // well.
    sd.bone = data->FindBone(bone);
    if (sd.bone < 0) Fail(item, "bone " + bone + " not found");
    sd.color = r.ColorOf(s, "color", sd.color, item);
    // Kept as a name and not checked, since which attachment it means depends on the skin in use.
    sd.attachmentName = r.Str(s, "attachment", "", item);
    std::string blend = r.Str(s, "blend", "normal", item);
    if (blend == "normal") sd.blendMode = BlendMode::Normal;
    else if (blend == "additive") sd.blendMode = BlendMode::Additive;
    else if (blend == "multiply") sd.blendMode = BlendMode::Multiply;
    else if (blend == "screen") sd.blendMode = BlendMode::Screen;
    else Fail(item, "unknown blend \"" + blend + "\"");
    data->slots.push_back(std::move(sd));
  }
  for (auto& s : r.List(root, "skins", "skins")) {
    auto skin = ReadSkin(s, *data);
    if (data->FindSkin(skin->name())) Fail("skin " + skin->name(), "is named twice");
    // The default skin is kept in the list as well, so FindSkin finds it and deform keys can name
    // it.
    if (skin->name() == "default") data->defaultSkin = skin;
    data->skins.push_back(std::move(skin));
  }
  // Has to come after the last skin, as a parent may stand in any of them, and before the
  // animations, as deform keys need a linked mesh's vertices.
  ResolveLinkedMeshes(*data);
  for (auto& [name, e] : r.Object(root, "events", "events").items()) {
    const std::string item = "event " + name;
    if (!e.is_object()) Fail(item, "an event is an object");
    // These values are the defaults for animation keys that fire the event without giving their
    // own.
    data->events.push_back({name, r.Int(e, "int", 0, item), r.Num(e, "float", 0, item), r.Str(e, "string", "", item)});
  }
  for (auto& [name, a] : r.Object(root, "animations", "animations").items()) ReadAnimation(a, name, *data);
  return data;
}

// Turns one animation into timelines for bones, slots, events, drawing order and deform. Names
// become indices here, so everything else in `data` must have been read. The duration is the
// longest of the timelines' own; the file does not state one.
void SkeletonJson::ReadAnimation(const json& j, const std::string& name, SkeletonData& data) {
  Reader r{*this, [this](const std::string& i, const std::string& w) { Fail(i, w); }};
  const std::string item = "animation " + name;
  if (!j.is_object()) Fail(item, "an animation is an object");
  if (data.FindAnimation(name)) Fail(item, "is named twice");
  auto anim = std::make_shared<Animation>();
  anim->name = name;
  float duration = 0;
  for (auto& [boneName, props] : r.Object(j, "bones", item).items()) {
    int bone = data.FindBone(boneName);
    const std::string bitem = item + ", bone " + boneName;
    if (bone < 0) Fail(bitem, "bone not found");
    if (!props.is_object()) Fail(bitem, "the timelines of a bone are an object");
    for (auto& [prop, keys] : props.items()) {
      BoneProperty p;
      // Stands in for an x or y missing from a key. Scale uses 1, because 0 would flatten the
      // bone.
      float fallback = 0;
      if (prop == "rotate") p = BoneProperty::Rotate;
      else if (prop == "translate") p = BoneProperty::Translate;
      else if (prop == "scale") p = BoneProperty::Scale, fallback = 1;
      else if (prop == "shear") p = BoneProperty::Shear;
      else Fail(bitem, "unknown timeline \"" + prop + "\" (rotate, translate, scale, shear)");
      const std::string titem = bitem + ", " + prop;
      if (!keys.is_array()) Fail(titem, "keys are a list");
      auto t = std::make_unique<BoneTimeline>(p, bone);
      // Starts anew for each timeline, since keys need to be in order only within their own.
      float last = 0;
      for (auto& k : keys) {
        BoneTimeline::Key key{r.Time(k, last, titem), 0, 0, r.CurveOf(k, titem)};
        last = key.time;
        if (p == BoneProperty::Rotate) {
          // "angle" wins over "value", but "value" is read first as its fallback, so a malformed
          // one fails even where "angle" is given. `y` stays 0.
          key.x = r.Num(k, "angle", r.Num(k, "value", 0, titem), titem);
        } else {
          key.x = r.Num(k, "x", fallback, titem);
          key.y = r.Num(k, "y", fallback, titem);
        }
        t->keys.push_back(key);
      }
      duration = std::max(duration, t->duration());
      anim->timelines.push_back(std::move(t));
    }
  }
  for (auto& [slotName, props] : r.Object(j, "slots", item).items()) {
    int slot = data.FindSlot(slotName);
    const std::string sitem = item + ", slot " + slotName;
    if (slot < 0) Fail(sitem, "slot not found");
    if (!props.is_object()) Fail(sitem, "the timelines of a slot are an object");
    for (auto& [prop, keys] : props.items()) {
      const std::string titem = sitem + ", " + prop;
      if (!keys.is_array()) Fail(titem, "keys are a list");
      float last = 0;
      if (prop == "color") {
        auto t = std::make_unique<ColorTimeline>(slot);
        for (auto& k : keys) {
          // A key without a colour is opaque white, whatever the slot's setup colour is.
          ColorTimeline::Key key{r.Time(k, last, titem), r.ColorOf(k, "color", Color::white, titem), r.CurveOf(k, titem)};
          last = key.time;
          t->keys.push_back(key);
        }
        duration = std::max(duration, t->duration());
        anim->timelines.push_back(std::move(t));
      } else if (prop == "attachment") {
        auto t = std::make_unique<AttachmentTimeline>(slot);
        for (auto& k : keys) {
          // A missing or null name gives the empty text, the name with which
          // Skeleton::SetAttachment clears a slot.
          AttachmentTimeline::Key key{r.Time(k, last, titem), r.Str(k, "name", "", titem)};
          last = key.time;
          t->keys.push_back(std::move(key));
        }
        duration = std::max(duration, t->duration());
        anim->timelines.push_back(std::move(t));
      } else {
        Fail(sitem, "unknown timeline \"" + prop + "\" (color, attachment)");
      }
    }
  }
  if (const json* ev = Member(j, "events")) {
    if (!ev->is_array()) Fail(item + ", events", "keys are a list");
    auto t = std::make_unique<EventTimeline>();
    float last = 0;
    for (auto& k : *ev) {
      std::string en = r.Name(k, item + ", events");
      const EventData* ed = data.FindEvent(en);
      if (!ed) Fail(item + ", events", "event " + en + " not found");
      const std::string eitem = item + ", event " + en;
      // Values the key leaves out come from the event's definition. The key keeps `ed`, a pointer
      // into data.events, so that list must not grow once animations have been read.
      Event e{ed, r.Time(k, last, eitem), r.Int(k, "int", ed->intValue, eitem), r.Num(k, "float", ed->floatValue, eitem),
              r.Str(k, "string", ed->stringValue, eitem)};
      last = e.time;
      t->events.push_back(std::move(e));
    }
    duration = std::max(duration, t->duration());
    anim->timelines.push_back(std::move(t));
  }
  if (const json* dr = Member(j, "drawOrder")) {
    const std::string ditem = item + ", drawOrder";
    if (!dr->is_array()) Fail(ditem, "keys are a list");
    auto t = std::make_unique<DrawOrderTimeline>();
    const size_t n = data.slots.size();
    float last = 0;
    for (auto& k : *dr) {
      DrawOrderTimeline::Key key{r.Time(k, last, ditem), {}};
      last = key.time;
      const json& offsets = r.List(k, "offsets", ditem);
      // A key without offsets keeps an empty `order`; otherwise it holds one slot index for each
      // place.
      if (!offsets.empty()) {
        // Slots listed move by their offset; the others keep their relative order around them.
        std::vector<int> order(n, -1), unchanged;
        // The next slot, in setup order, not yet dealt with. With four slots and slot 1 moved by
        // 2, slot 0 goes to `unchanged`, slot 1 takes place 3, and slots 2 and 3 go to
        // `unchanged`; the fill then gives 0, 2, 3, 1.
        size_t original = 0;
        for (auto& o : offsets) {
          std::string sn = r.Str(o, "slot", "", ditem);
          int slot = data.FindSlot(sn);
          if (slot < 0) Fail(ditem, "slot " + sn + " not found");
          // `original` only moves forward, so a slot below it has been passed already. This
          // catches a slot listed twice as well as one out of order.
          if (static_cast<size_t>(slot) < original) Fail(ditem, "offsets must name slots in their setup order");
          while (original != static_cast<size_t>(slot)) unchanged.push_back(static_cast<int>(original++));
          // Here `original` equals the slot's own index, so the offset counts from its place in
          // the setup order. A signed type lets a move below 0 be seen.
          long to = static_cast<long>(original) + r.Int(o, "offset", 0, ditem);
          if (to < 0 || static_cast<size_t>(to) >= n || order[static_cast<size_t>(to)] != -1)
            Fail(ditem, "slot " + sn + " moves outside the order or onto another slot");
          order[static_cast<size_t>(to)] = static_cast<int>(original++);
        }
        while (original < n) unchanged.push_back(static_cast<int>(original++));
        // Filled from the back, with the last unchanged slot first, so these slots keep their
        // relative order. Each listed slot took one place and the others went to `unchanged`, so
        // free places and slots left match in number.
        for (size_t i = n; i-- > 0;)
          if (order[i] == -1) {
            if (unchanged.empty()) Fail(ditem, "the offsets do not make an order");
            order[i] = unchanged.back();
            unchanged.pop_back();
          }
        key.order = std::move(order);
      }
      t->keys.push_back(std::move(key));
    }
    duration = std::max(duration, t->duration());
    anim->timelines.push_back(std::move(t));
  }
  anim->duration = duration;
  data.animations.push_back(anim);
  // The deform duration is merged in after the animation has joined the list; `data` shares the
  // same object, so it sees the longer one too.
  if (const json* deform = Member(j, "deform")) anim->duration = std::max(anim->duration, AddDeform(*deform, data, *anim, false));
}

// Adds a DeformTimeline for each attachment named under skin and slot, and returns the longest
// duration for the caller to merge into `anim`. With `warnMissingSkin` an unknown skin is noted
// and passed over; without it, it is an error. An unknown slot or attachment fails either way, and
// so does an attachment that is not a mesh.
float SkeletonJson::AddDeform(const json& deform, SkeletonData& data, Animation& anim, bool warnMissingSkin) {
  Reader r{*this, [this](const std::string& i, const std::string& w) { Fail(i, w); }};
  const std::string item = "animation " + anim.name + ", deform";
  if (!deform.is_object()) Fail(item, "deform keys are an object of skins");
  float duration = 0;
  for (auto& [skinName, slots] : deform.items()) {
    Skin* skin = data.FindSkin(skinName);
    if (!skin) {
      if (!warnMissingSkin) Fail(item, "skin " + skinName + " not found");
      warnings_.push_back("[deform] Skin not found: " + skinName);
      continue;
    }
    if (!slots.is_object()) Fail(item + ", skin " + skinName, "deform keys of a skin are an object of slots");
    for (auto& [slotName, atts] : slots.items()) {
      int slot = data.FindSlot(slotName);
      if (slot < 0) Fail(item + ", skin " + skinName, "Slot not found: " + slotName);
      if (!atts.is_object()) Fail(item + ", slot " + slotName, "deform keys of a slot are an object of attachments");
      for (auto& [attName, keys] : atts.items()) {
        auto att = skin->GetShared(slot, attName);
        const std::string titem = item + ", skin " + skinName + ", slot " + slotName;
        if (!att || att->kind() != AttachmentKind::Mesh) Fail(titem, "Deform attachment not found: " + attName);
        auto* mesh = static_cast<MeshAttachment*>(att.get());
        if (!keys.is_array()) Fail(titem + ", attachment " + attName, "keys are a list");
        // Counts floats, not vertices: two for each vertex of a plain mesh, two for each bone
        // influence of a weighted one.
        const size_t n = mesh->deformLength();
        auto t = std::make_unique<DeformTimeline>(slot, att);
        float last = 0;
        for (auto& k : keys) {
          const std::string kitem = titem + ", attachment " + attName;
          DeformTimeline::Key key{r.Time(k, last, kitem), {}, r.CurveOf(k, kitem)};
          last = key.time;
          std::vector<float> delta = r.Floats(k, "vertices", kitem);
          int offset = r.Int(k, "offset", 0, kitem);
          // The sign is tested before the cast, since a negative offset would turn into a huge
          // size_t and the sum could wrap round to a small one.
          if (offset < 0 || static_cast<size_t>(offset) + delta.size() > n)
            Fail(kitem, "offset and vertices reach past the mesh's " + std::to_string(n) + " values");
          // The file gives only a run of changes, starting at `offset`; the key stores the full
          // length. A plain mesh starts from its own positions, a weighted one from zeros, because
          // MeshWorldVertices replaces the former and adds to the latter. Vertices 0, 0, 10, 0
          // with offset 2 and changes 1, 5 give 0, 0, 11, 5; a weighted mesh with n = 4 would
          // store 0, 0, 1, 5.
          key.vertices.assign(n, 0.f);
          if (!mesh->weighted())
            for (size_t i = 0; i < n; ++i) key.vertices[i] = mesh->vertices[i];
          for (size_t i = 0; i < delta.size(); ++i) key.vertices[static_cast<size_t>(offset) + i] += delta[i];
          t->keys.push_back(std::move(key));
        }
        duration = std::max(duration, t->duration());
        anim.timelines.push_back(std::move(t));
      }
    }
  }
  return duration;
}

// Extends an animation that `data` already has; an unknown one is an error, while unknown skins
// only leave warnings. The duration can grow but not shrink. The revision goes up after the keys
// are in, so a state that sees the new number finds the finished timelines.
void SkeletonJson::ReadDeform(const json& deform, SkeletonData& data, const std::string& animation) {
  Animation* anim = data.FindAnimation(animation);
  if (!anim) Fail("animation " + animation, "not found");
  anim->duration = std::max(anim->duration, AddDeform(deform, data, *anim, true));
  ++data.revision;
}

}  // namespace engine::skeleton
