/*
 * Turns raw header lines into an ordered list of name and value pairs. AddLine sorts each line
 * into status line, continuation or field, and Get and All join repeated names when they read the
 * list.
 */
#include "engine/net/response_headers.h"

namespace engine::net {

namespace {

// Handles ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

void ResponseHeaders::Clear() {
  statusLine_.clear();
  fields_.clear();
}

void ResponseHeaders::AddLine(std::string_view line) {
  // Has to be noted before Trim removes the leading blank that marks a continuation.
  bool folded = !line.empty() && (line.front() == ' ' || line.front() == '\t');
  std::string_view text = Trim(line);
  if (text.empty()) return;
  if (text.size() >= 5 && text.substr(0, 5) == "HTTP/") {
    Clear();
    statusLine_.assign(text);
    return;
  }
  if (folded) {  // obsolete line folding continues the previous value
    if (!fields_.empty()) {
      fields_.back().second.push_back(' ');
      fields_.back().second.append(text);
    }
    return;
  }
  size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return;
  std::string_view name = Trim(text.substr(0, colon));
  if (name.empty()) return;
  fields_.emplace_back(std::string(name), std::string(Trim(text.substr(colon + 1))));
}

std::optional<std::string> ResponseHeaders::Get(std::string_view name) const {
  // Stays empty for an absent header, which differs from a header present with an empty value.
  std::optional<std::string> out;
  for (const auto& [key, value] : fields_) {
    if (!EqualsNoCase(key, name)) continue;
    if (out) {
      out->append(", ");
      out->append(value);
    } else {
      out = value;
    }
  }
  return out;
}

std::map<std::string, std::string> ResponseHeaders::All() const {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : fields_) {
    // The map's own lookup is case-sensitive, hence the scan: "Vary: a" followed by "vary: b"
    // gives one entry, "Vary" with "a, b".
    auto it = out.begin();
    for (; it != out.end(); ++it) {
      if (EqualsNoCase(it->first, key)) break;
    }
    if (it == out.end()) {
      out.emplace(key, value);
    } else {
      it->second.append(", ");
      it->second.append(value);
    }
  }
  return out;
}

}  // namespace engine::net
