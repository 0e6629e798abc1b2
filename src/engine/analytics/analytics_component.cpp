/*
 * Passes the application's quit on to the default analytics client, if one exists.
 */
#include "engine/analytics/analytics_component.h"

#include "engine/analytics/analytics_client.h"

namespace engine::analytics {

void AnalyticsComponent::OnApplicationQuit() {
  if (auto* c = AnalyticsClient::Default()) c->OnQuit();
}

}  // namespace engine::analytics
