#pragma once
// Where `hearth pack` writes: OUT is built in OUT.part and swapped in through OUT.old, and each of the
// three is removed whole. So none may be, hold or sit inside the source tree, and each must be absent,
// an empty folder, or a folder an earlier pack wrote (it carries the marker file).
#include <filesystem>
#include <string>

namespace hearth::pack {

// The marker file at the top of every output, and its text.
inline constexpr const char* kOutputMarker = ".hearth-pack";
inline constexpr const char* kOutputMarkerText =
    "Written by hearth pack. The next pack into this folder replaces all of it.\n";

struct OutputFolder {
  std::filesystem::path out;    // OUT, every link resolved
  std::filesystem::path stage;  // OUT.part
  std::filesystem::path old;    // OUT.old
};

// Resolves OUT (as the caller wrote it) and checks the three folders against the source tree's
// canonical path; throws std::runtime_error saying what is wrong and touches nothing.
OutputFolder CheckOutputFolder(const std::string& shown, const std::filesystem::path& sourceRoot);

}  // namespace hearth::pack
