// Reading back a resident value that a listing left in its MFT record.
#pragma once

#include <cstdint>
#include <vector>

#include "../io_error.hpp"
#include "../source.hpp"
#include "attribute.hpp"
#include "boot.hpp"
#include "mft_layout.hpp"

namespace dm {

// Where a volume's records are read back from: its $MFT's plain layout (none when the $MFT is
// not laid out plainly) and its size after the clamp, as the listing's pass found them.
struct MftRecordSource {
  std::optional<PlainMftLayout> layout;
  uint64_t size = 0;
};
MftRecordSource mft_record_source(const Source& window, uint64_t cluster_size,
                                  const std::vector<NtfsAttribute>& mft_attrs);

// The value at place, read from the $MFT exactly as the listing's pass streamed the record. A
// record that no longer passes its checks, or a place outside it, is an error: the bytes are
// not there to deliver.
IoResult<std::vector<uint8_t>> read_mft_value(const Source& window, const NtfsBoot& boot, const MftRecordSource& mft,
                                              const MftValuePlace& place);

}  // namespace dm
