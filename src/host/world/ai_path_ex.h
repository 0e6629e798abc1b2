#pragma once
// AIPathEx: the path follower that, on reaching its target, sends the script event named by
// m_targetReachedTag (without values) and clears the tag, so each tag fires once.
#include <string>

#include "engine/nav/ai_path.h"

namespace Game::World {

class AIPathEx : public engine::AIPath {
 public:
  std::string m_targetReachedTag;

 protected:
  void OnTargetReached() override;
};

}  // namespace Game::World
