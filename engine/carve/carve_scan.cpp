/*
 * Collects where listed files' data begins and scans the image for carvable files that start
 * anywhere else. known_starts gathers the absolute image offsets of each listed entry's first
 * extent, sorted and unique. carve_scan reads the image in 4 MiB buffers, tests the 16 bytes at
 * each 512-byte step, skips offsets found in that list, and hands every other match to
 * find_carved_end through a single CarveReader. After a hit, scanning resumes at the first
 * 512-byte boundary at or after the hit's end, either within the current buffer or by moving
 * straight to that position.
 */
#include "carve_scan.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <variant>

#include "../ntfs/runs_to_extents.hpp"
#include "carve_reader.hpp"
#include "find_carved_end.hpp"

namespace dm {
namespace {

constexpr uint64_t kScanBuffer = 4ull << 20;
constexpr uint64_t kStep = 512;
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

}  // namespace

std::vector<uint64_t> known_starts(std::span<const ListedVolume> volumes) {
  std::vector<uint64_t> starts;
  for (const ListedVolume& v : volumes) {
    if (!v.listing) continue;
    for (const ListingEntry& e : v.listing->entries) {
      // An entry that delivers no byte from its first extent starts nowhere.
      std::optional<uint64_t> first;
      const EntryData data = e.data();
      if (const auto* ex = std::get_if<ExtentsData>(&data)) {
        if (ex->len != 0 && !ex->extents.empty() && ex->extents.front().len != 0) first = ex->extents.front().offset;
      } else {
        // Data that is not extents is treated as NTFS runs and turned into extents with the
        // volume's cluster size.
        auto extents = ntfs_runs_to_extents(v.cluster_size, data);
        if (!extents.empty()) first = extents.front().offset;
      }
      if (!first) continue;
      // A start that overflows lies past every image and could never be met by the scan.
      if (auto at = checked_add(v.offset, *first)) starts.push_back(*at);
    }
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

IoResult<CarveScanResult> carve_scan(const WindowSource& image, std::span<const uint64_t> known,
                                     const CancelFlag& cancel, const ProgressFn& progress) {
  using Clock = std::chrono::steady_clock;
  const uint64_t total = image.length();
  CarveScanResult out;
  CarveReader reader(image, &cancel);
  // The buffer is never larger than the image.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(kScanBuffer, total)), 0);
  auto last_report = Clock::now();
  auto report = [&] {
    if (progress) progress("carve", out.scanned, total, out.finds.size());
  };
  uint64_t position = 0;
  while (position < total) {
    if (cancel.is_cancelled()) {
      out.cancelled = true;
      break;
    }
    const uint64_t len = std::min(total - position, kScanBuffer);
    std::span<uint8_t> buf(buffer.data(), static_cast<size_t>(len));
    if (auto r = image.read_exact_at(position, buf); !r) return std::unexpected(r.error());
    const uint64_t buffer_end = position + len;
    uint64_t next_position = buffer_end;
    uint64_t step = 0;
    while (step + kSignatureBytes <= len) {
      auto kind = match_signature(Bytes(buf).subspan(static_cast<size_t>(step), kSignatureBytes));
      if (!kind) {
        step += kStep;
        continue;
      }
      const uint64_t p = position + step;
      // binary_search needs known in ascending order, as known_starts returns it.
      if (std::binary_search(known.begin(), known.end(), p)) {
        step += kStep;
        continue;
      }
      auto hit = find_carved_end(reader, *kind, p);
      if (!hit) {
        // A check stopped by the user ends the scan here rather than after its buffer.
        if (cancel.is_cancelled()) {
          out.cancelled = true;
          next_position = p;
          break;
        }
        step += kStep;
        continue;
      }
      const uint64_t end = hit->offset + hit->len;
      out.finds.push_back(std::move(*hit));
      // The end is rounded up to the next 512-byte step, so an end of 1000 resumes at 1024; an end
      // within 511 of UINT64_MAX saturates rather than wrapping back toward the start.
      const uint64_t next = end > UINT64_MAX - (kStep - 1) ? UINT64_MAX : (end + kStep - 1) & ~(kStep - 1);
      if (next < buffer_end) {
        step = next - position;
      } else {
        // A hit reaching past this buffer makes the next buffer start at that step, so the bytes
        // it covers are never read by the scan.
        next_position = next;
        break;
      }
    }
    position = next_position;
    // Clamped so that a saturated next position never reports more than the image length.
    out.scanned = std::min(total, position);
    if (out.cancelled) break;
    // Progress is reported at most every 200 ms while scanning, with one final report after the
    // loop.
    if (Clock::now() - last_report >= kProgressEvery) {
      last_report = Clock::now();
      report();
    }
  }
  report();
  return out;
}

}  // namespace dm
