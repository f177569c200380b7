/*
 * Turns the 11-byte name of a FAT directory entry into text and computes the checksum that
 * long-name parts carry of it. format_short_name decodes the 8-byte stem and the 3-byte extension
 * through one shared helper, each with its own lower-case flag from byte 12 (0x08 for the stem,
 * 0x10 for the extension).
 */
#include "short_name.hpp"

namespace dm::fat {

namespace {

// Appends one name field decoded; decode_short_name_field says how.
void append_short_name_field(std::string& out, Bytes field, bool lower_case) {
  // Trailing blanks are trimmed only back to here, so trimming the extension never eats the dot or
  // the stem before it.
  const size_t start = out.size();
  for (uint8_t b : field) {
    char c = b >= 32 && b <= 126 ? static_cast<char>(b) : '_';
    if (lower_case && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  while (out.size() > start && out.back() == ' ') out.pop_back();
}

}  // namespace

std::string decode_short_name_field(Bytes field, bool lower_case) {
  std::string out;
  append_short_name_field(out, field, lower_case);
  return out;
}

std::string format_short_name(Bytes entry, bool deleted) {
  if (entry.size() < 13) return "_";
  uint8_t flags = entry[12];
  std::string name;
  name.reserve(12);
  append_short_name_field(name, entry.subspan(0, 8), (flags & 0x08) != 0);
  // A first byte of 0x05 is also replaced by "_", like a deleted entry.
  if (deleted || entry[0] == 0x05) {
    if (name.empty())
      name = "_";
    else
      name[0] = '_';
  }
  const size_t stem = name.size();
  name.push_back('.');
  append_short_name_field(name, entry.subspan(8, 3), (flags & 0x10) != 0);
  // An all-blank extension leaves only the dot, which goes: "README  " and "   " give "README".
  if (name.size() == stem + 1) name.pop_back();
  return name;
}

uint8_t short_name_checksum(Bytes name11) {
  uint8_t sum = 0;
  for (size_t i = 0; i < 11 && i < name11.size(); ++i)
    sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name11[i]);
  return sum;
}

}  // namespace dm::fat
