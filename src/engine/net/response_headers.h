#pragma once
// The headers of the last response of a request, fed line by line as they arrive. A status line starts a
// new response (an interim 100, or a hop of a redirect), so only the final response's headers remain.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

class ResponseHeaders {
 public:
  // One raw header line, with or without its line break.
  void AddLine(std::string_view line);
  void Clear();

  // Case-insensitive; repeated headers come back joined with ", ".
  std::optional<std::string> Get(std::string_view name) const;
  // Every header, keyed by the spelling of its first appearance, repeated ones joined.
  std::map<std::string, std::string> All() const;

  // "HTTP/1.1 404 Not Found", without the line break; empty before the first status line.
  const std::string& statusLine() const { return statusLine_; }
  size_t size() const { return fields_.size(); }

 private:
  std::string statusLine_;
  std::vector<std::pair<std::string, std::string>> fields_;
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace engine::net
