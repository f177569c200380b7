/*
 * Decodes exFAT directory bytes into FatEntry records by walking 32-byte entries. A set is a file
 * entry, live or deleted, followed by the number of secondaries its second byte gives: a stream
 * extension first, then name entries. parse_exfat_dir_piece does the work, and the two shorter
 * overloads call it as the last piece or with a default DirScan. A set's checksum is tested only
 * once the end entry has been passed or the scan says it ended before. consumed tells the caller
 * where the next piece must start.
 */
#include "exfat_entry_set.hpp"

#include <array>

#include "../utf8.hpp"
#include "fat_time.hpp"

namespace dm::fat {

namespace {

constexpr size_t kEntry = 32;
constexpr uint8_t kInUse = 0x80;
constexpr uint8_t kFileLive = 0x85, kFileDeleted = 0x05;
constexpr uint8_t kStream = 0x40, kFileName = 0x41;
constexpr size_t kUnitsPerNameEntry = 15;

// About how many files the folder lists, so that its list is sized once.
size_t file_entries_in(Bytes dir) {
  size_t n = 0;
  // Stops at the first type-0 entry or when fewer than 32 bytes remain; the subtraction never
  // wraps, since off only grows while 32 bytes are left.
  for (size_t off = 0; dir.size() - off >= kEntry && dir[off] != 0; off += kEntry)
    n += dir[off] == kFileLive || dir[off] == kFileDeleted;
  return n;
}

}  // namespace

uint16_t exfat_set_checksum(Bytes set) {
  uint16_t sum = 0;
  for (size_t i = 0; i < set.size(); ++i) {
    // Bytes 2 and 3 of the file entry hold the recorded checksum, so they are left out of the sum.
    if (i == 2 || i == 3) continue;
    // Rotates right one bit, then adds the byte: with sum 1 and byte 0, the result is 0x8000.
    sum = static_cast<uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + set[i]);
  }
  return sum;
}

std::vector<FatEntry> parse_exfat_dir(Bytes dir) { return parse_exfat_dir_piece(dir, true).entries; }

ExFatDirPiece parse_exfat_dir_piece(Bytes dir, bool last) { return parse_exfat_dir_piece(dir, last, DirScan{}); }

ExFatDirPiece parse_exfat_dir_piece(Bytes dir, bool last, const DirScan& scan) {
  ExFatDirPiece piece;
  std::vector<FatEntry>& out = piece.entries;
  out.reserve(file_entries_in(dir));
  const size_t count = dir.size() / kEntry;
  auto entry = [&](size_t i) { return dir.subspan(i * kEntry, kEntry); };
  size_t i = 0;
  size_t hole = 0;
  bool past_end = scan.ended_before;
  while (i < count) {
    Bytes file = entry(i);
    uint8_t type = file[0];
    // An entry the copy never read is passed over on its own, even if it would start a set.
    if (touches_unread(scan.unread, hole, i * kEntry, kEntry)) {
      ++i;
      continue;
    }
    if (type == 0) {
      piece.ended = true;
      // Without past_end the end entry stops the scan; with it the scan goes on, and every later
      // set must pass its checksum.
      if (!scan.past_end) break;
      past_end = true;
      ++i;
      continue;
    }
    size_t secondaries = file[1];
    const bool file_entry = type == kFileLive || type == kFileDeleted;
    // The rest of the set lies in the next piece: judge it there.
    if (!last && file_entry && count - i - 1 < secondaries) break;
    // Masking with 0x7F drops the in-use bit, so a deleted set's stream entry matches as well.
    bool is_set = file_entry && secondaries >= 2 && count - i - 1 >= secondaries &&
                  (entry(i + 1)[0] & 0x7F) == kStream;
    for (size_t k = 1; is_set && k <= secondaries; ++k)
      is_set = (entry(i + k)[0] & kInUse) == (type & kInUse);
    if (is_set && touches_unread(scan.unread, hole, i * kEntry, (1 + secondaries) * kEntry)) is_set = false;
    if (is_set && past_end) is_set = exfat_set_checksum(dir.subspan(i * kEntry, (1 + secondaries) * kEntry)) == le16(file, 2);
    if (!is_set) {
      ++i;
      continue;
    }
    Bytes stream = entry(i + 1);
    // The length is one byte: the units fit on the stack, and a folder of files allocates
    // nothing but their names.
    const size_t name_len = stream[3];
    std::array<uint16_t, 255> units;
    size_t got = 0;
    for (size_t k = 2; k <= secondaries && got < name_len; ++k) {
      Bytes e = entry(i + k);
      if ((e[0] & 0x7F) != kFileName) continue;
      for (size_t u = 0; u < kUnitsPerNameEntry && got < name_len; ++u) units[got++] = le16(e, 2 + 2 * u);
    }
    std::string name = utf16_to_utf8(std::span<const uint16_t>(units.data(), got));
    // A set whose name decodes empty gives no entry, but its entries are still skipped as a whole.
    if (!name.empty()) {
      FatEntry f;
      f.name = std::move(name);
      f.size = le64(stream, 24);
      f.valid_size = le64(stream, 8);
      f.first_cluster = le32(stream, 20);
      f.no_fat_chain = (stream[1] & 0x02) != 0;
      f.is_dir = (le16(file, 4) & 0x10) != 0;
      f.deleted = type == kFileDeleted;
      // The high half holds the date and the low half the time.
      uint32_t stamp = le32(file, 12);
      f.mtime = fat_time_to_filetime(static_cast<uint16_t>(stamp >> 16), static_cast<uint16_t>(stamp & 0xFFFF),
                                     file[21]);
      out.push_back(std::move(f));
    }
    i += 1 + secondaries;
  }
  // A piece that ended at its end entry, or the last piece, is used up whole; otherwise the next
  // piece starts at the set that broke off.
  piece.consumed = (piece.ended && !scan.past_end) || last ? dir.size() : i * kEntry;
  return piece;
}

}  // namespace dm::fat
