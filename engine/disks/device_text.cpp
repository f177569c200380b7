/*
 * Turns the raw bytes a disk reports into trimmed UTF-8. The text is cut at the first NUL and
 * decoded into code points, with bad sequences replaced. White space is stripped from both ends
 * and the rest is encoded again.
 */
#include "device_text.hpp"

#include <algorithm>
#include <vector>

#include "../bytes.hpp"
#include "../utf8.hpp"

namespace dm {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string clean_device_text(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<char32_t> cps;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = decode_utf8(bytes, i);
    cps.push_back(cp == kInvalidUtf8 ? 0xFFFD : cp);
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
  // The length field may claim more bytes than the page holds, and min keeps the view inside it: a
  // 10-byte page claiming 20 gives 6 bytes of text.
  size_t len = std::min<size_t>(be16(page, 2), page.size() - 4);
  return clean_device_text(std::string_view(reinterpret_cast<const char*>(page.data()) + 4, len));
}

}  // namespace dm
