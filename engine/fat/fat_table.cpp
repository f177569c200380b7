/*
 * Reads FAT entries from raw table bytes for each width. FAT12 packs two 12-bit entries into three
 * bytes, FAT16 uses 2 bytes, FAT32 uses 4 with the top four bits masked off, and exFAT uses all 32
 * bits. fat_table_entry reads one entry and gives 0 outside the bytes. decode_fat_piece appends
 * many, with direct loops for the fixed widths. fat_bytes_needed and fat_entries_in convert
 * between entry counts and byte lengths.
 */
#include "fat_table.hpp"

#include <algorithm>

namespace dm::fat {

uint32_t fat_table_entry(FatKind kind, Bytes fat, uint64_t n) {
  switch (kind) {
    case FatKind::Fat12: {
      // Keeps n + n / 2 from overflowing.
      if (n > UINT64_MAX / 2) return 0;
      uint64_t off = n + n / 2;
      if (off >= fat.size()) return 0;
      auto v = read_le<uint16_t>(fat, static_cast<size_t>(off));
      if (!v) return 0;
      // An odd entry takes the high 12 bits of its two bytes and an even one the low 12; entry 1
      // reads bytes 1 and 2, shifted right by 4.
      return (n & 1) ? *v >> 4 : *v & 0x0FFF;
    }
    case FatKind::Fat16:
      if (n >= fat.size() / 2) return 0;
      return le16(fat, static_cast<size_t>(n * 2));
    case FatKind::Fat32:
      if (n >= fat.size() / 4) return 0;
      return le32(fat, static_cast<size_t>(n * 4)) & 0x0FFFFFFF;
    case FatKind::ExFat:
      if (n >= fat.size() / 4) return 0;
      return le32(fat, static_cast<size_t>(n * 4));
    case FatKind::Invalid: break;
  }
  return 0;
}

uint64_t fat_bytes_needed(FatKind kind, uint64_t entries) {
  switch (kind) {
    // 3 entries take 36 bits, so 3 * 3 / 2 + 1 = 5 bytes.
    case FatKind::Fat12: return entries * 3 / 2 + (entries & 1);
    case FatKind::Fat16: return entries * 2;
    case FatKind::Fat32:
    case FatKind::ExFat: return entries * 4;
    case FatKind::Invalid: break;
  }
  return 0;
}

uint64_t fat_entries_in(FatKind kind, uint64_t len) {
  switch (kind) {
    // Entry n needs bytes n + n/2 and the one after it.
    case FatKind::Fat12: {
      if (len < 2) return 0;
      uint64_t m = len - 2;
      // With len 5, m is 3: the last even entry is 2 and the last odd 1, so 3 entries fit, since
      // entry 3 would need byte 5.
      uint64_t last_even = 2 * (m / 3);
      uint64_t last_odd = m >= 1 ? 2 * ((m - 1) / 3) + 1 : 0;
      return (last_odd > last_even ? last_odd : last_even) + 1;
    }
    case FatKind::Fat16: return len / 2;
    case FatKind::Fat32:
    case FatKind::ExFat: return len / 4;
    case FatKind::Invalid: break;
  }
  return 0;
}

void decode_fat_piece(FatKind kind, Bytes piece, uint64_t count, std::vector<uint32_t>& table) {
  // One loop per width: a FAT32 volume of a few hundred gigabytes has tens of millions of entries.
  switch (kind) {
    case FatKind::Fat16:
      // Clamping to the piece means fixed widths never append entries beyond its bytes.
      count = std::min<uint64_t>(count, piece.size() / 2);
      for (uint64_t n = 0; n < count; ++n) table.push_back(le16(piece, static_cast<size_t>(2 * n)));
      return;
    case FatKind::Fat32:
    case FatKind::ExFat: {
      count = std::min<uint64_t>(count, piece.size() / 4);
      uint32_t mask = kind == FatKind::Fat32 ? 0x0FFFFFFFu : 0xFFFFFFFFu;
      for (uint64_t n = 0; n < count; ++n) table.push_back(le32(piece, static_cast<size_t>(4 * n)) & mask);
      return;
    }
    case FatKind::Fat12:
    case FatKind::Invalid:
      // These go through fat_table_entry, so every FAT12 entry past the bytes, and every Invalid
      // one, is appended as 0.
      for (uint64_t n = 0; n < count; ++n) table.push_back(fat_table_entry(kind, piece, n));
      return;
  }
}

}  // namespace dm::fat
