#pragma once
// The host's one wiring: connects every hand-off (the entry, the scheduler, the script host, the splash,
// the launcher, the download queue) to the subsystem above it that serves it, so that a real start runs
// from the entry component into the scripts. The engine session calls it for every command that runs
// the host; a command may then replace a slot with its own stand-in (hearth run's quit code).
#include <string>
#include <vector>

namespace Game {

void ConnectBootLinks();

// The hand-offs a real start needs that are still open, each logged as an error line. Empty when the
// boot can run from the entry component into the scripts.
std::vector<std::string> MissingBootLinks();

}  // namespace Game
