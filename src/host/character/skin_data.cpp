/*
 * Turns a skin description from JSON text into an ordered map of parts and back. SkinData keeps
 * the text and parses it into the map on first need; storing new text drops the map, so the next
 * read parses again. SetIndexVlaue edits the map, serializes it and stores the result as the new
 * text. A Part obtained before such a store no longer belongs to the current map, so later changes
 * to it do not reach the text.
 */
#include "host/character/skin_data.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "host/common/base64.h"

namespace Common::Utils {
namespace {

constexpr ColorBytes kWhite{255, 255, 255, 255};

std::string Encode(const ColorBytes& b) { return Base64::Encode(std::span<const uint8_t>(b.data(), b.size())); }

// Anything but a Base64 string of at least four bytes gives no value, so one bad tint does not
// fail the whole description. Bytes past the fourth are ignored.
std::optional<ColorBytes> Decode(const nlohmann::json& v) {
  if (!v.is_string()) return std::nullopt;
  Bytes b;
  try {
    b = Base64::Decode(v.get<std::string>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (b.size() < 4) return std::nullopt;
  return ColorBytes{b[0], b[1], b[2], b[3]};
}

}  // namespace

// The att table is shared, not cloned: after the copy, a tint set through one part shows in the
// other.
void Part::Copy(const Part& part) {
  n = part.n;
  p = part.p;
  c = part.c;
  att = part.att;
}

ColorBytes Part::Color2Array(engine::Color32 c) { return {c.r, c.g, c.b, c.a}; }

engine::Color Part::Array2Color(const std::optional<ColorBytes>& a) {
  if (!a) return engine::Color::white;
  return {(*a)[0] / 255.f, (*a)[1] / 255.f, (*a)[2] / 255.f, (*a)[3] / 255.f};
}

void Part::SetAttColor(const std::string& key, engine::Color32 c) {
  if (!att) att = std::make_shared<AttColors>();
  // GetAttColor answers white for a missing key, so white is stored by erasing the entry.
  if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) att->Erase(key);
  else att->InsertOrAssign(key, Color2Array(c));
}

engine::Color Part::GetAttColor(const std::string& key) {
  if (!att) att = std::make_shared<AttColors>();
  const ColorBytes* v = att->Find(key);
  return v ? Array2Color(*v) : engine::Color::white;
}

bool Part::ShouldSerializec() const { return c && *c != kWhite; }

void SkinData::set_json_data(std::optional<std::string> text) {
  if (text && text->empty()) text.reset();
  json_data_ = std::move(text);
  parts_.reset();
}

PartMap SkinData::Parse(const std::string& text) {
  // With exceptions switched off, broken text parses to a discarded value, which is no object and
  // so reaches the same throw below.
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("skin description is not a JSON object: " + text.substr(0, 64));
  PartMap out;
  for (auto& [category, v] : j.items()) {
    if (!v.is_object()) continue;
    std::string p = v.contains("p") && v["p"].is_string() ? v["p"].get<std::string>() : "";
    std::optional<std::string> n;
    if (v.contains("n") && v["n"].is_string()) n = v["n"].get<std::string>();
    auto part = std::make_shared<Part>(std::move(p), std::move(n));
    // A missing or bad c leaves the white that Part starts with, which ShouldSerializec then keeps
    // out of the text.
    if (v.contains("c"))
      if (auto c = Decode(v["c"])) part->c = *c;
    if (v.contains("att") && v["att"].is_object()) {
      part->att = std::make_shared<AttColors>();
      for (auto& [key, value] : v["att"].items())
        if (auto c = Decode(value)) part->att->InsertOrAssign(key, *c);
    }
    out.InsertOrAssign(category, std::move(part));
  }
  return out;
}

PartMap* SkinData::parts_list() {
  if (!json_data_) return nullptr;
  if (!parts_) parts_ = Parse(*json_data_);
  return &*parts_;
}

std::string SkinData::GetCustomSerializeJson(const PartMap& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto& [category, part] : list) {
    // A part with an empty p is left out, which is how ResetPart makes a category vanish from the
    // text.
    if (!part || part->p.empty()) continue;
    // GetAttColor creates an empty table just by reading; dropping it here changes the part
    // itself, although the list is const.
    if (part->att && part->att->empty()) part->att.reset();
    nlohmann::ordered_json e = nlohmann::ordered_json::object();
    if (part->ShouldSerializec()) e["c"] = Encode(*part->c);
    if (part->att) {
      nlohmann::ordered_json att = nlohmann::ordered_json::object();
      for (auto& [key, bytes] : *part->att) att[key] = Encode(bytes);
      e["att"] = std::move(att);
    }
    e["p"] = part->p;
    if (part->n) e["n"] = *part->n;
    out[category] = std::move(e);
  }
  return out.dump();
}

std::string SkinData::GetLauJsonVlaue() {
  PartMap* list = parts_list();
  if (!list) throw std::runtime_error("GetLauJsonVlaue: the skin description has no parts (json_data is null)");
  return GetCustomSerializeJson(*list);
}

std::shared_ptr<Part> SkinData::GetPart(const std::string& category, bool create) {
  PartMap* list = parts_list();
  if (!list) throw std::runtime_error("GetPart: the skin description has no parts (json_data is null)");
  if (auto* found = list->Find(category)) return *found;
  if (!create) return nullptr;
  auto part = std::make_shared<Part>("", std::nullopt);
  list->InsertOrAssign(category, part);
  return part;
}

std::optional<std::string> SkinData::GetIndexVlaue(const std::string& category) {
  PartMap* list = parts_list();
  if (!list) return std::nullopt;
  auto* part = list->Find(category);
  if (!part || !*part || (*part)->p.empty()) return std::nullopt;
  return (*part)->p;
}

void SkinData::ResetPart(Part& p) {
  p.c.reset();
  p.att.reset();
  p.p.clear();
}

void SkinData::ResetTarget(const std::string& reset) {
  if (auto* found = parts_list()->Find(reset))
    if (*found) ResetPart(**found);
}

bool SkinData::SetIndexVlaue(const std::string& category, const std::optional<std::string>& value,
                             const std::optional<std::string>& file) {
  if (!json_data_ || !value) return false;
  auto part = GetPart(category, true);
  // A category created just above has an empty p, so an empty value for an absent category ends
  // here and leaves the text as it was.
  if (part->p == *value) return false;
  part->n = file;
  part->p = *value;
  if (!value->empty()) {
    // Choosing "pants" clears "suit", and choosing "suit" clears both "jacket" and "pants". An
    // empty value clears only its own category.
    if (category == "jacket" || category == "pants") {
      ResetTarget("suit");
    } else if (category == "suit") {
      ResetTarget("jacket");
      ResetTarget("pants");
    }
  }
  set_json_data(GetCustomSerializeJson(*parts_list()));
  return true;
}

}  // namespace Common::Utils
