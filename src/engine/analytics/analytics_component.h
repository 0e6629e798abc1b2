#pragma once
// The analytics client's presence in the scene: at quit it tracks the end event and writes the queue.
#include "engine/core/component.h"

namespace engine::analytics {

class AnalyticsComponent : public Behaviour {
 public:
  void OnApplicationQuit() override;
};

}  // namespace engine::analytics
