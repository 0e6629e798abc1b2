#pragma once
// The fonts text can use, by name. The default font is a CJK-capable system font, found in this order: the
// path set with SetDefaultFontPath (the --ui-font option), the HEARTH_UI_FONT environment variable,
// fontconfig's best match for Chinese sans-serif text (remembered in the data folder, see system_font_memo.h),
// then the known paths of Debian's CJK font packages.
// A name that is not registered is tried as a file path; an unreadable font logs one error line and text
// falls back to the default font.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/font_face.h"

namespace engine {

class FontLibrary {
 public:
  static FontLibrary& Instance();

  // The default face; null (after one error line) when no CJK-capable font can be found at all.
  FontFace* Default();
  // The face of a registered name or font file; null and one error line per name when it cannot be read.
  FontFace* Find(const std::string& name);
  // Makes a face available under a name (fonts from assets); replaces an earlier one of that name.
  bool Register(const std::string& name, const std::string& bytes, std::string& error);
  bool RegisterFile(const std::string& name, const std::string& path, int index, std::string& error);

  // Overrides the search for the default font (empty: search again). Takes effect at the next Default().
  static void SetDefaultFontPath(std::string path, int index = -1);
  static const std::string& defaultFontPath();
  // Where the default font was found, "" before the first use or when none was.
  const std::string& defaultSource() const { return defaultSource_; }

 private:
  std::unique_ptr<FontFace> LocateDefault();
  // Keeps a loaded face under its name, or reports why it could not be loaded.
  bool Adopt(const std::string& name, std::unique_ptr<FontFace> face, const std::string& why, std::string& error);
  std::unique_ptr<FontFace> default_;
  bool defaultTried_ = false;
  std::string defaultSource_;
  std::unordered_map<std::string, std::unique_ptr<FontFace>> named_;
  std::unordered_map<std::string, bool> failed_;
};

}  // namespace engine
