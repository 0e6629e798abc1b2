// Script registration of the launcher: its public operations, as scripts call them once they run.
#include "engine/lua/bind.h"
#include "host/boot/game_launcher.h"

namespace Game {
namespace {

GameLauncher* LauncherInstance() { return GameLauncher::Instance(); }
bool LauncherIsNull() { return GameLauncher::IsNull(); }
void EnterGameDefault(GameLauncher& l) { l.EnterGame(false); }

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<GameLauncher>("Game.GameLauncher")
      .base<engine::Behaviour>()
      .field<&GameLauncher::catalogText>("catalogText")
      .method<&GameLauncher::CheckUpdate>("CheckUpdate")
      .method<&GameLauncher::Reset>("Reset")
      .method<&GameLauncher::Show>("Show")
      .method<&GameLauncher::Hide>("Hide")
      .method<&EnterGameDefault>("EnterGame")
      .method<&GameLauncher::StartLoadGame>("StartLoadGame")
      .staticProperty<&LauncherInstance>("Instance")
      .staticProperty<&LauncherIsNull>("IsNull");
}

}  // namespace Game
