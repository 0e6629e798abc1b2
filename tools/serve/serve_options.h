#pragma once
// The command line of `hearth serve`.
#include <cstdint>
#include <string>

namespace hearth::serve {

struct ServeOptions {
  std::string root;
  std::string address = "127.0.0.1";
  int port = 8000;  // 0: any free port, printed once listening
  bool updateAnswer = false;
  std::string faultsFile;
  std::string packageDir;  // settings.json there supplies the cipher key and vector
  // What one client may cost. A request's head (request line and headers) must arrive within the
  // header time-out, counted from connecting or from the previous answer; its body within the read
  // time-out after the head. Connections waiting for a head hold no worker.
  double headerTimeoutSeconds = 10;
  double readTimeoutSeconds = 10;
  double keepAliveTimeoutSeconds = 5;  // a connection idle between requests is closed after this
  uint64_t keepAliveMax = 1000;        // requests on one connection
  uint64_t maxBodyBytes = 8ull << 20;
  uint64_t maxHeaders = 100;
  uint64_t maxHeadBytes = 64 << 10;  // the request line and the headers together
  uint64_t workers = 64;             // threads answering requests whose head has arrived
  uint64_t maxConnections = 1024;    // waiting for a head; beyond, the longest waiting is closed
  std::string analyticsFile;  // --analytics: POST /analytics appends events here
  // The body POST /realname answers with (a JSON object).
  std::string realNameAnswer = R"({"code":0,"message":""})";
  bool help = false;
};

// argv[0] is the command name. False with a message on a bad or missing option.
bool ParseServeOptions(int argc, char** argv, ServeOptions& out, std::string& error);
const char* ServeHelp();

}  // namespace hearth::serve
