// exFAT directory entry sets: a file entry, its stream extension and its name entries.
#pragma once

#include <cstddef>
#include <vector>

#include "../bytes.hpp"
#include "dir_entry.hpp"

namespace dm::fat {

// Live and deleted sets, in directory order; an entry of type 0 ends the directory. Entries
// that start no well-formed set are passed over one at a time.
std::vector<FatEntry> parse_exfat_dir(Bytes dir);

// A folder read in pieces: what one piece gave.
struct ExFatDirPiece {
  std::vector<FatEntry> entries;
  size_t consumed = 0;  // bytes of the piece that are done with; the rest starts the next piece
  bool ended = false;   // an entry of type 0 ended the directory
};

// One piece of a folder, 32-byte aligned. Unless it is the folder's last, a set that runs past
// its end is left for the next piece (given from `consumed` on, with the bytes that follow), so
// that the pieces together give what parse_exfat_dir gives for the whole folder.
ExFatDirPiece parse_exfat_dir_piece(Bytes piece, bool last);
// The same with unread ranges (offsets into the piece): a set they touch is dropped, and the
// next whole set is taken. Past the end entry, when asked, only sets whose checksum holds.
ExFatDirPiece parse_exfat_dir_piece(Bytes piece, bool last, const DirScan& scan);

// The checksum of an entry set, which its file entry records (over every byte of the set but
// the two that hold it).
uint16_t exfat_set_checksum(Bytes set);

}  // namespace dm::fat
