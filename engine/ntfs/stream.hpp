// The bytes of an NTFS stream from its data attributes: resident, plain or compressed.
#pragma once

#include <cstdint>
#include <vector>

#include "../io_error.hpp"
#include "../packed_data.hpp"
#include "../source.hpp"
#include "attribute.hpp"

namespace dm {

// Compression units larger than this are not what Windows writes (16 clusters of at most
// 4 KiB); such a stream is read as plain data rather than buffering a huge unit.
inline constexpr uint64_t kMaxCompressionUnitBytes = 1ull << 20;

// Delivers exactly the stream's size to the sink (attrs in ascending start VCN order): sparse
// runs, missing runs and bytes past the initialized size as zeros, compressed units one at a
// time. The first read or sink error ends the stream with that error. Plain streams come in
// pieces of at most max_piece bytes (at least one cluster is sensible).
IoStatus stream_attribute_data(const Source& window, uint64_t cluster_size, const std::vector<NtfsAttribute>& attrs,
                               DataSink& sink, uint64_t max_piece = kMaxPiece);

// Cuts a non-resident stream's size (attrs in ascending start VCN order) to what its volume can
// hold: the bytes its runs allocate, with the allocated clusters counted up to the volume's
// length at most (sparse runs hold nothing and count as they stand). A size from a damaged
// record would otherwise be delivered as endless zeros. True when the size was cut; the bytes
// before the cut are delivered as before.
bool bound_stream_size(std::vector<NtfsAttribute>& attrs, uint64_t cluster_size, uint64_t volume_len);
// The same for packed attributes; the rare data that is cut is packed again into arena.
bool bound_stream_size(PackedData& data, ByteArena& arena, uint64_t cluster_size, uint64_t volume_len);

}  // namespace dm
