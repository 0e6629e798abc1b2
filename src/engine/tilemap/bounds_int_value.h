#pragma once
// BoundsInt is copied by value into scripts, as the engine's other math types are.
#include "engine/lua/value.h"
#include "engine/tilemap/bounds_int.h"

HEARTH_LUA_VALUE_TYPE(engine::BoundsInt);
