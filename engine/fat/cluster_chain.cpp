#include "cluster_chain.hpp"

#include <algorithm>
#include <optional>

namespace dm::fat {

namespace {

struct Chain {
  const FatGeometry& g;
  std::span<const uint32_t> fat;
  ChainMode mode;

  bool in_heap(uint64_t c) const { return c >= 2 && c - 2 < g.cluster_count; }

  std::optional<uint32_t> next(uint32_t current) const {
    uint64_t n = 0;
    switch (mode) {
      case ChainMode::ByFat:
        if (current >= fat.size()) return std::nullopt;
        n = fat[current];
        if (n >= end_of_chain_limit(g.kind)) return std::nullopt;
        break;
      case ChainMode::Contiguous:
        n = uint64_t{current} + 1;
        break;
      case ChainMode::ContiguousFree:
        n = uint64_t{current} + 1;
        if (n >= fat.size() || fat[n] != 0) return std::nullopt;
        break;
    }
    if (!in_heap(n)) return std::nullopt;
    return static_cast<uint32_t>(n);
  }

  // Clusters the chain has, up to `needed`, each cluster counted once: the chain ends before
  // the first cluster it has already visited.
  uint64_t length(uint32_t first, uint64_t needed) const {
    uint64_t count = 1;
    uint32_t current = first;
    // Brent's cycle finding: constant memory whatever the chain's length. It may see a loop
    // only after going round it twice, so the walk goes on past `needed` (at most three times
    // as far, or until the chain ends, which a sound chain does right there).
    uint32_t tortoise = first;
    uint64_t power = 1, lam = 0;
    const uint64_t limit = 3 * needed + 2;
    for (uint64_t steps = 1; steps < limit; ++steps) {
      auto n = next(current);
      if (!n) break;
      ++lam;
      if (*n == tortoise) return std::min(count, loop_end(first, lam));
      if (lam == power) {
        tortoise = *n;
        power *= 2;
        lam = 0;
      }
      current = *n;
      if (count < needed) ++count;
    }
    return count;
  }

  // Distinct clusters of a chain that loops with period lam: the tail plus one round.
  uint64_t loop_end(uint32_t first, uint64_t lam) const {
    uint32_t a = first, b = first;
    for (uint64_t i = 0; i < lam; ++i) b = next(b).value_or(b);
    uint64_t tail = 0;
    while (a != b) {
      a = next(a).value_or(a);
      b = next(b).value_or(b);
      ++tail;
    }
    return tail + lam;
  }
};

}  // namespace

ChainExtents fat_chain_extents(const FatGeometry& g, std::span<const uint32_t> fat, uint32_t first, uint64_t size,
                               ChainMode mode) {
  ChainExtents out;
  Chain chain{g, fat, mode};
  if (size == 0 || g.cluster_size == 0 || !chain.in_heap(first)) {
    out.complete = size == 0;
    return out;
  }
  uint64_t wanted = size / g.cluster_size + (size % g.cluster_size ? 1 : 0);
  // No chain is longer than the volume has clusters, whatever size the entry claims.
  uint64_t needed = std::min<uint64_t>(wanted, g.cluster_count);
  uint64_t count = mode == ChainMode::ByFat ? chain.length(first, needed) : needed;
  uint64_t remaining = size;
  uint32_t current = first;
  uint64_t taken = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (i > 0) {
      auto n = chain.next(current);
      if (!n) break;
      current = *n;
    }
    // cluster_count < 2^32 and cluster_size < 2^26: the offset fits in 64 bits.
    uint64_t offset = g.data_offset + (uint64_t{current} - 2) * g.cluster_size;
    uint64_t len = std::min(remaining, g.cluster_size);
    if (!out.extents.empty() && out.extents.back().offset + out.extents.back().len == offset)
      out.extents.back().len += len;
    else
      out.extents.push_back({offset, len});
    remaining -= len;
    ++taken;
  }
  out.complete = taken == wanted;
  return out;
}

}  // namespace dm::fat
