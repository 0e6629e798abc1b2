/*
 * Lists and locates files by the names the caller used, while checking on resolved paths that no
 * link leaves the tree. Inside checks the links along one path, and FilesUnder starts from it and
 * checks each link it meets. Both rely on CheckLink, which compares a link's target with root_.
 */
#include "pack/source_tree.h"

#include <algorithm>
#include <stdexcept>

namespace hearth::pack {
namespace fs = std::filesystem;

namespace {
// Without a trailing separator, so "a/b/" and "a/b" compare alike.
fs::path Normal(const fs::path& p) {
  fs::path n = p.lexically_normal();
  // "a/b/" has no file name, so it becomes "a/b"; "/" stays whole.
  if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
  return n;
}
}  // namespace

bool IsWithin(const fs::path& inner, const fs::path& outer) {
  const fs::path i = Normal(inner), o = Normal(outer);
  // Compares whole path components, so "/a/bc" is not within "/a/b".
  auto [oEnd, iAt] = std::mismatch(o.begin(), o.end(), i.begin(), i.end());
  (void)iAt;
  return oEnd == o.end();
}

SourceTree::SourceTree(const fs::path& shown) : shown_(Normal(shown)) {
  std::error_code ec;
  root_ = fs::canonical(shown, ec);
  if (ec) throw std::runtime_error("cannot open the source tree " + shown.string() + ": " + ec.message());
}

void SourceTree::CheckLink(const fs::path& link, const fs::path& shownLink) const {
  std::error_code ec;
  // Also resolves targets whose last parts do not exist.
  fs::path target = fs::weakly_canonical(link, ec);
  if (ec) throw std::runtime_error("cannot follow the symbolic link " + shownLink.string() + ": " + ec.message());
  if (!IsWithin(target, root_))
    throw std::runtime_error("the symbolic link " + shownLink.string() + " leads out of the source tree (to " +
                             target.string() + "); files are taken only from inside it");
}

fs::path SourceTree::Inside(const std::string& relative) const {
  fs::path at = root_, shown = shown_;
  for (const fs::path& part : fs::path(relative)) {
    if (part.empty()) continue;
    at /= part;
    shown /= part;
    std::error_code ec;
    if (fs::is_symlink(at, ec)) {
      CheckLink(at, shown);
      // Continues from the link's target, so links behind it are checked too.
      at = fs::weakly_canonical(at);
    }
  }
  return Normal(shown_ / relative);
}

std::vector<std::string> SourceTree::FilesUnder(const std::string& base, const std::string& folder) const {
  const fs::path start = Inside(folder);
  const fs::path from = Normal(shown_ / base);
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(start, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(start, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code statEc;
    if (it->is_symlink(statEc)) {
      // Checked before the type, so even a folder link, never followed, throws if it leads out.
      CheckLink(it->path(), it->path());
      if (!fs::is_regular_file(it->path(), statEc)) continue;  // a folder (not followed) or nothing
    } else if (!it->is_regular_file(statEc)) {
      continue;
    }
    // Works on the text alone, which keeps link names.
    out.push_back(it->path().lexically_relative(from).generic_string());
  }
  // A failed step also ends the loop, so only ec tells a partial list from a full one.
  if (ec) throw std::runtime_error("cannot list " + start.string() + ": " + ec.message());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace hearth::pack
