/*
 * Converts a typed server reply to and from JSON through overloads that nlohmann::json finds by
 * argument-dependent lookup, so T needs conversions of its own.
 */
#pragma once
// The reply envelope of the game's own servers: {"code": N, "message": "...", "data": T}.
#include <nlohmann/json.hpp>

#include "engine/core/json_number.h"
#include <string>

template <typename T>
struct ServerData {
  int code = 0;
  std::string message;
  T data{};
};

template <typename T>
void from_json(const nlohmann::json& j, ServerData<T>& s) {
  s.code = engine::JsonNumberOrThrow<int>(j.at("code"));
  // A missing or null message reads as empty, whereas at() throws when code or data is absent.
  s.message = j.contains("message") && !j["message"].is_null() ? j["message"].get<std::string>() : std::string();
  s.data = j.at("data").get<T>();
}

template <typename T>
void to_json(nlohmann::json& j, const ServerData<T>& s) {
  j = nlohmann::json{{"code", s.code}, {"message", s.message}, {"data", s.data}};
}
