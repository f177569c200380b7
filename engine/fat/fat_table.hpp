// The file allocation table: one next-cluster number per cluster.
#pragma once

#include <cstdint>
#include <vector>

#include "../bytes.hpp"
#include "boot_sector.hpp"

namespace dm::fat {

// Entry n of a raw FAT; 0 when the entry lies outside the bytes.
uint32_t fat_table_entry(FatKind kind, Bytes fat, uint64_t n);

// Bytes a FAT of `entries` entries takes on disk.
uint64_t fat_bytes_needed(FatKind kind, uint64_t entries);

// How many entries lie wholly inside `len` bytes of a FAT.
uint64_t fat_entries_in(FatKind kind, uint64_t len);

// Appends the entries of a raw FAT piece that starts at entry `first` (a piece boundary must
// fall on an entry boundary: a multiple of 4 bytes for 32-bit FATs, of 2 for FAT16, and the
// whole table at once for FAT12).
void decode_fat_piece(FatKind kind, Bytes piece, uint64_t count, std::vector<uint32_t>& table);

}  // namespace dm::fat
