#pragma once
// A virtual X display for window tests: Xvfb started on a free display number, ready once its socket is
// there, stopped with the test. Window captures come through xwd, input through xdotool (XTest), as a
// person's mouse and keyboard would send them.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace hearth::test {

// What is missing to run window tests on this machine ("" when nothing is).
std::string MissingWindowTools();

class XvfbDisplay {
 public:
  // `screen` is WIDTHxHEIGHTxDEPTH of the virtual desktop.
  explicit XvfbDisplay(const std::string& screen = "640x480x24");
  ~XvfbDisplay() { server_.Stop(); }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // Runs a command with DISPLAY set to this display; its output, and false if it failed.
  bool Run(const std::string& command, std::string* output = nullptr) const;

  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  };
  // The window's pixels as the X server shows them; false with the reason.
  bool Capture(const std::string& window, Picture& out, std::string& error) const;

 private:
  ChildProcess server_;
  std::string name_;
  bool ok_ = false;
  std::string error_;
};

// Waits until `file` holds `text`; false at the deadline.
bool WaitForFileText(const std::string& file, const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace hearth::test
