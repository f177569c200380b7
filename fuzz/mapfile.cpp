#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/imaging/mapfile.hpp"

// The first 8 bytes are the source's size, the rest the mapfile text. A map that parses must
// keep its invariants and come back the same from its own text, and its blocks' end must agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t len = 0;
  for (int i = 7; i >= 0; --i) len = (len << 8) | data[i];
  std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  uint64_t end = 0;
  auto map = dm::imaging::parse_mapfile(text, len, &end);
  auto read_end = dm::imaging::mapfile_blocks_end(text);
  if (!map) return 0;
  // Whatever parses has an end, the one the plain reading of its block lines gives, and past
  // it the map holds only bytes never tried.
  if (!read_end || *read_end != end) std::abort();
  if (end < len) {
    auto tail = map->block_at(end);
    if (tail.status != dm::imaging::BlockStatus::NonTried || tail.pos + tail.size != len) std::abort();
  }
  uint64_t pos = 0;
  map->for_each_block([&](const dm::imaging::MapBlock& b) {
    if (b.pos != pos || b.size == 0) std::abort();
    pos += b.size;
  });
  if (pos != len || map->current_pos > len) std::abort();
  // The room held for a save is never less than the text it must take.
  const std::string text_out = dm::imaging::mapfile_text(*map);
  if (text_out.size() > dm::imaging::mapfile_text_bound(map->block_count(), 0)) std::abort();
  auto again = dm::imaging::parse_mapfile(text_out, len);
  if (!again || again->blocks() != map->blocks() || again->current_pos != map->current_pos ||
      again->current_phase != map->current_phase || again->totals() != map->totals())
    std::abort();
  return 0;
}
