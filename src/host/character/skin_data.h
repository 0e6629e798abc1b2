#pragma once
// A skin description: per body-part category, the chosen variant, the package that brings it when the
// skeleton data lacks it, the tint of the part and tints of single attachments; kept as JSON text.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math/color.h"
#include "engine/core/math/color32.h"
#include "host/common/ordered_map.h"

namespace Common::Utils {

using ColorBytes = std::array<uint8_t, 4>;
using AttColors = OrderedMap<ColorBytes>;

class Part {
 public:
  Part(std::string p, std::optional<std::string> n) : p(std::move(p)), n(std::move(n)) {}

  std::string p;
  std::optional<std::string> n;
  std::optional<ColorBytes> c = ColorBytes{255, 255, 255, 255};
  std::shared_ptr<AttColors> att;  // null when none

  void Copy(const Part& part);
  static ColorBytes Color2Array(engine::Color32 c);
  static engine::Color Array2Color(const std::optional<ColorBytes>& a);
  void SetAttColor(const std::string& key, engine::Color32 c);
  engine::Color GetAttColor(const std::string& name);
  bool ShouldSerializec() const;
};

using PartMap = OrderedMap<std::shared_ptr<Part>>;

class SkinData {
 public:
  std::string name;  // the asset's name (part of the skin cache key)

  const std::optional<std::string>& json_data() const { return json_data_; }
  // The empty text stores null; every assignment drops the parsed parts.
  void set_json_data(std::optional<std::string> text);
  // Parsed on first read; null while json_data is null (or not a JSON object).
  PartMap* parts_list();

  bool SetIndexVlaue(const std::string& name, const std::optional<std::string>& value, const std::optional<std::string>& file);
  std::optional<std::string> GetIndexVlaue(const std::string& name);
  std::shared_ptr<Part> GetPart(const std::string& name, bool create);
  std::string GetLauJsonVlaue();
  static std::string GetCustomSerializeJson(const PartMap& list);
  // Reads the JSON form; members in any order, unknown ones ignored. Throws on text that is no object.
  static PartMap Parse(const std::string& text);

 private:
  void ResetTarget(const std::string& reset);
  static void ResetPart(Part& p);
  std::optional<std::string> json_data_;
  std::optional<PartMap> parts_;
};

}  // namespace Common::Utils
