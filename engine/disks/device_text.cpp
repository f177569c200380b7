#include "device_text.hpp"

#include <algorithm>
#include <vector>

#include "../bytes.hpp"

namespace dm {
namespace {

// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when it is not valid.
size_t utf8_at(std::string_view s, size_t i, char32_t& cp) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n = 0;
  char32_t min = 0;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07, min = 0x10000;
  else return 0;
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string clean_device_text(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<char32_t> cps;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    size_t n = utf8_at(bytes, i, cp);
    if (n == 0) {
      cps.push_back(0xFFFD);
      ++i;
    } else {
      cps.push_back(cp);
      i += n;
    }
  }
  size_t a = 0, z = cps.size();
  while (a < z && is_white_space(cps[a])) ++a;
  while (z > a && is_white_space(cps[z - 1])) --z;
  std::string out;
  for (size_t k = a; k < z; ++k) append_utf8(out, cps[k]);
  return out;
}

std::string vpd_serial(std::span<const uint8_t> page) {
  if (page.size() < 4 || page[1] != 0x80) return {};
  size_t len = std::min<size_t>(be16(page, 2), page.size() - 4);
  return clean_device_text(std::string_view(reinterpret_cast<const char*>(page.data()) + 4, len));
}

}  // namespace dm
