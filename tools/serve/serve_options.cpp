/*
 * Reads the command line into a ServeOptions: one pass over the arguments checks and stores each
 * option as it comes, and the required folder is tested after the last one. A repeated option
 * overwrites its earlier value. On failure the error text is set and the options may be partly
 * filled, so the caller has to drop them. Paths are stored unopened; a missing file or folder is
 * not noticed here.
 */
#include "serve/serve_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string_view>

namespace hearth::serve {

namespace {

// Writes to `out` only when both halves are valid, so a refused text leaves the defaults in place.
bool ParseListen(std::string_view text, ServeOptions& out) {
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string address(text.substr(0, colon));
  in_addr probe{};
  if (inet_pton(AF_INET, address.c_str(), &probe) != 1) return false;
  std::string_view portText = text.substr(colon + 1);
  int port = -1;
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The number has to use up the whole text: "80x" stops early, an empty port gives an error code,
  // and -1 and 65536 fall to the range check.
  if (ec != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535) return false;
  out.address = std::move(address);
  out.port = port;
  return true;
}

}  // namespace

bool ParseServeOptions(int argc, char** argv, ServeOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Help ends the parse with success before the --root check, so the caller must look at `help`
    // before it uses anything else. A bad option further left still fails first.
    if (a == "--help" || a == "-h") {
      out.help = true;
      return true;
    }
    // Moves `i` on to the value, so the loop's own step lands on the next option. Whatever comes
    // next is taken, even if it starts with "--"; only the end of the arguments counts as missing.
    auto value = [&](std::string_view name) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--root") {
      const char* v = value(a);
      if (!v) return false;
      out.root = v;
    } else if (a == "--listen") {
      const char* v = value(a);
      if (!v) return false;
      if (!ParseListen(v, out)) {
        error = "--listen takes an IPv4 address and a port, like 127.0.0.1:8000";
        return false;
      }
    } else if (a == "--update-answer") {
      const char* v = value(a);
      if (!v) return false;
      std::string_view b = v;
      // Exactly these two spellings; "True" and "1" are errors.
      if (b != "true" && b != "false") {
        error = "--update-answer takes true or false";
        return false;
      }
      out.updateAnswer = b == "true";
    } else if (a == "--faults") {
      const char* v = value(a);
      if (!v) return false;
      out.faultsFile = v;
    } else if (a == "--header-timeout") {
      const char* v = value(a);
      if (!v) return false;
      std::string_view t = v;
      double seconds = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
      // The range test is a negated "inside" because from_chars also accepts "nan", for which both
      // comparisons are false; a test for "outside" would let it through.
      if (ec != std::errc() || end != t.data() + t.size() || !(seconds >= 0.05 && seconds <= 3600)) {
        error = "--header-timeout takes seconds, from 0.05 to 3600";
        return false;
      }
      out.headerTimeoutSeconds = seconds;
    } else if (a == "--analytics") {
      const char* v = value(a);
      if (!v) return false;
      out.analyticsFile = v;
    } else if (a == "--realname-answer") {
      const char* v = value(a);
      if (!v) return false;
      // Without exceptions, unparsable text gives a discarded value, which is no object either, so
      // one test covers both. The text itself is stored as typed, not written out again from the
      // parsed value.
      if (!nlohmann::json::parse(v, nullptr, false).is_object()) {
        error = "--realname-answer takes a JSON object, like '{\"code\":1,\"message\":\"...\"}'";
        return false;
      }
      out.realNameAnswer = v;
    } else if (a == "--package") {
      const char* v = value(a);
      if (!v) return false;
      out.packageDir = v;
    } else {
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  // A --root with an empty value fails here like a missing one.
  if (out.root.empty()) {
    error = "--root DIR is required";
    return false;
  }
  return true;
}

// A literal with static lifetime, so nobody frees it. The defaults quoted in it are written by
// hand: a change in ServeOptions has to be repeated here.
const char* ServeHelp() {
  return R"(usage: hearth serve --root DIR [--listen ADDR:PORT] [--update-answer true|false]
                    [--faults FILE] [--package DIR] [--header-timeout SECONDS]
                    [--analytics FILE] [--realname-answer JSON]

Serves DIR as the content server and answers the update check, until SIGTERM or SIGINT.

options:
  --root DIR              folder served at "/" (GET and HEAD). Byte ranges ("Range", "If-Range"),
                          "ETag", "Last-Modified", "If-None-Match" and "Content-Length" are supported;
                          a path that leads outside DIR, through ".." or a link, is refused with 403.
  --listen ADDR:PORT      IPv4 address and port to listen on (default 127.0.0.1:8000); port 0 picks a
                          free one. Once listening it prints "serving DIR on http://ADDR:PORT".
  --update-answer B       the boolean of the update-check reply: true sends clients to the development
                          gateway, false (default) to the release one.
  --faults FILE           JSON object mapping a request path to a fault, for tests:
                            "status": N               answer with status N
                            "stall_seconds": S        wait S seconds before answering
                            "close_after_bytes": N    close the connection after N body bytes
                            "extra_length": N         announce N more bytes than are sent, then close
                            "times": N                apply to the first N requests only (default: all)
  --package DIR           app package whose settings.json gives the cipher key and vector
                          (default: the built-in defaults).
  --header-timeout S      a worker that has waited more than S seconds for a request's headers (from
                          the connection or the answer to the last request read whole) no longer counts
                          as serving, and another starts in its place, so slow clients cannot hold every worker;
                          single reads time out after min(S, 5) seconds (default 10).
  --analytics FILE        receive analytics batches on POST /analytics and append each event not seen
                          before (by its "id") to FILE, one JSON object a line; without it the
                          endpoint answers 404.
  --realname-answer JSON  the JSON object POST /realname answers with (default {"code":0,"message":""},
                          a passed check); faults of the path "/realname" apply first.

endpoints:
  /check_update, /releases   the update check: reply is the encrypted JSON
                             {"code":0,"message":"","data":B}; the request's "data" parameter is
                             decrypted and logged.
  POST /analytics            {"appId": ..., "events": [{"id": ..., ...}, ...]}: 200 with
                             {"code":0,"received":N} once written, 400 for a malformed batch.
  POST /realname             the real-name check: {"name": ..., "idNumber": ...} in, the
                             --realname-answer JSON out; the number is never logged.
  anything else              a file below DIR.
)";
}

}  // namespace hearth::serve
