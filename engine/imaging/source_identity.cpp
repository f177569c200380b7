/*
 * Records, reads and compares which disk a mapfile's copy is of. identity_comment_lines writes the
 * size, model, serial and medium hash as "# source" comment lines, escaping texts with
 * append_text; parse_identity_comments reads them back from the lines before the first data line
 * through apply_line and the read_ helpers, marking the identity damaged when a line does not read
 * or repeats a field. source_identity gathers the current disk's values, and identity_mismatch,
 * merged_identity and identity_names_disk compare or combine a recorded identity with them.
 */
#include "source_identity.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "../partition.hpp"
#include "../sha256.hpp"
#include "mapfile.hpp"

namespace dm::imaging {

namespace {

// The model as the mapfile records it: vendor and product from the disk list.
std::string disk_model(const DiskRecord& disk) {
  // When either part is empty the two are joined without a blank, so vendor "X" with an empty
  // product gives "X" and no trailing space.
  return disk.vendor.empty() || disk.product.empty() ? disk.vendor + disk.product : disk.vendor + " " + disk.product;
}

constexpr std::string_view kPrefix = "source ";
constexpr std::string_view kMediumHash = "sha256:";
constexpr uint64_t kFingerprintBytes = 64 * 1024;
constexpr uint64_t kFingerprintRead = 32 * 1024;
constexpr size_t kFingerprintVolumes = 16;

void append_text(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Control characters, DEL and "%" itself become "%" and two upper-case hex digits: a tab is
    // written "%09" and "%" is written "%25", so read_text can undo every escape and a value never
    // spans lines; bytes of 0x80 and above pass as they are.
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text of an escaped value, or none when an escape does not read or a raw control
// character stands in it.
std::optional<std::string> read_text(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    auto c = static_cast<unsigned char>(v[i]);
    // append_text never writes a raw control character, so one here means the value is refused.
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '%') {
      out += v[i];
      continue;
    }
    // The two digits after "%" must both exist: in "a%4" the "%" is at 1 and 3 >= 3, so it fails.
    if (i + 2 >= v.size()) return std::nullopt;
    int hi = hex_value(v[i + 1]), lo = hex_value(v[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Lower-case digits are accepted here too, though append_text writes upper-case.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<uint64_t> read_decimal(std::string_view v) {
  // Twenty digits is the most a uint64_t can need; longer texts are refused even with leading
  // zeros.
  if (v.empty() || v.size() > 20) return std::nullopt;
  uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<uint64_t>(c - '0');
    // n * 10 + d fits exactly when n <= (UINT64_MAX - d) / 10, so any value above UINT64_MAX is
    // refused before it wraps.
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

bool is_medium(std::string_view v) {
  // Exactly "sha256:" and 64 lower-case hex digits; an upper-case digit or another length is
  // refused.
  if (!v.starts_with(kMediumHash) || v.size() != kMediumHash.size() + 64) return false;
  return std::all_of(v.begin() + static_cast<std::ptrdiff_t>(kMediumHash.size()), v.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// One "# source KEY: VALUE" line (the line without its "#" and the blanks after it) applied to
// id; false when it is ours but does not read.
bool apply_line(std::string_view body, SourceIdentity& id) {
  // The caller has already checked for kPrefix.
  body.remove_prefix(kPrefix.size());
  const size_t colon = body.find(": ");
  if (colon == std::string_view::npos) return false;
  const std::string_view key = body.substr(0, colon), value = body.substr(colon + 2);
  if (key == "size") {
    auto n = read_decimal(value);
    // A second "size" line is refused rather than one silently winning; a recorded size of 0 still
    // counts as set.
    if (!n || id.size) return false;
    id.size = *n;
    return true;
  }
  if (key == "medium") {
    if (!is_medium(value) || !id.medium.empty()) return false;
    id.medium = std::string(value);
    return true;
  }
  // Any other key under "source " is not one of ours that reads, so it returns false and damages
  // the identity.
  std::string* field = key == "model" ? &id.model : key == "serial" ? &id.serial : nullptr;
  if (field == nullptr || !field->empty()) return false;
  auto text = read_text(value);
  // An empty decoded text is refused, since identity_comment_lines never writes an empty model or
  // serial.
  if (!text || text->empty()) return false;
  *field = std::move(*text);
  return true;
}

}  // namespace

std::string identity_comment_lines(const SourceIdentity& id) {
  std::string out;
  // Written whenever the size is set, even when it is 0.
  if (id.size) out += "# source size: " + std::to_string(*id.size) + "\n";
  if (!id.model.empty()) {
    out += "# source model: ";
    append_text(out, id.model);
    out += '\n';
  }
  if (!id.serial.empty()) {
    out += "# source serial: ";
    append_text(out, id.serial);
    out += '\n';
  }
  // Written without escaping.
  if (!id.medium.empty()) out += "# source medium: " + id.medium + "\n";
  return out;
}

SourceIdentity parse_identity_comments(std::string_view text) {
  SourceIdentity id;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(start, end - start);
    // Lines ended by CR LF read like lines ended by LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Empty or blank lines are skipped without ending the scan.
    size_t b = line.find_first_not_of(" \t");
    if (b != std::string_view::npos) {
      line.remove_prefix(b);
      if (line.front() != '#') break;  // the first data line: our comments stand before it
      line.remove_prefix(1);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      // A line that fails sets damaged but the scan goes on, so later lines still fill their
      // fields.
      if (line.starts_with(kPrefix) && !apply_line(line, id)) id.damaged = true;
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return id;
}

std::string identity_mismatch(const SourceIdentity& recorded, const SourceIdentity& current) {
  // A damaged record mismatches any current identity, even one with no fields.
  if (recorded.damaged) return "its map file names its disk in lines that cannot be read";
  // Fields are checked in the order size, model, serial, medium, skipping any unknown on either
  // side; the first difference is the reason, e.g. 1000 recorded against 2000 gives "a disk of
  // 1000 bytes, not 2000".
  if (recorded.size && current.size && *recorded.size != *current.size)
    return "a disk of " + std::to_string(*recorded.size) + " bytes, not " + std::to_string(*current.size);
  if (!recorded.model.empty() && !current.model.empty() && recorded.model != current.model)
    return "a disk named " + recorded.model;
  if (!recorded.serial.empty() && !current.serial.empty() && recorded.serial != current.serial)
    return "a disk with another serial number";
  if (!recorded.medium.empty() && !current.medium.empty() && recorded.medium != current.medium)
    return "a medium whose first sectors differ";
  return {};
}

// recorded's known fields always win and its damaged flag is kept; e.g. a record with size and
// model but no medium takes only current's medium.
SourceIdentity merged_identity(SourceIdentity recorded, const SourceIdentity& current) {
  if (!recorded.size) recorded.size = current.size;
  if (recorded.model.empty()) recorded.model = current.model;
  if (recorded.serial.empty()) recorded.serial = current.serial;
  if (recorded.medium.empty()) recorded.medium = current.medium;
  return recorded;
}

std::optional<std::string> medium_fingerprint(const Source& source) {
  std::vector<uint64_t> starts{0};
  // When the partitions cannot be detected there is no fingerprint at all.
  if (auto parts = detect_partitions(source)) {
    for (const Partition& p : *parts) {
      // starts already holds 0, so this stops after 16 partition starts (17 offsets); a partition
      // at 0 is not added twice.
      if (starts.size() > kFingerprintVolumes) break;
      if (p.start != 0) starts.push_back(p.start);
    }
  } else {
    return std::nullopt;
  }
  Sha256 hash;
  for (uint64_t at : starts) {
    // A start at or past the end is skipped, not a failure.
    if (at >= source.length()) continue;
    // Where each piece came from is part of what is hashed: the same bytes at another place
    // are another medium.
    std::array<uint8_t, 8> pos{};
    // The offset as 8 little-endian bytes, so the hash does not depend on the machine's byte
    // order.
    for (int i = 0; i < 8; ++i) pos[static_cast<size_t>(i)] = static_cast<uint8_t>(at >> (8 * i));
    hash.update(pos);
    // In the small reads the planning of the copy makes too: a failing disk answers each alone.
    const uint64_t end = at + std::min(kFingerprintBytes, source.length() - at);
    for (uint64_t p = at; p < end; p += kFingerprintRead) {
      // A full 64 KiB piece is two reads of 32 KiB; the last read of a piece cut by the end is
      // shorter, and any failed read means no fingerprint.
      auto bytes = source.read_to_vec(p, std::min(kFingerprintRead, end - p));
      if (!bytes) return std::nullopt;
      hash.update(*bytes);
    }
  }
  return std::string(kMediumHash) + hash.finish_hex();
}

bool identity_names_disk(const SourceIdentity& recorded, const DiskRecord& disk) {
  // A record with neither model nor serial names no disk.
  if (recorded.damaged || (recorded.model.empty() && recorded.serial.empty())) return false;
  if (!recorded.model.empty() && recorded.model != disk_model(disk)) return false;
  if (!recorded.serial.empty() && recorded.serial != disk.serial) return false;
  // A disk list size of 0 counts as unknown and passes.
  return !recorded.size || disk.size == 0 || *recorded.size == disk.size;
}

SourceIdentity source_identity(const os::DiskHost& host, const std::string& path, const Source& source) {
  SourceIdentity id;
  id.size = source.length();
  // Only a name directly under "/dev/", such as "/dev/sdb", is looked up, by the text after
  // "/dev/"; deeper paths get no model or serial.
  if (path.starts_with("/dev/") && path.find('/', 5) == std::string::npos) {
    if (auto disk = query_disk(host, path.substr(5), std::nullopt)) {
      id.model = disk_model(*disk);
      id.serial = disk->serial;
    }
  }
  // An unreadable medium is left empty, which the comparisons treat as unknown.
  id.medium = medium_fingerprint(source).value_or("");
  return id;
}

}  // namespace dm::imaging
