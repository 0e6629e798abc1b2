/*
 * Scans the text once with a depth counter and an in-string flag, without recursion, so hostile
 * nesting cannot exhaust the stack here.
 */
#include "engine/core/json_depth.h"

namespace engine {

bool JsonNestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        // With limit 2, "[[1],[2]]" passes, while "[[[" returns true at its third bracket.
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        // Stray closers stop at zero; a negative depth would hide later nesting.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

std::string JsonTooDeepMessage(int limit) { return "JSON nested deeper than " + std::to_string(limit) + " levels"; }

}  // namespace engine
