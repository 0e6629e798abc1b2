#pragma once
// The command line of `hearth serve`.
#include <string>

namespace hearth::serve {

struct ServeOptions {
  std::string root;
  std::string address = "127.0.0.1";
  int port = 8000;  // 0: any free port, printed once listening
  bool updateAnswer = false;
  std::string faultsFile;
  std::string packageDir;  // settings.json there supplies the cipher key and vector
  // A client must send a request's headers within this time (from connecting or from its previous
  // answer), and each read waits at most this long.
  double headerTimeoutSeconds = 10;
  std::string analyticsFile;  // --analytics: POST /analytics appends events here
  // The body POST /realname answers with (a JSON object).
  std::string realNameAnswer = R"({"code":0,"message":""})";
  bool help = false;
};

// argv[0] is the command name. False with a message on a bad or missing option.
bool ParseServeOptions(int argc, char** argv, ServeOptions& out, std::string& error);
const char* ServeHelp();

}  // namespace hearth::serve
