#include "engine/ui/system_font_memo.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/atomic_file.h"

namespace engine {
namespace {

// Compared as a whole line, so changing this text makes Recall reject memos written before.
constexpr const char* kHeader = "hearth-ui-font 1";

// Size and modification time of a file or folder, "-" when it is missing.
std::string StatStamp(const std::string& path) {
  // The stamp is only compared for equality, so the nanoseconds need no padding.
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// What a new match would depend on: fontconfig's configuration and cache folders (installing a font or
// changing the configuration rewrites them) and the variables that point fontconfig elsewhere.
std::string FontconfigStamp() {
  const std::string home = Env("HOME");
  // An empty variable counts as unset. With no HOME either, the folder stays empty and is stamped
  // "-", which keeps its place in the stamp.
  const std::string cache = !Env("XDG_CACHE_HOME").empty() ? Env("XDG_CACHE_HOME") : home.empty() ? "" : home + "/.cache";
  const std::string config = !Env("XDG_CONFIG_HOME").empty() ? Env("XDG_CONFIG_HOME") : home.empty() ? "" : home + "/.config";
  std::string stamp = Env("FONTCONFIG_FILE") + "|" + Env("FONTCONFIG_PATH");
  for (const std::string& folder : {std::string("/etc/fonts"), std::string("/etc/fonts/conf.d"),
                                    std::string("/var/cache/fontconfig"), cache.empty() ? "" : cache + "/fontconfig",
                                    config.empty() ? "" : config + "/fontconfig"})
    stamp += "|" + StatStamp(folder);
  return stamp;
}

}  // namespace

std::optional<SystemFontChoice> SystemFontMemo::Recall() const {
  std::ifstream in(file_);
  if (!in) return std::nullopt;
  std::string header, path, index, font, stamp;
  if (!std::getline(in, header) || header != kHeader) return std::nullopt;
  if (!std::getline(in, path) || !std::getline(in, index) || !std::getline(in, font) || !std::getline(in, stamp))
    return std::nullopt;
  if (path.empty() || font != StatStamp(path) || stamp != FontconfigStamp()) return std::nullopt;
  SystemFontChoice choice{path, 0};
  char* end = nullptr;
  const long i = std::strtol(index.c_str(), &end, 10);
  // Text without digits or with a tail, such as "3x", leaves end before the terminator. An empty
  // line needs its own test because strtol returns 0 there with nothing left over.
  if (index.empty() || *end || i < 0 || i > 0xFFFF) return std::nullopt;
  choice.index = static_cast<int>(i);
  return choice;
}

void SystemFontMemo::Remember(const SystemFontChoice& choice) const {
  if (choice.path.find('\n') != std::string::npos) return;
  std::ostringstream out;
  out << kHeader << "\n" << choice.path << "\n" << choice.index << "\n" << StatStamp(choice.path) << "\n"
      << FontconfigStamp() << "\n";
  std::string unsaved;  // a memo that cannot be written is looked up again next time
  WriteFileAtomically(file_, out.str(), unsaved);
}

}  // namespace engine
