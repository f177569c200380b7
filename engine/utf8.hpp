// UTF-8 written from code points, read back strictly, and made from the UTF-16 that NTFS, FAT and
// exFAT store their names in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dm {

// Appends the UTF-8 bytes of a code point no greater than U+10FFFF.
inline void append_utf8(std::string& out, char32_t c) {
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

inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the code point at s[i] and steps i past it. An overlong form, a surrogate, a value past
// U+10FFFF or a cut-short sequence gives kInvalidUtf8 and steps one byte, so the caller can keep
// that byte as it is and resynchronise on the next.
char32_t decode_utf8(std::string_view s, size_t& i);

// UTF-8 of `count` UTF-16 units, unit_at(k) giving the k-th; an unpaired surrogate becomes U+FFFD.
// The units are fetched through unit_at so that names can be read where they lie on disk.
template <typename UnitAt>
std::string utf16_to_utf8(size_t count, UnitAt&& unit_at) {
  // Most names are plain ASCII: their bytes are written straight into the string, and only a
  // name that leaves ASCII goes on unit by unit from there.
  std::string out(count, '\0');
  char* ascii = out.data();
  size_t i = 0;
  for (; i < count; ++i) {
    char32_t u = unit_at(i);
    if (u >= 0x80) break;
    ascii[i] = static_cast<char>(u);
  }
  if (i == count) return out;
  out.resize(i);
  out.reserve(i + 3 * (count - i));
  for (; i < count; ++i) {
    char32_t u = unit_at(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      char32_t lo = unit_at(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u);
  }
  return out;
}

inline std::string utf16_to_utf8(std::span<const uint16_t> units) {
  return utf16_to_utf8(units.size(), [units](size_t k) { return units[k]; });
}

}  // namespace dm
