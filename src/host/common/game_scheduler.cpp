#include "host/common/game_scheduler.h"

namespace Game {

GameScheduler::Links& GameScheduler::links() {
  static Links links;
  return links;
}

void GameScheduler::Init() {
  if (links().deviceInit) links().deviceInit();
  Initialize = true;
}

void GameScheduler::Update() {
  if (Initialize && links().resourcesUpdate) links().resourcesUpdate();
}

void GameScheduler::Reset() {
  if (links().resourcesReset) links().resourcesReset();
}

void GameScheduler::OnApplicationQuit() {
  Reset();
  UGlobalSingleton::OnApplicationQuit();
}

void GameScheduler::OnDestroy() { Reset(); }

void GameScheduler::OnApplicationPause(bool paused) {
  if (links().sdkPause) links().sdkPause(paused);
}

}  // namespace Game
