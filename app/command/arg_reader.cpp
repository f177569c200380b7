/*
 * Implements ArgReader's typed reads and the texts they refuse with. Every read goes through find,
 * which stops giving values once a refusal is recorded, so only the first failing key's reason
 * survives and later reads return their empty value. The integer reads share bounded, which
 * accepts a JSON integer of either sign within [0, max]: a non-integer is a type mismatch and an
 * integer out of range a value mismatch. unexpected renders the offending value the way those
 * messages quote it.
 */
#include "arg_reader.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "wire.hpp"

namespace dm::command {
namespace {

// How the reader names a value it did not expect.
std::string unexpected(const Json& v) {
  // Scalars show their value in backticks; a sequence or map is named by kind only, so a large
  // array never lands whole in a message.
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float: {
      double d = v.get<double>();
      // Non-finite values are shown as wire_text renders them rather than through to_chars.
      if (!std::isfinite(d)) return "floating point `" + wire_text(v) + "`";
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
      // If to_chars fails the number text is empty; 32 bytes hold any shortest double, which needs
      // at most 24 characters.
      std::string s(buf, ec == std::errc{} ? end : buf);
      // A float always shows it is one: 1e3 reads as 1000.0, never as the integer 1000.
      if (s.find_first_of(".e") == std::string::npos) s += ".0";
      return "floating point `" + s + "`";
    }
    case Json::value_t::string: {
      std::string out = "string ";
      // The string goes through append_wire_string, so the message quotes it in its wire form.
      append_wire_string(out, v.get_ref<const std::string&>());
      return out;
    }
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    // binary and discarded fall out of the switch to the generic word "value".
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
  }
  return "value";
}

bool is_integer(const Json& v) { return v.is_number_integer(); }  // signed or unsigned, never a float

}  // namespace

std::string type_mismatch(const Json& got, std::string_view expected) {
  return "invalid type: " + unexpected(got) + ", expected " + std::string(expected);
}

std::string value_mismatch(const Json& got, std::string_view expected) {
  return "invalid value: " + unexpected(got) + ", expected " + std::string(expected);
}

// Overwrites refusal_, but it is reached only while refusal_ is empty: find returns null after a
// refusal, and refuse_nul checks refusal_ before calling it.
void ArgReader::refuse(std::string_view key, const std::string& reason) {
  refusal_ = "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + reason;
}

const Json* ArgReader::find(std::string_view key, bool required) {
  // After the first refusal every read sees null, so a missing required key adds no second reason.
  if (refusal_) return nullptr;
  const Json* v = nullptr;
  // Args that are not an object find nothing, so each required key is then refused as missing.
  if (args_.is_object()) {
    auto it = args_.find(key);
    if (it != args_.end()) v = &*it;
  }
  // Example: text("source") with args {} for start_copy records "invalid args `source` for command
  // `start_copy`: command start_copy missing required key source".
  if (v == nullptr && required) {
    refuse(key, "command " + std::string(command_) + " missing required key " + std::string(key));
  }
  return v;
}

std::string ArgReader::text(std::string_view key) {
  const Json* v = find(key, true);
  if (v == nullptr) return {};
  if (!v->is_string()) {
    refuse(key, type_mismatch(*v, "a string"));
    return {};
  }
  return v->get<std::string>();
}

std::optional<std::string> ArgReader::optional_text(std::string_view key) {
  const Json* v = find(key, false);
  // The optional reads treat null as absent; a required read refuses null as "invalid type: null,
  // expected a string".
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    refuse(key, type_mismatch(*v, "a string"));
    return std::nullopt;
  }
  return v->get<std::string>();
}

void ArgReader::refuse_nul(std::string_view key, const std::string& value) {
  // Returns at once after an earlier refusal, which also covers the empty string a refused text
  // read gives.
  if (refusal_ || value.find('\0') == std::string::npos) return;
  // The value is wrapped back into Json so the message quotes it as a string.
  refuse(key, value_mismatch(Json(value), "a path without a NUL character"));
}

std::string ArgReader::path(std::string_view key) {
  std::string v = text(key);
  refuse_nul(key, v);
  // The NUL check can refuse after text succeeded, so refusal_ is tested again and a path holding
  // a NUL comes back empty.
  return refusal_ ? std::string() : v;
}

std::optional<std::string> ArgReader::optional_path(std::string_view key) {
  std::optional<std::string> v = optional_text(key);
  if (v) refuse_nul(key, *v);
  return refusal_ ? std::nullopt : v;
}

bool ArgReader::boolean(std::string_view key) {
  const Json* v = find(key, true);
  if (v == nullptr) return false;
  if (!v->is_boolean()) {
    refuse(key, type_mismatch(*v, "a boolean"));
    return false;
  }
  return v->get<bool>();
}

namespace {

// The value as an integer within [0, max], or the reason it is not one.
std::optional<uint64_t> bounded(const Json& v, uint64_t max, std::string_view type, std::string& reason) {
  // A float is refused by kind even when whole: 3.0 gives "invalid type: floating point `3.0`,
  // expected u32".
  if (!is_integer(v)) {
    reason = type_mismatch(v, type);
    return std::nullopt;
  }
  // An integer may be held signed or unsigned; the signed branch rejects negatives before the
  // cast, so -1 never wraps to 2^64-1.
  if (v.is_number_unsigned()) {
    uint64_t n = v.get<uint64_t>();
    if (n <= max) return n;
  } else {
    int64_t n = v.get<int64_t>();
    if (n >= 0 && static_cast<uint64_t>(n) <= max) return static_cast<uint64_t>(n);
  }
  // Example: 4294967296 read as u32 gives "invalid value: integer `4294967296`, expected u32".
  reason = value_mismatch(v, type);
  return std::nullopt;
}

}  // namespace

uint32_t ArgReader::u32(std::string_view key) {
  const Json* v = find(key, true);
  if (v == nullptr) return 0;
  std::string reason;
  // Bounding by the uint32_t maximum means the cast below cannot truncate.
  auto n = bounded(*v, std::numeric_limits<uint32_t>::max(), "u32", reason);
  if (!n) {
    refuse(key, reason);
    return 0;
  }
  return static_cast<uint32_t>(*n);
}

uint64_t ArgReader::unsigned_integer(std::string_view key) {
  const Json* v = find(key, true);
  if (v == nullptr) return 0;
  std::string reason;
  auto n = bounded(*v, std::numeric_limits<uint64_t>::max(), "u64", reason);
  if (!n) {
    refuse(key, reason);
    return 0;
  }
  return *n;
}

std::optional<uint64_t> ArgReader::optional_unsigned_integer(std::string_view key) {
  const Json* v = find(key, false);
  if (v == nullptr || v->is_null()) return std::nullopt;
  std::string reason;
  auto n = bounded(*v, std::numeric_limits<uint64_t>::max(), "u64", reason);
  if (!n) {
    refuse(key, reason);
    return std::nullopt;
  }
  return n;
}

std::vector<uint32_t> ArgReader::u32_list(std::string_view key) {
  const Json* v = find(key, true);
  if (v == nullptr) return {};
  if (!v->is_array()) {
    refuse(key, type_mismatch(*v, "a sequence"));
    return {};
  }
  std::vector<uint32_t> out;
  out.reserve(v->size());
  for (const Json& e : *v) {
    std::string reason;
    auto n = bounded(e, std::numeric_limits<uint32_t>::max(), "u32", reason);
    if (!n) {
      // One bad element refuses the whole key with that element's reason, and the elements already
      // read are discarded.
      refuse(key, reason);
      return {};
    }
    out.push_back(static_cast<uint32_t>(*n));
  }
  return out;
}

}  // namespace dm::command
