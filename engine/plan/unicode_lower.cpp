#include "unicode_lower.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "../utf8.hpp"

namespace dm {
namespace {

struct LowerSimple {
  char32_t from, to;
};
struct LowerSpecial {
  char32_t from;
  char32_t to[3];
};
struct CodeRange {
  char32_t first, last;
};

#include "unicode_lower_table.inc"

bool in_ranges(const CodeRange* begin, const CodeRange* end, char32_t c) {
  auto it = std::upper_bound(begin, end, c, [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != begin && (it - 1)->last >= c;
}
bool is_cased(char32_t c) { return in_ranges(std::begin(kCased), std::end(kCased), c); }
bool is_case_ignorable(char32_t c) {
  return in_ranges(std::begin(kCaseIgnorable), std::end(kCaseIgnorable), c);
}

// Text with bytes past ASCII, decoded so that multi-character mappings and the final sigma apply.
std::string lower_decoded(std::string_view s) {
  // Decode once so the final-sigma rule can look both ways; raw bytes of malformed input are
  // kept beside the code points so they pass through unchanged.
  struct Unit {
    char32_t c;
    size_t start, len;
  };
  std::vector<Unit> units;
  units.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t c = decode_utf8(s, i);
    units.push_back({c, start, i - start});
  }
  std::string out;
  out.reserve(s.size());
  for (size_t k = 0; k < units.size(); ++k) {
    char32_t c = units[k].c;
    if (c == kInvalidUtf8) {
      out.append(s.substr(units[k].start, units[k].len));
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      continue;
    }
    if (c == 0x03A3) {
      // Final sigma: after a cased letter and not before one (case-ignorables skipped).
      bool before = false, after = false;
      for (size_t j = k; j-- > 0;) {
        if (units[j].c != kInvalidUtf8 && is_case_ignorable(units[j].c)) continue;
        before = units[j].c != kInvalidUtf8 && is_cased(units[j].c);
        break;
      }
      for (size_t j = k + 1; j < units.size(); ++j) {
        if (units[j].c != kInvalidUtf8 && is_case_ignorable(units[j].c)) continue;
        after = units[j].c != kInvalidUtf8 && is_cased(units[j].c);
        break;
      }
      append_utf8(out, before && !after ? 0x03C2 : 0x03C3);
      continue;
    }
    auto sp = std::lower_bound(std::begin(kLowerSpecial), std::end(kLowerSpecial), c,
                               [](const LowerSpecial& e, char32_t v) { return e.from < v; });
    if (sp != std::end(kLowerSpecial) && sp->from == c) {
      for (char32_t t : sp->to)
        if (t) append_utf8(out, t);
      continue;
    }
    auto it = std::lower_bound(std::begin(kLowerSimple), std::end(kLowerSimple), c,
                               [](const LowerSimple& e, char32_t v) { return e.from < v; });
    append_utf8(out, it != std::end(kLowerSimple) && it->from == c ? it->to : c);
  }
  return out;
}

// The lower case of each two-byte code point (U+0080 to U+07FF: Latin, Greek, Cyrillic, Hebrew,
// Arabic ...) when it is one two-byte code point too; 0 where the full rules are needed (a
// multi-character mapping, the final sigma, a lower case outside the range).
using TwoByteLower = std::array<uint16_t, 0x800>;

TwoByteLower make_two_byte_lower() {
  TwoByteLower t{};
  for (char32_t c = 0x80; c < 0x800; ++c) t[c] = static_cast<uint16_t>(c);
  for (const LowerSimple& e : kLowerSimple)
    if (e.from >= 0x80 && e.from < 0x800) t[e.from] = e.to >= 0x80 && e.to < 0x800 ? static_cast<uint16_t>(e.to) : 0;
  for (const LowerSpecial& e : kLowerSpecial)
    if (e.from >= 0x80 && e.from < 0x800) t[e.from] = 0;
  t[0x03A3] = 0;
  return t;
}

// The two-byte code point at s[i], or 0 where it is not one (a longer or malformed sequence; C0
// and C1 lead only overlong forms).
char32_t two_byte_at(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0xC2 || b > 0xDF || i + 1 == s.size()) return 0;
  const auto b2 = static_cast<unsigned char>(s[i + 1]);
  if ((b2 & 0xC0) != 0x80) return 0;
  return char32_t{b & 0x1Fu} << 6 | (b2 & 0x3Fu);
}

// Whether every code point of s is ASCII or one the table maps.
bool short_lowers(const std::string& s, const TwoByteLower& table) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) < 0x80) continue;
    const char32_t c = two_byte_at(s, i);
    if (c == 0 || table[c] == 0) return false;
    ++i;
  }
  return true;
}

// Lower-cases text that short_lowers() accepted, in place: each code point keeps its length.
void lower_short_in_place(std::string& s, const TwoByteLower& table) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b >= 'A' && b <= 'Z') s[i] = static_cast<char>(b + 32);
      continue;
    }
    const uint16_t lower = table[two_byte_at(s, i)];
    s[i] = static_cast<char>(0xC0 | lower >> 6);
    s[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
    ++i;
  }
}

// The fold of each two-byte code point when it is one two-byte code point too; 0 where the
// fold leaves the range (U+017F to "s", U+0131 to "i").
TwoByteLower make_two_byte_fold() {
  TwoByteLower t{};
  for (char32_t c = 0x80; c < 0x800; ++c) t[c] = static_cast<uint16_t>(c);
  for (const LowerSimple& e : kFoldSimple)
    if (e.from >= 0x80 && e.from < 0x800) t[e.from] = e.to >= 0x80 && e.to < 0x800 ? static_cast<uint16_t>(e.to) : 0;
  return t;
}

std::string fold_decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t c = decode_utf8(s, i);
    if (c == kInvalidUtf8) {
      out.append(s.substr(start, i - start));
      continue;
    }
    auto it = std::lower_bound(std::begin(kFoldSimple), std::end(kFoldSimple), c,
                               [](const LowerSimple& e, char32_t v) { return e.from < v; });
    append_utf8(out, it != std::end(kFoldSimple) && it->from == c ? it->to : c);
  }
  return out;
}

}  // namespace

void unicode_fold_in_place(std::string& s) {
  if (std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return;
  }
  static const TwoByteLower table = make_two_byte_fold();
  if (short_lowers(s, table))
    lower_short_in_place(s, table);
  else
    s = fold_decoded(s);
}

void unicode_lower_in_place(std::string& s) {
  // Plain ASCII, by far the common case, maps byte for byte in place: no decoding, no second
  // string.
  if (std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return;
  }
  // Names in most other scripts are two bytes a letter, and nearly all of those letters map one
  // to one: a fifth of the names on some volumes, lower-cased here without decoding them.
  static const TwoByteLower table = make_two_byte_lower();
  if (short_lowers(s, table))
    lower_short_in_place(s, table);
  else
    s = lower_decoded(s);
}

std::string unicode_lower(std::string_view s) {
  std::string out(s);
  unicode_lower_in_place(out);
  return out;
}

}  // namespace dm
