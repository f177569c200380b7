/*
 * Walks the list's entries by their stated lengths and collects the distinct nonzero record
 * numbers of the $DATA entries, in ascending order.
 */
#include "attribute_list.hpp"

#include <algorithm>

#include "attribute.hpp"

namespace dm {

std::vector<uint64_t> attribute_list_records(Bytes b) {
  std::vector<uint64_t> out;
  uint64_t p = 0;
  while (p + 26 <= b.size()) {
    const uint32_t type = le32(b, p);
    const uint64_t len = le16(b, p + 4);
    if (len == 0) break;
    if (type == kAttrData) {
      // Keeps the low 48 bits, the record number; the top 16 are dropped.
      const uint64_t ref = le64(b, p + 16) & 0xFFFFFFFFFFFFull;
      if (ref != 0 && std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
    }
    p += len;
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace dm
