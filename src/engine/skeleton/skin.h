#pragma once
// A skin: the attachments a look gives each slot, keyed by slot index and attachment name, with the
// bones and constraints it needs and an optional palette of colours per attachment name.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/skeleton/attachment.h"

namespace engine::skeleton {

class Skin {
 public:
  explicit Skin(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  struct Entry {
    int slot;
    std::string name;
    std::shared_ptr<Attachment> attachment;
  };
  // Replaces an attachment of the same slot and name, keeping its place.
  void SetAttachment(int slot, const std::string& name, std::shared_ptr<Attachment> attachment);
  Attachment* GetAttachment(int slot, const std::string& name) const;
  std::shared_ptr<Attachment> GetShared(int slot, const std::string& name) const;
  void RemoveAttachment(int slot, const std::string& name);
  // In the order they were first added.
  const std::vector<Entry>& entries() const { return entries_; }

  std::vector<int>& bones() { return bones_; }
  const std::vector<int>& bones() const { return bones_; }
  std::vector<std::string>& constraints() { return constraints_; }
  const std::vector<std::string>& constraints() const { return constraints_; }

  // The palette: a colour per attachment name that multiplies the attachment's own when drawn. Shared by
  // reference with copies of the skin.
  using Palette = std::map<std::string, Color, std::less<>>;
  void SetPaletteColor(const std::string& attachmentName, Color c);
  // The entry, or null when there is none or it is (almost) all zero, which leaves colours unchanged.
  const Color* PaletteColor(const std::string& attachmentName) const;
  const std::shared_ptr<Palette>& palette() const { return palette_; }
  void SharePalette(std::shared_ptr<Palette> p) { palette_ = std::move(p); }

  // Adds every bone, constraint and attachment of `other`, replacing same slot and name.
  void AddSkin(const Skin& other);
  // The tinted union: as AddSkin, and every attachment takes a tint. Mesh attachments take it through
  // the palette: the entry of `attachmentTints` (bytes 0..255) under the mesh's path (a back view's path
  // "X_b" looks up "X"), else `partTint`. Region attachments are copied and the copy takes `partTint`
  // as its colour, so the attachment shared by every skeleton of the data keeps its own.
  void AddSkinTinted(const Skin& other, const uint8_t (&partTint)[4],
                     const std::map<std::string, std::array<uint8_t, 4>>* attachmentTints);

 private:
  std::string name_;
  std::vector<Entry> entries_;
  std::map<std::pair<int, std::string>, size_t, std::less<>> index_;
  std::vector<int> bones_;
  std::vector<std::string> constraints_;
  std::shared_ptr<Palette> palette_;
};

// The tint key of a mesh path in a back-view skin: only a trailing "_b" is dropped ("hair_bang_b" is
// "hair_bang").
std::string TintKeyOfPath(const std::string& path);

}  // namespace engine::skeleton
