#include "resident_value.hpp"

#include "fixup.hpp"
#include "mft_layout.hpp"

namespace dm {

IoResult<std::vector<uint8_t>> read_mft_value(const Source& window, const NtfsBoot& boot,
                                              const std::vector<NtfsAttribute>& mft_attrs, const MftValuePlace& place) {
  auto gone = [&] {
    return io_fail(IoKind::InvalidData,
                   "MFT record " + std::to_string(place.record) + " no longer holds the file's data");
  };
  const uint64_t rs = boot.record_size;
  uint64_t size = 0;
  const std::vector<NtfsAttribute> attrs = clamped_mft_attrs(mft_attrs, boot.cluster_size, window.length(), size);
  const std::optional<PlainMftLayout> layout = plain_mft_layout(attrs, boot.cluster_size, window.length());
  const std::optional<uint64_t> from = checked_mul(place.record, rs);
  if (!layout || !from || rs > size || *from > size - rs || uint64_t{place.at} + place.length > rs) return gone();
  std::vector<uint8_t> rec(static_cast<size_t>(rs));
  if (auto st = read_mft_bytes(window, *layout, *from, rec); !st) return std::unexpected(st.error());
  if (!apply_fixup(rec)) return gone();
  rec.erase(rec.begin() + place.at + place.length, rec.end());
  rec.erase(rec.begin(), rec.begin() + place.at);
  return rec;
}

}  // namespace dm
