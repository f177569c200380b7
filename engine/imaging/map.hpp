// The imaging map: for every byte of a source disk, how far the copy has got with it. Pure
// logic: the passes change it after every read, the mapfile stores it between runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dm::imaging {

// Codes and letters are fixed by the mapfile format.
enum class BlockStatus : uint8_t { NonTried = 0, NonTrimmed = 1, NonScraped = 2, Bad = 3, Finished = 4 };
enum class ImagingPhase : uint8_t { Copying = 0, Trimming = 1, Scraping = 2, Retrying = 3, Finished = 4 };

inline constexpr std::string_view kStatusLetters = "?*/-+";
inline constexpr size_t kStatusCount = 5;

inline char status_letter(BlockStatus s) { return kStatusLetters[static_cast<size_t>(s)]; }
inline char phase_letter(ImagingPhase p) { return kStatusLetters[static_cast<size_t>(p)]; }
std::string_view phase_name(ImagingPhase p);
std::optional<BlockStatus> status_from_letter(char c);

struct MapBlock {
  uint64_t pos = 0;
  uint64_t size = 0;  // never 0
  BlockStatus status = BlockStatus::NonTried;
  bool operator==(const MapBlock&) const = default;
};

struct MapTotals {
  uint64_t finished = 0;
  uint64_t non_tried = 0;
  uint64_t non_trimmed = 0;
  uint64_t non_scraped = 0;
  uint64_t bad = 0;
  uint64_t bad_areas = 0;  // separate bad runs: equal neighbours are always merged
  bool operator==(const MapTotals&) const = default;
};

struct StatusSpan {
  uint64_t start = 0;
  uint64_t end = 0;
  bool operator==(const StatusSpan&) const = default;
};

// The blocks are sorted, contiguous, cover exactly [0, size), never empty, and no two
// neighbours share a status. They lie in one array, 24 bytes each, found by binary search: a
// badly failing disk leaves millions of blocks, and a mapfile of them must load in seconds
// and in little memory. A change moves only the blocks it touches; it shifts the blocks after
// it only when it changes their number (a new bad area, not the common moving of a boundary
// as the copy goes on). The byte and block counts of each status are kept up to date by every
// change, so the progress work per read never walks the map.
class ImagingMap {
 public:
  explicit ImagingMap(uint64_t size = 0);

  uint64_t size() const { return size_; }
  size_t block_count() const { return blocks_.size(); }
  const std::vector<MapBlock>& blocks() const { return blocks_; }
  template <typename Fn>
  void for_each_block(Fn&& fn) const {
    for (const MapBlock& b : blocks_) fn(b);
  }

  // The blocks that overlap [start, end), in order.
  template <typename Fn>
  void for_each_block_in(uint64_t start, uint64_t end, Fn&& fn) const {
    if (start >= end || start >= size_) return;
    for (size_t i = holder(start); i < blocks_.size() && blocks_[i].pos < end; ++i) fn(blocks_[i]);
  }

  // Gives [pos, pos+len) one status; the end saturates, then is clipped to the size.
  void set_range(uint64_t pos, uint64_t len, BlockStatus status);
  // The first block with the status that ends after `from`, as (max(its pos, from), its end).
  std::optional<StatusSpan> next_with_status(uint64_t from, BlockStatus status) const;
  // The status of the byte at pos; pos must be below the size.
  BlockStatus status_at(uint64_t pos) const;
  // The block holding pos; pos must be below the size.
  MapBlock block_at(uint64_t pos) const;

  MapTotals totals() const;
  uint64_t bytes_with(BlockStatus s) const { return bytes_[static_cast<size_t>(s)]; }

  // Room for n blocks, so that a map built block by block grows without copying.
  void reserve(size_t n) { blocks_.reserve(n); }

  uint64_t current_pos = 0;
  ImagingPhase current_phase = ImagingPhase::Copying;

 private:
  // The index of the block holding pos (pos below the size).
  size_t holder(uint64_t pos) const;
  void count(const MapBlock& b, int sign);

  std::vector<MapBlock> blocks_;
  uint64_t size_ = 0;
  std::array<uint64_t, kStatusCount> bytes_{};
  std::array<uint64_t, kStatusCount> counts_{};
};

// One non-tried block [0, size), position 0, phase copying.
inline ImagingMap new_map(uint64_t size) { return ImagingMap(size); }
inline MapTotals map_status_totals(const ImagingMap& map) { return map.totals(); }

}  // namespace dm::imaging
