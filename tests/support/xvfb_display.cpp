/*
 * Starts a private X server and reads windows back as RGBA pixels. The constructor picks a display
 * number, launches Xvfb and waits for its socket; ok_ turns true only at the end of that path, and
 * error_ holds the reason otherwise. Run() points a shell command at the display, and Capture()
 * uses it to have xwd write a dump, which it then decodes.
 */
#include "support/xvfb_display.h"

#include "support/wait_until.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "support/test_support.h"

namespace hearth::test {
namespace {

bool Installed(const char* program) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Each char goes through uint8_t first: where char is signed, a byte such as 0xff would otherwise
// widen to 0xffffffff and overwrite the higher bytes.
uint32_t Big32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
         uint32_t(uint8_t(b[at + 3]));
}

}  // namespace

std::string MissingWindowTools() {
  std::string missing;
  for (const char* p : {"Xvfb", "xdotool", "xwd"})
    if (!Installed(p)) missing += std::string(missing.empty() ? "" : ", ") + p;
  return missing;
}

XvfbDisplay::XvfbDisplay(const std::string& screen) {
  // The first display number with neither a lock nor a socket; the server refuses one in use anyway.
  int n = 70 + static_cast<int>(::getpid() % 200);
  // The search starts at a number taken from the process id, so test processes running side by
  // side tend to begin apart: process 1234 starts at 70 + 34 = 104.
  for (int tries = 0; tries < 200; ++tries, ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!std::filesystem::exists(lock) && !std::filesystem::exists(socket)) break;
  }
  name_ = ":" + std::to_string(n);
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  const std::string log = std::filesystem::temp_directory_path() / ("hearth-xvfb-" + std::to_string(n) + ".log");
  if (!server_.Start({"/usr/bin/Xvfb", name_, "-screen", "0", screen, "-nolisten", "tcp"}, log)) {
    error_ = "cannot start Xvfb";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(socket)) {
    if (!server_.Running() || std::chrono::steady_clock::now() > deadline) {
      error_ = "Xvfb " + name_ + " did not come up; its log: " + ReadFile(log);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ok_ = true;
}

bool XvfbDisplay::Run(const std::string& command, std::string* output) const {
  // The assignment is a shell prefix and reaches a single simple command: in "a; b" only a would
  // see this DISPLAY.
  auto r = RunCommand("DISPLAY=" + name_ + " " + command);
  if (output) *output = r.output;
  return r.exitCode == 0;
}

bool XvfbDisplay::Capture(const std::string& window, Picture& out, std::string& error) const {
  TempDir dir;
  const std::string file = (dir.path() / "window.xwd").string();
  std::string said;
  if (!Run("xwd -silent -id " + window + " -out " + file, &said)) {
    error = "xwd failed: " + said;
    return false;
  }
  const std::string b = ReadFile(file);
  // The dump's header: 25 big-endian words, then the window's name, the colour map, the pixels.
  if (b.size() < 100) {
    error = "xwd wrote " + std::to_string(b.size()) + " bytes";
    return false;
  }
  const uint32_t headerSize = Big32(b, 0), format = Big32(b, 8), width = Big32(b, 16), height = Big32(b, 20),
                 byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48),
                 redMask = Big32(b, 56), greenMask = Big32(b, 60), blueMask = Big32(b, 64), colours = Big32(b, 76);
  if (format != 2 || bitsPerPixel != 32 || redMask != 0xff0000 || greenMask != 0xff00 || blueMask != 0xff) {
    error = "xwd wrote a layout this reader does not take (32-bit true colour only)";
    return false;
  }
  // The stated header size includes the window's name, and each colour map entry takes 12 bytes: a
  // 104-byte header with 256 colours puts the pixels at 104 + 3072 = 3176.
  const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
  if (b.size() < pixels + size_t(bytesPerLine) * height) {
    error = "xwd's dump is cut short";
    return false;
  }
  // The picture is written only after the checks above, so a failed capture leaves the caller's
  // copy untouched.
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgba.assign(size_t(width) * height * 4, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which padding can make larger than width * 4.
      const size_t at = pixels + size_t(y) * bytesPerLine + size_t(x) * 4;
      const uint32_t p = byteOrder == 0 ? (uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
                                           (uint32_t(uint8_t(b[at + 2])) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24))
                                        : Big32(b, at);
      uint8_t* o = &out.rgba[(size_t(y) * width + x) * 4];
      // The masks checked above put red in bits 16 to 23: p = 0x112233 gives 0x11, 0x22, 0x33, and
      // alpha is set to opaque.
      o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = 255;
    }
  return true;
}

bool WaitForFileText(const std::string& file, const std::string& text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return ReadFile(file).find(text) != std::string::npos; }, limit);
}

}  // namespace hearth::test
