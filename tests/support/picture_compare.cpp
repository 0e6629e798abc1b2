/*
 * Checks a drawn picture against a stored PNG, or stores it as the new PNG when the environment
 * asks for that. A comparison first needs a readable reference of the same size, then counts the
 * pixels that are off and accepts a small share of them. Failures come back as a result with a
 * message, and a size or pixel mismatch also leaves pictures on disk.
 */
#include "support/picture_compare.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/assets/texture.h"
#include "engine/core/atomic_file.h"
#include "engine/core/file_read.h"

namespace hearth::test {

PictureResult ComparePicture(const std::vector<uint8_t>& rgba, int width, int height, const std::string& fixture,
                             int tolerance, double maxBadFraction) {
  const std::string path = std::string(HEARTH_FIXTURES) + "/" + fixture;
  engine::Texture drawn(width, height, rgba);
  const char* update = std::getenv("HEARTH_UPDATE_PICTURES");
  // Only the exact value 1 rewrites; this path returns before any comparison, so a missing or
  // differing reference is no failure here.
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    if (!engine::WriteFileAtomically(path, drawn.EncodePng(), error)) return {false, error};
    return {true, "reference rewritten: " + path};
  }
  std::string bytes, why, error;
  if (!engine::ReadWholeFile(path, bytes, why)) return {false, "no reference picture " + path + " (" + why + ")"};
  std::unique_ptr<engine::Texture> ref(engine::Texture::DecodePng(bytes, error));
  if (!ref) return {false, "bad reference picture " + path + ": " + error};
  // Pictures of a mismatch go to the build folder, where a person looks for them.
  std::filesystem::create_directories(HEARTH_PICTURE_DIFFS);
  // Only the file's stem is kept: "ui/menu.png" gives "menu.actual.png" and "menu.diff.png".
  const std::string base = std::string(HEARTH_PICTURE_DIFFS) + "/" + std::filesystem::path(fixture).stem().string();
  // Must precede the pixel loop, which reads both pictures with one index.
  if (ref->width() != width || ref->height() != height) {
    std::string unsaved;
    engine::WriteFileAtomically(base + ".actual.png", drawn.EncodePng(), unsaved);
    return {false, "size " + std::to_string(width) + "x" + std::to_string(height) + " differs from the reference's " +
                       std::to_string(ref->width()) + "x" + std::to_string(ref->height()) + "; drawn: " + base + ".actual.png"};
  }
  std::vector<uint8_t> diff(rgba.size());
  const auto& want = ref->pixels();
  long bad = 0;
  int worst = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    int d = 0;
    // The largest of the four channel differences counts, alpha included: differences of 0, 5, 12
    // and 0 give 12, which is off at tolerance 8.
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(rgba[i + c]) - int(want[i + c])));
    worst = std::max(worst, d);
    const bool off = d > tolerance;
    bad += off;
    diff[i] = off ? 255 : rgba[i] / 4;
    diff[i + 1] = off ? 0 : rgba[i + 1] / 4;
    diff[i + 2] = off ? 0 : rgba[i + 2] / 4;
    // Opaque whatever the drawn alpha, so that transparent pixels show in the diff too.
    diff[i + 3] = 255;
  }
  // Rounded down: at 0.002, 100 x 100 allows 20 pixels, and a picture under 500 pixels allows
  // none.
  const long allowed = static_cast<long>(maxBadFraction * double(width) * double(height));
  if (bad <= allowed) return {true, ""};
  const std::string diffPath = base + ".diff.png";
  const std::string actualPath = base + ".actual.png";
  std::string unsaved;
  engine::WriteFileAtomically(diffPath, engine::Texture(width, height, diff).EncodePng(), unsaved);
  engine::WriteFileAtomically(actualPath, drawn.EncodePng(), unsaved);
  return {false, std::to_string(bad) + " pixels differ from " + path + " by more than " + std::to_string(tolerance) +
                     " (worst " + std::to_string(worst) + "); diff: " + diffPath + ", drawn: " + actualPath};
}

}  // namespace hearth::test
