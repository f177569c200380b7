/*
 * Turns a JSON value into compact wire text. append_value switches on the value's type and
 * recurses into arrays and objects. Numbers go through to_chars, and every string or key goes
 * through append_wire_string. wire_text starts an empty buffer and runs this once.
 */
#include "wire.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/utf8.hpp"

namespace dm::command {
namespace {

void append_double(std::string& out, double d) {
  // JSON has no text for NaN or infinity, so these become null rather than text the page could not
  // parse.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[32];
  // Without a format, to_chars gives the shortest text that reads back as the same double.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, ec == std::errc{} ? end : buf);
}

template <typename Int>
void append_integer(std::string& out, Int v) {
  // 24 characters fit any 64-bit integer: 20 digits for the unsigned maximum, or a sign and 19
  // digits.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc{} ? end : buf);
}

void append_value(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
      append_integer(out, v.get<Json::number_integer_t>());
      break;
    case Json::value_t::number_unsigned:
      append_integer(out, v.get<Json::number_unsigned_t>());
      break;
    case Json::value_t::number_float:
      append_double(out, v.get<double>());
      break;
    case Json::value_t::string:
      append_wire_string(out, v.get_ref<const Json::string_t&>());
      break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& e : v) {
        if (!first) out += ',';
        first = false;
        append_value(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      // ordered_json gives keys in insertion order, and each key is escaped exactly like a string
      // value.
      for (const auto& [key, e] : v.items()) {
        if (!first) out += ',';
        first = false;
        append_wire_string(out, key);
        out += ':';
        append_value(out, e);
      }
      out += '}';
      break;
    }
    case Json::value_t::binary:
      // Never built by the command layer; an array of byte values keeps the text valid.
      append_value(out, Json(v.get_binary()));
      break;
  }
}

}  // namespace

void append_wire_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // A byte from 0x80 up starts a multi-byte sequence, and decode_utf8 advances i past it. For
    // example, valid "\xC3\xA9" is copied as its two bytes unchanged.
    if (b >= 0x80) {
      size_t start = i;
      if (decode_utf8(s, i) == kInvalidUtf8) {
        out += "\xEF\xBF\xBD";  // U+FFFD; decode_utf8 stepped over one byte
      } else {
        out.append(s.substr(start, i - start));
      }
      continue;
    }
    // Below 0x80 each byte is one character, so i moves on before the byte is written out.
    ++i;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
        } else {
          out += static_cast<char>(b);
        }
    }
  }
  out += '"';
}

std::string wire_text(const Json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace dm::command
