#pragma once
// Connects the hand-offs of the entry, the scheduler and the script host to the launcher, the SDK
// manager and the device layer, so that a real start runs from the entry component into the scripts.
namespace Game {

void ConnectBootLinks();

}  // namespace Game
