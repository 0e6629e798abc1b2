/*
 * Defines the one shared state behind Screen and Device.
 */
#include "engine/core/screen.h"

namespace engine {

Screen::State Screen::s_;
Device::State Device::s_;

}  // namespace engine
