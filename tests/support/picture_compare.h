#pragma once
// Compares a drawn RGBA picture with a reference PNG under tests/fixtures, channel by channel with a
// tolerance. On a mismatch it writes the drawn picture and a diff image (changed pixels red over a faded
// copy) under the build folder's tests/picture-diffs and says where. HEARTH_UPDATE_PICTURES=1 rewrites the reference.
#include <cstdint>
#include <string>
#include <vector>

namespace hearth::test {

struct PictureResult {
  bool ok = false;
  std::string message;
};

PictureResult ComparePicture(const std::vector<uint8_t>& rgba, int width, int height, const std::string& fixture,
                             int tolerance = 8, double maxBadFraction = 0.002);

}  // namespace hearth::test
