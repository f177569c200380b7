// Every family's end-finder over arbitrary bytes: the input is an image whose first byte
// chooses the family and whose candidate starts at offset 512 (or 0 for short inputs).
#include <cstdint>
#include <vector>

#include "engine/carve/find_carved_end.hpp"
#include "engine/source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto kind = static_cast<dm::CarveKind>(data[0] % 10);
  dm::MemorySource src(std::vector<uint8_t>(data + 1, data + size));
  dm::CarveReader reader(src);
  const uint64_t offset = src.length() > 1024 ? 512 : 0;
  auto hit = dm::find_carved_end(reader, kind, offset);
  if (hit && (hit->len == 0 || hit->offset != offset || hit->offset + hit->len > src.length())) __builtin_trap();
  // The scan's own signature test over the same bytes, to reach every family by its bytes too.
  if (src.length() >= dm::kSignatureBytes)
    if (auto k = dm::match_signature(dm::Bytes(src.data()).first(dm::kSignatureBytes))) {
      auto h2 = dm::find_carved_end(reader, *k, 0);
      if (h2 && h2->offset + h2->len > src.length()) __builtin_trap();
    }
  return 0;
}
