// An NTFS attribute as the readers keep it: resident bytes, or the runs of a non-resident
// stream with its sizes. Listings carry a file's unnamed $DATA attributes in this form.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dm {

struct DataRun {
  uint64_t kind = 0;  // 0 sparse, 1 allocated
  uint64_t lcn = 0;   // absolute first cluster; meaningful for allocated runs only
  uint64_t clusters = 0;
  bool operator==(const DataRun&) const = default;
};

struct ResidentContent {
  std::vector<uint8_t> value;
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
