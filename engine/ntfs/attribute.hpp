// An NTFS attribute as the readers keep it: resident bytes, or the runs of a non-resident
// stream with its sizes. Listings carry a file's unnamed $DATA attributes in this form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dm {

struct DataRun {
  uint64_t kind = 0;  // 0 sparse, 1 allocated
  uint64_t lcn = 0;   // absolute first cluster; meaningful for allocated runs only
  uint64_t clusters = 0;
  bool operator==(const DataRun&) const = default;
};

// Where a resident value lies in the $MFT: its record, and its offset and length in the record
// once the record's fixup is applied.
struct MftValuePlace {
  uint64_t record = 0;
  uint32_t at = 0;
  uint32_t length = 0;
  bool operator==(const MftValuePlace&) const = default;
};

struct ResidentContent {
  ResidentContent() = default;
  ResidentContent(std::vector<uint8_t> bytes) : value(std::move(bytes)) {}  // NOLINT: a value is its content
  ResidentContent(std::vector<uint8_t> bytes, std::optional<MftValuePlace> at)
      : value(std::move(bytes)), place(at) {}

  std::vector<uint8_t> value;
  // Set, with value empty, when the value was left in its MFT record and is read from there
  // when the file's bytes are asked for: a listing holds a million files, and keeping their
  // small values would cost more than everything else it keeps of them.
  std::optional<MftValuePlace> place;
  uint64_t size() const { return place ? place->length : value.size(); }
  bool operator==(const ResidentContent&) const = default;
};

struct NonResidentContent {
  std::vector<DataRun> runs;
  uint64_t start_vcn = 0;
  uint64_t data_size = 0;
  uint64_t initialized_size = 0;
  uint16_t compression_unit = 0;  // log2 of the clusters per compression unit
  bool operator==(const NonResidentContent&) const = default;
};

struct NtfsAttribute {
  std::string name;  // empty for the unnamed stream
  std::variant<ResidentContent, NonResidentContent> content;
  uint32_t type_code = 0;
  uint16_t flags = 0;

  bool is_resident() const { return std::holds_alternative<ResidentContent>(content); }
  const ResidentContent* resident() const { return std::get_if<ResidentContent>(&content); }
  const NonResidentContent* non_resident() const { return std::get_if<NonResidentContent>(&content); }
  bool operator==(const NtfsAttribute&) const = default;
};

inline constexpr uint32_t kAttrStandardInformation = 16;
inline constexpr uint32_t kAttrAttributeList = 32;
inline constexpr uint32_t kAttrFileName = 48;
inline constexpr uint32_t kAttrData = 128;
inline constexpr uint16_t kAttrFlagCompressed = 0x0001;
inline constexpr uint16_t kAttrFlagEncrypted = 0x4000;

}  // namespace dm
