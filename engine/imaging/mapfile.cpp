#include "mapfile.hpp"

#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <array>
#include <limits>

#include "../bytes.hpp"
#include "../os/folder_handle.hpp"

namespace dm::imaging {

namespace {

void append_number(std::string& out, uint64_t v) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "0x%08" PRIX64, v);
  out.append(buf, static_cast<size_t>(n));
}

// Byte length of the Unicode white-space character encoded at s[i], or 0.
size_t space_at(std::string_view s, size_t i) {
  auto u = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = u(i);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && i + 1 < s.size() && (u(i + 1) == 0x85 || u(i + 1) == 0xA0)) return 2;
  if (i + 2 >= s.size()) return 0;
  unsigned char c1 = u(i + 1), c2 = u(i + 2);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                  // U+1680
  if (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                  // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                  // U+3000
  return 0;
}

// Byte length of a white-space character that ends exactly at s[end), or 0.
size_t space_before(std::string_view s, size_t end) {
  for (size_t len = 1; len <= 3 && len <= end; ++len)
    if (space_at(s, end - len) == len) return len;
  return 0;
}

std::string_view trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    size_t n = space_at(s, b);
    if (n == 0) break;
    b += n;
  }
  size_t e = s.size();
  while (e > b) {
    size_t n = space_before(s, e);
    if (n == 0) break;
    e -= n;
  }
  return s.substr(b, e - b);
}

// The first three white-space separated fields of a line, and how many fields it has, counted
// up to four (enough to tell "more" from "exactly three"). No allocation: a mapfile may hold
// millions of lines.
struct Fields {
  std::array<std::string_view, 3> f;
  size_t count = 0;
};

Fields fields(std::string_view line) {
  Fields out;
  size_t i = 0;
  while (i < line.size() && out.count <= out.f.size()) {
    size_t n = space_at(line, i);
    if (n > 0) {
      i += n;
      continue;
    }
    size_t start = i;
    while (i < line.size() && space_at(line, i) == 0) ++i;
    if (out.count < out.f.size()) out.f[out.count] = line.substr(start, i - start);
    ++out.count;
  }
  return out;
}

// Calls fn(line) for each data line of the text (see mapfile_lines) until fn returns false;
// false when it did.
template <typename Fn>
bool for_each_data_line(std::string_view text, Fn&& fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(start, end - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (!line.empty() && line.front() != '#' && !fn(line)) return false;
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return true;
}

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

struct BlockLine {
  uint64_t pos = 0;
  uint64_t size = 0;
  std::string_view status;
};

// The numbers and the status field of a block line, or none when it has fewer than three
// fields, a number does not read or the block would run past 2^64.
std::optional<BlockLine> block_line(std::string_view line) {
  const Fields t = fields(line);
  if (t.count < 3) return std::nullopt;
  auto pos = parse_map_number(t.f[0]);
  auto size = parse_map_number(t.f[1]);
  if (!pos || !size || *size > std::numeric_limits<uint64_t>::max() - *pos) return std::nullopt;
  return BlockLine{*pos, *size, t.f[2]};
}

}  // namespace

std::string mapfile_path(const std::string& image_path) { return image_path + ".map"; }

namespace {

// The fixed pieces of the text, shared with its bound so that the two never drift apart.
constexpr std::string_view kStatusHeader = "# current_pos  current_status  current_pass\n";
constexpr std::string_view kAfterPos = "     ";
constexpr std::string_view kAfterPhase = "               1\n#      pos        size  status\n";
constexpr std::string_view kBetween = "  ";
// "0x" and 16 hexadecimal digits: the widest number append_number writes.
constexpr uint64_t kWidestNumber = 18;

}  // namespace

std::string mapfile_text(const ImagingMap& map, std::string_view comments) {
  std::string out;
  out.reserve(160 + comments.size() + map.block_count() * 32);
  out += "# ";
  out += kMapfileCreator;
  out += '\n';
  out += comments;
  out += kStatusHeader;
  append_number(out, map.current_pos);
  out += kAfterPos;
  out += phase_letter(map.current_phase);
  out += kAfterPhase;
  map.for_each_block([&](const MapBlock& b) {
    append_number(out, b.pos);
    out += kBetween;
    append_number(out, b.size);
    out += kBetween;
    out += status_letter(b.status);
    out += '\n';
  });
  return out;
}

uint64_t mapfile_text_bound(uint64_t blocks, uint64_t comments_size) {
  const uint64_t head = 2 + kMapfileCreator.size() + 1 + comments_size + kStatusHeader.size() + kWidestNumber +
                        kAfterPos.size() + 1 + kAfterPhase.size();
  const uint64_t line = kWidestNumber + kBetween.size() + kWidestNumber + kBetween.size() + 1 + 1;
  return saturating_add(head, blocks > UINT64_MAX / line ? UINT64_MAX : blocks * line);
}

std::vector<std::string_view> mapfile_lines(std::string_view text) {
  std::vector<std::string_view> out;
  for_each_data_line(text, [&](std::string_view line) {
    out.push_back(line);
    return true;
  });
  return out;
}

std::optional<uint64_t> parse_map_number(std::string_view t) {
  int base = 10;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return v;
}

std::optional<ImagingMap> parse_mapfile(std::string_view text, uint64_t size, uint64_t* blocks_end) {
  ImagingMap map = new_map(size);
  bool status_line = true;
  uint64_t prev_end = 0;
  uint64_t end = 0;
  const bool valid = for_each_data_line(text, [&](std::string_view line) {
    if (status_line) {
      status_line = false;
      const Fields status = fields(line);
      if (status.count < 2) return false;
      auto pos = parse_map_number(status.f[0]);
      if (!pos) return false;
      map.current_pos = std::min(*pos, size);
      switch (status.f[1].front()) {
        case '*': map.current_phase = ImagingPhase::Trimming; break;
        case '/': map.current_phase = ImagingPhase::Scraping; break;
        case '-': map.current_phase = ImagingPhase::Retrying; break;
        case '+': map.current_phase = ImagingPhase::Finished; break;
        default: map.current_phase = ImagingPhase::Copying; break;
      }
      // Room for a block per line saves growing the array step by step (each step holds the
      // old array and the new at once). A block line written by any tool takes more than 16
      // bytes; the cap keeps a text of blank lines from asking for more than it can fill.
      if (size > 0) {
        const auto rest = static_cast<size_t>(text.end() - line.end());
        map.reserve(std::min<size_t>(static_cast<size_t>(std::count(line.end(), text.end(), '\n')), rest / 16) + 2);
      }
      return true;
    }
    auto b = block_line(line);
    if (!b || b->status.size() != 1 || b->pos < prev_end) return false;
    auto st = status_from_letter(b->status[0]);
    if (!st) return false;
    prev_end = b->pos + b->size;
    // The blocks come in order, so the last non-empty one ends the text's disk.
    if (b->size > 0) end = prev_end;
    map.set_range(b->pos, b->size, *st);
    return true;
  });
  if (!valid || status_line) return std::nullopt;
  if (blocks_end != nullptr) *blocks_end = end;
  return map;
}

std::optional<uint64_t> mapfile_blocks_end(std::string_view text) {
  bool status_line = true;
  uint64_t end = 0;
  const bool valid = for_each_data_line(text, [&](std::string_view line) {
    if (status_line) {
      status_line = false;
      return true;
    }
    auto b = block_line(line);
    if (!b) return false;
    // Zero-length lines say nothing about where the disk ends.
    if (b->size > 0) end = std::max(end, b->pos + b->size);
    return true;
  });
  if (!valid || status_line) return std::nullopt;
  return end;
}

IoStatus store_mapfile(const ImagingMap& map, const std::string& path) {
  std::string text = mapfile_text(map);
  return os::replace_file(path, path + ".tmp",
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                          os::kPrivateFileMode);
}

}  // namespace dm::imaging
