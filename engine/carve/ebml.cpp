/*
 * Finds where a Matroska or WebM file ends. It walks the elements inside the EBML header, and the
 * DocType element picks the extension. It then requires a Segment element right after the header,
 * and the file ends where that Segment's declared size says. Any read that fails, and any size
 * that cannot be used, gives none.
 */
#include <algorithm>

#include "end_finders.hpp"

namespace dm::carve {

std::optional<CarveHit> find_ebml_end(CarveReader& r, uint64_t offset) {
  auto header = r.read_ebml_size(offset + 4);
  // A header body above 4096 bytes is taken as not an EBML header. The pair gives the size value
  // first and the width of the size field second.
  if (!header || header->first > 4096) return std::nullopt;
  const uint64_t start = offset + 4 + header->second;
  const uint64_t header_end = start + header->first;
  std::string ext;
  uint64_t pos = start;
  while (pos < header_end) {
    auto first = r.read_u8(pos);
    if (!first || *first < 0x10) return std::nullopt;
    // The count of leading zero bits in the first byte gives the ID width. For example, 0x42 has
    // clz 25, so 25 - 24 + 1 = 2. First bytes below 0x10 are rejected, which keeps widths within 1
    // to 4.
    const uint64_t id_len = 1 + static_cast<uint64_t>(__builtin_clz(static_cast<unsigned>(*first)) - 24);
    auto id = r.carve_read(pos, id_len);
    if (!id) return std::nullopt;
    const bool doc_type = id_len == 2 && (*id)[0] == 0x42 && (*id)[1] == 0x82;
    auto size = r.read_ebml_size(pos + id_len);
    if (!size) return std::nullopt;
    const uint64_t data = pos + id_len + size->second;
    if (doc_type) {
      auto text = r.carve_read(data, std::min<uint64_t>(size->first, 16));
      if (!text) return std::nullopt;
      if (bytes_equal(*text, 0, "webm") && text->size() == 4) ext = "webm";
      else if (bytes_equal(*text, 0, "matroska") && text->size() == 8) ext = "mkv";
      else ext.clear();
    }
    auto next = checked_add(data, size->first);
    if (!next) return std::nullopt;
    pos = *next;
  }
  if (ext.empty()) return std::nullopt;
  auto segment = r.carve_read(header_end, 4);
  if (!segment || !bytes_equal(*segment, 0, "\x18\x53\x80\x67")) return std::nullopt;
  auto seg_size = r.read_ebml_size(header_end + 4);
  if (!seg_size) return std::nullopt;
  // A size whose value bits are all set means unknown. For a one-byte size field that is (1 << 7)
  // - 1 = 127. No end can be derived from it, so the candidate is dropped.
  const uint64_t unknown = (1ull << (7 * seg_size->second)) - 1;
  if (seg_size->first == unknown) return std::nullopt;
  auto end = checked_add(header_end + 4 + seg_size->second, seg_size->first);
  if (!end) return std::nullopt;
  return make_hit(r, ext, offset, *end);
}

}  // namespace dm::carve
