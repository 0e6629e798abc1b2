/*
 * Turns the output path as given into a resolved folder plus two siblings, and decides whether
 * each of the three may be deleted whole. CheckOutputFolder does the resolving, then passes each
 * path through Check, which first compares it with the source tree and then looks at what is on
 * disk. Problems are thrown, so a returned OutputFolder has passed every test.
 */
#include "pack/output_folder.h"

#include <stdexcept>

#include "pack/source_tree.h"

namespace hearth::pack {
namespace fs = std::filesystem;

namespace {

// Outputs written before the marker existed: exactly package/ and cdn/, with the packaged catalog.
bool UnmarkedEarlierOutput(const fs::path& dir) {
  // A folder that cannot be opened skips the loop and leaves ec set, which the final test turns
  // into false.
  std::error_code ec;
  int seen = 0;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    // is_directory follows links, so links are refused separately.
    if ((name != "package" && name != "cdn") || e.is_symlink(ec) || !e.is_directory(ec)) return false;
    ++seen;
  }
  return !ec && seen == 2 && fs::is_regular_file(fs::symlink_status(dir / "package/aa/catalog.json", ec));
}

// Whether the packer may remove `p` whole.
bool Replaceable(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  // Tested before ec, because a missing path can set ec too.
  if (st.type() == fs::file_type::not_found) return true;
  if (ec || st.type() != fs::file_type::directory) return false;
  if (fs::is_empty(p, ec) && !ec) return true;
  return fs::is_regular_file(fs::symlink_status(p / kOutputMarker, ec)) || UnmarkedEarlierOutput(p);
}

void Check(const fs::path& p, const char* role, const fs::path& source) {
  // Equal paths would pass both containment tests, so this one words that case.
  if (IsWithin(p, source))
    throw std::runtime_error(std::string(role) + " " + p.string() +
                             (p == source ? " is the source tree" : " is inside the source tree " + source.string()) +
                             "; choose an output folder outside it");
  if (IsWithin(source, p))
    throw std::runtime_error(std::string(role) + " " + p.string() + " holds the source tree " + source.string() +
                             "; choose an output folder outside it");
  if (!Replaceable(p))
    throw std::runtime_error(std::string(role) + " " + p.string() +
                             " is not empty and was not written by hearth pack (it has no " + kOutputMarker +
                             "); choose another output folder or empty it");
}

}  // namespace

OutputFolder CheckOutputFolder(const std::string& shown, const fs::path& sourceRoot) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(fs::absolute(shown), ec);
  if (ec) throw std::runtime_error("cannot resolve the output folder " + shown + ": " + ec.message());
  // "/x/out/" becomes "/x/out"; otherwise the sibling would be "/x/out/.part", inside OUT.
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  if (!out.has_relative_path()) throw std::runtime_error("the output folder cannot be " + out.string());
  OutputFolder f{out, out.string() + ".part", out.string() + ".old"};
  Check(f.out, "the output folder", sourceRoot);
  // The sibling folders may be links or user folders of their own: resolve and check them as well.
  for (auto [path, role] : {std::pair{&f.stage, "the staging folder"}, std::pair{&f.old, "the folder of the previous output"}}) {
    // IsWithin compares only the path text, so a link here would hide where it leads; OUT itself
    // is already resolved.
    if (fs::is_symlink(*path, ec))
      throw std::runtime_error(std::string(role) + " " + path->string() + " is a symbolic link; remove it or choose another output folder");
    Check(*path, role, sourceRoot);
  }
  return f;
}

}  // namespace hearth::pack
