#pragma once
// Connects the hand-offs of the entry, the scheduler and the script host to the launcher, the SDK
// manager and the device layer, so that a real start runs from the entry component into the scripts.
#include <string>
#include <vector>

namespace Game {

void ConnectBootLinks();

// The hand-offs a real start needs that are still open, each logged as an error line. Empty when the
// boot can run from the entry component into the scripts.
std::vector<std::string> MissingBootLinks();

}  // namespace Game
