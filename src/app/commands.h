#pragma once

namespace hearth::app {
// Dispatches `hearth CMD ...` to its command; returns the process exit code.
int Main(int argc, char** argv);
}  // namespace hearth::app
