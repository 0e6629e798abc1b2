/*
 * On arrival it empties the tag before sending it, so a tag set during the send survives.
 */
#include "host/world/ai_path_ex.h"

#include "host/world/script_event.h"

namespace Game::World {

void AIPathEx::OnTargetReached() {
  AIPath::OnTargetReached();
  std::string tag;
  tag.swap(m_targetReachedTag);
  if (!tag.empty()) SendScriptEvent(tag);
}

}  // namespace Game::World
