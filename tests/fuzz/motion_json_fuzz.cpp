// The JSON forms of motion content: any bytes read as a timeline, an animator controller and a gradient
// either give a value that can be evaluated or a refusal naming the place, never a crash.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/gradient.h"
#include "engine/anim/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  try {
    auto t = engine::TimelineAsset::FromJson(j);
    (void)t->duration();
  } catch (const std::exception&) {
  }
  try {
    auto c = engine::AnimatorController::FromJson(j);
    (void)c->clips();
  } catch (const std::exception&) {
  }
  try {
    auto g = engine::Gradient::FromJson(j);
    for (float t : {-1.f, 0.f, 0.3f, 1.f, 2.f}) (void)g.Evaluate(t);
  } catch (const std::exception&) {
  }
  return 0;
}
