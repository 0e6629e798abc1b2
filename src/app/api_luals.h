#pragma once
// Type stubs for the Lua language server: one file per registered class (---@class, ---@field,
// ---@param, ---@return), generated from the registry the binding is built from.
#include <string>

namespace hearth::app {

// Writes FOLDER/_namespaces.lua and FOLDER/<Class.Full.Name>.lua; false with a message on a write error.
bool WriteLuaLsStubs(const std::string& folder, int& written, std::string& error);

}  // namespace hearth::app
