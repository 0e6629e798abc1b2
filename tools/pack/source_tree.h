#pragma once
// The files of a content source tree, taken only from inside it: a symbolic link may lead anywhere
// within the tree, and one that leads out of it is an error that names the link.
#include <filesystem>
#include <string>
#include <vector>

namespace hearth::pack {

class SourceTree {
 public:
  // `shown` is SRC as the caller wrote it (for messages); it must exist.
  explicit SourceTree(const std::filesystem::path& shown);

  // The tree's canonical path: every link resolved.
  const std::filesystem::path& root() const { return root_; }

  // SRC/<relative> as given ("/"-separated, inside the tree), after checking that no link on the way
  // leads out of the tree. Throws std::runtime_error naming the link that does.
  std::filesystem::path Inside(const std::string& relative) const;

  // Every file below SRC/<folder>, as "/"-separated paths relative to SRC/<base> (by name, not by
  // where links lead), sorted. A link to a file inside the tree counts as that file under the link's
  // name; links to folders are not followed; a link leading out of the tree throws. Nothing when the
  // folder does not exist.
  std::vector<std::string> FilesUnder(const std::string& base, const std::string& folder) const;

 private:
  std::filesystem::path shown_;
  std::filesystem::path root_;
  void CheckLink(const std::filesystem::path& link, const std::filesystem::path& shownLink) const;
};

// Whether `inner` is `outer` or lies below it; both absolute and normal.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

}  // namespace hearth::pack
