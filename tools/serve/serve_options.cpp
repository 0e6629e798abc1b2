/*
 * Turns the command line into a ServeOptions and holds the usage text. ParseServeOptions walks the
 * arguments once; text options are handled in its own branches, while time limits and counts go
 * through small tables that pair an option's name with a pointer to its field, so a checked value
 * is written straight into the caller's struct. The number and address parsers touch their target
 * only once the whole text has passed. Options accepted before a faulty one stay set, so after a
 * false return the struct is only partly filled and the error text is what counts.
 */
#include "serve/serve_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/core/format.h"

namespace hearth::serve {

using engine::Format;

namespace {

bool ParseListen(std::string_view text, ServeOptions& out) {
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string address(text.substr(0, colon));
  in_addr probe{};
  // inet_pton serves only as a check here, since the address is kept as text. It takes dotted IPv4
  // and resolves no names, so "localhost:8000" fails.
  if (inet_pton(AF_INET, address.c_str(), &probe) != 1) return false;
  std::string_view portText = text.substr(colon + 1);
  int port = -1;
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // Comparing the end pointer refuses trailing characters, as in "8000x". The test for a negative
  // port is needed because from_chars reads "-1" into a signed int without an error; an empty port
  // text fails as an invalid argument.
  if (ec != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535) return false;
  out.address = std::move(address);
  out.port = port;
  return true;
}

// The pointer leads into the ServeOptions given to FindSeconds, so an entry must not outlive that
// struct.
struct Seconds {
  std::string_view name;
  double* value;
};
// An unknown name gives nullopt, which lets the caller's chain of tests go on to the next kind of
// option.
std::optional<Seconds> FindSeconds(std::string_view name, ServeOptions& out) {
  for (Seconds s : {Seconds{"--header-timeout", &out.headerTimeoutSeconds}, Seconds{"--read-timeout", &out.readTimeoutSeconds},
                    Seconds{"--keep-alive-timeout", &out.keepAliveTimeoutSeconds}})
    if (s.name == name) return s;
  return std::nullopt;
}

bool ParseSeconds(std::string_view t, double& out) {
  double seconds = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
  // The range is written as a negated "inside" test because from_chars also reads "nan": a NaN
  // fails both comparisons and is refused here, while a test for "below or above" would let it
  // through.
  if (ec != std::errc() || end != t.data() + t.size() || !(seconds >= 0.05 && seconds <= 3600)) return false;
  out = seconds;
  return true;
}

// Both bounds are inclusive, and the error message quotes them, so a range is changed in the table
// alone, apart from the help text.
struct Count {
  std::string_view name;
  uint64_t least, most;
  uint64_t* value;
};
// The ceiling of 2^40 for --max-body also keeps the sum in LimitedHttpServer::Answer, which adds a
// quarter and 64 KiB to it, far from overflowing.
std::optional<Count> FindCount(std::string_view name, ServeOptions& out) {
  for (Count c : {Count{"--max-body", 1, 1ull << 40, &out.maxBodyBytes}, Count{"--max-headers", 1, 10000, &out.maxHeaders},
                  Count{"--max-header-bytes", 256, 16ull << 20, &out.maxHeadBytes}, Count{"--keep-alive-max", 1, 1000000, &out.keepAliveMax},
                  Count{"--workers", 1, 4096, &out.workers}, Count{"--max-connections", 1, 1000000, &out.maxConnections}})
    if (c.name == name) return c;
  return std::nullopt;
}

bool ParseCount(std::string_view t, uint64_t least, uint64_t most, uint64_t& out) {
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // For an unsigned target from_chars accepts no minus sign, so "-1" is refused instead of
  // wrapping to a huge count. A number too big for 64 bits is reported as out of range, not
  // clamped.
  if (ec != std::errc() || end != t.data() + t.size() || n < least || n > most) return false;
  out = n;
  return true;
}

}  // namespace

// An option given twice keeps its last value.
bool ParseServeOptions(int argc, char** argv, ServeOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Returns before the check for --root, so the help can be asked for alone. The caller has to
    // look at `help` before using the other fields, as the root may still be empty.
    if (a == "--help" || a == "-h") {
      out.help = true;
      return true;
    }
    // Captures the loop index by reference and moves it onto the value, so the loop's own
    // increment then lands on the next option. Null means that the arguments ran out, with the
    // error already set.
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
      // Checked before the comparison below, which would otherwise quietly turn "yes" or "1" into
      // false.
      if (b != "true" && b != "false") {
        error = "--update-answer takes true or false";
        return false;
      }
      out.updateAnswer = b == "true";
    } else if (a == "--faults") {
      const char* v = value(a);
      if (!v) return false;
      // Only the name is stored; whether the file exists or parses is not checked here.
      out.faultsFile = v;
    } else if (auto limit = FindSeconds(a, out)) {
      const char* v = value(a);
      if (!v) return false;
      if (!ParseSeconds(v, *limit->value)) {
        error = std::string(a) + " takes seconds, from 0.05 to 3600";
        return false;
      }
    } else if (auto count = FindCount(a, out)) {
      const char* v = value(a);
      if (!v) return false;
      // For example, "--workers 0" falls below the least value of 1 and yields "--workers takes a
      // whole number from 1 to 4096".
      if (!ParseCount(v, count->least, count->most, *count->value)) {
        error = Format("{0} takes a whole number from {1} to {2}", a, count->least, count->most);
        return false;
      }
    } else if (a == "--analytics") {
      const char* v = value(a);
      if (!v) return false;
      out.analyticsFile = v;
    } else if (a == "--realname-answer") {
      const char* v = value(a);
      if (!v) return false;
      // With exceptions switched off by the last argument, malformed text gives a discarded value,
      // which is not an object either, so this one test covers both bad JSON and JSON of another
      // kind, such as an array.
      if (!nlohmann::json::parse(v, nullptr, false).is_object()) {
        error = "--realname-answer takes a JSON object, like '{\"code\":1,\"message\":\"...\"}'";
        return false;
      }
      // The text is kept as typed, not written out again from the parsed value, so its spacing and
      // key order survive.
      out.realNameAnswer = v;
    } else if (a == "--package") {
      const char* v = value(a);
      if (!v) return false;
      out.packageDir = v;
    } else {
      // Bare words end up here too, since there are no positional arguments.
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  // Tested after the loop because the options may come in any order.
  if (out.root.empty()) {
    error = "--root DIR is required";
    return false;
  }
  return true;
}

// The defaults and limits in this text are typed by hand and must follow ServeOptions and the
// checks above: 8388608 is the 8ull << 20 of maxBodyBytes, and 65536 the 64 << 10 of maxHeadBytes.
// The pointer is to a string literal, so the caller does not free it.
const char* ServeHelp() {
  return R"(usage: hearth serve --root DIR [--listen ADDR:PORT] [--update-answer true|false]
                    [--faults FILE] [--package DIR] [--analytics FILE] [--realname-answer JSON]
                    [--header-timeout S] [--read-timeout S] [--keep-alive-timeout S]
                    [--keep-alive-max N] [--max-body BYTES] [--max-headers N]
                    [--max-header-bytes BYTES] [--workers N] [--max-connections N]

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
  --header-timeout S      a request's line and headers must arrive within S seconds of connecting or
                          of the previous answer, or it is answered 408 and the connection closed
                          (default 10). Connections waiting for a request, and for a body of
                          known length, hold no worker.
  --read-timeout S        a request's body must arrive within S seconds of its headers (408 and the
                          connection closed otherwise; default 10).
  --keep-alive-timeout S  a connection idle between requests is closed after S seconds (default 5).
  --keep-alive-max N      requests on one connection before it is closed (default 1000).
  --max-body BYTES        larger request bodies are refused with 413 (default 8388608).
  --max-headers N         requests with more header lines are refused with 431 (default 100).
  --max-header-bytes B    requests whose line and headers exceed B bytes are refused with 431
                          (default 65536; a single line is also limited to 8192 bytes, 400).
  --workers N             threads answering requests whose headers have arrived, started as needed
                          (default 64).
  --max-connections N     connections waiting for a request (default 1024): past it the one that has
                          waited longest is closed. As many requests may wait for a worker; past
                          that, 503.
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
