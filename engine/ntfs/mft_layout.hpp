// Where the $MFT's bytes lie in its volume, for reading its records straight from the runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "../io_error.hpp"
#include "../source.hpp"
#include "attribute.hpp"

namespace dm {

// The $MFT's data attributes with its size cut to the bytes its runs cover inside the volume,
// and to the volume itself; size is set to the stream's size after the cut.
std::vector<NtfsAttribute> clamped_mft_attrs(std::vector<NtfsAttribute> attrs, uint64_t cluster_size,
                                             uint64_t volume_len, uint64_t& size);

// Stream bytes [start, start + len) of the $MFT lie at volume offset `at`.
struct MftSegment {
  uint64_t start, len, at;
};

struct PlainMftLayout {
  std::vector<MftSegment> segments;  // contiguous from stream position 0
  uint64_t valid = 0;                // bytes from here on read as zeros (the initialized size)
};

// The segments of clamped attributes when every run is allocated and inside the volume and the
// stream is not compressed, as on any sound volume; none otherwise.
std::optional<PlainMftLayout> plain_mft_layout(const std::vector<NtfsAttribute>& attrs, uint64_t cluster_size,
                                               uint64_t volume_len);

// Stream bytes [from, from + out.size()), exactly as the stream reader delivers them: read where
// a segment holds them below `valid`, zeros elsewhere.
IoStatus read_mft_bytes(const Source& window, const PlainMftLayout& layout, uint64_t from, std::span<uint8_t> out);

}  // namespace dm
