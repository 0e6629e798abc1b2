#pragma once
// fontconfig reads every configuration and cache file it has to answer one question, which is a good part
// of a start. Its answer for the UI font is kept in the data folder ("ui-font.txt") and used again while
// the font file and fontconfig's folders are as they were when it was written.
#include <optional>
#include <string>

namespace engine {

struct SystemFontChoice {
  std::string path;
  int index = 0;
};

class SystemFontMemo {
 public:
  explicit SystemFontMemo(std::string file) : file_(std::move(file)) {}
  // The remembered choice, if the memo is readable and still describes the system.
  std::optional<SystemFontChoice> Recall() const;
  // Writes the choice with what it depends on; a failure only costs the next start the search.
  void Remember(const SystemFontChoice& choice) const;
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

}  // namespace engine
