// The small values sysfs and /proc give as text: a number or a flag ended by a newline.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dm {

// Without the ASCII white space and NULs around it.
inline std::string_view trim_sysfs_value(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\0'; };
  size_t a = 0, z = s.size();
  while (a < z && ws(s[a])) ++a;
  while (z > a && ws(s[z - 1])) --z;
  return s.substr(a, z - a);
}

// Decimal digits only (no sign, no space), within 64 bits.
inline std::optional<uint64_t> parse_decimal(std::string_view s) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// parse_decimal within 32 bits.
inline std::optional<uint32_t> parse_decimal32(std::string_view s) {
  auto v = parse_decimal(s);
  if (!v || *v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

}  // namespace dm
