// What one file record says on its own, and how it is folded into the entry of its base record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../packed_data.hpp"
#include "attribute.hpp"
#include "mft.hpp"

namespace dm {

// What one file record says on its own. Visiting a record is reading its facts (which needs
// nothing but its bytes, so records can be read side by side) and then folding them into the
// map in record order (which gives the same map as one record after the other).
struct MftRecordFacts {
  enum class Kind : uint8_t { Unused, Damaged, Ignored, Base, Extension };
  Kind kind = Kind::Unused;
  uint64_t key = 0;  // the base record
  uint16_t sequence = 0;
  bool in_use = false;
  bool is_dir = false;
  std::optional<uint64_t> mtime;  // from the record's last $STANDARD_INFORMATION
  // The record's first $FILE_NAME of its best namespace, which alone can replace a name.
  std::optional<std::string> name;
  uint8_t name_namespace = 0;
  uint64_t parent = 0;
  uint16_t parent_sequence = 0;
  std::vector<NtfsAttribute> data_attrs;
};

// Reads a record's facts; applies the fixup to bytes in place. With the record's number, the
// resident values of its data are left in the $MFT (MftValuePlace) unless they are very short.
MftRecordFacts read_mft_record(std::span<uint8_t> rec, std::optional<uint64_t> record);

// Applies a base or extension record's facts to the entry of its base record, its name and
// data stored in arena.
void merge_facts(MftEntry& e, MftRecordFacts&& f, ByteArena& arena);

// The attributes of an entry whose records arrived in any order, in ascending start VCN.
void sort_by_vcn(MftEntry& e, ByteArena& arena);

// Sends the "files" event of every 50,000th record.
void report_record(const MftVisitor& v, uint64_t r);

// Folds record r's facts into the visitor's map (or its damaged count).
void fold_facts(MftVisitor& v, uint64_t r, MftRecordFacts&& f);

}  // namespace dm
