#pragma once
#include <stdexcept>
#include <string>

namespace Common::Template {

// Misuse of a singleton: a second construction while the slot is filled.
class SingletonException : public std::runtime_error {
 public:
  explicit SingletonException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Common::Template
