/*
 * Resolves font names to loaded faces and owns those faces for the life of the process, handing
 * out raw pointers. Default() runs the search in LocateDefault once and keeps the outcome, even a
 * null one, until SetDefaultFontPath clears it. Find serves names from the registered faces first,
 * then tries the name as a file and remembers failures. Both Register functions load a face and
 * end in Adopt, which stores it or reports the reason. Nothing here takes a lock around the maps
 * or the default face.
 */
#include "engine/ui/font_library.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/system_font_memo.h"

namespace engine {
namespace {

struct DefaultPath {
  std::string path;
  // Negative means no face was chosen; LocateDefault then loads face 0.
  int index = -1;
};
DefaultPath& Override() {
  static DefaultPath p;
  return p;
}

// fontconfig is loaded when a match is first needed: the remembered answer (system_font_memo.h) or a
// font named by the user needs none, and linked in, the library and its XML parser would be loaded and
// relocated at every start.
#define HEARTH_FC_FUNCTIONS(X)                                                                                   \
  X(FcInitLoadConfigAndFonts) X(FcNameParse) X(FcConfigDestroy) X(FcConfigSubstitute) X(FcDefaultSubstitute)  \
  X(FcFontMatch) X(FcPatternGetLangSet) X(FcLangSetHasLang) X(FcPatternGetString) X(FcPatternGetInteger)       \
  X(FcPatternDestroy)

struct Fontconfig {
// Each member takes its type from the fontconfig header through decltype, which is unevaluated, so
// no link-time reference to the library arises. A function added to the list gets both its member
// and its lookup.
#define HEARTH_FC_MEMBER(name) decltype(&::name) name = nullptr;
  HEARTH_FC_FUNCTIONS(HEARTH_FC_MEMBER)
#undef HEARTH_FC_MEMBER
};

// The library's functions, or null (logged once) when it cannot be loaded; the handle stays open.
const Fontconfig* LoadFontconfig() {
  // The static's initializer runs once, so a failed load is also final for the process and is not
  // retried.
  static const Fontconfig* loaded = [] () -> const Fontconfig* {
    constexpr const char* kFile = "libfontconfig.so.1";
    // RTLD_NOW resolves the library's own symbols here, so a broken install fails at this check
    // and not in a later call.
    void* handle = dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      Log::Warning(std::string("cannot load fontconfig (") + (why ? why : kFile) + "); only the known font paths are tried");
      return nullptr;
    }
    static Fontconfig fc;
// One missing function rejects the whole table, so callers need no null check per member.
#define HEARTH_FC_RESOLVE(name)                                                     \
    fc.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));            \
    if (!fc.name) {                                                                 \
      Log::Warning(std::string(kFile) + " has no " #name "; only the known font paths are tried"); \
      return nullptr;                                                               \
    }
    HEARTH_FC_FUNCTIONS(HEARTH_FC_RESOLVE)
#undef HEARTH_FC_RESOLVE
    return &fc;
  }();
  return loaded;
}

// fontconfig's file for Simplified Chinese sans-serif text, with its face index.
// A configuration of its own, destroyed after the match: nothing of fontconfig stays behind.
bool FontconfigMatch(std::string& path, int& index) {
  const Fontconfig* fc = LoadFontconfig();
  if (!fc) return false;
  FcConfig* config = fc->FcInitLoadConfigAndFonts();
  if (!config) return false;
  FcPattern* pattern = fc->FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  if (!pattern) {
    fc->FcConfigDestroy(config);
    return false;
  }
  // Both substitutions must precede FcFontMatch: the first applies the configuration's rules, the
  // second fills in what the pattern still leaves unset.
  fc->FcConfigSubstitute(config, pattern, FcMatchPattern);
  fc->FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc->FcFontMatch(config, pattern, &result);
  bool ok = false;
  if (match) {
    FcChar8* file = nullptr;
    FcLangSet* langs = nullptr;
    // Only a face that really covers Chinese: fontconfig falls back to any font otherwise.
    bool chinese = fc->FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                   fc->FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
    if (chinese && fc->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The string belongs to the match pattern, so it is copied before FcPatternDestroy below.
      path = reinterpret_cast<const char*>(file);
      int i = 0;
      index = fc->FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
      ok = true;
    }
    fc->FcPatternDestroy(match);
  }
  fc->FcPatternDestroy(pattern);
  fc->FcConfigDestroy(config);
  return ok;
}

}  // namespace

FontLibrary& FontLibrary::Instance() {
  static FontLibrary library;
  return library;
}

void FontLibrary::SetDefaultFontPath(std::string path, int index) {
  Override() = DefaultPath{std::move(path), index};
  FontLibrary& lib = Instance();
  // Frees the current default face: pointers earlier returned by Default() dangle from here on.
  // Faces held by name are untouched.
  lib.default_.reset();
  lib.defaultTried_ = false;
  lib.defaultSource_.clear();
}

const std::string& FontLibrary::defaultFontPath() { return Override().path; }

std::unique_ptr<FontFace> FontLibrary::LocateDefault() {
  std::string error;
  auto load = [&](const std::string& path, int index) -> std::unique_ptr<FontFace> {
    auto f = FontFace::Load(path, index < 0 ? 0 : index, error);
    // Set only on success, so after a search that finds nothing the source stays empty.
    if (f) defaultSource_ = path;
    return f;
  };
  // An explicit choice that fails is an error worth a line; the automatic search just moves on.
  if (!Override().path.empty()) {
    if (auto f = load(Override().path, Override().index)) return f;
    Log::Error("UI font: " + error + "; looking for a system font instead");
  }
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("HEARTH_UI_FONT"); env && *env) {
    if (auto f = load(env, -1)) return f;
    Log::Error("UI font: HEARTH_UI_FONT: " + error + "; looking for a system font instead");
  }
  const SystemFontMemo memo(Application::DataFolder() + "/ui-font.txt");
  // A remembered file that no longer loads falls through to a fresh fontconfig match.
  if (auto recalled = memo.Recall())
    if (auto f = load(recalled->path, recalled->index)) return f;
  std::string path;
  int index = 0;
  if (FontconfigMatch(path, index))
    if (auto f = load(path, index)) {
      // Stored only once the face has loaded, so an unreadable match is never remembered.
      memo.Remember(SystemFontChoice{path, index});
      return f;
    }
  // Face 2 of the Noto collection is its Simplified Chinese face.
  const std::pair<const char*, int> known[] = {
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
      {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
      {"/usr/share/fonts/truetype/arphic/uming.ttc", 0},
  };
  for (auto [p, i] : known) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be checked is skipped like a
    // missing one.
    if (std::filesystem::exists(p, ec))
      if (auto f = load(p, i)) return f;
  }
  Log::Error("UI font: no CJK-capable font found; install fonts-noto-cjk or fonts-wqy-microhei, or name a font "
             "file with --ui-font or HEARTH_UI_FONT");
  return nullptr;
}

FontFace* FontLibrary::Default() {
  if (!defaultTried_) {
    // Set before the search, so a null result is kept too and later calls neither search nor log
    // again.
    defaultTried_ = true;
    default_ = LocateDefault();
  }
  return default_.get();
}

FontFace* FontLibrary::Find(const std::string& name) {
  if (name.empty()) return Default();
  if (auto it = named_.find(name); it != named_.end()) return it->second.get();
  // A name that failed once stays failed, even if the file appears later, until a face is
  // registered under it.
  if (failed_.count(name)) return nullptr;
  std::string error;
  std::error_code ec;
  if (std::filesystem::is_regular_file(name, ec)) {
    // A collection opened by file name gives its face 0; RegisterFile can pick another. The map
    // holds the face by pointer, so its address survives rehashing.
    if (auto f = FontFace::Load(name, 0, error)) return (named_[name] = std::move(f)).get();
    Log::Error("UI font: " + error);
  } else {
    Log::Error("UI font: unknown font \"" + name + "\" (neither registered nor a font file)");
  }
  failed_[name] = true;
  return nullptr;
}

bool FontLibrary::Adopt(const std::string& name, std::unique_ptr<FontFace> face, const std::string& why,
                        std::string& error) {
  // On failure an earlier face of the same name stays in place and usable.
  if (!face) {
    Log::Error("UI font: font \"" + name + "\": " + why);
    error = why;
    return false;
  }
  // Replacing destroys the earlier face, so pointers Find returned for this name become invalid.
  named_[name] = std::move(face);
  failed_.erase(name);
  return true;
}

bool FontLibrary::Register(const std::string& name, const std::string& bytes, std::string& error) {
  std::string e;
  auto f = FontFace::FromBytes(bytes, 0, e);
  return Adopt(name, std::move(f), e, error);
}

bool FontLibrary::RegisterFile(const std::string& name, const std::string& path, int index, std::string& error) {
  std::string e;
  auto f = FontFace::Load(path, index, e);
  return Adopt(name, std::move(f), e, error);
}

}  // namespace engine
