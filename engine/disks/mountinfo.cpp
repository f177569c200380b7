/*
 * Parses mountinfo text into MountEntry records. Each line is split on spaces and tabs and the
 * first six fields are read by position. The "-" separator is found past the optional fields, and
 * octal escapes are decoded in each text field. Overlay mounts also take their upperdir and
 * workdir from the super options.
 */
#include "mountinfo.hpp"

#include <optional>

#include "sysfs_text.hpp"

namespace dm {
namespace {

// Runs of spaces or tabs count as one separator, so no empty field appears.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The value of `key=` among the comma-separated super options. The kernel writes a comma,
// "=", white space and "\\" inside a value as an octal escape, so a raw comma always ends one.
std::string option_value(std::string_view options, std::string_view key) {
  size_t i = 0;
  // Letting i reach the size also visits a trailing empty option. The first option starting with
  // key and then "=" wins, so "upperdirx=" never matches "upperdir".
  while (i <= options.size()) {
    size_t end = options.find(',', i);
    if (end == std::string_view::npos) end = options.size();
    std::string_view opt = options.substr(i, end - i);
    if (opt.size() > key.size() && opt.starts_with(key) && opt[key.size()] == '=')
      return decode_mount_escapes(opt.substr(key.size() + 1));
    i = end + 1;
  }
  return {};
}

}  // namespace

std::string decode_mount_escapes(std::string_view field) {
  auto oct = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // Only a backslash and three octal digits, the first 0 to 3, form an escape, so the byte stays
    // within 0 to 255: "\040" gives 4 × 8 = 32, a space. Any other backslash is copied as it is.
    if (field[i] == '\\' && field.size() - i >= 4 && field[i + 1] >= '0' && field[i + 1] <= '3' && oct(field[i + 2]) &&
        oct(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  std::vector<MountEntry> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    auto f = fields_of(line);
    // Nine fields is the least a line can have: six fixed ones, at least one more before the dash
    // (the optional fields start at index 6), the dash, and two after it.
    if (f.size() < 9) continue;
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    // Lines with no dash, or with fewer than two fields after it, are skipped.
    if (dash + 2 >= f.size()) continue;
    auto id = parse_decimal32(f[0]);
    auto parent = parse_decimal32(f[1]);
    size_t colon = f[2].find(':');
    if (!id || !parent || colon == std::string_view::npos) continue;
    auto maj = parse_decimal32(f[2].substr(0, colon));
    auto min = parse_decimal32(f[2].substr(colon + 1));
    if (!maj || !min) continue;
    MountEntry m;
    m.id = *id;
    m.parent = *parent;
    m.dev = os::DevNum{*maj, *min};
    m.root = decode_mount_escapes(f[3]);
    m.mount_point = decode_mount_escapes(f[4]);
    m.fs_type = decode_mount_escapes(f[dash + 1]);
    m.source = decode_mount_escapes(f[dash + 2]);
    // Without super options the layer folders stay empty, and add_overlay_layers then skips them.
    if (m.fs_type == "overlay" && dash + 3 < f.size()) {
      m.upper_dir = option_value(f[dash + 3], "upperdir");
      m.work_dir = option_value(f[dash + 3], "workdir");
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace dm
