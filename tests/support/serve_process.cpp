/*
 * Runs the server as a child process and learns about it through its log. The constructor builds
 * the command line, starts the child with serve.log in the object's own folder as its output, and
 * polls that log until a port is printed and accepts a connection. Later reads and waits go back
 * to the same file.
 */
#include "support/serve_process.h"

#include <chrono>
#include <regex>
#include <thread>

#include "support/loopback_port.h"

namespace hearth::test {

ServeProcess::ServeProcess(Options options) : options_(std::move(options)) {
  std::vector<std::string> argv = {HEARTH_BINARY, "serve", "--root", options_.root, "--listen",
                                   options_.address + ":" + std::to_string(options_.port)};
  if (!options_.faultsJson.empty()) {
    auto faults = dir_.path() / "faults.json";
    WriteFile(faults, options_.faultsJson);
    argv.push_back("--faults");
    argv.push_back(faults.string());
  }
  argv.insert(argv.end(), options_.extraArgs.begin(), options_.extraArgs.end());
  if (!process_.Start(argv, (dir_.path() / "serve.log").string())) {
    error_ = "cannot start " HEARTH_BINARY;
    return;
  }
  // The server names its port in the line it prints once listening.
  const std::regex ready(R"(serving .* on http://[0-9.]+:([0-9]+))");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch m;
    std::string out = output();
    if (std::regex_search(out, m, ready)) {
      port_ = std::stoi(m[1].str());
      // A printed port is not enough: when Accepts says no, the loop comes round again and rereads
      // the log until the deadline.
      ok_ = Accepts(options_.address, port_);
      if (ok_) return;
    }
    if (!process_.Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  error_ = "hearth serve did not come up: " + output();
  process_.Stop();
}

// Stopping here, before the members are destroyed, means dir_ still exists while the child shuts
// down.
ServeProcess::~ServeProcess() { process_.Stop(); }

int ServeProcess::Stop() { return process_.Stop(); }

std::string ServeProcess::baseUrl() const {
  return "http://" + options_.address + ":" + std::to_string(port_);
}

std::string ServeProcess::output() const { return ReadFile(dir_.path() / "serve.log"); }

bool ServeProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The text is looked for before the clock is, so even a zero limit gets one look.
    if (output().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace hearth::test
