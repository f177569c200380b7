// The error object the page receives: {"code", "detail"}, detail always a string.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace dm {

inline nlohmann::ordered_json error_to_value(const CommandError& e) {
  nlohmann::ordered_json v = nlohmann::ordered_json::object();
  v["code"] = std::string(e.code);
  v["detail"] = e.detail;
  return v;
}

}  // namespace dm
